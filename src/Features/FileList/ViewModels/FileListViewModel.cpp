/*
 * Keeps the state of one file listing and signals its changes: the folder shown, its items, the
 * selection and various pending requests. A reload reads the folder through the repository, sorts
 * the result on the compute pool and brings it back to the main thread, where it is installed only
 * if its generation and URL are still current. Installing items also drops selected URLs that are
 * no longer listed, unless a search is active; then the displayed items are the search results and
 * the selection is left alone. If the folder has vanished, a registered handler receives an
 * existing ancestor or the home folder.
 */
#include "Features/FileList/ViewModels/FileListViewModel.h"

#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Support/AppError.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/AppFolders.h"
#include "Infrastructure/Platform/ComputePool.h"
#include "Infrastructure/Platform/FileStatus.h"
#include "Infrastructure/Platform/MainThread.h"
#include "Infrastructure/Platform/MainThreadRelay.h"
#include "Infrastructure/Platform/PoolRelease.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdlib>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>
#include <utility>

namespace {

// From this many items a listing is freed on the pool rather than on the main thread.
constexpr qsizetype releasedOnThePool = 10000;

// Empty for a path that ends in a slash, as QFileInfo takes what follows the last one.
QString lastPathComponent(const QUrl& url)
{
    return QFileInfo(url.toLocalFile()).fileName();
}

// The folder above `path`; "/" above a top-level folder.
QString parentPath(const QString& path)
{
    // Trailing slashes go first, or "/a/b/" would give "/a/b" rather than "/a". The size check
    // keeps a lone "/" whole.
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(u'/'))
        trimmed.chop(1);
    // "/home/user" has its last slash at 5 and gives "/home"; "/home" has it at 0 and gives "/",
    // as does a path with no slash (-1). Repeated calls therefore end at "/", which the loop in
    // fallbackToNearestExistingAncestor relies on.
    const qsizetype slash = trimmed.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : trimmed.left(slash);
}

// The type's name as the language spells it ("FileSystemError").
QString typeName(const std::type_info& type)
{
    int status = 0;
    // Given no buffer, the function allocates one with malloc, so it is released with std::free
    // and not delete. On failure the raw type name is used, and freeing a null pointer does
    // nothing.
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

// "<type>: <description>" of the error a failed future carries.
QString describeFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError& error) {
        return typeName(typeid(error)) + QStringLiteral(": ") + error.description();
    } catch (const std::exception& error) {
        // typeid on a reference to a polymorphic class yields the type actually thrown, so the log
        // names the derived exception and not std::exception.
        return typeName(typeid(error)) + QStringLiteral(": ")
               + QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The field is written before the signal goes out, so slots that read the model see the new value.
// An equal value emits nothing, which also stops a slot that sets the same value again from
// looping.
template <typename Value, typename Signal>
bool assignIfChanged(Value& field, const Value& value, FileListViewModel* model, Signal signal)
{
    if (field == value)
        return false;
    field = value;
    emit(model->*signal)();
    return true;
}

} // namespace

FileListViewModel::FileListViewModel(const QUrl& initialURL,
                                     std::shared_ptr<FileSystemRepositoryProtocol> repository,
                                     QObject* parent)
    : QObject(parent)
    , m_currentURL(initialURL)
    , m_visibleColumns(FileListColumns::defaultVisible())
    , m_search(new PanelSearchState(this))
    , m_repository(std::move(repository))
{
    // Turning a search on or off changes which list displayItems returns, even though neither list
    // has changed.
    connect(m_search, &PanelSearchState::isActiveChanged, this,
            &FileListViewModel::displayItemsChanged);
    // Results that arrive while no search is active are not on display, so they are not announced.
    connect(&m_search->service(), &FileSearchService::resultsChanged, this, [this] {
        if (m_search->isActive())
            emit displayItemsChanged();
    });
}

FileListViewModel::~FileListViewModel() = default;

// Does not load the new folder. A load still running for the old URL stops being current, so
// finishReload discards its listing and leaves the loading flag as it is.
void FileListViewModel::setCurrentURL(const QUrl& url)
{
    assignIfChanged(m_currentURL, url, this, &FileListViewModel::currentURLChanged);
}

