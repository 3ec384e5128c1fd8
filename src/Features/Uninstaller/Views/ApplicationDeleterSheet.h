#pragma once

#include "Features/Uninstaller/ViewModels/ApplicationDeleterViewModel.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The window-modal sheet that removes an application with its leftovers: one row per candidate
// with a check box, icon, name, folder and size, banners for containers left for removal by hand
// and for failed items, and Cancel / Move to Trash. It reports the end of every removal run
// through `onComplete` and Cancel through `onCancel`; closing is the presenter's choice.
// Main thread only.
class ApplicationDeleterSheet : public QDialog {
    Q_OBJECT
public:
    using Completion = std::function<void(const ApplicationDeleterViewModel::TrashRun&)>;

    // Takes ownership of `viewModel`.
    ApplicationDeleterSheet(ApplicationDeleterViewModel* viewModel, Completion onComplete,
                            std::function<void()> onCancel, QWidget* parent = nullptr);

    ApplicationDeleterViewModel& viewModel() { return *m_viewModel; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirmTrash();
    void rebuildRows();
    void refreshChecks();
    void refreshState();
    void refreshBanners();
    QWidget* makeRow(const ApplicationDeleterCandidate& candidate);

    ApplicationDeleterViewModel* m_viewModel;
    Completion m_onComplete;
    std::function<void()> m_onCancel;
    bool m_loadStarted = false;

    QStackedWidget* m_content = nullptr;
    QLabel* m_emptyText = nullptr;
    QLabel* m_uncheckHint = nullptr;
    QWidget* m_rows = nullptr;
    QHash<QUrl, QCheckBox*> m_checks;
    QVBoxLayout* m_rowsLayout = nullptr;
    QWidget* m_manualBanner = nullptr;
    QLabel* m_manualText = nullptr;
    QWidget* m_failuresBanner = nullptr;
    QLabel* m_failuresHeadline = nullptr;
    QList<QLabel*> m_failureLines;
    QPushButton* m_confirm = nullptr;
    QProgressBar* m_confirmProgress = nullptr;
};
