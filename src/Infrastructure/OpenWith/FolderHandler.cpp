/*
 * Reads and changes which application opens folders, and keeps the id of the one before in the
 * user's settings. makeTessaplume() stores that id only after the change succeeded; undo() reads
 * it back and removes it once the restore succeeded. Both go through the catalog, and current()
 * tells who the handler is now.
 */
#include "Infrastructure/OpenWith/FolderHandler.h"

#include "Domain/Settings/SettingsRegistry.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/OpenWith/ApplicationCatalog.h"
#include "Infrastructure/Platform/LaunchFailureReport.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Platform/UserSetting.h"

#include <algorithm>

FolderHandler::FolderHandler(ApplicationCatalog& catalog, UserDefaults& defaults, QUrl folder)
    : m_catalog(catalog)
    , m_defaults(defaults)
    , m_folder(std::move(folder))
{
}

std::optional<ApplicationRecord> FolderHandler::current() const
{
    // The catalog puts a default application first and marks it, so an unmarked first record means
    // folders have applications but no default.
    const QList<ApplicationRecord> applications = m_catalog.applicationsFor(m_folder);
    if (applications.isEmpty() || !applications.first().isDefault)
        return std::nullopt;
    return applications.first();
}

bool FolderHandler::isTessaplume() const
{
    const std::optional<ApplicationRecord> handler = current();
    return handler && handler->id == applicationID;
}

bool FolderHandler::makeTessaplume()
{
    const std::optional<ApplicationRecord> before = current();
    // Returning before the setting is written keeps the remembered handler: a second call would
    // otherwise store Tessaplume as its own predecessor.
    if (before && before->id == applicationID)
        return true;
    const QList<ApplicationRecord> installed = m_catalog.allApplications();
    const bool entryInstalled =
        std::any_of(installed.cbegin(), installed.cend(),
                    [](const ApplicationRecord& app) { return app.id == applicationID; });
    if (!entryInstalled) {
        LaunchFailureReport::report(L10n::text("settings.folder_handler.failed"),
                                    L10n::text("settings.folder_handler.not_installed"));
        return false;
    }
    if (!m_catalog.setDefault(applicationID, m_folder))
        return false;
    // With no default before, an empty id is stored, which undo() answers with a reset.
    UserSetting::set(Setting::previousFolderHandler, before ? before->id : QString(), m_defaults);
    return true;
}

bool FolderHandler::undo()
{
    const QString previous = UserSetting::text(Setting::previousFolderHandler, m_defaults);
    const bool done = previous.isEmpty() || previous == applicationID
                          ? m_catalog.resetDefault(m_folder)
                          : m_catalog.setDefault(previous, m_folder);
    if (done)
        m_defaults.remove(Setting::previousFolderHandler.key);
    return done;
}
