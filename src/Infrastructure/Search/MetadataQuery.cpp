#include "Infrastructure/Search/MetadataQuery.h"

#include "Domain/Models/FileItem.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/StandardNameOrder.h"
#include "Infrastructure/FileSystem/HiddenFileList.h"
#include "Infrastructure/Search/MetadataRecord.h"

#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

// Display-name order; a collator per walker, since one is not thread-safe.
class HitOrder {
public:
    HitOrder()
        : m_collator(makeStandardNameCollator())
    {
    }

    bool operator()(const MetadataQuery::Hit& left, const MetadataQuery::Hit& right) const
    {
        const int order = m_collator.compare(left.displayName, right.displayName);
        return order != 0 ? order < 0 : left.path < right.path;
    }

private:
    QCollator m_collator;
};

// The folders still to walk, shared by the walkers; the walk ends when none is left and no
// walker is inside one (which could still find more).
class PendingFolders {
public:
    explicit PendingFolders(const QStringList& roots)
    {
        for (const QString& root : roots)
            m_folders.push_back(FileNameBytes::fromText(root));
    }

    bool take(QByteArray& folder)
    {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return !m_folders.empty() || m_busy == 0; });
        if (m_folders.empty())
            return false;
        folder = std::move(m_folders.back());
        m_folders.pop_back();
        ++m_busy;
        return true;
    }

    void finish(std::vector<QByteArray>& found)
    {
        {
            std::lock_guard lock(m_mutex);
            for (QByteArray& folder : found)
                m_folders.push_back(std::move(folder));
            --m_busy;
        }
        found.clear();
        m_wake.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<QByteArray> m_folders;
    int m_busy = 0;
};

class Walker {
public:
    Walker(const MetadataPredicate& predicate, qsizetype keepFirst)
        : m_predicate(predicate)
        , m_keepFirst(size_t(std::max<qsizetype>(keepFirst, 0)))
    {
    }

    void run(PendingFolders& pending, const std::atomic<bool>& cancelled)
    {
        QByteArray folder;
        std::vector<QByteArray> found;
        while (pending.take(folder)) {
            if (!cancelled.load(std::memory_order_relaxed))
                walkFolder(folder, found);
            pending.finish(found);
        }
    }

