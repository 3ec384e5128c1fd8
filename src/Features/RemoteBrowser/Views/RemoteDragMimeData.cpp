/*
 * Decides at construction which formats a dragged remote entry offers, and produces the data when
 * a drop target asks. The two offer flags set by the constructor steer both formats() and
 * retrieveData(), so the list and the answers agree. A direct save needs announceDirectSave to be
 * called while the drag runs; directSaveAnswer then reads the destination from that offer and has
 * the view model save the file there.
 */
#include "Features/RemoteBrowser/Views/RemoteDragMimeData.h"

#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/DragAndDrop/ViewModels/DirectSaveDrag.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"
#include "Features/RemoteBrowser/ViewModels/RemoteDragSession.h"
#include "Infrastructure/Logging/AppLog.h"

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

RemoteDragMimeData::RemoteDragMimeData(const RemoteFileEntry& entry,
                                       RemoteBrowserViewModel* viewModel)
    : m_entry(entry)
    , m_viewModel(viewModel)
{
    // A folder leaves both flags false, so only the in-process marker is offered.
    if (m_entry.isDirectory)
        return;
    // Without direct saves the file URL is offered even before a local copy exists;
    // needsLocalCopyFirst reports that case.
    m_offersDirectSave = DirectSaveDrag::isAvailable();
    // File managers that take direct saves prefer a file URL when both are offered: while no
    // local copy exists, the direct save alone keeps them from asking for one.
    m_offersFileURL =
        !m_offersDirectSave || (m_viewModel && m_viewModel->localDragOutCopy(m_entry));
}

RemoteDragMimeData::~RemoteDragMimeData() = default;

QStringList RemoteDragMimeData::formats() const
{
    QStringList formats{QString::fromLatin1(RemoteDragSession::markerMimeType)};
    if (m_offersDirectSave)
        formats.append(QString::fromLatin1(DirectSaveDrag::mimeType));
    if (m_offersFileURL)
        formats.append(kUriList);
    return formats;
}

bool RemoteDragMimeData::hasFormat(const QString& mimeType) const
{
    return formats().contains(mimeType);
}

QString RemoteDragMimeData::suggestedName() const
{
    // Cuts at the last dot unless it comes first: "a.tar.gz" gives "a.tar", while ".profile"
    // (index 0) and "README" (index -1) stay whole.
    const qsizetype dot = m_entry.name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? m_entry.name.left(dot) : m_entry.name;
}

bool RemoteDragMimeData::needsLocalCopyFirst() const
{
    return !m_entry.isDirectory && !m_offersDirectSave && m_viewModel
           && !m_viewModel->localDragOutCopy(m_entry);
}

void RemoteDragMimeData::announceDirectSave()
{
    // A repeated call does nothing once an offer has been made.
    if (!m_offersDirectSave || m_directSave)
        return;
    m_directSave = DirectSaveDrag::offerForRunningDrag();
    if (!m_directSave || !m_directSave->announce(FileNameBytes::fromText(m_entry.name)))
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("Direct save not offered: %1").arg(m_entry.path));
}

QByteArray RemoteDragMimeData::directSaveAnswer() const
{
    // Each step can come up empty: no offer, no destination named, or a destination that is not a
    // local path. All of them end in the same refusal.
    const std::optional<QByteArray> uri = m_directSave ? m_directSave->destination() : std::nullopt;
    const std::optional<QString> path = uri ? DirectSaveDrag::localPath(*uri) : std::nullopt;
    if (!path) {
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("Direct save refused: the drop target named no local file "
                                     "for %1")
                          .arg(m_entry.path));
        if (m_viewModel)
            m_viewModel->activityLog()->append(
                L10n::format(QStringLiteral("remote.activity.drag_out.refused %@"),
                             {FileNameBytes::displayed(m_entry.name)}),
                RemoteActivityLog::Level::error);
        return DirectSaveDrag::failed;
    }
    AppLog::info(LogCategory::remoteConnection,
                 QStringLiteral("Direct save requested: %1 to %2").arg(m_entry.path, *path));
    return m_viewModel && m_viewModel->saveDraggedFile(m_entry, *path) ? DirectSaveDrag::saved
                                                                       : DirectSaveDrag::failed;
}

QVariant RemoteDragMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    // An empty but valid value: the format's presence is the message. Formats that are not offered
    // get an invalid QVariant instead.
    if (mimeType == QLatin1String(RemoteDragSession::markerMimeType))
        return QByteArray();
    if (m_entry.isDirectory)
        return {};
    if (mimeType == QLatin1String(DirectSaveDrag::mimeType) && m_offersDirectSave) {
        // Cached in a mutable member, because QMimeData asks through a const method.
        if (!m_directSaveAnswer)
            m_directSaveAnswer = directSaveAnswer();
        return *m_directSaveAnswer;
    }
    if (mimeType != kUriList || !m_offersFileURL)
        return {};
    const std::optional<QUrl> file = m_viewModel ? m_viewModel->dragOutFile(m_entry) : std::nullopt;
    if (!file)
        return {};
    // The local copy's real bytes, as the program that takes the drop reads a file URL.
    const QUrl external = FileNameBytes::externalUrl(*file);
    // A request for raw bytes or text gets the text/uri-list form, an encoded URL ended by CRLF.
    // Other requests, such as QMimeData::urls(), get a list of URLs.
    if (type.id() == QMetaType::QByteArray || type.id() == QMetaType::QString)
        return QVariant(external.toEncoded() + "\r\n");
    return QVariant(QList<QVariant>{external});
}
