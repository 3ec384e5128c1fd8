#pragma once

#include <QDialog>

#include <functional>

class QLineEdit;
class QPushButton;

// The sheet that asks for a new smart folder's name. It opens with the suggested name in a
// focused field; Save (or Return) hands the trimmed name to `onSave` and closes; a name that is
// blank after trimming cannot be saved. Cancel (or Escape) closes without saving. Main thread;
// shown window-modal over the panel.
class SmartFolderSaveSheet : public QDialog {
    Q_OBJECT

public:
    SmartFolderSaveSheet(const QString& initialName, std::function<void(const QString&)> onSave,
                         QWidget* parent = nullptr);

    QLineEdit* nameField() const { return m_name; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

    // Saves and closes unless the trimmed name is empty.
    void save();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::function<void(const QString&)> m_onSave;
    QLineEdit* m_name;
    QPushButton* m_cancelButton;
    QPushButton* m_saveButton;
};
