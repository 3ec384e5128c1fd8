/*
 * Saves a panel's current search as a named smart folder and opens stored ones again. Saving reads
 * the criteria from the model's search state and gives them to the repository. Loading finds the
 * folder by id, navigates to its stored path if needed and then has the model open the search.
 * Standard exceptions from the repository are logged and shown as the model's error message
 * instead of reaching the caller.
 */
#include "Features/Search/ViewModels/SmartFolderPanelActions.h"

#include "Domain/Models/SmartFolder.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/Search/ViewModels/PanelSearchState.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Search/SmartFolderRepository.h"

#include <QDir>
#include <QStorageInfo>

SmartFolderPanelActions::SmartFolderPanelActions(FileListViewModel& model, ModelContext& context,
                                                 std::function<void(const QUrl&)> navigate,
                                                 QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_repository(std::make_unique<SmartFolderRepository>(context))
    , m_navigate(std::move(navigate))
{
}

// Defined where `SmartFolderRepository` is a complete type, which `unique_ptr` needs in order to
// delete it.
SmartFolderPanelActions::~SmartFolderPanelActions() = default;

QString SmartFolderPanelActions::draftName() const
{
    const PanelSearchState& search = m_model.search();
    const QString query = search.query().trimmed();
    // Without visible query text there is no suggestion, whatever other filters are set.
    if (query.isEmpty())
        return {};
    QString prefix;
    if (search.scope() == PanelSearchScope::allMac) {
        prefix = L10n::text("smart_folder.draft.all_mac_prefix");
    } else {
        const QString path = m_model.currentURL().toLocalFile();
        prefix = QDir(path).dirName();
        // A root has no directory name, so the volume's name stands in, or "/" if that is empty
        // too. Elsewhere the folder Docs with the query " cat " gives "Docs-cat".
        if (prefix.isEmpty() || prefix == QLatin1String("/") || QDir(path).isRoot()) {
            prefix = QStorageInfo(path).name();
            if (prefix.isEmpty())
                prefix = QStringLiteral("/");
        }
    }
    return prefix + u'-' + query;
}

bool SmartFolderPanelActions::save(const QString& name)
{
    const PanelSearchState& search = m_model.search();
    const SearchFilters filters = search.currentFilters();
    // Only a search of the current folder stores a path; `applySmartFolder` navigates only when it
    // finds one.
    const std::optional<QString> scopePath =
        search.scope() == PanelSearchScope::currentFolder
            ? std::optional<QString>(m_model.currentURL().toLocalFile())
            : std::nullopt;
    try {
        m_repository->add(name, search.query(), search.scope(), scopePath, filters.fileType,
                          filters.fileExtension, filters.dateFilter, filters.dateStart,
                          filters.dateEnd, filters.dateOnDay);
        return true;
    } catch (const std::exception& error) {
        reportFailure("Saving smart folder", "smart_folder.error.save", error);
        return false;
    }
}

void SmartFolderPanelActions::load(const QUuid& folderID)
{
    QList<SmartFolder*> folders;
    try {
        folders = m_repository->all();
    } catch (const std::exception& error) {
        reportFailure("Loading smart folder", "smart_folder.error.load", error);
        return;
    }
    // An id that matches no stored folder leaves the panel as it is, without a message.
    for (const SmartFolder* folder : folders) {
        if (folder->id() == folderID) {
            applySmartFolder(*folder);
            return;
        }
    }
}

void SmartFolderPanelActions::applySmartFolder(const SmartFolder& folder)
{
    // Must be set before the navigation. The reset is queued with the model as its context, so it
    // runs on a later pass of the event loop and is dropped if the model is destroyed first.
    m_model.setIsLoadingSmartFolder(true);
    const std::optional<QString> path = folder.scopePath();
    if (folder.scopeRaw() == rawName(PanelSearchScope::currentFolder) && path && !path->isEmpty()) {
        const QUrl target = QUrl::fromLocalFile(*path);
        // Already being in the target folder, or having no callback, skips the navigation but
        // still opens the search.
        if (target != m_model.currentURL() && m_navigate)
            m_navigate(target);
    }
    m_model.loadSmartFolder(folder);
    // The navigation above reaches the panel's folder-change handling on this turn; the flag
    // keeps that handling from closing the search just opened.
    QMetaObject::invokeMethod(
        &m_model, [model = &m_model] { model->setIsLoadingSmartFolder(false); },
        Qt::QueuedConnection);
}

void SmartFolderPanelActions::reportFailure(const char* operation, const char* messageKey,
                                            const std::exception& error)
{
    // An `AppError` supplies its own description; any other exception falls back to `what()`,
    // decoded in the local 8-bit encoding. The same text goes into the log and the panel's
    // message.
    const auto* appError = dynamic_cast<const AppError*>(&error);
    const QString description =
        appError ? appError->description() : QString::fromLocal8Bit(error.what());
    AppLog::error(LogCategory::panel,
                  QStringLiteral("%1 failed: %2").arg(QLatin1String(operation), description));
    m_model.setErrorMessage(L10n::format(QString::fromLatin1(messageKey), {description}));
}
