#include "Domain/Models/TransferJob.h"

#include "Domain/Models/FileTransferProgress.h"

TransferJob::TransferJob(FileTransferProgressKind kind, QString title, Body body, QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid())
    , m_kind(kind)
    , m_title(std::move(title))
    , m_progress(new FileTransferProgress(this))
    , m_body(std::move(body))
{
}

void TransferJob::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

QFuture<void> TransferJob::runBody()
{
    if (!m_body)
        return QtFuture::makeReadyFuture();
    return m_body(*this);
}

void TransferJob::setOnDiscard(DiscardHandler handler)
{
    m_onDiscard = std::move(handler);
}

void TransferJob::discard()
{
    DiscardHandler handler = std::exchange(m_onDiscard, nullptr);
    if (handler)
        handler();
}

QString rawName(TransferJob::State state)
{
    switch (state) {
    case TransferJob::State::queued:
        return QStringLiteral("queued");
    case TransferJob::State::active:
        return QStringLiteral("active");
    case TransferJob::State::done:
        return QStringLiteral("done");
    }
    Q_UNREACHABLE();
    return {};
}
