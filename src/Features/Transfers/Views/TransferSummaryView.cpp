/*
 * Lays out the result of a transfer as one fixed-width column, from the title down to the buttons.
 * The constructor first reduces the summary to a TransferSummaryContent, and every later choice of
 * text, tint or optional part is read from that. Parts the content lacks are not created at all,
 * so their member pointers stay null. The column is built once, so another summary needs another
 * view.
 */
#include "Features/Transfers/Views/TransferSummaryView.h"

#include "Common/UI/ElidedLabel.h"
#include "Common/UI/SymbolIcon.h"
#include "Common/UI/TextStyle.h"
#include "Domain/Models/TransferSummary.h"
#include "Domain/Support/Localization.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int sheetWidth = 440;
constexpr int failureListMaxHeight = 220;

// Green and orange are fixed values; secondary leaves the switch and takes its colour from the
// text style of `widget`, as would a value outside the enumerators.
QColor tintColor(TransferSummaryContent::Tint tint, const QWidget& widget)
{
    switch (tint) {
    case TransferSummaryContent::Tint::green:
        return QColor(0x34, 0xC7, 0x59);
    case TransferSummaryContent::Tint::orange:
        return QColor(0xFF, 0x95, 0x00);
    case TransferSummaryContent::Tint::secondary:
        break;
    }
    return TextStyle::color(TextStyle::Level::secondary, widget);
}

// A symbol followed by its text, both in `color`, in the callout font.
QWidget* symbolLabel(const QString& text, const QString& symbol, const QColor& color)
{
    // Created without a parent: the caller must put the box into a layout of a widget, which then
    // owns it.
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    TextStyle::apply(*label, TextStyle::Style::callout);
    // Replaces just WindowText, the role a QLabel draws its text with; the other roles keep the
    // label's values.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Measured after the callout style is applied, so the symbol is as tall as a line of the
    // styled text.
    const int size = label->fontMetrics().height();
    auto* icon = new QLabel;
    icon->setPixmap(SymbolIcon::icon(symbol).pixmap(size, size));
    layout->addWidget(icon, 0, Qt::AlignVCenter);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return box;
}

QWidget* failureRow(const TransferSummaryContent::FailureRow& failure)
{
    auto* row = new QWidget;
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* name = new ElidedLabel(failure.name);
    // Cutting in the middle keeps both ends of a long name, so a file's extension stays readable.
    name->setElideMode(Qt::ElideMiddle);
    TextStyle::apply(*name, TextStyle::Style::callout, TextStyle::Level::primary, QFont::Medium);
    auto* message = new ElidedLabel(failure.message);
    message->setMaxLines(2);
    TextStyle::apply(*message, TextStyle::Style::subheadline, TextStyle::Level::secondary);
    lines->addWidget(name);
    lines->addWidget(message);
    return row;
}

} // namespace

TransferSummaryView::TransferSummaryView(const TransferSummary& summary,
                                         std::function<void()> onRetry,
                                         std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_content(TransferSummaryContent::of(summary))
{
    // A host that sizes itself to its content, as TransferSheetDialog does, takes its width from
    // here; without it a long title would widen the sheet.
    setFixedWidth(sheetWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    auto* title = new QLabel(m_content.title);
    title->setTextFormat(Qt::PlainText);
    TextStyle::apply(*title, TextStyle::Style::headline);
    stack->addWidget(title);

    auto* counts = new QHBoxLayout;
    counts->setSpacing(14);
    for (const TransferSummaryContent::CountLabel& count : m_content.counts)
        counts->addWidget(symbolLabel(count.text, count.symbol, tintColor(count.tint, *this)), 0,
                          Qt::AlignVCenter);
    counts->addStretch(1);
    // `counts` has no widget until this call, which makes the labels collected in it children of
    // this view.
    stack->addLayout(counts);

    if (m_content.cancellationNote)
        stack->addWidget(symbolLabel(*m_content.cancellationNote, QStringLiteral("xmark.circle"),
                                     TextStyle::color(TextStyle::Level::secondary, *this)));

    if (!m_content.failures.isEmpty()) {
        auto* heading = new QLabel(L10n::text("transfer.summary.failed_section"));
        heading->setTextFormat(Qt::PlainText);
        TextStyle::apply(*heading, TextStyle::Style::subheadline, TextStyle::Level::primary,
                         QFont::DemiBold);
        stack->addWidget(heading);

        auto* rows = new QWidget;
        // The style sheet below finds this widget by its object name, so the two texts must stay
        // equal.
        rows->setObjectName(QStringLiteral("failureRows"));
        auto* rowLayout = new QVBoxLayout(rows);
        rowLayout->setContentsMargins(8, 8, 8, 8);
        rowLayout->setSpacing(8);
        for (const TransferSummaryContent::FailureRow& failure : m_content.failures)
            rowLayout->addWidget(failureRow(failure));
        m_failures = new QScrollArea;
        m_failures->setWidget(rows);
        m_failures->setWidgetResizable(true);
        m_failures->setFrameShape(QFrame::NoFrame);
        m_failures->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_failures->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        // The alpha has to survive the trip through text: HexArgb writes it first, so a white base
        // at 0.4 becomes #66ffffff, while the default name format would drop it and paint an
        // opaque background.
        QColor background = palette().color(QPalette::Base);
        background.setAlphaF(0.4);
        m_failures->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; "
                                                 "border-radius: 6px; } "
                                                 "#failureRows { background: %1; "
                                                 "border-radius: 6px; }")
                                      .arg(background.name(QColor::HexArgb)));
        // The list takes its content's height up to the cap and scrolls beyond it.
        const int wanted = rows->sizeHint().height();
        // Rows that want 130 get a list 130 high; rows that want 500 get 220.
        m_failures->setFixedHeight(std::min(wanted, failureListMaxHeight));
        stack->addWidget(m_failures);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_close = new QPushButton(L10n::text("transfer.summary.close"));
    // Inside a dialog a push button is auto-default and would take over Return while it has the
    // focus; this leaves Return to the retry button.
    m_close->setAutoDefault(false);
    // The callback moves into the connection, which ends with this view. It may be empty, and
    // calling an empty std::function throws, hence the test.
    connect(m_close, &QPushButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
    buttons->addWidget(m_close);
    if (m_content.offersRetry) {
        m_retry = new QPushButton(L10n::text("transfer.summary.retry"));
        // Makes Return press this button when the view sits in a dialog.
        m_retry->setDefault(true);
        connect(m_retry, &QPushButton::clicked, this, [onRetry = std::move(onRetry)] {
            if (onRetry)
                onRetry();
        });
        buttons->addWidget(m_retry);
    }
    stack->addLayout(buttons);
}
