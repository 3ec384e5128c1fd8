#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/Logging/AppLog.h"

#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace {

bool isHorizontalSpace(QChar ch)
{
    return ch == u'\t' || ch.category() == QChar::Separator_Space;
}

// Spaces and tabs go from both ends; line breaks stay, they are part of what was typed.
QString trimmedName(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text.at(begin)))
        ++begin;
    while (end > begin && isHorizontalSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isNameTaken(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FileSystemError& error) {
        return error.errorCase() == FileSystemError::Case::alreadyExists;
    } catch (...) {
        return false;
    }
}

} // namespace

void FileListViewModel::startRename()
{
    if (const std::optional<FileItem> selected = selectedItem()) {
        setRenamingItemID(selected->id());
        setRenameDraft(selected->displayName());
    }
}

void FileListViewModel::startRename(const QUrl& url)
{
    if (const std::optional<FileItem> found = item(url)) {
        setRenamingItemID(found->id());
        setRenameDraft(found->displayName());
    }
}

QFuture<void> FileListViewModel::commitRename()
{
    if (!m_renamingItemID)
        return QtFuture::makeReadyFuture();
    const QUrl url = *m_renamingItemID;
    const QString newName = trimmedName(m_renameDraft);
    const QString oldName = QFileInfo(url.toLocalFile()).fileName();
    const auto closeField = [this] {
        setRenamingItemID(std::nullopt);
        setRenameDraft(QString());
    };
    // A name that is not valid UTF-8 was offered as shown ("caf\xE9"): what the user types is
    // written as typed, and the offered text left as it was changes nothing.
    if (newName.isEmpty() || newName == oldName || newName == FileNameBytes::displayed(oldName)) {
        closeField();
        return QtFuture::makeReadyFuture();
    }

    // The field stays open until the end, which also holds back folder refreshes meanwhile.
    // The repository refuses names that would leave the folder ("/", NUL, "." and "..") and
    // never replaces an existing item; both come back as errors handled below.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_repository->rename(url, newName)
        .then(this, [this, url, newName, oldName, closeField, done](QFuture<QUrl> renamed) {
            if (const std::exception_ptr failure = FutureFailure::of(renamed)) {
                if (isNameTaken(failure)) {
                    AppLog::error(LogCategory::transfer,
                                  QStringLiteral("commitRename name in use: ") + newName);
                    setPendingRenameRestart(RenameRestart{url, newName});
                    setErrorMessage(
                        L10n::format(QStringLiteral("filelist.rename.name_in_use %@"), {newName}));
                } else {
                    const QString description = FileCommandFailure::describe(failure);
                    AppLog::error(LogCategory::transfer,
                                  QStringLiteral("commitRename failed: ") + description);
                    setErrorMessage(description);
                }
                closeField();
                done->finish();
                return;
            }
            const QUrl newURL = renamed.result();
            if (m_footprints) {
                m_footprints->record(FootprintKind::rename,
                                     L10n::format(QStringLiteral("footprints.title.rename %@ %@"),
                                                  {FileNameBytes::displayed(oldName), newName}),
                                     {ReverseStep::renameBack(newURL, oldName)});
            }
            setSelectedItemIDs({newURL});
            reload().then(this, [closeField, done] {
                closeField();
                done->finish();
            });
        });
    return done->future();
}

void FileListViewModel::restartRename(const QUrl& url, const QString& draft)
{
    // Waits for the dismissed alert and the list to settle before the field reopens.
    QTimer::singleShot(m_renameRestartDelay, this, [this, url, draft] {
        if (!item(url))
            return;
        setSelectedItemIDs({url});
        setRenamingItemID(url);
        setRenameDraft(draft);
        requestReveal(url);
    });
}
