/*
 * Derives the remote panel's header text, protocol symbol and download target from its arguments
 * alone. headerSubtitle builds on the protocol's display name and, for S3, uses trimmedBlanks to
 * pass over blank settings; the other two functions are fixed mappings.
 */
#include "Features/RemoteBrowser/ViewModels/RemotePanelText.h"

#include "Domain/Models/RemoteConnection.h"
#include "Features/RemoteBrowser/ViewModels/RemoteBrowserViewModel.h"

namespace {

// Leading and trailing spaces and tabs only: a line break is kept as typed.
QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    // The start < end bound matters for blank-only text: start reaches end, the second loop does
    // not run, and the result is empty.
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace

namespace RemotePanelText {

QString headerSubtitle(const RemoteConnection& connection)
{
    const QString label = RemoteBrowserViewModel::protocolDisplayName(connection.protocolRaw());
    const QString separator = QStringLiteral(" \u00B7 ");
    if (connection.remoteProtocol() != RemoteProtocol::s3)
        return label + separator + connection.username() + QLatin1Char('@') + connection.server()
               + QLatin1Char(':') + QString::number(connection.port());
    // The order is the priority. An endpoint of two spaces trims to nothing, so a bucket "photos"
    // is shown and the region is not looked at.
    for (const std::optional<QString>& candidate :
         {connection.s3Endpoint(), connection.s3Bucket(), connection.s3Region()}) {
        if (candidate) {
            const QString trimmed = trimmedBlanks(*candidate);
            if (!trimmed.isEmpty())
                return label + separator + trimmed;
        }
    }
    return label + separator + QStringLiteral("AWS");
}

QString protocolSymbol(const QString& protocolRaw)
{
    switch (remoteProtocolFromRawOrSftp(protocolRaw)) {
    case RemoteProtocol::ftp:
        return QStringLiteral("network");
    case RemoteProtocol::ftps:
        return QStringLiteral("lock.network");
    case RemoteProtocol::s3:
        return QStringLiteral("cloud");
    // SFTP shares the return after the switch, which also covers a value outside the listed cases.
    case RemoteProtocol::sftp:
        break;
    }
    return QStringLiteral("lock.shield");
}

PanelID oppositePanel(PanelID panel)
{
    // Not its own inverse: topMiddle gives left, but left gives right. Only the left/right and
    // bottomLeft/bottomRight pairs map back to each other.
    switch (panel) {
    case PanelID::left:
        return PanelID::right;
    case PanelID::right:
        return PanelID::left;
    case PanelID::bottomLeft:
        return PanelID::bottomRight;
    case PanelID::bottomRight:
        return PanelID::bottomLeft;
    case PanelID::topMiddle:
        return PanelID::left;
    case PanelID::bottomMiddle:
        return PanelID::bottomLeft;
    }
    return PanelID::left;
}

} // namespace RemotePanelText
