#pragma once

#include <QElapsedTimer>
#include <QUrl>
#include <QWidget>

#include <functional>

class BusySpinner;
class PanelSearchState;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

// The search row of a panel while its search is open: the search text, the regular-expression
// switch, the invalid-pattern mark, a help popup on expressions, a spinner while the engine
// works, the count of what it found, and a close button. The field and the switch are bound to
// the state both ways; every change of either (also by code) runs the search through the state's
// delay. Escape closes the help when it is open, else the search through `onClose`. Main thread;
// the state outlives the row.
class SearchBarView : public QWidget {
    Q_OBJECT

public:
    SearchBarView(PanelSearchState& state, const QUrl& currentFolder, std::function<void()> onClose,
                  QWidget* parent = nullptr);
    ~SearchBarView() override;

    // The folder the tab shows; passed to every search.
    void setCurrentFolder(const QUrl& folder) { m_currentFolder = folder; }

    QLineEdit* textField() const { return m_field; }
    QToolButton* regexToggle() const { return m_regexToggle; }
    QToolButton* helpButton() const { return m_helpButton; }
    QToolButton* closeButton() const { return m_closeButton; }
    QLabel* invalidMark() const { return m_invalidMark; }
    BusySpinner* spinner() const { return m_spinner; }
    QLabel* countLabel() const { return m_count; }
    // The help popup while it is open, else null.
    QWidget* regexHelpPopup() const;
    bool showRegexHelp() const;

    // Opens the help when closed, closes it when open.
    void toggleRegexHelp();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshFromEngine();
    void runSearch();

    PanelSearchState& m_state;
    QUrl m_currentFolder;
    std::function<void()> m_onClose;
    QLineEdit* m_field;
    QLabel* m_invalidMark;
    QToolButton* m_regexToggle;
    QToolButton* m_helpButton;
    BusySpinner* m_spinner;
    QLabel* m_count;
    QToolButton* m_closeButton;
    QFrame* m_helpPopup = nullptr;
    // When the popup last closed: the click on the help button that closed it must not reopen it.
    QElapsedTimer m_helpClosed;
};
