#include "Features/Compare/ViewModels/CompareViewModel.h"

#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/FootprintTitle.h"
#include "Infrastructure/Compare/FileCompareError.h"
#include "Infrastructure/Compare/FileCompareService.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

CompareViewModel::CompareViewModel(const std::optional<QUrl>& prefillURL,
                                   const std::optional<QUrl>& secondPrefillURL, QObject* parent,
                                   std::shared_ptr<FileCompareService> service)
    : QObject(parent)
    , m_service(service ? std::move(service) : std::make_shared<FileCompareService>())
{
    if (!prefillURL)
        return;
    // By the paths' bytes, whatever the names.
    if (!FileStatus::exists(prefillURL->toLocalFile()))
        return;
    const bool folder = FileStatus::isFolder(prefillURL->toLocalFile());
    setMode(folder ? Mode::folder : Mode::file);
    m_firstURL = prefillURL;
    if (secondPrefillURL && folder && FileStatus::isFolder(secondPrefillURL->toLocalFile()))
        m_secondURL = secondPrefillURL;
}

CompareViewModel::~CompareViewModel()
{
    // The worker finishes what it runs before it goes; a cancelled walk ends at its next check.
    if (m_runCancellation)
        m_runCancellation->setFlag(true);
}

void CompareViewModel::setMode(Mode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
    reset();
}

void CompareViewModel::setIncludeHidden(bool includeHidden)
{
    if (includeHidden == m_includeHidden)
        return;
    m_includeHidden = includeHidden;
    emit includeHiddenChanged();
}

void CompareViewModel::clearErrorMessage()
{
    setErrorMessage(std::nullopt);
}

bool CompareViewModel::canRun() const
{
    return m_firstURL && m_secondURL && !m_isRunning;
}

void CompareViewModel::run()
{
    if (!canRun())
        return;
    setOutcome(std::nullopt);
    setErrorMessage(std::nullopt);
    setProgressPath(QString());
    m_isRunning = true;
    emit isRunningChanged();

    auto cancellation = std::make_shared<TransferCancellation>();
    m_runCancellation = cancellation;
    const QPointer<CompareViewModel> model(this);
    const auto failed = [model](const std::exception& error) {
        if (!model)
            return;
        const auto* compareError = dynamic_cast<const FileCompareError*>(&error);
        if (!(compareError && compareError->errorCase() == FileCompareError::Case::cancelled)) {
            const auto* appError = dynamic_cast<const AppError*>(&error);
            model->setErrorMessage(appError ? appError->description()
                                            : QString::fromLocal8Bit(error.what()));
        }
        model->finishRun();
    };
    if (m_mode == Mode::folder) {
        const auto progress = [model](const QString& path) {
            MainThread::post([model, path] {
                if (model)
                    model->setProgressPath(path);
            });
        };
        MainThread::relay(m_service->compareFolders(*m_firstURL, *m_secondURL, m_includeHidden,
                                                    progress, cancellation))
            .then(MainThread::continuationContext(),
                  [model](const FolderCompareResult& result) {
                      if (!model)
                          return;
                      model->setOutcome(result.differences.isEmpty()
                                            ? Outcome{Outcome::Kind::identical, {}}
                                            : Outcome{Outcome::Kind::folderDifferences, result});
                      model->finishRun();
                  })
            .onFailed(MainThread::continuationContext(), failed);
    } else {
        MainThread::relay(m_service->compareFiles(*m_firstURL, *m_secondURL, cancellation))
            .then(MainThread::continuationContext(),
                  [model](bool equal) {
                      if (!model)
                          return;
                      model->setOutcome(Outcome{
                          equal ? Outcome::Kind::identical : Outcome::Kind::fileDifferent, {}});
                      model->finishRun();
                  })
            .onFailed(MainThread::continuationContext(), failed);
    }
}

std::optional<QUrl> CompareViewModel::itemURL(const CompareDifference& difference,
                                              Side side) const
{
    const std::optional<QUrl>& root = side == Side::first ? m_firstURL : m_secondURL;
    const CompareDifference::Kind elsewhere = side == Side::first
                                                  ? CompareDifference::Kind::onlyInRight
                                                  : CompareDifference::Kind::onlyInLeft;
    if (!root || difference.kind == elsewhere)
        return std::nullopt;
    return QUrl::fromLocalFile(QDir(root->toLocalFile()).filePath(difference.relativePath));
}

bool CompareViewModel::canCopyAcross(const CompareDifference& difference, Side from) const
{
    const Side to = from == Side::first ? Side::second : Side::first;
    const std::optional<QUrl>& otherRoot = to == Side::first ? m_firstURL : m_secondURL;
    return difference.kind != CompareDifference::Kind::unreadable && otherRoot
           && itemURL(difference, from);
}

void CompareViewModel::copyAcross(const CompareDifference& difference, Side from)
{
    TransferCenter* center = AppRuntime::transferCenter();
    if (!center || !canCopyAcross(difference, from))
        return;
    const std::optional<QUrl>& otherRoot = from == Side::first ? m_secondURL : m_firstURL;
    const QUrl source = *itemURL(difference, from);
    // The folder that holds the item's place on the other side: the comparison reports a missing
    // folder as itself, so the folder above it is there.
    const QString parent = QFileInfo(difference.relativePath).path();
    const QUrl destination = QUrl::fromLocalFile(
        QDir::cleanPath(QDir(otherRoot->toLocalFile()).filePath(parent)));
    const QString name = QFileInfo(source.toLocalFile()).fileName();
    center->enqueueTransfer({{source}, destination, FileTransferOperation::copy},
                            FileTransferProgressKind::copy,
                            makeFootprintTitle(FootprintKind::copy, {name}));
}

void CompareViewModel::cancelRun()
{
    if (m_runCancellation)
        m_runCancellation->setFlag(true);
}

void CompareViewModel::finishRun()
{
    // Progress reports are posted to the main thread; any still queued arrive before this.
    MainThread::post([model = QPointer<CompareViewModel>(this)] {
        if (!model)
            return;
        model->m_isRunning = false;
        emit model->isRunningChanged();
        model->setProgressPath(QString());
    });
}

void CompareViewModel::pickFirst()
{
    pick(m_firstURL);
}

void CompareViewModel::pickSecond()
{
    pick(m_secondURL);
}

void CompareViewModel::pick(std::optional<QUrl>& target)
{
    if (!m_picker)
        return;
    const std::optional<QUrl> chosen = m_picker(m_mode, m_includeHidden);
    if (!chosen)
        return;
    target = chosen;
    emit targetsChanged();
    setOutcome(std::nullopt);
}

void CompareViewModel::reset()
{
    cancelRun();
    m_firstURL.reset();
    m_secondURL.reset();
    emit targetsChanged();
    setOutcome(std::nullopt);
    setErrorMessage(std::nullopt);
}

void CompareViewModel::setOutcome(const std::optional<Outcome>& outcome)
{
    if (outcome == m_outcome)
        return;
    m_outcome = outcome;
    emit outcomeChanged();
}

void CompareViewModel::setErrorMessage(const std::optional<QString>& message)
{
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void CompareViewModel::setProgressPath(const QString& path)
{
    if (path == m_progressPath)
        return;
    m_progressPath = path;
    emit progressPathChanged();
}