void FileListViewModel::setItems(const QList<FileItem>& items)
{
    // Compared before the exchange below, which overwrites the old list.
    const bool changed = m_items != items;
    // Stored even when equal: fields the equality ignores may have changed.
    QList<FileItem> replaced = std::exchange(m_items, items);
    if (changed) {
        emit itemsChanged();
        if (!m_search->isActive())
            emit displayItemsChanged();
    }
    // The views let go of their copies in the updates just queued.
    if (replaced.size() >= releasedOnThePool && !replaced.isSharedWith(m_items))
        PoolRelease::afterQueuedWork(std::move(replaced));

    // While a search is active the selection belongs to its results, not to the listing.
    if (m_search->isActive() || selectionCount() == 0)
        return;
    // A selection not yet built as a set is held as m_wholeListing, the list that was selected in
    // full; the non-zero count above and the unset flag are what allow the dereference here.
    if (!m_selectedItemIDsBuilt && m_wholeListing->size() == m_items.size()) {
        // The same items listed again (a reload): still a select-all, nothing to build.
        bool same = true;
        // Compared position by position, so the same items in another order take the slower path
        // below, which still keeps them all selected.
        for (qsizetype i = 0; same && i < m_items.size(); ++i)
            same = m_items.at(i).hasSameUrl(m_wholeListing->at(i));
        if (same) {
            // Holding the new list lets go of the old one, which would otherwise stay in memory as
            // long as the selection.
            m_wholeListing = m_items;
            return;
        }
    }
    // Asking for the IDs turns a select-all into a real set, which is why the check above comes
    // first.
    const QSet<QUrl>& ids = selectedItemIDs();
    const FileItemUrlSet selected(ids);
    QSet<QUrl> listed;
    for (const FileItem& item : std::as_const(m_items)) {
        if (selected.contains(item))
            listed.insert(item.url());
    }
    // `listed` holds only URLs that were selected, so equal sizes mean equal sets. With three
    // items selected and one gone from the folder, it holds two and the selection shrinks to
    // those.
    if (listed.size() != ids.size())
        setSelectedItemIDs(listed);
}

// Returns a reference to the live list and not a copy; a caller that must keep the items past the
// next change has to copy them.
const QList<FileItem>& FileListViewModel::displayItems() const
{
    return m_search->isActive() ? m_search->service().results() : m_items;
}

void FileListViewModel::setSelectedItemIDs(const QSet<QUrl>& ids)
{
    // An equal set keeps what is known of it (a select-all stays one). Sizes first: a
    // select-all's set is built only to compare it with one as big.
    if (ids.size() != selectionCount() || ids != selectedItemIDs()) {
        // The two forms of the selection are switched together: the whole listing is dropped, the
        // set stored and the flag raised before the signal, so that slots read a consistent
        // selection.
        m_wholeListing.reset();
        m_selectedItemIDs = ids;
        m_selectedItemIDsBuilt = true;
        emit selectedItemIDsChanged();
    }
    // Runs even for an unchanged set, so selecting the only selected item again puts the anchor
    // and the active item back on it.
    anchorSingleSelection();
}

// With no item or several selected, the anchor and the active item stay as they were.
void FileListViewModel::anchorSingleSelection()
{
    if (selectionCount() == 1) {
        m_selectionAnchorID = anySelectedID();
        m_selectionActiveID = m_selectionAnchorID;
    }
}

void FileListViewModel::setShowHiddenFiles(bool value)
{
    assignIfChanged(m_showHiddenFiles, value, this, &FileListViewModel::showHiddenFilesChanged);
}

void FileListViewModel::setIsLoading(bool value)
{
    assignIfChanged(m_isLoading, value, this, &FileListViewModel::isLoadingChanged);
}

void FileListViewModel::setErrorMessage(const std::optional<QString>& message)
{
    assignIfChanged(m_errorMessage, message, this, &FileListViewModel::errorMessageChanged);
}

