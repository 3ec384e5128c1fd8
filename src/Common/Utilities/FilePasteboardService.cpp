#include "Common/Utilities/FilePasteboardService.h"

#include "Common/Utilities/LocalFileMimeData.h"
#include "Common/Utilities/RemotePasteboard.h"
#include "Domain/Support/FileNameBytes.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

namespace {

const QString gnomeCopiedFilesType = QStringLiteral("x-special/gnome-copied-files");

// "copy" followed by one encoded URL per line.
QList<QUrl> parseGnomeCopiedFiles(const QByteArray& data)
{
    QList<QUrl> urls;
    const QList<QByteArray> lines = data.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (!line.isEmpty())
            urls.append(FileNameBytes::internalUrl(QUrl::fromEncoded(line)));
    }
    return urls;
}

// Copied items for the clipboard. The lists are encoded only when a reader asks for them:
// encoding every URL of a big selection would cost the main thread more than the copy itself.
class CopiedFilesMimeData : public LocalFileMimeData {
public:
    explicit CopiedFilesMimeData(const QList<QUrl>& urls)
        : LocalFileMimeData(urls)
    {
    }

    QStringList formats() const override
    {
        return LocalFileMimeData::formats() << gnomeCopiedFilesType;
    }
    bool hasFormat(const QString& type) const override
    {
        return type == gnomeCopiedFilesType || LocalFileMimeData::hasFormat(type);
    }

protected:
    QVariant retrieveData(const QString& type, QMetaType preferred) const override
    {
        if (type != gnomeCopiedFilesType)
            return LocalFileMimeData::retrieveData(type, preferred);
        if (m_gnome.isNull()) {
            m_gnome = QByteArrayLiteral("copy");
            for (const QUrl& url : externalUrls())
                m_gnome += '\n' + url.toEncoded();
        }
        return m_gnome;
    }

private:
    mutable QByteArray m_gnome;
};

} // namespace

FilePasteboardService& FilePasteboardService::shared()
{
    static FilePasteboardService instance;
    return instance;
}

void FilePasteboardService::copy(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    write(urls);
    m_pendingMoveURLs.clear();
    RemotePasteboard::shared().setItem(std::nullopt);
}

void FilePasteboardService::cut(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    write(urls);
    m_pendingMoveURLs = QSet<QUrl>(urls.begin(), urls.end());
    RemotePasteboard::shared().setItem(std::nullopt);
}

std::optional<QList<QUrl>> FilePasteboardService::currentURLs() const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return std::nullopt;
    // The app's own copy is read as it was made; another program's URLs name real bytes.
    if (const auto* own = dynamic_cast<const LocalFileMimeData*>(data))
        return own->itemUrls().isEmpty() ? std::nullopt : std::optional(own->itemUrls());
    QList<QUrl> urls;
    for (const QUrl& url : data->urls())
        urls.append(FileNameBytes::internalUrl(url));
    if (urls.isEmpty() && data->hasFormat(gnomeCopiedFilesType))
        urls = parseGnomeCopiedFiles(data->data(gnomeCopiedFilesType));
    urls.removeIf([](const QUrl& url) { return !url.isValid() || url.isEmpty(); });
    if (urls.isEmpty())
        return std::nullopt;
    return urls;
}

bool FilePasteboardService::holdsPendingMove(const QList<QUrl>& pasteboardURLs) const
{
    return !m_pendingMoveURLs.isEmpty()
           && m_pendingMoveURLs == QSet<QUrl>(pasteboardURLs.begin(), pasteboardURLs.end());
}

void FilePasteboardService::write(const QList<QUrl>& urls)
{
    QGuiApplication::clipboard()->setMimeData(new CopiedFilesMimeData(urls));
}
