#pragma once

#include "Features/Compare/ViewModels/CompareViewModel.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;

// The compare window's content: the folder/file picker, the two targets with their Choose
// buttons, the hidden-items option, Run or Cancel with the running comparison's progress, and the
// result: a verdict, or the list of differing paths whose items can be shown in a panel or opened
// on either side (a double click opens the first there is) and copied to the other side. Owns its
// model. Main thread only.
class CompareView : public QWidget {
    Q_OBJECT
public:
    // Shows one item to the user in its folder.
    using Revealer = std::function<void(const QUrl&)>;
    // Opens one item: a file in its application, a folder in a panel.
    using Opener = std::function<void(const QUrl&)>;

    // Takes ownership of `viewModel`.
    explicit CompareView(CompareViewModel* viewModel, QWidget* parent = nullptr);
    ~CompareView() override;

    CompareViewModel& viewModel() { return *m_viewModel; }
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }
    void setOpener(Opener opener) { m_opener = std::move(opener); }

    // The context-menu entries of one difference row: show and open on each side that has the
    // item, then the copies to the other side.
    QMenu* makeRowMenu(const CompareDifference& difference, QWidget* parent);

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
    // The difference of a list row; none outside the list.
    std::optional<CompareDifference> differenceAt(QTreeWidgetItem* row) const;

    Revealer m_revealer;
    Opener m_opener;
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