// Emits on each call, even for an equal value, unlike the setters that go through assignIfChanged.
void FileListViewModel::setPendingMoveConfirmation(
    const std::optional<MoveConfirmation>& confirmation)
{
    m_pendingMoveConfirmation = confirmation;
    emit pendingMoveConfirmationChanged();
}

void FileListViewModel::setVisibleColumnsField(const FileListColumnSet& columns)
{
    assignIfChanged(m_visibleColumns, columns, this, &FileListViewModel::visibleColumnsChanged);
}

// Does not sort the items already listed. A reload under way picks the change up, as finishReload
// compares the order its listing was sorted in with this field.
void FileListViewModel::setSortDescriptorField(const FileListSortDescriptor& descriptor)
{
    assignIfChanged(m_sortDescriptor, descriptor, this, &FileListViewModel::sortDescriptorChanged);
}

// An empty handler is allowed; fallbackToNearestExistingAncestor tests it before each call.
void FileListViewModel::setOnDirectoryVanished(DirectoryVanishedHandler handler)
{
    m_onDirectoryVanished = std::move(handler);
    emit onDirectoryVanishedChanged();
}

void FileListViewModel::setIsLoadingSmartFolder(bool value)
{
    assignIfChanged(m_isLoadingSmartFolder, value, this,
                    &FileListViewModel::isLoadingSmartFolderChanged);
}

void FileListViewModel::setRenamingItemID(const std::optional<QUrl>& id)
{
    assignIfChanged(m_renamingItemID, id, this, &FileListViewModel::renamingItemIDChanged);
}

void FileListViewModel::setRenameDraft(const QString& draft)
{
    assignIfChanged(m_renameDraft, draft, this, &FileListViewModel::renameDraftChanged);
}

void FileListViewModel::setPendingRenameRestart(const std::optional<RenameRestart>& restart)
{
    m_pendingRenameRestart = restart;
    emit pendingRenameRestartChanged();
}

void FileListViewModel::setRevealItemRequest(const std::optional<RevealItemRequest>& request)
{
    assignIfChanged(m_revealItemRequest, request, this,
                    &FileListViewModel::revealItemRequestChanged);
}

void FileListViewModel::setPendingDeleteImmediately(const std::optional<QList<QUrl>>& urls)
{
    assignIfChanged(m_pendingDeleteImmediately, urls, this,
                    &FileListViewModel::pendingDeleteImmediatelyChanged);
}

void FileListViewModel::setIsColumnSelectionActive(bool value)
{
    assignIfChanged(m_isColumnSelectionActive, value, this,
                    &FileListViewModel::isColumnSelectionActiveChanged);
}

void FileListViewModel::setColumnSelectedItem(const std::optional<FileItem>& item)
{
    assignIfChanged(m_columnSelectedItem, item, this,
                    &FileListViewModel::columnSelectedItemChanged);
}

void FileListViewModel::setPendingAppDelete(const std::optional<AppDeleterTarget>& target)
{
    assignIfChanged(m_pendingAppDelete, target, this, &FileListViewModel::pendingAppDeleteChanged);
}

void FileListViewModel::setPendingImageConvert(const std::optional<ImageConvertRequest>& request)
{
    m_pendingImageConvert = request;
    emit pendingImageConvertChanged();
}

void FileListViewModel::setPreferenceRepository(ViewPreferenceRepositoryProtocol* repository)
{
    m_preferenceRepository = repository;
    emit preferenceRepositoryChanged();
}

void FileListViewModel::setOnRemotePasteRequested(RemotePasteHandler handler)
{
    m_onRemotePasteRequested = std::move(handler);
    emit onRemotePasteRequestedChanged();
}

void FileListViewModel::requestReveal(const QUrl& url)
{
    // The new token tells two requests for the same URL apart; without it the second would equal
    // the first and assignIfChanged would emit nothing.
    ++m_revealItemToken;
    setRevealItemRequest(RevealItemRequest{url, m_revealItemToken});
}

