#include "Common/UI/FolderTagTint.h"

#include "Domain/Models/StandardTag.h"
#include "Domain/Support/FileNameBytes.h"
#include "Infrastructure/FileSystem/FileItemReader.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <sys/stat.h>

#include <algorithm>

namespace {

constexpr int iconSide = 512;

bool darkAppearance()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

// The icon theme's folder, or a drawn folder where no theme is installed.
QImage genericFolderIcon()
{
    const QIcon themed = QIcon::fromTheme(QStringLiteral("folder"));
    if (!themed.isNull()) {
        const QImage image = themed.pixmap(iconSide, iconSide).toImage();
        if (!image.isNull())
            return image.scaled(iconSide, iconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
    }
    QImage image(iconSide, iconSide, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath tab;
    tab.addRoundedRect(QRectF(40, 96, 190, 80), 24, 24);
    painter.fillPath(tab, QColor(0x5a, 0xa9, 0xe6));
    QPainterPath body;
    body.addRoundedRect(QRectF(32, 136, 448, 304), 32, 32);
    painter.fillPath(body, QColor(0x7c, 0xc1, 0xf2));
    return image;
}

double luminance(double r, double g, double b)
{
    return 0.3 * r + 0.59 * g + 0.11 * b;
}

// The non-separable "color" blend: the tint's hue and saturation at the base's luminance.
void setLuminance(double& r, double& g, double& b, double target)
{
    const double shift = target - luminance(r, g, b);
    r += shift;
    g += shift;
    b += shift;
    const double l = luminance(r, g, b);
    const double lowest = std::min({r, g, b}), highest = std::max({r, g, b});
    if (lowest < 0) {
        const double scale = l / (l - lowest);
        r = l + (r - l) * scale;
        g = l + (g - l) * scale;
        b = l + (b - l) * scale;
    }
    if (highest > 1) {
        const double scale = (1 - l) / (highest - l);
        r = l + (r - l) * scale;
        g = l + (g - l) * scale;
        b = l + (b - l) * scale;
    }
}

} // namespace

namespace FolderTagTint {

std::optional<QColor> color(int colorIndex)
{
    struct Pair {
        QRgb light, dark;
    };
    static constexpr Pair colors[] = {
        {0xff8e8e93, 0xff98989d}, // gray
        {0xff28cd41, 0xff32d74b}, // green
        {0xffaf52de, 0xffbf5af2}, // purple
        {0xff007aff, 0xff0a84ff}, // blue
        {0xffffcc00, 0xffffd60a}, // yellow
        {0xffff3b30, 0xffff453a}, // red
        {0xffff9500, 0xffff9f0a}, // orange
    };
    if (colorIndex < 1 || colorIndex > 7)
        return std::nullopt;
    const Pair& pair = colors[colorIndex - 1];
    return QColor::fromRgba(darkAppearance() ? pair.dark : pair.light);
}

QImage tinted(const QImage& base, const QColor& tint)
{
    QImage result = base.convertToFormat(QImage::Format_ARGB32);
    const QColor rgb = tint.toRgb();
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const int alpha = qAlpha(pixel);
            if (alpha == 0)
                continue;
            double r = rgb.redF(), g = rgb.greenF(), b = rgb.blueF();
            setLuminance(r, g, b, luminance(qRed(pixel), qGreen(pixel), qBlue(pixel)) / 255.0);
            line[x] = qRgba(qRound(r * 255), qRound(g * 255), qRound(b * 255), alpha);
        }
    }
    return result;
}

QImage tintedFolderIcon(int colorIndex)
{
    const std::optional<QColor> tint = color(colorIndex);
    if (!tint)
        return {};
    static QMutex mutex;
    static QHash<int, QImage> cache;
    QMutexLocker lock(&mutex);
    if (auto found = cache.constFind(colorIndex); found != cache.cend())
        return *found;
    const QImage image = tinted(genericFolderIcon(), *tint);
    if (!image.isNull())
        cache.insert(colorIndex, image);
    return image;
}

QImage eligibleTintedIcon(const QUrl& url)
{
    struct stat info {};
    if (lstat(FileNameBytes::fromText(url.toLocalFile()).constData(), &info) != 0
        || !S_ISDIR(info.st_mode))
        return {};
    const QList<FileItem::TagEntry> entries = FileItemReader::tagEntries(url);
    const QList<int> indices = FileItem::colorIndices(entries);
    const auto last =
        std::find_if(indices.crbegin(), indices.crend(), [](int i) { return i >= 1; });
    if (last == indices.crend() || FileItemReader::readHasCustomIcon(url))
        return {};
    return tintedFolderIcon(*last);
}

} // namespace FolderTagTint
