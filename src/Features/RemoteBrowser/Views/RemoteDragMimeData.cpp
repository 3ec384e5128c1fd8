#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"

#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"


namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

RemoteDragMimeData::RemoteDragMimeData(const RemoteFileEntry& entry,
                                       RemoteBrowserViewModel* viewModel)
    : m_entry(entry)
    , m_viewModel(viewModel)
{
}

QStringList RemoteDragMimeData::formats() const
{
    QStringList formats{QString::fromLatin1(RemoteDragSession::markerMimeType)};
    if (!m_entry.isDirectory)
        formats.append(kUriList);
    return formats;
}

bool RemoteDragMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QString RemoteDragMimeData::suggestedName() const
{
    const qsizetype dot = m_entry.name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? m_entry.name.left(dot) : m_entry.name;
}

QVariant RemoteDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == QLatin1String(RemoteDragSession::markerMimeType))
        return QByteArray();
    if (mimeType != kUriList || m_entry.isDirectory)
        return {};
    const std::optional<QUrl> file = m_viewModel ? m_viewModel->dragOutFile(m_entry) : std::nullopt;
    if (!file)
        return {};
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString)
        return QVariant(file->toEncoded() + "\r\n");
    return QVariant(QList<QVariant>{*file});
}
