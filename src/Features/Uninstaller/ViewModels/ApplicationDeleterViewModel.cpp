#include "Features/Uninstaller/ViewModels/ApplicationDeleterViewModel.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Uninstaller/ApplicationDeleterScanner.h"
#include "Infrastructure/Uninstaller/ApplicationRemoving.h"

#include <QFileInfo>
#include <QPointer>

using Category = ApplicationDeleterCandidate::Category;

struct ApplicationDeleterViewModel::Run {
    QList<FileListViewModel::TrashedItem> items;
    QList<QUrl> remaining;
    QList<Failure> failures;
    QList<QUrl> manual;
    qsizetype trashCount = 0;
};

ApplicationDeleterViewModel::ApplicationDeleterViewModel(QUrl appURL,
                                                         ApplicationDeleterScanner& scanner,
                                                         ApplicationRemoving& remover,
                                                         QObject* parent)
    : QObject(parent)
    , m_appURL(std::move(appURL))
    , m_scanner(scanner)
    , m_remover(remover)
{
}

void ApplicationDeleterViewModel::setChecked(const QUrl& url, bool checked)
{
    m_checked.insert(url, checked);
    emit checkedChanged();
}

QList<ApplicationDeleterCandidate> ApplicationDeleterViewModel::checkedCandidates() const
{
    QList<ApplicationDeleterCandidate> checked;
    for (const ApplicationDeleterCandidate& candidate : m_candidates) {
        if (isChecked(candidate.url))
            checked << candidate;
    }
    return checked;
}

QFuture<void> ApplicationDeleterViewModel::load()
{
    setLoading(true);
    const QPointer<ApplicationDeleterViewModel> model(this);
    ApplicationDeleterScanner& scanner = m_scanner;
    const QUrl appURL = m_appURL;
    return MainThread::relay(m_scanner.origin(appURL))
        .then(MainThread::continuationContext(),
              [model, &scanner, appURL](const ApplicationOrigin& origin) {
                  if (!model)
                      return QtFuture::makeReadyFuture(QList<ApplicationDeleterCandidate>());
                  model->m_ownerNotice = ownerNotice(origin, appURL);
                  if (!origin.isRemovable())
                      return QtFuture::makeReadyFuture(QList<ApplicationDeleterCandidate>());
                  return MainThread::relay(scanner.scan(appURL));
              })
        .unwrap()
        .then(MainThread::continuationContext(),
              [model](const QList<ApplicationDeleterCandidate>& candidates) {
                  if (!model)
                      return;
                  if (candidates != model->m_candidates) {
                      model->m_candidates = candidates;
                      emit model->candidatesChanged();
                  }
                  for (const ApplicationDeleterCandidate& candidate : candidates)
                      model->m_checked.insert(candidate.url, candidate.startsChecked);
                  emit model->checkedChanged();
                  model->setLoading(false);
              });
}

std::optional<QString> ApplicationDeleterViewModel::ownerNotice(const ApplicationOrigin& origin,
                                                                const QUrl& appURL)
{
    const QString file = FileNameBytes::displayed(
        origin.name.isEmpty() ? QFileInfo(appURL.toLocalFile()).fileName() : origin.name);
    switch (origin.kind) {
    case ApplicationOrigin::Kind::systemLauncher:
        return L10n::format(QStringLiteral("app_deleter.owner.system"), {file});
    case ApplicationOrigin::Kind::flatpakLauncher:
        if (origin.flatpakID.isEmpty())
            return L10n::format(QStringLiteral("app_deleter.owner.flatpak_unnamed"), {file});
        return L10n::format(QStringLiteral("app_deleter.owner.flatpak"),
                            {file, QStringLiteral("flatpak uninstall ") + origin.flatpakID});
    case ApplicationOrigin::Kind::none:
        return L10n::format(QStringLiteral("app_deleter.owner.none"), {file});
    case ApplicationOrigin::Kind::launcherOverride:
        return L10n::format(QStringLiteral("app_deleter.owner.launcher_override"), {file});
    case ApplicationOrigin::Kind::userLauncher:
    case ApplicationOrigin::Kind::appImage:
        break;
    }
    return std::nullopt;
}

