#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Common/Utilities/FootprintsStore.h"
#include "Domain/Models/FootprintTitle.h"
#include "Features/FileList/ViewModels/FileCommandFailure.h"
#include "Features/FileList/ViewModels/FutureFailure.h"
#include "Infrastructure/FileSystem/ArchiveError.h"
#include "Infrastructure/FileSystem/ArchiveService.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Stopped only by the ratio that disk-filling archives are caught by, and small enough for the
// free space: the user may go on.
bool isDenseButAcceptable(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ArchiveError& error) {
        return error.limit() == ArchiveError::Limit::compressionRatio
               && error.acceptableExpandedBytes().has_value();
    } catch (...) {
        return false;
    }
}

} // namespace

QFuture<void> FileListViewModel::compress(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return QtFuture::makeReadyFuture();
    QList<QUrl> sources;
    sources.reserve(urls.size());
    for (const QUrl& url : urls)
        sources.append(QUrl::fromLocalFile(QDir::cleanPath(url.toLocalFile())));

    // The archiver runs in-process, writes a hidden temporary archive and moves it into place
    // without replacing, so no name (not even one starting with "-") is read as an option and
    // nothing existing is touched.
    return MainThread::relay(ArchiveService::compress(sources, m_currentURL))
        .then(this,
              [this](QFuture<QUrl> packed) {
                  if (const std::exception_ptr failure = FutureFailure::of(packed)) {
                      const QString description = FileCommandFailure::describe(failure);
                      AppLog::error(LogCategory::transfer,
                                    QStringLiteral("compress (zip) failed: ") + description);
                      setErrorMessage(description);
                      return QtFuture::makeReadyFuture();
                  }
                  const QUrl archive = packed.result();
                  if (m_footprints) {
                      m_footprints->record(
                          FootprintKind::compress,
                          makeFootprintTitle(FootprintKind::compress,
                                             {QFileInfo(archive.toLocalFile()).fileName()}),
                          {ReverseStep::trashCreated(archive)});
                  }
                  return reload();
              })
        .unwrap();
}

QFuture<void> FileListViewModel::unzipInPlace(const QUrl& archive, bool denseAccepted)
{
    // The destination folder is created exclusively; on failure the service removes only what
    // it wrote there, and entries that would land outside it fail the expansion.
    return MainThread::relay(ArchiveService::expand(archive, denseAccepted))
        .then(this,
              [this, archive](QFuture<QUrl> expanded) {
                  if (const std::exception_ptr failure = FutureFailure::of(expanded)) {
                      const QString description = FileCommandFailure::describe(failure);
                      AppLog::error(LogCategory::transfer,
                                    QStringLiteral("unzipInPlace failed: ") + description);
                      if (isDenseButAcceptable(failure))
                          setPendingDenseExpansion(DenseExpansion{archive, description});
                      else
                          setErrorMessage(description);
                      return QtFuture::makeReadyFuture();
                  }
                  return reload();
              })
        .unwrap();
}

void FileListViewModel::setPendingDenseExpansion(const std::optional<DenseExpansion>& request)
{
    if (m_pendingDenseExpansion == request)
        return;
    m_pendingDenseExpansion = request;
    emit pendingDenseExpansionChanged();
}
