#pragma once

#include "Common/Utilities/Debouncer.h"
#include "Common/Utilities/FileDropAction.h"
#include "Domain/Models/AppDeleterTarget.h"
#include "Domain/Models/ConversionOutcome.h"
#include "Domain/Models/FileItem.h"
#include "Domain/Models/FileItemUrlSet.h"
#include "Domain/Models/FileListColumn.h"
#include "Domain/Models/FileListSortDescriptor.h"
#include "Domain/Models/FileListViewMode.h"
#include "Domain/Models/FileTag.h"
#include "Domain/Models/FileTransferProgressKind.h"
#include "Domain/Models/FileTransferRequest.h"
#include "Domain/Models/ImageConvertOptions.h"
#include "Domain/Models/ImageFormat.h"
#include "Domain/Models/PanelID.h"
#include "Domain/Repositories/FileSystemRepositoryProtocol.h"
#include "Domain/Repositories/ViewPreferenceRepositoryProtocol.h"
#include "Infrastructure/FileSystem/FileSystemMonitor.h"
#include "Infrastructure/OpenWith/LauncherFile.h"
#include "Infrastructure/Tags/TagService.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Debouncer;
class FileTransferProgress;
class FileSystemMonitor;
class FootprintsStore;
class NavigationCoordinator;
class PanelSearchState;
class SmartFolder;
class TagService;