    std::vector<MetadataQuery::Hit>& hits() { return m_hits; }
    qint64 hitCount() const { return m_hitCount; }

private:
    // Reads the whole listing first, with few large reads, so that a folder's ".hidden" list is
    // opened only where the listing holds one, and no item is looked at twice.
    void walkFolder(const QByteArray& folder, std::vector<QByteArray>& found)
    {
        const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0)
            return;
        const bool listed = readListing(descriptor);
        if (!listed) {
            ::close(descriptor);
            return;
        }
        const QString folderPath = FileNameBytes::toText(folder);
        const QStringList listedHidden =
            m_hasHiddenList ? HiddenFileList::names(folderPath) : QStringList();
        for (size_t offset = 0; offset < m_listingSize;) {
            const auto* entry = reinterpret_cast<const linux_dirent64*>(m_listing.get() + offset);
            offset += entry->d_reclen;
            if (entry->d_name[0] == '.')
                continue;
            const QString name = FileNameBytes::toText(entry->d_name);
            if (!listedHidden.isEmpty() && listedHidden.contains(name))
                continue;
            // The name alone decides, except on file systems that do not tell the kind.
            bool isDirectory = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                isDirectory =
                    ::fstatat(descriptor, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISDIR(status.st_mode);
            }
            MetadataRecord record(folderPath, name, isDirectory);
            if (m_predicate.matches(record))
                keep(record);
            if (isDirectory
                && !FileItem::isApplicationBundle(std::nullopt, true, record.fileName())) {
                QByteArray child = folder;
                if (!child.endsWith('/'))
                    child += '/';
                found.push_back(child + entry->d_name);
            }
        }
        ::close(descriptor);
    }

    // The folder's raw entries into `m_listing`, growing it for a large folder; false when the
    // folder cannot be read.
    bool readListing(int descriptor)
    {
        m_listingSize = 0;
        m_hasHiddenList = false;
        for (;;) {
            if (m_listingCapacity - m_listingSize < kListingChunk) {
                const size_t capacity = std::max(m_listingCapacity * 2, kListingChunk);
                auto grown = std::make_unique_for_overwrite<char[]>(capacity);
                std::copy_n(m_listing.get(), m_listingSize, grown.get());
                m_listing = std::move(grown);
                m_listingCapacity = capacity;
            }
            const long count = ::syscall(SYS_getdents64, descriptor, m_listing.get() + m_listingSize,
                                         m_listingCapacity - m_listingSize);
            if (count < 0) {
                if (errno == EINTR)
                    continue;
                return m_listingSize > 0;
            }
            if (count == 0)
                return true;
            for (size_t offset = m_listingSize; offset < m_listingSize + size_t(count);) {
                const auto* entry =
                    reinterpret_cast<const linux_dirent64*>(m_listing.get() + offset);
                if (std::strcmp(entry->d_name, ".hidden") == 0)
                    m_hasHiddenList = true;
                offset += entry->d_reclen;
            }
            m_listingSize += size_t(count);
        }
    }

    // A bounded heap whose top is the last kept hit in display-name order.
    void keep(MetadataRecord& record)
    {
        ++m_hitCount;
        if (m_keepFirst == 0)
            return;
        MetadataQuery::Hit hit{record.displayName(), record.path()};
        if (m_hits.size() < m_keepFirst) {
            m_hits.push_back(std::move(hit));
            std::push_heap(m_hits.begin(), m_hits.end(), m_order);
        } else if (m_order(hit, m_hits.front())) {
            std::pop_heap(m_hits.begin(), m_hits.end(), m_order);
            m_hits.back() = std::move(hit);
            std::push_heap(m_hits.begin(), m_hits.end(), m_order);
        }
    }

    // The kernel's directory record, as getdents64 fills it.
    struct linux_dirent64 {
        ino64_t d_ino;
        off64_t d_off;
        unsigned short d_reclen;
        unsigned char d_type;
        char d_name[];
    };
    // Room for one read of a listing, about 1,500 entries: most folders take one read.
    static constexpr size_t kListingChunk = 64 * 1024;

    const MetadataPredicate& m_predicate;
    size_t m_keepFirst;
    std::unique_ptr<char[]> m_listing;
    size_t m_listingCapacity = 0;
    size_t m_listingSize = 0;
    bool m_hasHiddenList = false;
    HitOrder m_order;
    std::vector<MetadataQuery::Hit> m_hits;
    qint64 m_hitCount = 0;
};

} // namespace

MetadataQuery::Gathered MetadataQuery::gather(const QStringList& scopes,
                                              const MetadataPredicate& predicate,
                                              qsizetype keepFirst,
                                              const std::atomic<bool>& cancelled)
{
    PendingFolders pending(scopes);
    const int walkerCount = std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<Walker>> walkers;
    for (int index = 0; index < walkerCount; ++index)
        walkers.push_back(std::make_unique<Walker>(predicate, keepFirst));
    {
        std::vector<std::jthread> threads;
        for (const std::unique_ptr<Walker>& walker : walkers)
            threads.emplace_back([&, raw = walker.get()] { raw->run(pending, cancelled); });
    }

    Gathered gathered;
    for (const std::unique_ptr<Walker>& walker : walkers) {
        gathered.hitCount += walker->hitCount();
        std::vector<Hit>& hits = walker->hits();
        std::move(hits.begin(), hits.end(), std::back_inserter(gathered.firstHits));
    }
    const HitOrder order;
    const size_t kept =
        std::min(gathered.firstHits.size(), size_t(std::max<qsizetype>(keepFirst, 0)));
    std::partial_sort(gathered.firstHits.begin(), gathered.firstHits.begin() + kept,
                      gathered.firstHits.end(), order);
    gathered.firstHits.resize(kept);
    return gathered;
}
