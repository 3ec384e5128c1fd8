#include "Infrastructure/CloudFolders/CloudStorageClients.h"

#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/FileSystem/MountTable.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/FileSystem/XdgFolders.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// A folder on a mount that stopped answering is left out rather than waited for.
constexpr std::chrono::milliseconds kFolderWait = 500ms;

struct Found {
    QString provider;
    QString account;
    QString path;
};

class ProviderScan {
public:
    explicit ProviderScan(const CloudStorageClients::Places& places)
        : m_places(places)
    {
    }

    // Config files name folders the user may have deleted or moved since; only folders that are
    // there now count. A relative path has no meaning here and is dropped.
    void addConfigured(const QString& provider, const QString& account, QString path)
    {
        if (path == u'~' || path.startsWith(QStringLiteral("~/")))
            path = m_places.home + path.mid(1);
        if (!QDir::isAbsolutePath(path))
            return;
        path = QDir::cleanPath(path);
        if (PathProbe::kindWithin(path, kFolderWait) != PathProbe::Kind::folder)
            return;
        m_found.append({provider, account, path});
    }

    // The mount table says a mount point is there; asking the mount itself could hang.
    void addMounted(const QString& provider, const QString& account, const QString& path)
    {
        m_found.append({provider, account, QDir::cleanPath(path)});
    }

