#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

class PanelSearchState;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QToolButton;

// The filter row under a panel's search bar: scope, file type (with an extension field for the
// extension type), date filter (with two date fields for a range, one for a day) and the button
// that saves the search as a smart folder. The controls are bound to the state both ways; every
// change of a bound value (also by code) runs the search through the state's delay. The save
// button is enabled only while the search narrows anything; it shows its words beside its icon
// while the row has room for all its controls whole, else its icon alone, its words in its tip.
// Main thread; the state outlives it.
class SearchToolbarView : public QWidget {
    Q_OBJECT

public:
    SearchToolbarView(PanelSearchState& state, const QUrl& currentFolder,
                      std::function<void()> onSaveSmartFolder, QWidget* parent = nullptr);

    void setCurrentFolder(const QUrl& folder) { m_currentFolder = folder; }

    QComboBox* scopePicker() const { return m_scope; }
    QComboBox* fileTypePicker() const { return m_fileType; }
    QLineEdit* extensionField() const { return m_extension; }
    QComboBox* datePicker() const { return m_date; }
    QDateEdit* rangeStartField() const { return m_rangeStart; }
    QDateEdit* rangeEndField() const { return m_rangeEnd; }
    QDateEdit* dayField() const { return m_day; }
    QToolButton* saveButton() const { return m_save; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void runSearch();
    // Squeezed, the style would cut the button's words to a few letters ("Sa…er").
    void fitSaveButton();

    PanelSearchState& m_state;
    QUrl m_currentFolder;
    std::function<void()> m_onSaveSmartFolder;
    QComboBox* m_scope;
    QComboBox* m_fileType;
    QLineEdit* m_extension;
    QComboBox* m_date;
    QDateEdit* m_rangeStart;
    QLabel* m_rangeSeparator;
    QDateEdit* m_rangeEnd;
    QDateEdit* m_day;
    QToolButton* m_save;
};