// The model of one tab's local folder: lists it through the tab's file-system repository, keeps
// the listing sorted, tracks the selection and carries out the panel's file commands. Every tab
// owns exactly one; views read it and act through it.
//
// Main thread only. Observed fields are properties with a change signal; assigning a value equal
// to the stored one emits nothing (`items` compares element by element with FileItem's equality).
// Fields whose type has no equality (the handlers and the pending requests) signal on every
// assignment. Each command family lives in its own source file (FileListViewModel<Family>.cpp).
class FileListViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QUrl currentURL READ currentURL WRITE setCurrentURL NOTIFY currentURLChanged)
    Q_PROPERTY(QList<FileItem> items READ items WRITE setItems NOTIFY itemsChanged)
    Q_PROPERTY(QList<FileItem> displayItems READ displayItems NOTIFY displayItemsChanged)
    Q_PROPERTY(QSet<QUrl> selectedItemIDs READ selectedItemIDs WRITE setSelectedItemIDs NOTIFY
                   selectedItemIDsChanged)
    Q_PROPERTY(bool showHiddenFiles READ showHiddenFiles NOTIFY showHiddenFilesChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(FileListColumnSet visibleColumns READ visibleColumns NOTIFY visibleColumnsChanged)
    Q_PROPERTY(
        FileListSortDescriptor sortDescriptor READ sortDescriptor NOTIFY sortDescriptorChanged)
    Q_PROPERTY(bool isLoadingSmartFolder READ isLoadingSmartFolder WRITE setIsLoadingSmartFolder
                   NOTIFY isLoadingSmartFolderChanged)
    Q_PROPERTY(QString renameDraft READ renameDraft WRITE setRenameDraft NOTIFY renameDraftChanged)
    Q_PROPERTY(bool isColumnSelectionActive READ isColumnSelectionActive WRITE
                   setIsColumnSelectionActive NOTIFY isColumnSelectionActiveChanged)

public:
    // Asks the folder views to bring an item into view. Views act on a token they have not
    // handled yet, so two requests for one URL are both honoured.
    struct RevealItemRequest {
        QUrl url;
        int token = 0;
        bool operator==(const RevealItemRequest&) const = default;
    };

    // A move waiting for the user's confirmation; identified by `id`, no equality.
    struct MoveConfirmation {
        QUuid id;
        QList<QUrl> urls;
        QUrl destination;
        // What confirming runs: a move, or a move within file systems (a plain drop).
        FileTransferOperation operation = FileTransferOperation::move;
    };

    // Drives the image-conversion sheet; identified by `id`, no equality.
    struct ImageConvertRequest {
        QUuid id;
        QList<QUrl> urls;
    };

    // A rename to reopen once the user has dismissed the error alert.
    struct RenameRestart {
        QUrl url;
        QString draft;
    };

    // A computed folder size and the folder's modification date when it was computed.
    struct FolderSize {
        std::optional<QDateTime> mod;
        qint64 size = 0;
    };

    // Remote entries copied in a remote tab, as a paste hands them to the panel that downloads
    // them: the connection, the entries' remote paths and their names.
    struct RemotePasteItem {
        QUuid connectionID;
        QStringList remotePaths;
        QStringList names;
    };

    using DirectoryVanishedHandler = std::function<void(const QUrl&)>;
    using RemotePasteHandler = std::function<void(const RemotePasteItem&, const QUrl&)>;

    // Loads nothing and starts no watcher; the panel view attaches and reloads.
    FileListViewModel(const QUrl& initialURL,
                      std::shared_ptr<FileSystemRepositoryProtocol> repository,
                      QObject* parent = nullptr);
    ~FileListViewModel() override;

    // --- Observed state ---------------------------------------------------------------------

    const QUrl& currentURL() const { return m_currentURL; }
    // The panel view sets it when the tab's history moves; loads nothing by itself.
    void setCurrentURL(const QUrl& url);

    const QList<FileItem>& items() const { return m_items; }
    // Replaces the listing; afterwards (no search active) the selection keeps only listed ids.
    void setItems(const QList<FileItem>& items);

    // The search results while the panel's search is active, else `items`. Everything the user
    // sees and selects goes through it.
    const QList<FileItem>& displayItems() const;

    // After a select-all the set is built on the first ask, O(n): callers that need only the
    // count or whether a listed item is selected use `selectionCount` and `isSelected`.
    const QSet<QUrl>& selectedItemIDs() const;
    // A set of exactly one id also makes that id the range's anchor and active item.
    void setSelectedItemIDs(const QSet<QUrl>& ids);
    // Whether the selection is every item listed now (a select-all), known without comparing
    // them: views and the inspector then take the listing whole.
    bool selectsWholeListing() const;
    qsizetype selectionCount() const;
    // Whether `item`, one of `displayItems`, is selected.
    bool isSelected(const FileItem& item) const;
    // One selected id, none for no selection.
    std::optional<QUrl> anySelectedID() const;

    bool showHiddenFiles() const { return m_showHiddenFiles; }
    bool isLoading() const { return m_isLoading; }

    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // The text of the panel's error alert; a new message replaces an unconfirmed one.
    void setErrorMessage(const std::optional<QString>& message);

    const std::optional<MoveConfirmation>& pendingMoveConfirmation() const
    {
        return m_pendingMoveConfirmation;
    }
    void setPendingMoveConfirmation(const std::optional<MoveConfirmation>& confirmation);

    const FileListColumnSet& visibleColumns() const { return m_visibleColumns; }
    const FileListSortDescriptor& sortDescriptor() const { return m_sortDescriptor; }

    const DirectoryVanishedHandler& onDirectoryVanished() const { return m_onDirectoryVanished; }
    // Called with the folder to show instead when the shown folder has gone.
    void setOnDirectoryVanished(DirectoryVanishedHandler handler);

    bool isLoadingSmartFolder() const { return m_isLoadingSmartFolder; }
    void setIsLoadingSmartFolder(bool value);

    const std::optional<QUrl>& renamingItemID() const { return m_renamingItemID; }
    void setRenamingItemID(const std::optional<QUrl>& id);
    const QString& renameDraft() const { return m_renameDraft; }
    void setRenameDraft(const QString& draft);
    const std::optional<RenameRestart>& pendingRenameRestart() const
    {
        return m_pendingRenameRestart;
    }
    void setPendingRenameRestart(const std::optional<RenameRestart>& restart);

    const std::optional<RevealItemRequest>& revealItemRequest() const
    {
        return m_revealItemRequest;
    }
    int revealItemToken() const { return m_revealItemToken; }

    const std::optional<QList<QUrl>>& pendingDeleteImmediately() const
    {
        return m_pendingDeleteImmediately;
    }
    void setPendingDeleteImmediately(const std::optional<QList<QUrl>>& urls);

    bool isColumnSelectionActive() const { return m_isColumnSelectionActive; }
    void setIsColumnSelectionActive(bool value);
    const std::optional<FileItem>& columnSelectedItem() const { return m_columnSelectedItem; }
    void setColumnSelectedItem(const std::optional<FileItem>& item);

    const std::optional<AppDeleterTarget>& pendingAppDelete() const { return m_pendingAppDelete; }
    void setPendingAppDelete(const std::optional<AppDeleterTarget>& target);

    const std::optional<ImageConvertRequest>& pendingImageConvert() const
    {
        return m_pendingImageConvert;
    }
    void setPendingImageConvert(const std::optional<ImageConvertRequest>& request);

    ViewPreferenceRepositoryProtocol* preferenceRepository() const
    {
        return m_preferenceRepository;
    }
    // Held weakly: the panel view keeps the repository alive.
    void setPreferenceRepository(ViewPreferenceRepositoryProtocol* repository);

    const RemotePasteHandler& onRemotePasteRequested() const { return m_onRemotePasteRequested; }
    void setOnRemotePasteRequested(RemotePasteHandler handler);

    // --- Plain state ------------------------------------------------------------------------

    PanelSearchState& search() { return *m_search; }
    const PanelSearchState& search() const { return *m_search; }
    const std::shared_ptr<FileSystemRepositoryProtocol>& repository() const { return m_repository; }
    // The window's operation journal, handed in by the panel view; not owned.
    FootprintsStore* footprints() const { return m_footprints; }
    void setFootprints(FootprintsStore* store) { m_footprints = store; }

    qint64 reloadGeneration() const { return m_reloadGeneration; }
    // Whether items were handed to a running Trash job; loads leave them out until it ends.
    bool hasTrashInFlight() const;
    const std::optional<QUrl>& selectionAnchorID() const { return m_selectionAnchorID; }
    const std::optional<QUrl>& selectionActiveID() const { return m_selectionActiveID; }

    // --- Loading (FileListViewModel.cpp) ----------------------------------------------------

    // Lists `currentURL` and publishes the sorted listing, unless a later load started or the tab
    // moved to another folder meanwhile. A failed listing shows the folder empty (no alert); a
    // folder that has gone hands the nearest existing enclosing folder to `onDirectoryVanished`.
    // The future finishes on the main thread's event loop once the load has been published or
    // dropped (never block the main thread on it); it never fails.
    QFuture<void> reload();
    // Flips `showHiddenFiles` and reloads.
    QFuture<void> toggleHidden();
    // The user dismissed the error alert: clears it, and reopens a refused rename.
    void confirmErrorMessage();
    // Bumps the reveal token and asks the views to bring `url` into view.
    void requestReveal(const QUrl& url);

    // --- Sorting and columns (FileListViewModelSorting.cpp) ---------------------------------

    // Sorts by `column`; the current sort column again reverses the direction. Remembered for
    // the folder when a preference repository is set. One re-sort.
    void setSort(FileListColumn column);
    // Takes a whole descriptor unchanged; remembered as `setSort` is. One re-sort.
    void applySortDescriptor(const FileListSortDescriptor& descriptor);
    // Shows exactly these columns; remembered for the folder. No re-sort.
    void setVisibleColumns(const FileListColumnSet& columns);
    // Shows a hidden column or hides a shown one; the name column always stays.
    void toggleColumn(FileListColumn column);
    // Applies the shown folder's stored columns and sort order (the next load sorts with them)
    // and returns its stored view mode and icon size; none when nothing is stored.
    std::optional<std::pair<FileListViewMode, double>> loadPreference();
    // `items` in the order of `descriptor`; the order of every load and re-insertion.
    static QList<FileItem> sorted(QList<FileItem> items, const FileListSortDescriptor& descriptor);

    // --- Selection (FileListViewModelSelection.cpp) -----------------------------------------

    // Selects every displayed item.
    void selectAll();
    // The first displayed item with this id. O(n).
    std::optional<FileItem> item(const QUrl& url) const;
    // The item single-item commands act on: the column browser's item while it is shown, else
    // one of the selected displayed items.
    std::optional<FileItem> selectedItem() const;
    // The URLs of the selected displayed items, in display order.
    QList<QUrl> selectedURLs() const;
    // Grows or shrinks the keyboard range from its fixed anchor by `delta` positions; returns
    // the new active item's id for the caller to scroll to. None when nothing can be done.
    std::optional<QUrl> extendSelection(int delta);
    // Selects the single item `delta` positions from the current one; returns its id.
    std::optional<QUrl> moveSelection(int delta);

    // --- Inline rename (FileListViewModelRename.cpp) ----------------------------------------

    // Opens the rename field for `selectedItem()`, or for the displayed item with `url`.
    void startRename();
    void startRename(const QUrl& url);
    // Renames the item of `renamingItemID` to the trimmed `renameDraft`, journals, selects and
    // reloads; a taken name offers the field again once the alert is confirmed. Always closes
    // the field; the future never fails.
    QFuture<void> commitRename();
    // How long a refused rename waits before reopening; tests shorten it.
    void setRenameRestartDelay(std::chrono::milliseconds delay) { m_renameRestartDelay = delay; }

    // --- Watching the shown folder (FileListViewModelWatching.cpp) --------------------------

    // Watches `currentURL` and everything below it; each burst of changes ends, once it has
    // been quiet for the debounce interval, in one reload (held back while the transfer queue
    // has jobs or a rename is open). Replaces a running watch: never more than one.
    void startMonitoring();
    // Stops watching and drops a pending refresh and a scheduled start.
    void stopMonitoring();
    // Starts watching after the start delay when the model still shows the folder it shows
    // now; the views call it after reloading a newly shown folder.
    void scheduleMonitoringStart();
    bool isMonitoring() const { return m_monitor.isWatching(); }
    // Tests shorten the waits (1 s quiet interval, 1.5 s start delay).
    void setRefreshDebounceInterval(std::chrono::milliseconds interval);
    void setMonitoringStartDelay(std::chrono::milliseconds delay) { m_monitorStartDelay = delay; }

    // --- New items (FileListViewModelCreate.cpp) --------------------------------------------

    // Creates a folder / an empty document under a free default name in `currentURL`, journals
    // it, reloads, then selects it, brings it into view and opens its rename field. Failures
    // end in `errorMessage`; the future never fails.
    QFuture<void> createNewFolder();
    QFuture<void> createNewDocument();
    // One symbolic link per source, beside it or in `folder`, named after it; a failed link does
    // not stop the others. Journals the links made and reloads (unless `urls` is empty).
    QFuture<void> createSymbolicLink(const QList<QUrl>& urls,
                                     const std::optional<QUrl>& folder = std::nullopt);

    // --- Opening (FileListViewModelOpen.cpp) ------------------------------------------------

    // Opens an item by its kind (aliases followed): downloads a cloud placeholder, asks to run a
    // launcher (`pendingLaunch`: a desktop entry or an executable AppImage, never entered),
    // enters a folder through `coordinator`, expands a ZIP archive beside itself, opens anything
    // else in its default application, in the user's terminal when that application asks for
    // one; without an application it asks which one (`pendingNoApplication`). Returns at once:
    // the item is read, links followed and the application looked up on the blocking-work pool.
    // An answer that takes longer than the places' patience with a mount (PathProbe::kPatience)
    // is given up with an `errorMessage`, as is an item on a mount known not to answer.
    void open(const FileItem& item, NavigationCoordinator& coordinator, PanelID panelID);
    // A launcher waiting for the user's go-ahead, with what it would run; the panel view asks and
    // then runs it.
    struct PendingLaunch {
        QUrl launcher;
        LauncherFile::Summary summary;

        bool operator==(const PendingLaunch&) const = default;
    };
    const std::optional<PendingLaunch>& pendingLaunch() const { return m_pendingLaunch; }
    void setPendingLaunch(const std::optional<PendingLaunch>& launch);
    // A file opened that no application opens; the panel view says so and offers Open With.
    const std::optional<QUrl>& pendingNoApplication() const { return m_pendingNoApplication; }
    void setPendingNoApplication(const std::optional<QUrl>& file);

    // --- Compress and expand (FileListViewModelArchive.cpp) ---------------------------------

    // Packs the items into one new archive in `currentURL`, journals it and reloads. Failures
    // of both end in `errorMessage`; the futures never fail.
    QFuture<void> compress(const QList<QUrl>& urls);
    // Expands the archive into a new folder beside it and reloads. An archive that expands far
    // beyond its size but fits the free space waits for the user in `pendingDenseExpansion`;
    // `denseAccepted` is the user's go-ahead.
    QFuture<void> unzipInPlace(const QUrl& archive, bool denseAccepted = false);
    // A dense archive and why it was stopped, waiting for the user; the panel view asks, then
    // expands it anyway or clears the request.
    struct DenseExpansion {
        QUrl archive;
        QString reason;
        bool operator==(const DenseExpansion&) const = default;
    };
    const std::optional<DenseExpansion>& pendingDenseExpansion() const
    {
        return m_pendingDenseExpansion;
    }
    void setPendingDenseExpansion(const std::optional<DenseExpansion>& request);

    // --- Cloud items (FileListViewModelCloud.cpp) -------------------------------------------

    // Requests the item's download and watches it until it is listed as downloaded. Refused
    // requests of both end in `errorMessage`; the futures never fail.
    QFuture<void> downloadCloudItem(const FileItem& item);
    // Removes the local copy of a downloaded cloud item and reloads.
    QFuture<void> evictCloudItem(const FileItem& item);
    const QSet<QUrl>& cloudDownloading() const { return m_cloudDownloading; }
    bool isCloudDownloadPolling() const { return m_cloudDownloadPoll.has_value(); }
    // Tests shorten the 0.4 s between two checks of requested downloads.
    void setCloudPollInterval(std::chrono::milliseconds interval)
    {
        m_cloudPollInterval = interval;
    }

    // --- Tags and Quick Look (FileListViewModelTags.cpp) ------------------------------------

    // Adds the tag to every item, or removes it from all when every one carries it; reloads
    // whatever the outcome. The future never fails.
    QFuture<void> toggleTag(const FileTag& tag, const QList<QUrl>& urls);
    // Shows or hides the preview panel for `urls`; a single displayed item brings the whole
    // displayed list, starting at that item.
    void quickLook(const QList<QUrl>& urls);
    void quickLookSelected();

signals:
    void currentURLChanged();
    void itemsChanged();
    void displayItemsChanged();
    void selectedItemIDsChanged();
    void showHiddenFilesChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void pendingMoveConfirmationChanged();
    void visibleColumnsChanged();
    void sortDescriptorChanged();
    void onDirectoryVanishedChanged();
    void isLoadingSmartFolderChanged();
    void renamingItemIDChanged();
    void renameDraftChanged();
    void pendingRenameRestartChanged();
    void revealItemRequestChanged();
    void pendingDeleteImmediatelyChanged();
    void isColumnSelectionActiveChanged();
    void columnSelectedItemChanged();
    void pendingAppDeleteChanged();
    void pendingImageConvertChanged();
    void pendingLaunchChanged();
    void pendingNoApplicationChanged();
    void pendingDenseExpansionChanged();
    void preferenceRepositoryChanged();
    void onRemotePasteRequestedChanged();

public:
    // --- Move to Trash and application removal (FileListViewModelTrash.cpp) -----------------

    // An item the uninstaller moved: where it was, and where it is in the Trash when known.
    struct TrashedItem {
        QUrl original;
        std::optional<QUrl> trashed;
    };

    // Takes the items out of the list and the selection at once and queues one Trash job; they
    // stay hidden from reloads until the job ends. Items already on their way are skipped, and
    // items inside a Trash ask to be deleted for good (`pendingDeleteImmediately`). Launchers and
    // AppImages go like any file: only Delete Application opens the uninstaller. Without a
    // transfer queue nothing happens. Never waits for the job.
    void moveToTrash(const QList<QUrl>& urls);
    // The uninstaller moved `items` to the Trash: journals them (undo moves them back), clears the
    // selection and reloads. Nothing for an empty list.
    QFuture<void> finishApplicationDelete(const QList<TrashedItem>& items);

    // --- The Trash shown as a folder (FileListViewModelTrashFolder.cpp) ----------------------

    // Whether the shown folder is the item folder of one of this user's Trashes.
    bool showsTrash() const;
    // Whether the shown folder is a Trash's item folder or lies inside one: items enter it only
    // through Move to Trash, and nothing is made or changed there in place.
    bool isInTrash() const;
    // Whether every item lies directly in a Trash's item folder; false for none.
    static bool isInsideTrash(const QList<QUrl>& urls);
    // Moves trashed items back to where their info files say they came from, never over an item
    // that is there now; the refused ones end in `errorMessage` with the reason. Reloads; the
    // future never fails.
    QFuture<void> putBack(const QList<QUrl>& urls);
    // Removes every item of the shown Trash for good (nothing when no Trash is shown); the home
    // Trash, which shows every Trash of the user, empties them all. Reloads.
    QFuture<void> emptyTrash();

    // --- Immediate deletion (FileListViewModelDelete.cpp) ------------------------------------

    // The user confirmed: clears `pendingDeleteImmediately` and queues one job that deletes the
    // items for good, each row leaving the list as its deletion succeeds.
    void performImmediateDelete(const QList<QUrl>& urls);

    // --- Paste, drop and move confirmation (FileListViewModelPaste.cpp) ----------------------

    // Queues a copy of the clipboard's files into the shown folder, a move when `asMove` or when
    // they are exactly the last cut; with no files there, hands the remote clipboard over.
    void paste(bool asMove);
    // Queues the dropped items into `destination` as `action` says (the drop's decision): a copy,
    // links made there, a move, a move of the items on the destination's file system with a copy
    // of the others (one job, one undo), or a move to the Trash. Items already there are left out
    // of a move; a move across volumes or cloud folders waits in `pendingMoveConfirmation`.
    void acceptDrop(const QList<QUrl>& urls, const QUrl& destination, FileDropAction action);
    // Queues the waiting move and clears it; nothing when none waits.
    void confirmPendingMove();
    // Queues a copy of the waiting move's items in its place and clears it; nothing when none
    // waits.
    void copyPendingMove();

    // --- Duplicate (FileListViewModelDuplicate.cpp) ------------------------------------------

    // Queues one duplicate job per parent folder; the copy engine names the copies.
    void duplicate(const QList<QUrl>& urls);

    // --- Image conversion (FileListViewModelImageConvert.cpp) --------------------------------

    // Asks for the conversion sheet; nothing for no URLs.
    void requestImageConvert(const QList<QUrl>& urls);
    // Converts with the format's defaults, or opens the sheet when an image holds several frames.
    QFuture<void> requestQuickConvert(const QList<QUrl>& urls, ImageFormat format);
    // Queues one conversion job; nothing for no URLs or without a transfer queue.
    void startImageConvert(const QList<QUrl>& urls, const ImageConvertOptions& options);
    // Journals the written files (undo trashes them) and reloads; nothing when none was written.
    void recordImageConversion(const QList<ConversionOutcome>& outcomes);
    // How often a running conversion looks at the queue's cancel; tests shorten it.
    void setImageConvertCancelPoll(std::chrono::milliseconds interval)
    {
        m_imageConvertCancelPoll = interval;
    }

    // --- Folder sizes (FileListViewModelFolderSizes.cpp) -------------------------------------

    // Restarts measuring the listed folders (cached totals shown at once, the others one at a
    // time), or only stops when "showFolderSizesInList" is off or a search is shown.
    void recomputeFolderSizesIfEnabled();
    // Stops measuring; sizes already shown stay until the next listing.
    void cancelFolderSizes();

    // --- Search hand-over (FileListViewModelSearch.cpp) --------------------------------------

    // Opens the search bar, or closes the search (as `closeSearch`) when it is open.
    void toggleSearch();
    // Closes the search and reloads the listing in the background.
    void closeSearch();
    // Searches the whole computer for items tagged `tagName`, after the search state's delay.
    void startSearchByTag(const QString& tagName);
    // Opens the search with a saved search's criteria and runs it at once.
    void loadSmartFolder(const SmartFolder& folder);

private:
    // Command families.
    // The items of one running Trash job. Their set is read on the first test, which only a
    // reload or another Trash while the job runs makes.
    struct TrashInFlight {
        QList<QUrl> targets;
        std::optional<FileItemUrlSet> urls;
        FileItemUrlSet& set();
    };
    // Takes the items out of the listing and the selection in one pass, by set or by position.
    void removeItemsOptimistically(const FileItemUrlSet& gone);
    void removeItemsAt(const std::vector<qsizetype>& positions, const QList<QUrl>& urls);
    void dropItems(const std::function<bool(qsizetype, const FileItem&)>& isGone,
                   QSet<QUrl> selection);
    // Whether a select-all of `items` stands for the selection, its URLs not built.
    bool selectsAllItems() const;
    // The positions of `urls` in `items` when each follows the one before, else none.
    static std::optional<std::vector<qsizetype>> positionsInOrder(const QList<FileItem>& items,
                                                                  const QList<QUrl>& urls);
    QFuture<void> performTrashWork(QList<QUrl> targets, std::shared_ptr<TrashInFlight> inFlight,
                                   FileTransferProgress* progress);
    bool isTrashInFlight(const FileItem& item) const;
    bool isTrashInFlight(const QUrl& url) const;
    void reinsertItemAfterFailure(const QUrl& url);
    QFuture<QSet<QUrl>> restoreTrashedAfterCancel(QList<TrashedItem> moved,
                                                  FileTransferProgress* progress);
    QFuture<void> performDeleteWork(QList<QUrl> urls, FileTransferProgress* progress);
    void enqueueTransfer(const FileTransferRequest& request,
                         std::optional<FileTransferProgressKind> kind = std::nullopt);
    static bool crossesStorageBoundary(const QUrl& source, const QUrl& destination);
    QFuture<void> performImageConvertWork(QList<QUrl> urls, ImageConvertOptions options,
                                          FileTransferProgress* progress);
    void applyFolderSize(qint64 size, const QUrl& folder, qint64 generation);

    void setIsLoading(bool value);
    void setShowHiddenFiles(bool value);
    void setVisibleColumnsField(const FileListColumnSet& columns);
    void setSortDescriptorField(const FileListSortDescriptor& descriptor);
    void setRevealItemRequest(const std::optional<RevealItemRequest>& request);
    // Re-sorts `items` under the current descriptor in one assignment.
    void applySort();
    // One load on its way: which it is, and the future `reload` returned.
    struct ReloadTicket {
        qint64 generation = 0;
        QUrl url;
        QString name;
        QElapsedTimer clock;
        std::shared_ptr<QPromise<void>> finished;
    };
    // A listing and the order it was sorted in, off the main thread; shared, so that the main
    // thread can take the items out of the future's result.
    struct SortedListing {
        QList<FileItem> items;
        FileListSortDescriptor order;
    };
    // `items` in `order`, on any thread; nothing once the load `generation` is no longer the
    // `latest`.
    static std::shared_ptr<SortedListing> sortedUnlessSuperseded(QList<FileItem> items,
                                                                 FileListSortDescriptor order,
                                                                 const std::atomic<qint64>& latest,
                                                                 qint64 generation);
    // Hands the sorted listing (or the load's failure) to `finishReload` on the main thread.
    void handOver(QFuture<std::shared_ptr<SortedListing>> listing, ReloadTicket ticket);
    // Publishes or drops the result of the load (steps after the wait); a listing sorted in an
    // order the user has changed since is sorted again on the pool first.
    void finishReload(ReloadTicket ticket, QFuture<std::shared_ptr<SortedListing>> listing);
    // Moves the tab out of a folder that no longer exists.
    void fallbackToNearestExistingAncestor();
    // Reopens the inline rename of `url` with `draft` after a short wait.
    void restartRename(const QUrl& url, const QString& draft);

    // Watching, creation, archives and cloud items.
    void scheduleDebouncedRefresh();
    void handleExternalChange();
    QFuture<void> createNewItem(bool folder);
    QFuture<void> selectAndRenameCreated(const QString& name);
    void runCloudDownloadPoll(int pass, const std::shared_ptr<QPromise<void>>& loop);
    // A selection of exactly one item is the range's anchor and active item.
    void anchorSingleSelection();
    void applyCloudDownloadResults(const QSet<QUrl>& completed, const QSet<QUrl>& gone);

    QUrl m_currentURL;
    QList<FileItem> m_items;
    // Unbuilt while a select-all's `m_wholeListing` stands for it.
    mutable QSet<QUrl> m_selectedItemIDs;
    mutable bool m_selectedItemIDsBuilt = true;
    // The listing a select-all took: any later change of the listing gives it another data block.
    std::optional<QList<FileItem>> m_wholeListing;
    bool m_showHiddenFiles = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    // One set per running Trash job: its end drops the set whole.
    QList<std::shared_ptr<TrashInFlight>> m_trashInFlight;
    qint64 m_reloadGeneration = 0;
    // The same for the threads that sort listings: one superseded before its turn goes unsorted.
    std::shared_ptr<std::atomic<qint64>> m_latestReload = std::make_shared<std::atomic<qint64>>(0);
    QSet<QUrl> m_cloudDownloading;
    std::optional<QFuture<void>> m_cloudDownloadPoll;
    std::optional<QFuture<void>> m_folderSizeTask;
    QHash<QUrl, FolderSize> m_folderSizeCache;
    std::optional<MoveConfirmation> m_pendingMoveConfirmation;
    FootprintsStore* m_footprints = nullptr;
    FileListColumnSet m_visibleColumns;
    FileListSortDescriptor m_sortDescriptor;
    DirectoryVanishedHandler m_onDirectoryVanished;
    PanelSearchState* m_search;
    bool m_isLoadingSmartFolder = false;
    std::optional<QUrl> m_renamingItemID;
    QString m_renameDraft;
    std::optional<RenameRestart> m_pendingRenameRestart;
    std::optional<RevealItemRequest> m_revealItemRequest;
    int m_revealItemToken = 0;
    std::optional<QList<QUrl>> m_pendingDeleteImmediately;
    bool m_isColumnSelectionActive = false;
    std::optional<FileItem> m_columnSelectedItem;
    std::optional<AppDeleterTarget> m_pendingAppDelete;
    std::optional<ImageConvertRequest> m_pendingImageConvert;
    std::optional<PendingLaunch> m_pendingLaunch;
    std::optional<QUrl> m_pendingNoApplication;
    std::optional<DenseExpansion> m_pendingDenseExpansion;
    std::optional<QUrl> m_selectionAnchorID;
    std::optional<QUrl> m_selectionActiveID;
    std::shared_ptr<FileSystemRepositoryProtocol> m_repository;
    QPointer<ViewPreferenceRepositoryProtocol> m_preferenceRepository;
    RemotePasteHandler m_onRemotePasteRequested;
    std::chrono::milliseconds m_renameRestartDelay{150};
    // Command families.
    std::chrono::milliseconds m_imageConvertCancelPoll{150};

    // Watching, cloud polling and tags.
    FileSystemMonitor m_monitor;
    Debouncer* m_debouncer = new Debouncer(std::chrono::seconds(1), this);
    std::chrono::milliseconds m_monitorStartDelay{1500};
    int m_monitorStartToken = 0;
    // When the last listing began (ms since the epoch): the watch, started later, checks the
    // folder against it.
    qint64 m_listingStartedMs = 0;
    std::chrono::milliseconds m_cloudPollInterval{400};
    TagService m_tagService;
};
