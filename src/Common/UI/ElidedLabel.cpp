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
    line.setLineWidth(width);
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
    // Lines break between words where they can, else inside a word, so a name that fits in the
    // lines shows whole.
    const bool isName = mode == Qt::ElideMiddle;
    QStringList result;
    QString rest;
    {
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
            line.setLineWidth(width);
            if (line.naturalTextWidth() > width)
                break;
            result << text.mid(line.textStart(), line.textLength()).trimmed();
            consumed = line.textStart() + line.textLength();
        }
        layout.endLayout();
        rest = text.mid(consumed).trimmed();
    }
    if (isName && metrics.horizontalAdvance(rest) > width) {
        // A name that does not fit whole fills its lines before it is cut, breaking only at its
        // spaces: breaking at the hyphens of "my-holiday-photo-2024.jpg" would leave room on the
        // first line and cut more of the rest.
        result.clear();
        rest = text;
        while (result.size() < maxLines - 1 && metrics.horizontalAdvance(rest) > width) {
            qsizetype take = fittingLength(rest, font, width);
            if (const qsizetype space = rest.left(take).lastIndexOf(u' '); space > 0)
                take = space;
            result << rest.left(take).trimmed();
            rest = rest.mid(take).trimmed();
        }
    }
    // What is left for the last line is cut, a name's in the middle so that its extension stays
    // readable.
    if (!rest.isEmpty())
        result << (isName ? elideName(rest, metrics, width)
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
