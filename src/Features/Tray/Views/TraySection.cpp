#include "Features/Tray/Views/TraySection.h"

#include "Domain/Support/Localization.h"
#include "Features/Tray/Views/TrayClickableRow.h"
#include "Features/Tray/Views/TraySymbolLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

TraySection::TraySection(const QString& symbol, const QString& title, bool alwaysExpanded,
                               QWidget* parent)
    : QWidget(parent)
    , m_alwaysExpanded(alwaysExpanded)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new TrayClickableRow(this);
    m_header->setObjectName(QStringLiteral("sectionHeader"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(12, 4, 12, 4);
    header->setSpacing(4);
    m_chevron = new TraySymbolLabel(QStringLiteral("chevron.right"), 9, 10, QStringLiteral("›"),
                                       m_header);
    m_chevronBlank = new QWidget(m_header);
    m_chevronBlank->setFixedWidth(10);
    header->addWidget(m_chevron);
    header->addWidget(m_chevronBlank);
    header->addWidget(new TraySymbolLabel(symbol, 12, 16, {}, m_header));
    header->addWidget(plainLabel(title, 13, QFont::Medium, m_header));
    header->addStretch(1);
    m_count = plainLabel(QString(), 10, QFont::Normal, m_header);
    m_count->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_count);
    column->addWidget(m_header);

    m_rowsBox = new QWidget(this);
    m_rowsLayout = new QVBoxLayout(m_rowsBox);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    column->addWidget(m_rowsBox);

    connect(m_header, &TrayClickableRow::clicked, this, &TraySection::toggle);
    setRows({});
}

void TraySection::setAlwaysExpanded(bool alwaysExpanded)
{
    m_alwaysExpanded = alwaysExpanded;
    refresh();
}

void TraySection::setRows(const QList<QWidget*>& rows)
{
    qDeleteAll(m_rows);
    m_rows = rows;
    for (QWidget* row : m_rows)
        m_rowsLayout->addWidget(row);
    m_count->setText(L10n::format(QStringLiteral("%lld"), {L10n::count(m_rows.size())}));
    refresh();
}

QString TraySection::countText() const
{
    return m_count->text();
}

TrayClickableRow* TraySection::makeRow(QWidget* parent)
{
    auto* row = new TrayClickableRow(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(4);
    layout->addSpacing(14);
    return row;
}

void TraySection::toggle()
{
    if (m_alwaysExpanded)
        return;
    m_expanded = !m_expanded;
    refresh();
    emit expandedChanged(m_expanded);
}

void TraySection::refresh()
{
    m_chevron->setVisible(!m_alwaysExpanded);
    m_chevronBlank->setVisible(m_alwaysExpanded);
    m_chevron->setRotation(m_expanded ? 90 : 0);
    m_rowsBox->setVisible(rowsShown());
}
