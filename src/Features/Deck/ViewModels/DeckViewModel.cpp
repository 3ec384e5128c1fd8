#include "Features/Deck/ViewModels/DeckViewModel.h"

#include "Common/Utilities/NavigationCoordinator.h"
#include "Domain/Models/BookmarkFolder.h"
#include "Domain/Models/BookmarkItem.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Features/Deck/ViewModels/ActivePanelReveal.h"
#include "Features/Deck/ViewModels/BookmarkRepositoryProtocol.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/BookmarkResolver.h"
#include "Infrastructure/Persistence/ModelContext.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/PathProbe.h"

#include <QSet>

DeckViewModel::DeckViewModel(BookmarkRepositoryProtocol& repository,
                                         NavigationCoordinator& coordinator,
                                         BookmarkResolver& resolver, QObject* parent)
    : QObject(parent)
    , m_repository(repository)
    , m_coordinator(coordinator)
    , m_resolver(resolver)
{
}

DeckViewModel::~DeckViewModel() = default;

void DeckViewModel::setUndoManager(QUndoStack* stack)
{
    if (m_undoManager == stack)
        return;
    m_undoManager = stack;
    emit undoManagerChanged();
}

void DeckViewModel::setErrorMessage(const std::optional<QString>& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void DeckViewModel::setRenamingNodeID(const std::optional<QUuid>& id)
{
    if (m_renamingNodeID == id)
        return;
    m_renamingNodeID = id;
    emit renamingNodeIDChanged();
}

void DeckViewModel::setReselectingItem(BookmarkItem* item)
{
    if (m_reselectingItem == item)
        return;
    m_reselectingItem = item;
    emit reselectingItemChanged();
}

void DeckViewModel::setHoveredFolderID(const std::optional<QUuid>& id)
{
    if (m_hoveredFolderID == id)
        return;
    m_hoveredFolderID = id;
    emit hoveredFolderIDChanged();
}

void DeckViewModel::report(const QString& prefix, const AppError& error)
{
    AppLog::error(LogCategory::general, prefix + error.description());
    setErrorMessage(error.description());
}

QList<BookmarkNode> DeckViewModel::levelOrEmpty(BookmarkFolder* folder)
{
    try {
        return folder ? m_repository.children(*folder) : m_repository.rootNodes();
    } catch (const AppError&) {
        return {};
    }
}

void DeckViewModel::openInActivePanel(BookmarkItem& item)
{
    const std::optional<QUrl> url = m_resolver.startAccess(item);
    if (!url) {
        setReselectingItem(&item);
        return;
    }
    // Asked with a bound: an entry on a mount that stopped answering is reported, not waited for.
    switch (PathProbe::kindWithin(url->toLocalFile())) {
    case PathProbe::Kind::missing:
        setErrorMessage(
            L10n::format(QStringLiteral("tessaplume.open_error.missing %@"), {item.name()}));
        break;
    case PathProbe::Kind::notAnswering:
        setErrorMessage(
            L10n::format(QStringLiteral("tessaplume.open_error.not_answering %@"), {item.name()}));
        break;
    case PathProbe::Kind::folder:
        m_coordinator.navigate(*url);
        break;
    case PathProbe::Kind::file:
        revealInActivePanel(m_coordinator, *url);
        break;
    }
}

void DeckViewModel::showAddPanel(BookmarkFolder* folder)
{
    if (!m_addPanel)
        return;
    if (const auto urls = m_addPanel(L10n::text("tessaplume.open_panel.message")))
        addURLs(*urls, folder);
}

void DeckViewModel::addCore(const QList<QUrl>& urls, BookmarkFolder* folder)
{
    m_repository.addItems(urls, folder);
}

void DeckViewModel::addURLs(const QList<QUrl>& urls, BookmarkFolder* folder)
{
    if (urls.isEmpty())
        return;
    try {
        addCore(urls, folder);
    } catch (const AppError& error) {
        report(QStringLiteral("addURLs failed: "), error);
    }
}

void DeckViewModel::addURLs(const QList<QUrl>& urls, BookmarkFolder* folder, qsizetype index)
{
    if (urls.isEmpty())
        return;
    QSet<QUuid> before;
    for (const BookmarkNode& node : levelOrEmpty(folder))
        before.insert(node.id());
    try {
        addCore(urls, folder);
        qsizetype offset = 0;
        for (const BookmarkNode& node : levelOrEmpty(folder)) {
            if (before.contains(node.id()))
                continue;
            m_repository.move(node, folder, index + offset);
            ++offset;
        }
    } catch (const AppError& error) {
        report(QStringLiteral("addURLs(at:) failed: "), error);
    }
}

void DeckViewModel::addURL(const QUrl& url, BookmarkFolder* folder)
{
    try {
        addCore({url}, folder);
    } catch (const AppError& error) {
        report(QStringLiteral("addURL failed: "), error);
        return;
    }
    QList<BookmarkNode> root;
    try {
        root = m_repository.rootNodes();
    } catch (const AppError&) {
    }
    if (const auto added = lastAdded(folder, root))
        registerRemoveUndo(*added, L10n::text("undo.add_bookmark"));
}

void DeckViewModel::addFolderGroup(const QString& name, BookmarkFolder* folder,
                                         const std::optional<QUuid>& workspaceID)
{
    BookmarkFolder* group = nullptr;
    try {
        group = m_repository.addFolder(name, folder, workspaceID);
    } catch (const AppError& error) {
        report(QStringLiteral("addFolderGroup failed: "), error);
        return;
    }
    registerRemoveUndo(BookmarkNode::folder(group), L10n::text("undo.add_folder"));
    setRenamingNodeID(group->id());
}

void DeckViewModel::relocate(BookmarkItem& item, const QUrl& url)
{
    try {
        const QByteArray data = ItemReference::createScopedOrPlain(url);
        item.setBookmarkData(data);
        item.setName(FileNameBytes::displayed(url.fileName()));
        if (ModelContext* context = item.modelContext())
            context->save();
        m_resolver.invalidate(item);
    } catch (const AppError& error) {
        report(QStringLiteral("relocate failed: "), error);
    }
}

std::optional<QUrl> DeckViewModel::instantListRootURL(BookmarkItem& item)
{
    const std::optional<QUrl> url = m_resolver.startAccess(item);
    if (!url)
        return std::nullopt;
    // A silent folder still gets its menu, which says it is checking.
    const PathProbe::Kind kind = PathProbe::kindWithin(url->toLocalFile());
    if (kind != PathProbe::Kind::folder && kind != PathProbe::Kind::notAnswering)
        return std::nullopt;
    return url;
}

void DeckViewModel::openChild(const QUrl& url, bool isDirectory)
{
    if (isDirectory)
        m_coordinator.navigate(url);
    else
        revealInActivePanel(m_coordinator, url);
}
