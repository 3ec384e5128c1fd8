#pragma once

#include "Infrastructure/OpenWith/ApplicationRecord.h"

#include <QDialog>
#include <QList>
#include <QUrl>

#include <optional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Other Application…": every installed application by name, with a filter field; the chosen
// one opens the items, and with "Use it for every …" becomes the default for their type. The
// list follows applications installed or removed while it is open (`setApplications`).
// Window-modal over the panel; main thread.
class ApplicationChooserDialog : public QDialog {
    Q_OBJECT
public:
    // `typeName` names the items' type for the default switch ("Plain text document").
    ApplicationChooserDialog(QList<ApplicationRecord> applications, const QString& typeName,
                             QWidget* parent = nullptr);

    // Opens the dialog over `parent` with the catalog's applications, following its changes; the
    // chosen application opens `urls`, and becomes their type's default when asked.
    static void chooseAndOpen(const QList<QUrl>& urls, QWidget* parent);

    // Shows `applications` instead, keeping the chosen one and the filter.
    void setApplications(QList<ApplicationRecord> applications);

    // The application chosen when the dialog was accepted.
    std::optional<ApplicationRecord> chosen() const;
    // Whether the chosen application is to become the default for the type.
    bool setsDefault() const;

private:
    void applyFilter(const QString& text);
    void updateOk();

    QList<ApplicationRecord> m_applications;
    QListWidget* m_list = nullptr;
    QLineEdit* m_filter = nullptr;
    QCheckBox* m_setDefault = nullptr;
    QPushButton* m_ok = nullptr;
};
