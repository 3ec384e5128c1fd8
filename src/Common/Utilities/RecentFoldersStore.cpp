#include "Common/Utilities/RecentFoldersStore.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/JsonNode.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Platform/SecurityScopedBookmark.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

QList<RecentFolderEntry> loadEntries(const UserDefaults& defaults)
{
    const auto data = defaults.data(RecentFoldersStore::kDefaultsKey);
    if (!data)
        return {};
    QList<RecentFolderEntry> entries;
    try {
        for (const JsonNode& element : JsonNode::parse(*data).elements()) {
            if (entries.size() == RecentFoldersStore::kMaxEntries)
                break;
            entries.append(RecentFolderEntry::decode(element));
        }
    } catch (const AppError&) {
        return {};
    }
    return entries;
}

std::optional<QByteArray> bookmarkOutsideHome(const QUrl& folder)
{
    if (SystemFolderURLs::isWithinHomeScope(folder))
        return std::nullopt;
    for (const auto scope :
         {SecurityScopedBookmark::Scope::securityScoped, SecurityScopedBookmark::Scope::none}) {
        try {
            return SecurityScopedBookmark::create(folder, scope);
        } catch (const AppError&) {
        }
    }
    return std::nullopt;
}

} // namespace

RecentFoldersStore& RecentFoldersStore::shared()
{
    static RecentFoldersStore* store = new RecentFoldersStore(UserDefaults::standard());
    return *store;
}

RecentFoldersStore::RecentFoldersStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_entries(loadEntries(defaults))
{
}

void RecentFoldersStore::record(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    const QUrl folder = NavigationHistory::standardized(url);
    const QString path = folder.toLocalFile();
    if (!QFileInfo(path).isDir())
        return;
    m_entries.removeIf([&](const RecentFolderEntry& entry) { return entry.path == path; });
    m_entries.prepend(RecentFolderEntry{path, bookmarkOutsideHome(folder)});
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries);
    save();
    emit entriesChanged();
}

std::optional<QUrl> RecentFoldersStore::resolvedURL(const RecentFolderEntry& entry) const
{
    const QUrl folder = QUrl::fromLocalFile(entry.path);
    if (!entry.bookmark || SystemFolderURLs::isWithinHomeScope(folder))
        return folder;
    const auto url = SecurityScopedBookmark::resolvePreferringScope(*entry.bookmark);
    if (url)
        SecurityScopedBookmark::startAccessing(*url);
    return url;
}

void RecentFoldersStore::remove(const RecentFolderEntry& entry)
{
    m_entries.removeIf([&](const RecentFolderEntry& stored) { return stored.path == entry.path; });
    save();
    emit entriesChanged();
}

void RecentFoldersStore::clear()
{
    m_entries.clear();
    save();
    emit entriesChanged();
}

void RecentFoldersStore::save()
{
    QJsonArray array;
    for (const RecentFolderEntry& entry : std::as_const(m_entries))
        array.append(entry.encode());
    m_defaults.setData(kDefaultsKey, QJsonDocument(array).toJson(QJsonDocument::Compact));
}
