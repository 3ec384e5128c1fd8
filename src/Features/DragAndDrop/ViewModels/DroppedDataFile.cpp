#include "Features/DragAndDrop/ViewModels/DroppedDataFile.h"

#include "Domain/Support/Localization.h"
#include "Infrastructure/Platform/NewFile.h"
#include "Infrastructure/Platform/NoReplaceRename.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QMimeData>

#include <cerrno>
#include <optional>

namespace {

// The bytes to write and the file's extension.
struct Content {
    QByteArray bytes;
    QString extension;
    QString baseName;
};

std::optional<Content> contentOf(const QMimeData& data)
{
    if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.isNull() && image.save(&buffer, "PNG"))
            return Content{png, QStringLiteral("png"), L10n::text("drop.data.image_name")};
    }
    if (data.hasText())
        return Content{data.text().toUtf8(), QStringLiteral("txt"),
                       L10n::text("drop.data.text_name")};
    return std::nullopt;
}

} // namespace

namespace DroppedDataFile {

bool canWrite(const QMimeData& data)
{
    return data.hasImage() || data.hasText();
}

std::variant<QUrl, QString> write(const QMimeData& data, const QUrl& folder)
{
    const std::optional<Content> content = contentOf(data);
    if (!content)
        return L10n::format(QStringLiteral("drop.data.write_failed %@"),
                            {QStringLiteral("no text or image")});
    // By the folder's bytes, whatever its name.
    const QDir dir(folder.toLocalFile());
    for (int number = 1; number < 10'000; ++number) {
        const QString name = number == 1 ? content->baseName
                                         : content->baseName + u' ' + QString::number(number);
        const QString path = dir.filePath(name + u'.' + content->extension);
        const int error = NewFile::write(path, content->bytes);
        if (error == 0)
            return QUrl::fromLocalFile(path);
        if (error != EEXIST)
            return L10n::format(QStringLiteral("drop.data.write_failed %@"),
                                {NoReplaceRename::errorText(error)});
    }
    return L10n::format(QStringLiteral("drop.data.write_failed %@"), {QStringLiteral("EEXIST")});
}

} // namespace DroppedDataFile