QFuture<ApplicationDeleterViewModel::TrashRun> ApplicationDeleterViewModel::performTrash()
{
    if (m_isDeleting)
        return QtFuture::makeReadyFuture(TrashRun{});
    setDeleting(true);
    m_failures.clear();
    emit failuresChanged();
    setManualNotice(std::nullopt);

    const QList<ApplicationDeleterCandidate> checked = checkedCandidates();
    if (checked.isEmpty()) {
        setDeleting(false);
        return QtFuture::makeReadyFuture(TrashRun{});
    }
    auto run = std::make_shared<Run>();
    QList<QUrl> trashURLs;
    for (const ApplicationDeleterCandidate& candidate : checked) {
        if (candidate.category == Category::container
            || candidate.category == Category::groupContainer)
            run->manual << candidate.url;
        else
            trashURLs << candidate.url;
    }
    run->trashCount = trashURLs.size();

    const QPointer<ApplicationDeleterViewModel> model(this);
    QFuture<ApplicationRemoving::RecycleResult> recycled =
        trashURLs.isEmpty() ? QtFuture::makeReadyFuture(ApplicationRemoving::RecycleResult{})
                            : MainThread::relay(m_remover.recycle(trashURLs));
    return recycled
        .then(MainThread::continuationContext(),
              [&remover = m_remover, run](const ApplicationRemoving::RecycleResult& result) {
                  for (const auto& [original, trashed] : result.pairs)
                      run->items << FileListViewModel::TrashedItem{original, trashed};
                  run->remaining = result.remaining;
                  return retryRemaining(remover, run, 0);
              })
        .unwrap()
        .then(MainThread::continuationContext(), [model, run] {
            if (!model)
                return TrashRun{run->items, !run->failures.isEmpty() || !run->manual.isEmpty()};
            return model->finishRun(*run);
        });
}

QFuture<void> ApplicationDeleterViewModel::retryRemaining(ApplicationRemoving& remover,
                                                          std::shared_ptr<Run> run, qsizetype index)
{
    if (index == run->remaining.size())
        return QtFuture::makeReadyFuture();
    const QUrl url = run->remaining[index];
    return MainThread::relay(remover.removeSingly(url))
        .then(MainThread::continuationContext(),
              [&remover, run, url, index](const std::optional<QString>& reason) {
                  if (reason)
                      run->failures << Failure{url, *reason};
                  else
                      run->items << FileListViewModel::TrashedItem{url, std::nullopt};
                  return retryRemaining(remover, run, index + 1);
              })
        .unwrap();
}

ApplicationDeleterViewModel::TrashRun ApplicationDeleterViewModel::finishRun(const Run& run)
{
    m_failures = run.failures;
    emit failuresChanged();
    if (!run.failures.isEmpty())
        AppLog::notice(LogCategory::general, QStringLiteral("App deletion partial failure: %1 of "
                                                            "%2 failed")
                                                 .arg(run.failures.size())
                                                 .arg(run.trashCount));
    if (!run.manual.isEmpty()) {
        m_remover.reveal(run.manual);
        setManualNotice(L10n::format(QStringLiteral("app_deleter.manual_notice"),
                                     {QString::number(run.manual.size())}));
        AppLog::notice(LogCategory::general,
                       QStringLiteral("App deletion: %1 container(s) require manual removal "
                                      "(revealed in the file manager)")
                           .arg(run.manual.size()));
    }
    QSet<QUrl> removed;
    for (const FileListViewModel::TrashedItem& item : run.items)
        removed.insert(item.original);
    const qsizetype before = m_candidates.size();
    m_candidates.removeIf([&](const ApplicationDeleterCandidate& candidate) {
        return removed.contains(candidate.url);
    });
    if (m_candidates.size() != before)
        emit candidatesChanged();
    const bool hadFailures = !run.failures.isEmpty() || !run.manual.isEmpty();
    setDeleting(false);
    return TrashRun{run.items, hadFailures};
}

void ApplicationDeleterViewModel::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ApplicationDeleterViewModel::setDeleting(bool deleting)
{
    if (deleting == m_isDeleting)
        return;
    m_isDeleting = deleting;
    emit isDeletingChanged();
}

void ApplicationDeleterViewModel::setManualNotice(const std::optional<QString>& notice)
{
    if (notice == m_manualNotice)
        return;
    m_manualNotice = notice;
    emit manualNoticeChanged();
}
