#include "Common/UI/ElidedLabel.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace {

// Cut in the middle, keeping a name's extension whole while there is room for it.
QString elideName(const QString& name, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(name) <= width)
        return name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name.size() - dot <= 8) {
        const QString extension = name.mid(dot);
        const QString stem = metrics.elidedText(name.left(dot), Qt::ElideRight,
                                                width - metrics.horizontalAdvance(extension));
        if (stem.size() > 1) // a character besides the ellipsis
            return stem + extension;
    }
    return metrics.elidedText(name, Qt::ElideMiddle, width);
}

// The width a text layout is given for lines of `width` pixels. Text fits a line when its width,
// rounded as QFontMetrics rounds it, does: given the bare width, a layout would break a name of
// 96.4 pixels that the metrics say fits 96 ("gradient.pn" / "g").
qreal layoutWidth(int width)
{
    return width + 0.5;
}

// How many characters from the start of `text` fit in `width`; at least one.
qsizetype fittingLength(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(layoutWidth(width));
    const qsizetype length = line.textLength();
    layout.endLayout();
    return std::max<qsizetype>(1, length);
}

} // namespace

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int maxLines)
{
    m_maxLines = std::max(1, maxLines);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(m_maxLines > 1);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
}

QStringList ElidedLabel::elidedLines(const QString& text, const QFont& font, int width,
                                     int maxLines, Qt::TextElideMode mode)
{
    if (text.isEmpty())
        return {};
    const QFontMetrics metrics(font);
    width = std::max(1, width);
    if (maxLines <= 1)
        return {mode == Qt::ElideMiddle ? elideName(text, metrics, width)
                                        : metrics.elidedText(text, mode, width)};
    QStringList result;
    if (mode == Qt::ElideMiddle) {
        // A name fills each line before it wraps, breaking at a space where one fits: breaking
        // at its dots and hyphens ("landscape." / "png") would leave room on a line, and cut more
        // of a name too long for its lines. What is left for the last line is cut in the middle,
        // so that the extension stays readable.
        QString rest = text;
        while (result.size() < maxLines - 1 && metrics.horizontalAdvance(rest) > width) {
            qsizetype take = fittingLength(rest, font, width);
            if (const qsizetype space = rest.left(take).lastIndexOf(u' '); space > 0)
                take = space;
            result << rest.left(take).trimmed();
            rest = rest.mid(take).trimmed();
        }
        if (!rest.isEmpty())
            result << elideName(rest, metrics, width);
        return result;
    }
    // Other text breaks between words where it can, else inside a word; what is left for the last
    // line is cut at its end.
    QTextLayout layout(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qsizetype consumed = 0;
    while (result.size() < maxLines - 1) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(layoutWidth(width));
        if (line.naturalTextWidth() > layoutWidth(width))
            break;
        result << text.mid(line.textStart(), line.textLength()).trimmed();
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const QString rest = text.mid(consumed).trimmed();
    if (!rest.isEmpty())
        result << (metrics.horizontalAdvance(rest) <= width
                       ? rest
                       : metrics.elidedText(rest, Qt::ElideRight, width));
    return result;
}

QStringList ElidedLabel::lines(int width) const
{
    return elidedLines(m_text, font(), width, m_maxLines, m_mode);
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    const int naturalWidth = metrics.horizontalAdvance(m_text);
    const int width = m_maxLines > 1 ? std::min(naturalWidth, 300) : naturalWidth;
    return {std::max(1, width), heightForWidth(std::max(1, width))};
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {1, fontMetrics().height()};
}

int ElidedLabel::heightForWidth(int width) const
{
    const qsizetype count = std::max<qsizetype>(1, lines(width).size());
    return int(count) * fontMetrics().lineSpacing();
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    int y = metrics.ascent();
    for (const QString& line : lines(width())) {
        painter.drawText(0, y, line);
        y += metrics.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
