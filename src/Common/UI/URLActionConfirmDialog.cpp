#include "Common/UI/URLActionConfirmDialog.h"

#include "Common/Utilities/URLActionConfirmation.h"
#include "Common/Utilities/UnambiguousText.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

URLActionConfirmDialog::URLActionConfirmDialog(const URLAction& action, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("urlActionConfirmation"));
    setWindowTitle(L10n::text("url_action.confirm.title"));
    auto* column = new QVBoxLayout(this);
    m_message = new QLabel(URLActionConfirmation::describeURLAction(action), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    m_items = new QListWidget(this);
    m_items->setObjectName(QStringLiteral("urlActionItems"));
    m_items->setSelectionMode(QAbstractItemView::NoSelection);
    m_items->setTextElideMode(Qt::ElideMiddle);
    for (const QUrl& url : action.urls)
        m_items->addItem(UnambiguousText::fromBytes(FileNameBytes::fromText(url.toLocalFile())));
    for (int i = 0; i < m_items->count(); ++i)
        m_items->item(i)->setToolTip(m_items->item(i)->text());
    column->addWidget(m_items, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_allow =
        buttons->addButton(L10n::text("url_action.confirm.allow"), QDialogButtonBox::AcceptRole);
    m_allow->setEnabled(!action.urls.isEmpty());
    QPushButton* cancel =
        buttons->addButton(L10n::text("common.cancel"), QDialogButtonBox::RejectRole);
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(520, 320);
}
