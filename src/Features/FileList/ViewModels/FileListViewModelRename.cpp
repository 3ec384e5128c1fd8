#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Models/FileSystemError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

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
        setRenameDraft(selected->displayedFileName());
    }
}

void FileListViewModel::startRename(const QUrl& url)
{
    if (const std::optional<FileItem> found = item(url)) {
        setRenamingItemID(found->id());
        setRenameDraft(found->displayedFileName());
    }
}

QFuture<void> FileListViewModel::commitRename()
{
    if (!m_renamingItemID)
        return QtFuture::makeReadyFuture();
    const QUrl url = *m_renamingItemID;
    const QString draft = trimmedName(m_renameDraft);
    const QString oldName = QFileInfo(url.toLocalFile()).fileName();
    // The field offered the name as shown ("caf\xE9" for a byte that is not UTF-8): what the
    // user left of it keeps its bytes, what they typed is written as typed.
    const QString newName = draft.isEmpty() ? QString() : FileNameBytes::edited(oldName, draft);
    const auto closeField = [this] {
        setRenamingItemID(std::nullopt);
        setRenameDraft(QString());
    };
    if (newName.isEmpty() || newName == oldName) {
        closeField();
        return QtFuture::makeReadyFuture();
    }

    // The field stays open until the end, which also holds back folder refreshes meanwhile.
    // The repository refuses names that would leave the folder ("/", NUL, "." and "..") and
    // never replaces an existing item; both come back as errors handled below.
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    MainThread::relay(m_repository->rename(url, newName))
        .then(this, [this, url, draft, newName, oldName, closeField, done](QFuture<QUrl> renamed) {
            const QString shownName = FileNameBytes::displayed(newName);
            if (const std::exception_ptr failure = FutureFailure::of(renamed)) {
                if (isNameTaken(failure)) {
                    AppLog::error(LogCategory::transfer,
                                  QStringLiteral("commitRename name in use: ") + shownName);
                    setPendingRenameRestart(RenameRestart{url, draft});
                    setErrorMessage(L10n::format(QStringLiteral("filelist.rename.name_in_use %@"),
                                                 {shownName}));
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
                                                  {FileNameBytes::displayed(oldName), shownName}),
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
