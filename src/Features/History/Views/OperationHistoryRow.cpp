/*
 * Builds one row of the history list entirely in its constructor: symbol, then title over time,
 * then what the marker asks for. The footprint is only read here, so a changed entry needs a new
 * row. The undo button knows nothing of the journal; it calls the function handed in by the view.
 */
#include "Features/History/Views/OperationHistoryRow.h"

#include "Common/UI/ElidedLabel.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Support/Localization.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

QLabel* badge(const char* key, const QWidget& row)
{
    // Made without a parent; the row owns it once the constructor adds it to the layout.
    auto* label = new QLabel(L10n::text(key));
    label->setTextFormat(Qt::PlainText);
    TextStyle::apply(*label, TextStyle::Style::caption2, TextStyle::Level::secondary);
    const QColor color = TextStyle::color(TextStyle::Level::secondary, row);
    // `HexArgb` writes the alpha into the colour name; the default form would drop it and paint
    // the 12 % background solid.
    label->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 4px; "
                       "padding: 2px 6px; }")
            .arg(color.name(QColor::HexArgb), withAlpha(color, 0.12).name(QColor::HexArgb)));
    return label;
}

} // namespace

OperationHistoryRow::OperationHistoryRow(const Footprint& footprint,
                                         OperationHistoryPage::Marker marker,
                                         std::function<void()> onUndo, QWidget* parent)
    : QWidget(parent)
    , m_marker(marker)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 14, 6);
    layout->setSpacing(8);

    auto* symbol = new QLabel;
    symbol->setFixedWidth(18);
    symbol->setAlignment(Qt::AlignCenter);
    // The symbol is as high as a line of body text, so it follows the font size.
    const int symbolSize = QFontMetrics(TextStyle::font(TextStyle::Style::body, font())).height();
    symbol->setPixmap(SymbolIcon::icon(icon(footprint.kind)).pixmap(symbolSize, symbolSize));
    layout->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new ElidedLabel(footprint.title);
    title->setMaxLines(2);
    TextStyle::apply(*title, TextStyle::Style::caption);
    auto* time = new QLabel(OperationHistoryPage::timeOfDay(footprint.timestamp, QLocale()));
    time->setTextFormat(Qt::PlainText);
    TextStyle::apply(*time, TextStyle::Style::caption2, TextStyle::Level::tertiary);
    texts->addWidget(title);
    texts->addWidget(time);
    // The texts take all spare width, which keeps the marker at the right edge and gives the title
    // its room before it elides.
    layout->addLayout(texts, 1);

    switch (marker) {
    case OperationHistoryPage::Marker::undoneBadge:
        layout->addWidget(badge("footprints.badge.undone", *this), 0, Qt::AlignVCenter);
        break;
    case OperationHistoryPage::Marker::irreversibleBadge:
        layout->addWidget(badge("footprints.badge.irreversible", *this), 0, Qt::AlignVCenter);
        break;
    // The braces give `accent` its own scope; without them the jump to the next case would cross
    // its initialisation and not compile.
    case OperationHistoryPage::Marker::undoButton: {
        m_undo = new QToolButton;
        m_undo->setAutoRaise(true);
        m_undo->setFixedSize(24, 22);
        m_undo->setIcon(SymbolIcon::icon(QStringLiteral("arrow.uturn.backward")));
        m_undo->setToolTip(L10n::text("footprints.undo.button"));
        const QColor accent = palette().color(QPalette::Highlight);
        m_undo->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 5px; "
                                             "border: none; }")
                                  .arg(withAlpha(accent, 0.12).name(QColor::HexArgb)));
        // The callback moves into the connection and lives as long as the button. An empty
        // function is allowed: the press then does nothing.
        connect(m_undo, &QToolButton::clicked, this, [onUndo = std::move(onUndo)] {
            if (onUndo)
                onUndo();
        });
        layout->addWidget(m_undo, 0, Qt::AlignVCenter);
        break;
    }
    case OperationHistoryPage::Marker::none:
        break;
    }

    // The effect applies to the whole row, its badge included. The widget takes ownership of it.
    if (footprint.undone) {
        auto* faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.5);
        setGraphicsEffect(faded);
    }
}
