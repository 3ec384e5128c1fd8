#include "Features/PanelMenu/Views/ApplicationChooserDialog.h"

#include "Domain/Support/Localization.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ApplicationChooserDialog::ApplicationChooserDialog(QList<ApplicationRecord> applications,
                                                   QWidget* parent)
    : QDialog(parent)
    , m_applications(std::move(applications))
{
    setWindowTitle(L10n::text("filelist.menu.open_with.choose_app"));
    auto* layout = new QVBoxLayout(this);
    auto* filter = new QLineEdit(this);
    filter->setPlaceholderText(L10n::text("filelist.menu.open_with.filter"));
    filter->setClearButtonEnabled(true);
    layout->addWidget(filter);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("applications"));
    for (qsizetype i = 0; i < m_applications.size(); ++i) {
        const ApplicationRecord& app = m_applications.at(i);
        const QIcon icon =
            QFileInfo(app.icon).isAbsolute() ? QIcon(app.icon) : QIcon::fromTheme(app.icon);
        auto* row = new QListWidgetItem(icon, app.name, m_list);
        row->setData(Qt::UserRole, int(i));
    }
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(L10n::text("filelist.menu.open_with.choose_prompt"));
    buttons->button(QDialogButtonBox::Cancel)->setText(L10n::text("common.cancel"));
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this, buttons] {
        buttons->button(QDialogButtonBox::Ok)
            ->setEnabled(m_list->currentItem() && !m_list->currentItem()->isHidden());
    });
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);
    connect(filter, &QLineEdit::textChanged, this, &ApplicationChooserDialog::applyFilter);
    resize(420, 480);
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
}
