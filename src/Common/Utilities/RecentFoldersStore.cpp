#include "Common/Utilities/RecentFoldersStore.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/JsonNode.h"
#include "Infrastructure/FileSystem/SystemFolderURLs.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"
#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PathProbe.h"
#include "Infrastructure/Platform/TrashItemInfo.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"

#include <QDateTime>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The first `kMaxEntries` entries of stored bytes; throws JsonDecodingError. The home Trash and
// what lies in it, which earlier versions recorded, are left out.
QList<RecentFolderEntry> decodeEntries(const QByteArray& data)
{
    const QString homeTrash = FreedesktopTrash().homeTrashPath();
    QList<RecentFolderEntry> entries;
    for (const JsonNode& element : JsonNode::parse(data).elements()) {
        if (entries.size() == RecentFoldersStore::kMaxEntries)
            break;
        RecentFolderEntry entry = RecentFolderEntry::decode(element);
        if (entry.path != homeTrash && !entry.path.startsWith(homeTrash + u'/'))
            entries.append(std::move(entry));
    }
    return entries;
}

// An unreadable list starts the store empty, but the next change must not replace the user's
// folders unseen: the stored value moves to a key of its own and the log says where.
QList<RecentFolderEntry> loadEntries(UserDefaults& defaults)
{
    const QString& key = RecentFoldersStore::kDefaultsKey;
    const std::optional<QVariant> stored = defaults.object(key);
    if (!stored)
        return {};
    QString failure = QStringLiteral("not Base64 data");
    if (const auto data = defaults.data(key)) {
        try {
            return decodeEntries(*data);
        } catch (const AppError& error) {
            failure = error.description();
        }
    }
    const QString aside =
        key + QStringLiteral(".corrupt-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss"));
    defaults.set(aside, *stored);
    defaults.remove(key);
    AppLog::error(LogCategory::general, QStringLiteral("recent folders unreadable (") + failure
                                            + QStringLiteral("), kept as ") + aside);
    return {};
}

std::optional<QByteArray> bookmarkOutsideHome(const QUrl& folder)
{
    if (SystemFolderURLs::isWithinHomeScope(folder))
        return std::nullopt;
    for (const auto scope :
         {ItemReference::Scope::withAccess, ItemReference::Scope::none}) {
        try {
            return ItemReference::create(folder, scope);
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

RecentFoldersStore::~RecentFoldersStore()
{
    for (const QUrl& url : std::as_const(m_scopeStack))
        ItemReference::stopAccessing(url);
}

void RecentFoldersStore::record(const QUrl& url)
{
    if (!url.isLocalFile())
        return;
    const QUrl folder = NavigationHistory::standardized(url);
    // The Trash, what lies in it and the folders that store it with its records are none of
    // the user's folders: the sidebar offers the Trash on a row of its own.
    const auto entryFor = [folder]() {
        const QString path = folder.toLocalFile();
        const QString homeTrash = FreedesktopTrash().homeTrashPath();
        return PathProbe::statNow(path) == PathProbe::Kind::folder
                       && !TrashItemInfo::isInsideTrashItems(path, homeTrash)
                       && !TrashItemInfo::isTrashStorage(path, homeTrash)
                   ? std::optional(RecentFolderEntry{path, bookmarkOutsideHome(folder)})
                   : std::nullopt;
    };
    const quint64 serial = ++m_recordCount;
    if (!PathProbe::mayStopAnswering(folder.toLocalFile())) {
        if (const std::optional<RecentFolderEntry> entry = entryFor())
            insert(*entry);
        return;
    }
    // On a share or a FUSE mount the disk is asked on the blocking-work pool and never waited
    // for: a mount that has just stopped answering would stop the window for as long as it
    // waited. The folder joins the list once its mount answers, behind the folders recorded
    // meanwhile.
    MainThread::relay(BlockingWorkPool::run(entryFor)).then(
        MainThread::continuationContext(),
        [self = QPointer<RecentFoldersStore>(this),
         serial](const std::optional<RecentFolderEntry>& entry) {
            if (self && entry)
                self->insert(*entry, qsizetype(self->m_recordCount - serial));
        });
}

void RecentFoldersStore::insert(const RecentFolderEntry& entry, qsizetype recordedSince)
{
    const auto same = [&](const RecentFolderEntry& each) { return each.path == entry.path; };
    const auto existing = std::find_if(m_entries.cbegin(), m_entries.cend(), same);
    // Recorded again since: that later place stands.
    if (existing != m_entries.cend() && existing - m_entries.cbegin() < recordedSince)
        return;
    m_entries.removeIf(same);
    m_entries.insert(std::min(recordedSince, m_entries.size()), entry);
    if (m_entries.size() > kMaxEntries)
        m_entries.resize(kMaxEntries);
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

QUrl RecentFoldersStore::resolvedURL(const RecentFolderEntry& entry)
{
    const QUrl pathURL = QUrl::fromLocalFile(entry.path);
    if (SystemFolderURLs::isWithinHomeScope(pathURL) || !entry.bookmark)
        return pathURL;
    const std::optional<QUrl> resolved =
        ItemReference::resolvePreferringScope(*entry.bookmark);
    if (!resolved)
        return pathURL;
    if (ItemReference::startAccessing(*resolved)) {
        if (m_scopeStack.size() >= kMaxAccesses)
            ItemReference::stopAccessing(m_scopeStack.takeFirst());
        m_scopeStack.append(*resolved);
    }
    return *resolved;
}

void RecentFoldersStore::remove(const RecentFolderEntry& entry)
{
    const qsizetype removed = m_entries.removeIf(
        [&](const RecentFolderEntry& other) { return other.path == entry.path; });
    save();
    if (removed > 0)
        emit entriesChanged();
}

void RecentFoldersStore::clear()
{
    const bool hadEntries = !m_entries.isEmpty();
    m_entries.clear();
    save();
    if (hadEntries)
        emit entriesChanged();
}
