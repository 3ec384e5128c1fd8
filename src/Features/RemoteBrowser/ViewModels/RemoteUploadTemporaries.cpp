/*
 * Hands out unique temporary names for one run's uploads and keeps the journal in step with them.
 * Names are noted in batches or, once a folder's batch has run out, singly in take(). Names
 * reported gone wait in memory and leave the journal just before new ones enter it, or in the
 * destructor. An empty server key skips the journal.
 */
#include "Features/RemoteBrowser/ViewModels/RemoteUploadTemporaries.h"

#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"

#include <QUuid>

#include <utility>

namespace {

// Keeps the trailing slash so that a name can be appended directly: "/a/b.txt" gives "/a/",
// "b.txt" gives an empty string.
QString folderOf(const QString& target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : target.left(slash + 1);
}

QString newTemporary(const QString& folder)
{
    return folder + QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
           + QStringLiteral(".tptmp");
}

} // namespace

RemoteUploadTemporaries::RemoteUploadTemporaries(QString serverKey)
    : m_serverKey(std::move(serverKey))
{
}

RemoteUploadTemporaries::~RemoteUploadTemporaries()
{
    if (m_serverKey.isEmpty())
        return;
    QStringList done = std::exchange(m_gone, {});
    for (const QStringList& unused : std::as_const(m_reserved))
        done += unused;
    RemoteUploadJournal::forget(m_serverKey, done);
}

void RemoteUploadTemporaries::note(const QStringList& temporaries)
{
    if (m_serverKey.isEmpty())
        return;
    // The exchange empties m_gone, so no name is forgotten twice; an empty list costs no rewrite.
    RemoteUploadJournal::forget(m_serverKey, std::exchange(m_gone, {}));
    RemoteUploadJournal::record(m_serverKey, temporaries);
}

void RemoteUploadTemporaries::reserve(const QStringList& targets)
{
    QStringList noted;
    for (const QString& target : targets) {
        const QString folder = folderOf(target);
        const QString temporary = newTemporary(folder);
        m_reserved[folder].append(temporary);
        noted.append(temporary);
    }
    note(noted);
}

QString RemoteUploadTemporaries::take(const QString& target)
{
    const QString folder = folderOf(target);
    const auto reserved = m_reserved.find(folder);
    // A name taken out of the list is no longer among the unused ones the destructor forgets.
    if (reserved != m_reserved.end() && !reserved->isEmpty())
        return reserved->takeFirst();
    const QString temporary = newTemporary(folder);
    note({temporary});
    return temporary;
}

void RemoteUploadTemporaries::gone(const QString& temporary)
{
    if (!m_serverKey.isEmpty())
        m_gone.append(temporary);
}

void RemoteUploadTemporaries::kept(const QString& temporary)
{
    if (!m_serverKey.isEmpty())
        RemoteUploadJournal::release(m_serverKey, temporary);
    // Clears every folder, not just this temporary's, so sweepDue() answers true once more for
    // each.
    m_swept.clear();
}

bool RemoteUploadTemporaries::sweepDue(const QString& folder)
{
    if (m_serverKey.isEmpty() || m_swept.contains(folder))
        return false;
    m_swept.insert(folder);
    return true;
}
