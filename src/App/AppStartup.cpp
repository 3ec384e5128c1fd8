#include "App/AppStartup.h"

#include "Common/UI/IconThemeFallback.h"
#include "Common/UI/LaunchFailureNotice.h"
#include "Domain/Models/StandardTag.h"
#include "Domain/Support/AppError.h"
#include "Domain/Support/Localization.h"
#include "Infrastructure/FileSystem/TransferTargetJournal.h"
#include "Infrastructure/Logging/ActivityLogFileWriter.h"
#include "Infrastructure/Logging/AppLog.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Persistence/ObjectStoreError.h"
#include "Infrastructure/Persistence/StoreRecovery.h"
#include "Infrastructure/Platform/BlockingWorkPool.h"

namespace AppStartup {

void prepareServices()
{
    L10n::loadTables(QStringLiteral(":/i18n/en"));
    StandardTag::loadLocalizedNames();
    ActivityLogFileWriter::installAsRemoteActivitySink();
    IconThemeFallback::install();
    LaunchFailureNotice::install();
}

void sweepTransferLeftovers()
{
    BlockingWorkPool::instance()->start([] { TransferTargetJournal::sweepRecorded(); });
}

std::unique_ptr<ObjectStore> openObjectStore(const QString& filePath, QString& failure,
                                             QString* recoveryNotice)
{
    const QString prefix = QStringLiteral("Failed to initialize ModelContainer: ");
    try {
        return ObjectStore::open(filePath);
    } catch (const ObjectStoreError& error) {
        failure = prefix + error.description();
        if (StoreRecovery::actionFor(error.errorCase()) == StoreRecovery::Action::startFresh) {
            const QString kept = StoreRecovery::keepDamaged(filePath);
            if (!kept.isEmpty()) {
                AppLog::error(LogCategory::lifecycle,
                              failure + QStringLiteral("; kept as ") + kept
                                  + QStringLiteral(", starting with a fresh store"));
                if (recoveryNotice)
                    *recoveryNotice = StoreRecovery::noticeText(kept);
                return openObjectStore(filePath, failure, nullptr);
            }
        }
    } catch (const AppError& error) {
        failure = prefix + error.description();
    } catch (const std::exception& error) {
        failure = prefix + QString::fromUtf8(error.what());
    }
    AppLog::error(LogCategory::lifecycle, failure);
    return nullptr;
}

} // namespace AppStartup