    void readSyncClient(const QString& provider, const QString& file)
    {
        if (!QFileInfo(file).isFile())
            return;
        QSettings settings(file, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return;
        settings.beginGroup(QStringLiteral("Accounts"));
        for (const QString& id : settings.childGroups()) {
            settings.beginGroup(id);
            const QString host = QUrl(settings.value(QStringLiteral("url")).toString()).host();
            QString user = settings.value(QStringLiteral("dav_user")).toString();
            if (user.isEmpty())
                user = settings.value(QStringLiteral("webflow_user")).toString();
            const QString account = user.isEmpty() || host.isEmpty() ? host : user + u'@' + host;
            // "Folders", and in newer clients "FoldersWithPlaceholders" and friends.
            for (const QString& kind : settings.childGroups()) {
                if (!kind.startsWith(QStringLiteral("Folders")))
                    continue;
                settings.beginGroup(kind);
                for (const QString& folder : settings.childGroups())
                    addConfigured(provider, account,
                                  settings.value(folder + QStringLiteral("/localPath")).toString());
                settings.endGroup();
            }
            settings.endGroup();
        }
    }

    void readDropbox()
    {
        QFile file(m_places.home + QStringLiteral("/.dropbox/info.json"));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QJsonObject accounts = QJsonDocument::fromJson(file.readAll()).object();
        for (auto it = accounts.begin(); it != accounts.end(); ++it) {
            const QString account = it.key() == u"personal" ? QString() : it.key();
            addConfigured(QStringLiteral("Dropbox"), account,
                          it.value().toObject().value(QStringLiteral("path")).toString());
        }
    }

    // The OneDrive client syncs into ~/OneDrive unless its config names another sync_dir.
    void readOneDrive()
    {
        const QString folder = m_places.configHome + QStringLiteral("/onedrive");
        if (!QFileInfo(folder).isDir())
            return;
        QString syncDir = QStringLiteral("~/OneDrive");
        QFile file(folder + QStringLiteral("/config"));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!file.atEnd()) {
                const QString line = QString::fromUtf8(file.readLine()).trimmed();
                const qsizetype equals = line.indexOf(u'=');
                if (line.startsWith(u'#') || equals < 0
                    || line.left(equals).trimmed() != u"sync_dir")
                    continue;
                QString value = line.mid(equals + 1).trimmed();
                if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                    value = value.mid(1, value.size() - 2);
                syncDir = value;
            }
        }
        addConfigured(QStringLiteral("OneDrive"), {}, syncDir);
    }

    void readMounts()
    {
        QFile file(m_places.mountTable);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString gvfs = QDir::cleanPath(m_places.runtimeDir + QStringLiteral("/gvfs"));
        bool gvfsMounted = false;
        for (const MountEntry& entry : MountTable::parse(file.readAll())) {
            if (entry.fileSystemType == u"fuse.rclone") {
                // The source is the remote, "gdrive:" or "gdrive:some/folder".
                addMounted(QStringLiteral("rclone"), entry.source.section(u':', 0, 0),
                           entry.mountPoint);
            } else if (!m_places.runtimeDir.isEmpty() && entry.mountPoint == gvfs
                       && entry.fileSystemType.startsWith(QStringLiteral("fuse.gvfs"))) {
                gvfsMounted = true;
            }
        }
        if (gvfsMounted)
            readGvfs(gvfs);
    }

    // GNOME Online Accounts' drives appear as "google-drive:host=gmail.com,user=ann".
    void readGvfs(const QString& gvfs)
    {
        if (PathProbe::kindWithin(gvfs, kFolderWait) != PathProbe::Kind::folder)
            return;
        static const QHash<QString, QString> providers{
            {QStringLiteral("google-drive"), QStringLiteral("Google Drive")},
            {QStringLiteral("onedrive"), QStringLiteral("OneDrive")},
        };
        for (const QString& name : QDir(gvfs).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString provider = providers.value(name.section(u':', 0, 0));
            if (provider.isEmpty())
                continue;
            QHash<QString, QString> fields;
            for (const QString& field : name.section(u':', 1).split(u',', Qt::SkipEmptyParts))
                fields.insert(field.section(u'=', 0, 0), field.section(u'=', 1));
            const QString user = fields.value(QStringLiteral("user"));
            const QString host = fields.value(QStringLiteral("host"));
            addMounted(provider, user.isEmpty() ? host : user + u'@' + host, gvfs + u'/' + name);
        }
    }

    QList<CloudStorageProvider> providers() const
    {
        QHash<QString, int> uses;
        QList<Found> kept;
        for (const Found& found : m_found) {
            const bool seen = std::any_of(kept.cbegin(), kept.cend(),
                                          [&](const Found& k) { return k.path == found.path; });
            if (seen)
                continue;
            kept.append(found);
            ++uses[found.provider + u'\n' + found.account];
        }
        QList<CloudStorageProvider> result;
        for (const Found& found : std::as_const(kept)) {
            // One account syncing several folders: the folder tells its entries apart.
            QString account = found.account;
            if (uses.value(found.provider + u'\n' + found.account) > 1) {
                const QString folder = QFileInfo(found.path).fileName();
                account = account.isEmpty() ? folder : account + QStringLiteral(", ") + folder;
            }
            const QString name = account.isEmpty()
                                     ? found.provider
                                     : found.provider + QStringLiteral(" (") + account + u')';
            result.append({QUrl::fromLocalFile(found.path), name});
        }
        const QCollator collator = makeStandardNameCollator();
        std::stable_sort(result.begin(), result.end(),
                         [&](const CloudStorageProvider& a, const CloudStorageProvider& b) {
                             return collator.compare(a.name, b.name) < 0;
                         });
        return result;
    }

private:
    const CloudStorageClients::Places& m_places;
    QList<Found> m_found;
};

} // namespace

namespace CloudStorageClients {

Places systemPlaces()
{
    return {SystemFolderURLs::realHomePath(), XdgFolders::config(),
            qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral("/proc/self/mountinfo")};
}

QList<CloudStorageProvider> find(const Places& places)
{
    ProviderScan scan(places);
    scan.readSyncClient(QStringLiteral("Nextcloud"),
                        places.configHome + QStringLiteral("/Nextcloud/nextcloud.cfg"));
    scan.readSyncClient(
        QStringLiteral("Nextcloud"),
        places.home
            + QStringLiteral(
                "/.var/app/com.nextcloud.desktopclient.nextcloud/config/Nextcloud/nextcloud.cfg"));
    scan.readSyncClient(QStringLiteral("ownCloud"),
                        places.configHome + QStringLiteral("/ownCloud/owncloud.cfg"));
    scan.readDropbox();
    scan.readOneDrive();
    scan.readMounts();
    return scan.providers();
}

} // namespace CloudStorageClients
