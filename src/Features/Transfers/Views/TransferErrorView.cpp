/*
 * Builds a fixed-width error panel of three stacked rows: a warning symbol with a title, the
 * wrapped message, and an OK button at the trailing end. The layout is made once in the
 * constructor and not touched again. Pressing OK only runs the callback that was passed in; the
 * view closes nothing itself, so its owner has to take it down.
 */
#include "Features/Transfers/Views/TransferErrorView.h"

#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TransferErrorView::TransferErrorView(const QString& message, std::function<void()> onClose,
                                     QWidget* parent)
    : QWidget(parent)
{
    setFixedWidth(380);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(20, 20, 20, 20);
    rows->setSpacing(16);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* symbol = new QLabel;
    // Sized from the line height of the title style, so the symbol follows the font instead of a
    // fixed pixel count.
    const int symbolSize = QFontMetrics(TextStyle::font(TextStyle::Style::title, font())).height();
    symbol->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"))
                          .pixmap(symbolSize, symbolSize));
    auto* title = new QLabel(L10n::text("transfer.error.title"));
    title->setTextFormat(Qt::PlainText);
    TextStyle::apply(*title, TextStyle::Style::headline);
    header->addWidget(symbol, 0, Qt::AlignVCenter);
    header->addWidget(title, 1, Qt::AlignVCenter);
    rows->addLayout(header);

    // Outside text (a path, a system message): never read as markup.
    auto* text = new QLabel(message);
    text->setObjectName(QStringLiteral("message"));
    text->setTextFormat(Qt::PlainText);
    // With 380 fixed and margins of 20 on both sides, lines wrap at 340, so a long message adds
    // height, not width.
    text->setWordWrap(true);
    TextStyle::apply(*text, TextStyle::Style::callout, TextStyle::Level::secondary);
    rows->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(L10n::text("common.ok"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(m_ok);
    rows->addLayout(buttons);
}
