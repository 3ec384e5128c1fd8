#pragma once

#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QDialog>
#include <QList>

#include <optional>

class QListWidget;

// "Other Application…": every installed application by name, with a filter field; the chosen
// one opens the items. Window-modal over the panel; main thread.
class ApplicationChooserDialog : public QDialog {
    Q_OBJECT
public:
    ApplicationChooserDialog(QList<ApplicationRecord> applications, QWidget* parent = nullptr);

    // The application chosen when the dialog was accepted.
    std::optional<ApplicationRecord> chosen() const;

private:
    void applyFilter(const QString& text);

    QList<ApplicationRecord> m_applications;
    QListWidget* m_list = nullptr;
};
