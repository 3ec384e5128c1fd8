#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QString>

// A photo-like JPEG for benchmarks: flat colour would not show a decoder's or encoder's real
// work, so a gradient with noise on every third line stands in for a photo.
inline bool writeBenchPhoto(const QString& path, int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((seed * 91) % 360, 120, 60));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < height; y += 3) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            line[x] ^= (state >> 24) & 0x0f0f0f;
        }
    }
    return image.save(path, "jpeg", 85);
}
