#include "Features/RemoteBrowser/ViewModels/RemoteUploadJournal.h"

#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/DamagedFile.h"
#include "Infrastructure/Platform/DamagedStateNotices.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace RemoteUploadJournal {

namespace {

struct Entry {
    QString server;
    QString path;
    bool operator==(const Entry&) const = default;
};

QMutex journalMutex;
// The uploads of this process that still run.
QSet<QString> running;

QString runningKey(const QString& server, const QString& path)
{
    return server + QChar(0) + path;
}

QString journalPath()
{
    return AppFolders::applicationSupport() + QStringLiteral("/remote-uploads.json");
}

QList<Entry> readEntries()
{
    QFile file(journalPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    file.close();
    QList<Entry> entries;
    bool damaged = error.error != QJsonParseError::NoError || !document.isArray();
    for (const QJsonValue& value : document.array()) {
        const QJsonObject object = value.toObject();
        const QString server = object.value(QLatin1String("server")).toString();
        const QString path = object.value(QLatin1String("path")).toString();
        if (server.isEmpty() || path.isEmpty()) {
            damaged = true;
            continue;
        }
        entries.append({server, path});
    }
    if (damaged) {
        // The names it held are lost; keep the file for the user instead of writing over it.
        const QString aside = DamagedFile::moveAside(journalPath());
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("remote-uploads.json is damaged — moved to ")
                          + (aside.isEmpty() ? QStringLiteral("(nowhere: the move failed)") : aside)
                          + QStringLiteral("; temporaries it named stay on their servers"));
        DamagedStateNotices::shared().addKept(QStringLiteral("state.damaged.upload_journal %@"),
                                              journalPath(), aside);
    }
    return entries;
}

void writeEntries(const QList<Entry>& entries)
{
    QJsonArray array;
    for (const Entry& entry : entries)
        array.append(QJsonObject{{QStringLiteral("path"), entry.path},
                                 {QStringLiteral("server"), entry.server}});
    QDir().mkpath(AppFolders::applicationSupport());
    QSaveFile file(journalPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(array).toJson()) < 0
        || !file.commit())
        AppLog::error(LogCategory::remoteConnection,
                      QStringLiteral("remote-uploads.json write failed: ") + file.errorString());
}

QString parentOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

void record(const QString& server, const QString& path)
{
    QMutexLocker lock(&journalMutex);
    running.insert(runningKey(server, path));
    QList<Entry> entries = readEntries();
    if (!entries.contains(Entry{server, path})) {
        entries.append({server, path});
        writeEntries(entries);
    }
}

void release(const QString& server, const QString& path)
{
    QMutexLocker lock(&journalMutex);
    running.remove(runningKey(server, path));
}

void forget(const QString& server, const QString& path)
{
    QMutexLocker lock(&journalMutex);
    running.remove(runningKey(server, path));
    QList<Entry> entries = readEntries();
    if (entries.removeAll(Entry{server, path}) > 0)
        writeEntries(entries);
}

QStringList leftovers(const QString& server, const QString& folder)
{
    QString normalised = folder;
    while (normalised.size() > 1 && normalised.endsWith(u'/'))
        normalised.chop(1);
    if (normalised == QStringLiteral("."))
        normalised.clear();
    QMutexLocker lock(&journalMutex);
    QStringList paths;
    for (const Entry& entry : readEntries()) {
        if (entry.server == server && parentOf(entry.path) == normalised
            && !running.contains(runningKey(server, entry.path)))
            paths.append(entry.path);
    }
    return paths;
}

} // namespace RemoteUploadJournal
