#include "Infrastructure/RemoteFileSystem/RemoteClientWorker.h"

#include "Domain/Support/FileNameBytes.h"

#include <QUuid>

RemoteClientWorker::RemoteClientWorker(const QString& protocol,
                                       RemoteServerMessageHandler onMessage)
    : m_onMessage(std::move(onMessage))
    , m_queue(QStringLiteral("co.quenby.Tessaplume.") + protocol + u'.'
              + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

void RemoteClientWorker::message(const QString& text, RemoteActivityLog::Level level) const
{
    // Commands and replies name files by their bytes; the log shows them as the lists do.
    if (m_onMessage)
        m_onMessage(FileNameBytes::displayed(text), level);
}
