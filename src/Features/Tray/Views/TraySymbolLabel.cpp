#include "Features/Tray/Views/TraySymbolLabel.h"

#include "Common/UI/SymbolIcon.h"

#include <QTransform>

TraySymbolLabel::TraySymbolLabel(const QString& symbol, int pixelSize, int frameWidth,
                                       const QString& fallbackText, QWidget* parent)
    : QLabel(parent)
    , m_symbol(symbol)
    , m_pixelSize(pixelSize)
    , m_fallbackText(fallbackText)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    if (frameWidth > 0)
        setFixedWidth(frameWidth);
    render();
}

void TraySymbolLabel::setRotation(int degrees)
{
    if (m_rotation == degrees)
        return;
    m_rotation = degrees;
    render();
}

void TraySymbolLabel::render()
{
    const QIcon icon = SymbolIcon::icon(m_symbol);
    if (icon.isNull()) {
        setText(m_fallbackText);
        return;
    }
    QPixmap pixmap = icon.pixmap(m_pixelSize, m_pixelSize);
    if (m_rotation != 0)
        pixmap = pixmap.transformed(QTransform().rotate(m_rotation), Qt::SmoothTransformation);
    setPixmap(pixmap);
}
