#include "Common/UI/WrappedTextView.h"

#include <QEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The widest a value asks to be before it wraps, in characters of its font.
constexpr int kPreferredCharacters = 40;

} // namespace

WrappedTextView::WrappedTextView(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    followTextColor();
}

void WrappedTextView::setText(const QString& text)
{
    if (text == toPlainText())
        return;
    setPlainText(text);
    updateGeometry();
}

void WrappedTextView::setTextAlignment(Qt::Alignment alignment)
{
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

int WrappedTextView::heightForWidth(int width) const
{
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    const QMargins margins = contentsMargins() + viewportMargins();
    measured->setTextWidth(std::max(1, width - margins.left() - margins.right()));
    const int lines = int(std::ceil(measured->size().height()));
    return std::max(lines, fontMetrics().height()) + margins.top() + margins.bottom();
}

QSize WrappedTextView::sizeHint() const
{
    const QMargins margins = contentsMargins() + viewportMargins();
    const std::unique_ptr<QTextDocument> measured(document()->clone());
    measured->setTextWidth(-1);
    const int ideal = int(std::ceil(measured->idealWidth()));
    const int width = std::min(ideal, fontMetrics().averageCharWidth() * kPreferredCharacters)
                      + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize WrappedTextView::minimumSizeHint() const
{
    // A line holds at least one character, however narrow the column.
    const QMargins margins = contentsMargins() + viewportMargins();
    return {fontMetrics().maxWidth() + margins.left() + margins.right(),
            fontMetrics().height() + margins.top() + margins.bottom()};
}

void WrappedTextView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        followTextColor();
}

QMimeData* WrappedTextView::createMimeDataFromSelection() const
{
    auto* data = new QMimeData;
    data->setText(textCursor().selection().toPlainText());
    return data;
}

void WrappedTextView::followTextColor()
{
    // A text view draws in the Text role, a label in WindowText: the value reads in the colour of
    // the labels around it, in every theme.
    QPalette adjusted = palette();
    bool changed = false;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor color = adjusted.color(group, QPalette::WindowText);
        if (adjusted.color(group, QPalette::Text) != color) {
            adjusted.setColor(group, QPalette::Text, color);
            changed = true;
        }
    }
    if (changed)
        setPalette(adjusted);
}
