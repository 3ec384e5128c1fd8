#include "App/AppStartup.h"

#include "Common/UI/IconThemeFallback.h"
#include "Domain/Models/StandardTag.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/Logging/ActivityLogFileWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ObjectStore.h"

namespace AppStartup {

void prepareServices()
{
    L10n::loadTables(QStringLiteral(":/i18n/en"));
    StandardTag::loadLocalizedNames();
    ActivityLogFileWriter::installAsRemoteActivitySink();
    IconThemeFallback::install();
}

std::unique_ptr<ObjectStore> openObjectStore(const QString& filePath, QString& failure)
{
    try {
        return ObjectStore::open(filePath);
    } catch (const AppError& error) {
        failure = QStringLiteral("Failed to initialize ModelContainer: ") + error.description();
    } catch (const std::exception& error) {
        failure = QStringLiteral("Failed to initialize ModelContainer: ")
                  + QString::fromUtf8(error.what());
    }
    AppLog::error(LogCategory::lifecycle, failure);
    return nullptr;
}

} // namespace AppStartup