QFuture<void> FileListViewModel::reload()
{
    // Raising the generation makes every earlier load outdated. The shared atomic copy lets the
    // pool see this without touching the model, and outlives the model if a task still holds it.
    const qint64 generation = ++m_reloadGeneration;
    m_latestReload->store(generation);
    // The running folder size task belongs to the listing about to be replaced.
    if (m_folderSizeTask) {
        m_folderSizeTask->cancel();
        m_folderSizeTask.reset();
    }
    // A copy, since m_currentURL may change before the load ends, and finishReload compares the
    // two.
    const QUrl url = m_currentURL;
    m_listingStartedMs = QDateTime::currentMSecsSinceEpoch();
    setIsLoading(true);
    QElapsedTimer clock;
    clock.start();
    const QString name = lastPathComponent(url);
    AppLog::action(LogCategory::fileList,
                   QStringLiteral("reload start: '%1' gen=%2").arg(name).arg(generation));

    // The model may be dropped while its load runs: the result then goes nowhere, and the
    // returned future still finishes.
    auto finished = std::make_shared<QPromise<void>>();
    // A QPromise destroyed unfinished cancels its future, so each path through handOver and
    // finishReload must end in finish() or pass the ticket on.
    finished->start();
    // Sorted on the pool, so that the main thread only takes the result.
    const FileListSortDescriptor order = m_sortDescriptor;
    handOver(
        MainThread::relay(m_repository->contents(url, m_showHiddenFiles))
            .then(ComputePool::instance(),
                  [order, latest = m_latestReload, generation](QFuture<QList<FileItem>> listing) {
                      // result() rethrows a failed read, so the error skips the sort and travels
                      // on in the future until finishReload catches it.
                      return sortedUnlessSuperseded(listing.result(), order, *latest, generation);
                  }),
        ReloadTicket{generation, url, name, clock, finished});
    // Finishes without an error even if the read failed or was superseded; it tells the caller
    // that the load is over, not that it succeeded.
    return finished->future();
}

// Works on its arguments alone, as it runs on the pool and the model may be gone by then. The
// generation is checked once, before the sort; a sort already begun runs to its end. The shared
// pointer lets finishReload move the items out instead of copying them.
std::shared_ptr<FileListViewModel::SortedListing>
FileListViewModel::sortedUnlessSuperseded(QList<FileItem> items, FileListSortDescriptor order,
                                          const std::atomic<qint64>& latest, qint64 generation)
{
    // The main thread drops a superseded listing whatever its order.
    if (latest.load() != generation)
        return std::make_shared<SortedListing>(SortedListing{{}, order});
    return std::make_shared<SortedListing>(SortedListing{sorted(std::move(items), order), order});
}

void FileListViewModel::handOver(QFuture<std::shared_ptr<SortedListing>> listing,
                                 ReloadTicket ticket)
{
    QPointer<FileListViewModel> self(this);
    // The continuation takes the future and not its value, so it also runs when the load failed.
    // It runs on the main thread, where `self` is tested right before use.
    MainThread::relay(listing).then(MainThread::continuationContext(),
                                    [self, ticket](QFuture<std::shared_ptr<SortedListing>> sorted) {
                                        if (self)
                                            self->finishReload(ticket, sorted);
                                        else
                                            ticket.finished->finish();
                                    });
}

