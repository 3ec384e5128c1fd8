#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Models/FootprintTitle.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace {

using Completion = std::shared_ptr<QPromise<void>>;

Completion makeCompletion()
{
    auto completion = std::make_shared<QPromise<void>>();
    completion->start();
    return completion;
}

bool existsAt(const QString& path)
{
    // A dangling symbolic link occupies its name too; the folder's name may not be text.
    return FileStatus::exists(path);
}

// `base` + suffix if free, else `base` + " <n>" + suffix for n = 2 … 999; `base` + suffix when
// every one is taken (the creation then fails with the exists error and overwrites nothing).
QString uniqueNumberedName(const QString& folder, const QString& base, const QString& suffix)
{
    if (!existsAt(folder + u'/' + base + suffix))
        return base + suffix;
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = base + u' ' + QString::number(n) + suffix;
        if (!existsAt(folder + u'/' + candidate))
            return candidate;
    }
    return base + suffix;
}

QString uniqueNewFolderName(const QString& folder)
{
    return uniqueNumberedName(folder, L10n::text("filelist.new_folder.default_name"), {});
}

QString uniqueNewDocumentName(const QString& folder)
{
    return uniqueNumberedName(folder, L10n::text("filelist.new_document.default_base"),
                              QStringLiteral(".txt"));
}

// In `folder`: the source's own name when that is free and not the source's own folder, else
// "<stem> <suffix>[.ext]", then "<stem> <suffix> <n>[.ext]" for n = 2, 3, …
QUrl uniqueSymlinkURL(const QUrl& source, const QString& folder)
{
    const QFileInfo info(source.toLocalFile());
    const QString name = info.fileName();
    if (QDir::cleanPath(folder) != QDir::cleanPath(info.absolutePath())
        && !existsAt(folder + u'/' + name))
        return QUrl::fromLocalFile(folder + u'/' + name);
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot starts a hidden name, not an extension.
    const bool hasExtension = dot > 0 && dot < name.size() - 1;
    const QString stem = hasExtension ? name.left(dot) : name;
    const QString suffix = hasExtension ? name.mid(dot) : QString();
    const QString base = stem + u' ' + L10n::text("filelist.symlink.suffix");

    QString candidate = folder + u'/' + base + suffix;
    for (qint64 n = 2; existsAt(candidate); ++n)
        candidate = folder + u'/' + base + u' ' + QString::number(n) + suffix;
    return QUrl::fromLocalFile(candidate);
}

// The links of one command, made one after another so that each name is chosen once the
// previous link exists.
struct LinkRun {
    QList<QUrl> sources;
    // Where the links go; beside each source when absent.
    std::optional<QUrl> folder;
    qsizetype next = 0;
    QList<QUrl> created;
    Completion done = makeCompletion();
};

void createNextLink(FileListViewModel* model, const std::shared_ptr<LinkRun>& run)
{
    if (run->next == run->sources.size()) {
        if (!run->created.isEmpty() && model->footprints()) {
            QStringList names;
            QList<ReverseStep> steps;
            for (const QUrl& link : std::as_const(run->created)) {
                names.append(QFileInfo(link.toLocalFile()).fileName());
                steps.append(ReverseStep::trashCreated(link));
            }
            model->footprints()->record(FootprintKind::createAlias,
                                        makeFootprintTitle(FootprintKind::createAlias, names),
                                        steps);
        }
        model->reload().then([run] { run->done->finish(); });
        return;
    }
    const QUrl source = run->sources.at(run->next++);
    const QUrl link = uniqueSymlinkURL(
        source, run->folder ? run->folder->toLocalFile()
                            : QFileInfo(source.toLocalFile()).absolutePath());
    // Points at the source's absolute path, so that the link survives being moved.
    const QUrl target = QUrl::fromLocalFile(QFileInfo(source.toLocalFile()).absoluteFilePath());
    MainThread::relay(model->repository()->createSymbolicLink(link, target))
        .then(model, [model, run, link](QFuture<void> finished) {
            if (const std::exception_ptr failure = FutureFailure::of(finished)) {
                const QString description = FileCommandFailure::describe(failure);
                AppLog::error(LogCategory::transfer,
                              QStringLiteral("createSymbolicLink failed: ") + description);
                model->setErrorMessage(description);
            } else {
                run->created.append(link);
            }
            createNextLink(model, run);
        });
}

} // namespace

QFuture<void> FileListViewModel::createNewFolder()
{
    return createNewItem(true);
}

QFuture<void> FileListViewModel::createNewDocument()
{
    return createNewItem(false);
}

QFuture<void> FileListViewModel::createNewItem(bool folder)
{
    if (isInTrash()) {
        setErrorMessage(L10n::text("trash.change_refused"));
        return QtFuture::makeReadyFuture();
    }
    const QString folderPath = m_currentURL.toLocalFile();
    const QString name =
        folder ? uniqueNewFolderName(folderPath) : uniqueNewDocumentName(folderPath);
    const QUrl target = QUrl::fromLocalFile(QDir::cleanPath(folderPath + u'/' + name));
    QFuture<void> creation = MainThread::relay(folder ? m_repository->createDirectory(target)
                                                      : m_repository->createFile(target));

    Completion done = makeCompletion();
    creation.then(this, [this, folder, folderPath, name, target, done](QFuture<void> finished) {
        if (const std::exception_ptr failure = FutureFailure::of(finished)) {
            const QString description = FileCommandFailure::describe(failure);
            AppLog::error(LogCategory::transfer,
                          QStringLiteral("%1 failed at %2: %3")
                              .arg(folder ? QStringLiteral("createNewFolder")
                                          : QStringLiteral("createNewDocument"),
                                   QDir(folderPath).dirName(), description));
            setErrorMessage(description);
            done->finish();
            return;
        }
        if (m_footprints) {
            const FootprintKind kind =
                folder ? FootprintKind::createFolder : FootprintKind::createFile;
            m_footprints->record(kind, makeFootprintTitle(kind, {name}),
                                 {ReverseStep::trashCreated(target)});
        }
        selectAndRenameCreated(name).then([done] { done->finish(); });
    });
    return done->future();
}

QFuture<void> FileListViewModel::selectAndRenameCreated(const QString& name)
{
    Completion done = makeCompletion();
    reload().then(this, [this, name, done] {
        // Gives a refresh that raced the creation time to land before the item is looked up.
        QTimer::singleShot(std::chrono::milliseconds(50), this, [this, name, done] {
            for (const FileItem& item : std::as_const(m_items)) {
                if (QFileInfo(item.url().toLocalFile()).fileName() != name)
                    continue;
                setSelectedItemIDs({item.url()});
                // By URL: the column browser's own selection must not pick another item.
                startRename(item.url());
                requestReveal(item.url());
                break;
            }
            done->finish();
        });
    });
    return done->future();
}

QFuture<void> FileListViewModel::createSymbolicLink(const QList<QUrl>& urls,
                                                    const std::optional<QUrl>& folder)
{
    if (urls.isEmpty())
        return QtFuture::makeReadyFuture();
    auto run = std::make_shared<LinkRun>();
    run->sources = urls;
    run->folder = folder;
    createNextLink(this, run);
    return run->done->future();
}
