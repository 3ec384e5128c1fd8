/*
 * Keeps a tab's history, presentation and title in step and signals what changed. The history
 * steps work on a copy and pass it to setHistory, the one place that replaces the history after
 * construction. The title depends on the remote browser if there is one, else on the shown or
 * current folder, so the setters for all three decide whether displayNameChanged is due.
 */
#include "Domain/Models/TabState.h"

#include "Domain/Models/FolderDisplayName.h"

#include <QMetaProperty>

namespace {

const char* const kConnectionNameProperty = "connectionName";

} // namespace

TabState::TabState(const QUuid& id, const QUrl& initialURL, FileListViewMode viewMode,
                   double iconSize, QObject* viewModel, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_initialURL(initialURL)
    , m_history(initialURL)
    , m_viewMode(viewMode)
    , m_iconSize(iconSize)
    , m_viewModel(viewModel)
{
    // Becoming the parent is how the tab takes ownership: the model is deleted with it.
    if (m_viewModel)
        m_viewModel->setParent(this);
}

void TabState::setHistory(const NavigationHistory& history)
{
    if (m_history == history)
        return;
    // Read before the shown folder is reset and the history replaced, since both feed shownURL.
    // Going back from /a/b to /a while /a/b/c is shown clears the shown folder, and the title
    // moves from c to a.
    const QUrl previousShown = shownURL();
    if (history.current != m_history.current)
        m_shownFolder.reset();
    m_history = history;
    emit historyChanged();
    // A remote tab is titled by its connection, so a folder move leaves its title alone.
    if (shownURL() != previousShown && !isRemote())
        emit displayNameChanged();
}

void TabState::setShownFolder(const std::optional<QUrl>& folder)
{
    // The current folder itself is stored as no shown folder, so that state has one form and the
    // comparison below works.
    const std::optional<QUrl> shown = folder == m_history.current ? std::nullopt : folder;
    if (shown == m_shownFolder)
        return;
    const QUrl previousShown = shownURL();
    m_shownFolder = shown;
    if (shownURL() != previousShown && !isRemote())
        emit displayNameChanged();
}

void TabState::push(const QUrl& url)
{
    NavigationHistory next = m_history;
    next.push(url);
    setHistory(next);
}

std::optional<QUrl> TabState::goBack()
{
    NavigationHistory next = m_history;
    std::optional<QUrl> target = next.goBack();
    setHistory(next);
    return target;
}

std::optional<QUrl> TabState::goForward()
{
    NavigationHistory next = m_history;
    std::optional<QUrl> target = next.goForward();
    setHistory(next);
    return target;
}

void TabState::setViewMode(FileListViewMode mode)
{
    if (m_viewMode == mode)
        return;
    m_viewMode = mode;
    emit viewModeChanged();
}

void TabState::setIconSize(double size)
{
    if (m_iconSize == size)
        return;
    m_iconSize = size;
    emit iconSizeChanged();
}

void TabState::setRemoteBrowser(QObject* browser)
{
    if (m_remoteBrowser == browser)
        return;
    // The old browser lives on until the event loop deletes it; without this its name changes
    // would still retitle the tab.
    disconnect(m_remoteNameConnection);
    if (m_remoteBrowser)
        m_remoteBrowser->deleteLater();
    m_remoteBrowser = browser;
    if (browser) {
        browser->setParent(this);
        const QMetaObject* meta = browser->metaObject();
        const int index = meta->indexOfProperty(kConnectionNameProperty);
        // A browser whose name property is absent or has no notify signal is still accepted, but
        // later name changes are not followed.
        if (index >= 0 && meta->property(index).hasNotifySignal()) {
            // The signal is found by its text signature, so renaming displayNameChanged would fail
            // at run time and not when compiling.
            const QMetaMethod changed =
                metaObject()->method(metaObject()->indexOfSignal("displayNameChanged()"));
            m_remoteNameConnection =
                connect(browser, meta->property(index).notifySignal(), this, changed);
        }
    }
    emit remoteBrowserChanged();
    emit displayNameChanged();
}

QString TabState::displayName() const
{
    if (m_remoteBrowser)
        return m_remoteBrowser->property(kConnectionNameProperty).toString();
    return FolderDisplayName::of(shownURL());
}