void FileListViewModel::finishReload(ReloadTicket ticket,
                                     QFuture<std::shared_ptr<SortedListing>> listing)
{
    const qint64 generation = ticket.generation;
    const QUrl& url = ticket.url;
    const QString& name = ticket.name;
    // Evaluated afresh at each call, because the signals and the handler called below may change
    // the URL or start another reload. The URL is tested too, since setCurrentURL does not raise
    // the generation.
    const auto isCurrentLoad = [&] {
        return m_reloadGeneration == generation && m_currentURL == url;
    };
    // Taken out of the future, so that this is the listing's only holder.
    std::exception_ptr failure;
    QList<FileItem> items;
    FileListSortDescriptor order;
    try {
        const std::shared_ptr<SortedListing> listed = listing.result();
        items = std::move(listed->items);
        order = listed->order;
    } catch (...) {
        failure = std::current_exception();
    }

    if (!failure && !isCurrentLoad()) {
        AppLog::action(LogCategory::fileList,
                       QStringLiteral("reload superseded: '%1' gen=%2").arg(name).arg(generation));
        PoolRelease::now(std::move(items));
    } else if (!failure && order != m_sortDescriptor) {
        // The sort changed while the folder was read.
        handOver(QtConcurrent::run(ComputePool::instance(),
                                   [items = std::move(items), order = m_sortDescriptor,
                                    latest = m_latestReload, generation]() mutable {
                                       // The ticket travels along, so the generation, the clock
                                       // and the promise stay those of the first read, and the
                                       // folder is not read again. If the sort changes once more
                                       // meanwhile, finishReload comes back here.
                                       return sortedUnlessSuperseded(std::move(items), order,
                                                                     *latest, generation);
                                   }),
                 std::move(ticket));
        // Leaves the loading flag set and the promise open, both of which the next finishReload
        // settles. `url` and `name` refer into the moved ticket and must not be used after this
        // point.
        return;
    } else if (!failure) {
        // An item on its way to the trash may still have been in the folder when it was read; left
        // in, it would reappear in the list.
        if (hasTrashInFlight())
            items.removeIf([this](const FileItem& item) { return isTrashInFlight(item); });
        setItems(items);
        // Comes after setItems, as the sizes are those of the folders just listed.
        recomputeFolderSizesIfEnabled();
        AppLog::action(LogCategory::fileList, QStringLiteral("reload done: '%1' items=%2 in %3ms")
                                                  .arg(name)
                                                  .arg(m_items.size())
                                                  .arg(ticket.clock.elapsed()));
    } else if (isCurrentLoad()) {
        // An existing folder that could not be read is shown empty, while one that is gone sends
        // the panel elsewhere. A failed load that is no longer current does neither and is not
        // logged.
        if (FileStatus::exists(url.toLocalFile())) {
            AppLog::error(LogCategory::fileList, QStringLiteral("reload failed: '%1' \u2014 %2")
                                                     .arg(name, describeFailure(failure)));
            setItems({});
        } else {
            AppLog::action(LogCategory::fileList,
                           QStringLiteral("reload escape (folder gone): '%1'").arg(name));
            fallbackToNearestExistingAncestor();
        }
    }

    // A superseded load leaves the flag to the current one.
    if (isCurrentLoad())
        setIsLoading(false);
    ticket.finished->finish();
}

QFuture<void> FileListViewModel::toggleHidden()
{
    // Set before the reload, which passes the flag to the repository.
    setShowHiddenFiles(!m_showHiddenFiles);
    return reload();
}

void FileListViewModel::fallbackToNearestExistingAncestor()
{
    // Starts at the parent, as the folder itself is already known to be gone. If "/a/b/c" and
    // "/a/b" are missing but "/a" exists, the handler gets "/a"; if "/a" is missing too, the loop
    // reaches "/" and the home folder is used. The current URL is not changed here, that being
    // left to the handler.
    QString candidate = parentPath(m_currentURL.toLocalFile());
    while (candidate != QLatin1String("/")) {
        if (FileStatus::exists(candidate)) {
            if (m_onDirectoryVanished)
                m_onDirectoryVanished(QUrl::fromLocalFile(candidate));
            return;
        }
        candidate = parentPath(candidate);
    }
    // Never the root itself: the user's home, unchecked.
    if (m_onDirectoryVanished)
        m_onDirectoryVanished(QUrl::fromLocalFile(AppFolders::realHome()));
}

void FileListViewModel::confirmErrorMessage()
{
    setErrorMessage(std::nullopt);
    if (!m_pendingRenameRestart)
        return;
    // Copied because the next line empties the field. Emptying it before restartRename keeps a
    // restart that the call may itself leave pending from being wiped.
    const RenameRestart restart = *m_pendingRenameRestart;
    setPendingRenameRestart(std::nullopt);
    restartRename(restart.url, restart.draft);
}
