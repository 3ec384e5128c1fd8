#pragma once

#include "Domain/Models/ApplicationDeleterCandidate.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Infrastructure/Uninstaller/ApplicationOrigin.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>

#include <optional>

class ApplicationDeleterScanner;
class ApplicationRemoving;

// The uninstaller sheet's state for one application: the application and its leftovers with
// the user's check marks, and the removal of the checked ones. Checked items go to the Trash in
// one request, then each item it left gets one more attempt of its own; sandbox containers are
// never removed here but shown to the user for removal by hand. Main thread only; the scanner and
// the remover work off it.
class ApplicationDeleterViewModel : public QObject {
    Q_OBJECT
public:
    struct Failure {
        QUrl url;
        QString message;
    };
    struct TrashRun {
        QList<FileListViewModel::TrashedItem> items;
        bool hadFailures = false;
    };

    // `scanner` and `remover` must outlive the model and any run it started. Starts no work.
    ApplicationDeleterViewModel(QUrl appURL, ApplicationDeleterScanner& scanner,
                                ApplicationRemoving& remover, QObject* parent = nullptr);

    const QUrl& appURL() const { return m_appURL; }
    const QList<ApplicationDeleterCandidate>& candidates() const { return m_candidates; }
    bool isChecked(const QUrl& url) const { return m_checked.value(url, false); }
    void setChecked(const QUrl& url, bool checked);
    bool isLoading() const { return m_isLoading; }
    bool isDeleting() const { return m_isDeleting; }
    const QList<Failure>& failures() const { return m_failures; }
    const std::optional<QString>& manualNotice() const { return m_manualNotice; }
    // Why nothing can be removed here, for an application that a package manager or Flatpak
    // installed: who removes it, and how; or, for a launcher of the user's that overrides an
    // installed program's, that it goes alone and the program stays. Set by `load`.
    const std::optional<QString>& ownerNotice() const { return m_ownerNotice; }

    // The candidates whose check mark is set, in list order.
    QList<ApplicationDeleterCandidate> checkedCandidates() const;

    // Finds out where the application comes from; scans one the user can remove and checks
    // every candidate, or says who removes it instead.
    QFuture<void> load();

    // Removes the checked candidates; returns at once with nothing while a removal runs. The
    // result lists every item removed (with its place in the Trash when known) and whether
    // anything was left behind, failed or kept for removal by hand.
    QFuture<TrashRun> performTrash();

signals:
    void candidatesChanged();
    void checkedChanged();
    void isLoadingChanged();
    void isDeletingChanged();
    void failuresChanged();
    void manualNoticeChanged();

private:
    struct Run;
    static std::optional<QString> ownerNotice(const ApplicationOrigin& origin, const QUrl& appURL);
    // Runs on without the model: a sheet closed mid-run must not drop the second attempts.
    static QFuture<void> retryRemaining(ApplicationRemoving& remover, std::shared_ptr<Run> run,
                                        qsizetype index);
    TrashRun finishRun(const Run& run);
    void setLoading(bool loading);
    void setDeleting(bool deleting);
    void setManualNotice(const std::optional<QString>& notice);

    QUrl m_appURL;
    ApplicationDeleterScanner& m_scanner;
    ApplicationRemoving& m_remover;
    QList<ApplicationDeleterCandidate> m_candidates;
    QHash<QUrl, bool> m_checked;
    bool m_isLoading = true;
    bool m_isDeleting = false;
    QList<Failure> m_failures;
    std::optional<QString> m_manualNotice;
    std::optional<QString> m_ownerNotice;
};
