#pragma once

#include "Features/Compare/ViewModels/CompareViewModel.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QTreeWidget;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The compare window's content: the folder/file picker, the two targets with their Choose
// buttons, the hidden-items option, Run or Cancel with the running comparison's progress, and the
// result: a verdict, or the list of differing paths whose items can be revealed on either side.
// Owns its model. Main thread only.
class CompareView : public QWidget {
    Q_OBJECT
public:
    // Shows one item to the user in its folder.
    using Revealer = std::function<void(const QUrl&)>;

    // Takes ownership of `viewModel`.
    explicit CompareView(CompareViewModel* viewModel, QWidget* parent = nullptr);
    ~CompareView() override;

    CompareViewModel& viewModel() { return *m_viewModel; }
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

    // The context-menu entries of one difference row (tests read them).
    QMenu* makeRevealMenu(const CompareDifference& difference, QWidget* parent);

    // The label text of a difference kind.
    static QString kindLabel(CompareDifference::Kind kind);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refreshTargets();
    void refreshRunning();
    void refreshOutcome();
    void refreshError();

    CompareViewModel* m_viewModel;
    Revealer m_revealer;
    QButtonGroup* m_modeGroup = nullptr;
    QLabel* m_firstPath = nullptr;
    QLabel* m_secondPath = nullptr;
    QPushButton* m_chooseFirst = nullptr;
    QPushButton* m_chooseSecond = nullptr;
    QCheckBox* m_includeHidden = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_progressText = nullptr;
    QPushButton* m_run = nullptr;
    QPushButton* m_cancel = nullptr;
    QLabel* m_verdict = nullptr;
    QTreeWidget* m_differences = nullptr;
    QMessageBox* m_alert = nullptr;
};
