/*
 * Turns stored bookmark data into access to the home folder at start, or obtains a new grant from
 * the user, and announces the outcome through one state value. `bootstrapAccess` reads the data,
 * resolves it and starts access; a failure in any of these leads to `needsGrant`. `requestAccess`
 * then takes the user's choice and passes it to `grant` only if it is the home folder. The
 * platform calls and dialogs are replaceable functions, so the dialogs must be set before a
 * request can do anything.
 */
#include "Common/Utilities/HomeAccessManager.h"

#include "Domain/Models/NavigationHistory.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/FileNameBytes.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Platform/HomeFolderAccess.h"
#include "Infrastructure/Platform/ItemReference.h"
#include "Infrastructure/Platform/UserDefaults.h"

namespace {

// Both failing steps of `bootstrapAccess` log this same text.
const QString resolveFailedNotice =
    QStringLiteral("Home access bookmark resolve/start failed — re-grant required");

} // namespace

// `defaults` is kept by reference, so it must outlive the manager.
HomeAccessManager::HomeAccessManager(UserDefaults& defaults, const QUrl& homeURL, Platform platform,
                                     QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_homeURL(homeURL)
    , m_platform(std::move(platform))
{
    // Fills in only a missing function, so a caller's own `startAccess` is kept. The later calls
    // rely on this and do not test it for being empty.
    if (!m_platform.startAccess)
        m_platform.startAccess = &HomeFolderAccess::startAccess;
}

void HomeAccessManager::setPrompts(
    std::function<std::optional<QUrl>(const QUrl&)> chooseFolder,
    std::function<void(const QString&, const QString&)> showWrongFolder)
{
    m_platform.chooseFolder = std::move(chooseFolder);
    m_platform.showWrongFolder = std::move(showWrongFolder);
}

void HomeAccessManager::setState(HomeAccessState state)
{
    // An unchanged state emits nothing, so a repeated grant does not notify listeners again.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged();
}

void HomeAccessManager::bootstrapAccess()
{
    const auto data = m_defaults.data(bookmarkKey);
    if (!data) {
        setState(HomeAccessState::needsGrant);
        return;
    }
    ItemReference::Resolution resolution;
    try {
        resolution =
            ItemReference::resolve(*data, ItemReference::Scope::withAccess);
    } catch (const AppError&) {
        AppLog::notice(LogCategory::general, resolveFailedNotice);
        setState(HomeAccessState::needsGrant);
        return;
    }
    if (!m_platform.startAccess(resolution.url)) {
        AppLog::notice(LogCategory::general, resolveFailedNotice);
        setState(HomeAccessState::needsGrant);
        return;
    }
    // Stale data has still resolved and started access, so a failed rewrite does not stop the
    // state from becoming `granted`.
    if (resolution.isStale) {
        try {
            m_defaults.setData(bookmarkKey,
                               ItemReference::create(
                                   resolution.url, ItemReference::Scope::withAccess));
        } catch (const AppError&) {
            // The old data still resolved; it serves until a refresh succeeds.
        }
    }
    setState(HomeAccessState::granted);
}

void HomeAccessManager::requestAccess()
{
    if (!m_platform.chooseFolder)
        return;
    const auto chosen = m_platform.chooseFolder(m_homeURL);
    // Cancelling and an empty URL count the same: no message, no change of state.
    if (!chosen || chosen->isEmpty())
        return;
    // Both paths go through the same standardising before they are compared, so differences in
    // spelling that it removes do not cause a refusal. Only the paths are compared.
    if (NavigationHistory::standardized(*chosen).path()
        == NavigationHistory::standardized(m_homeURL).path()) {
        grant(*chosen);
        return;
    }
    if (m_platform.showWrongFolder) {
        m_platform.showWrongFolder(
            L10n::text("home_access.wrong_folder.title"),
            L10n::format(QStringLiteral("home_access.wrong_folder.message %@"),
                         {FileNameBytes::displayed(m_homeURL.path())}));
    }
}

void HomeAccessManager::grant(const QUrl& url)
{
    QByteArray data;
    try {
        // Made before anything is stored, so a failure leaves the earlier bookmark and the state
        // as they were.
        data = ItemReference::create(url, ItemReference::Scope::withAccess);
    } catch (const AppError&) {
        AppLog::error(LogCategory::general,
                      QStringLiteral("Home access bookmark creation failed: ") + url.path());
        return;
    }
    m_defaults.setData(bookmarkKey, data);
    m_platform.startAccess(url);
    setState(HomeAccessState::granted);
    AppLog::notice(LogCategory::general,
                   QStringLiteral("Home access granted and pinned: ") + url.path());
}
