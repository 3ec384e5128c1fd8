#include "Features/PanelMenu/Views/ApplicationChooserDialog.h"

#include "Common/UI/ApplicationIcon.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/FileItemReader.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ApplicationChooserDialog::ApplicationChooserDialog(QList<ApplicationRecord> applications,
                                                   const QString& typeName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(L10n::text("filelist.menu.open_with.choose_app"));
    auto* layout = new QVBoxLayout(this);
    m_filter = new QLineEdit(this);
    m_filter->setPlaceholderText(L10n::text("filelist.menu.open_with.filter"));
    m_filter->setClearButtonEnabled(true);
    layout->addWidget(m_filter);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applications"));
    layout->addWidget(m_list, 1);
    m_setDefault = new QCheckBox(
        L10n::format(QStringLiteral("filelist.menu.open_with.set_default %@"), {typeName}), this);
    m_setDefault->setObjectName(QStringLiteral("setAsDefault"));
    layout->addWidget(m_setDefault);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(L10n::text("filelist.menu.open_with.choose_prompt"));
    buttons->button(QDialogButtonBox::Cancel)->setText(L10n::text("common.cancel"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    connect(m_list, &QListWidget::currentRowChanged, this, &ApplicationChooserDialog::updateOk);
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(m_filter, &QLineEdit::textChanged, this, &ApplicationChooserDialog::applyFilter);
    setApplications(std::move(applications));
    resize(420, 480);
}

void ApplicationChooserDialog::setApplications(QList<ApplicationRecord> applications)
{
    const QListWidgetItem* current = m_list->currentItem();
    const QString chosenID =
        current ? m_applications.at(current->data(Qt::UserRole).toInt()).id : QString();
    m_applications = std::move(applications);
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
        for (qsizetype i = 0; i < m_applications.size(); ++i) {
            const ApplicationRecord& app = m_applications.at(i);
            auto* row = new QListWidgetItem(ApplicationIcon::of(app.icon), app.name, m_list);
            row->setData(Qt::UserRole, int(i));
            if (app.id == chosenID)
                m_list->setCurrentItem(row);
        }
    }
    applyFilter(m_filter->text());
    updateOk();
}

void ApplicationChooserDialog::updateOk()
{
    m_ok->setEnabled(m_list->currentItem() && !m_list->currentItem()->isHidden());
}

bool ApplicationChooserDialog::setsDefault() const
{
    return m_setDefault->isChecked();
}

std::optional<ApplicationRecord> ApplicationChooserDialog::chosen() const
{
    const QListWidgetItem* row = m_list->currentItem();
    if (result() != QDialog::Accepted || !row || row->isHidden())
        return std::nullopt;
    return m_applications.at(row->data(Qt::UserRole).toInt());
}

void ApplicationChooserDialog::applyFilter(const QString& text)
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setHidden(!m_list->item(i)->text().contains(text, Qt::CaseInsensitive));
    // A chosen row the filter hides is no longer chosen: Open would start nothing.
    if (m_list->currentItem() && m_list->currentItem()->isHidden())
        m_list->setCurrentRow(-1);
    updateOk();
}

void ApplicationChooserDialog::chooseAndOpen(const QList<QUrl>& urls, QWidget* parent)
{
    ApplicationCatalog& catalog = ApplicationCatalog::shared();
    // The kind the list shows, told by the file's bytes whatever its name.
    const QString typeName =
        urls.isEmpty() ? QString()
                       : QMimeDatabase()
                             .mimeTypeForName(FileItemReader::read(urls.first(), false,
                                                                   FileItemReader::Launchers::skip)
                                                  .contentType.value_or(QString()))
                             .comment();
    auto* dialog = new ApplicationChooserDialog(catalog.allApplications(), typeName, parent);
    dialog->setObjectName(QStringLiteral("applicationChooser"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(&catalog, &ApplicationCatalog::changed, dialog, [dialog, &catalog] {
        dialog->setApplications(catalog.allApplications());
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, urls, &catalog] {
        const std::optional<ApplicationRecord> app = dialog->chosen();
        if (!app)
            return;
        if (dialog->setsDefault() && !urls.isEmpty())
            catalog.setDefault(app->id, urls.first());
        catalog.launch(app->id, urls);
    });
    dialog->open();
}
