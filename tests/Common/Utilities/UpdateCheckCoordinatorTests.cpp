#include "Common/Utilities/UpdateAlerts.h"
#include "Common/Utilities/UpdateCheckCoordinator.h"
#include "Domain/Settings/SettingsRegistry.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Infrastructure/Update/UpdateCheckError.h"
#include "Support/TestSupport.h"

#include <QPromise>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

struct AlertLog : UpdateAlerts {
    QStringList shown;
    bool download = false;
    std::function<void()> whileOpen;

    void showUpToDate(const QString& version, qint64 build) override
    {
        shown.append(QStringLiteral("upToDate %1 %2").arg(version).arg(build));
        if (whileOpen)
            whileOpen();
    }
    bool showUpdateAvailable(const AppVersionInfo& info, qint64 currentBuild) override
    {
        shown.append(QStringLiteral("available %1 %2").arg(info.build).arg(currentBuild));
        return download;
    }
    void showFailure(const QString& errorText) override
    {
        shown.append(QStringLiteral("failure ") + errorText);
    }
    void showNotConfigured() override { shown.append(QStringLiteral("notConfigured")); }
};

class UpdateCheckCoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_scratch = TestSupport::makeScratchDir();
        m_defaults = std::make_unique<UserDefaults>(m_scratch->path() + "/defaults.json");
        m_defaults->set(Setting::updateFeedURL.key, "https://updates.example.org/version.json");
        m_defaults->set(Setting::checkForUpdatesAutomatically.key, true);
        auto alerts = std::make_unique<AlertLog>();
        m_alerts = alerts.get();
        m_coordinator = std::make_unique<UpdateCheckCoordinator>(
            UpdateCheckCoordinator::Services{
                [this] {
                    ++m_requests;
                    m_pending = std::make_shared<QPromise<UpdateCheckResult>>();
                    m_pending->start();
                    return m_pending->future();
                },
                [this] { return m_today; }, [this](const QUrl& url) { m_opened.append(url); }},
            std::move(alerts), *m_defaults);
    }

    // Finishes the running check with `result` or `error` and waits for the coordinator.
    void answer(const std::optional<UpdateCheckResult>& result,
                const std::optional<UpdateCheckError>& error = {})
    {
        QSignalSpy finished(m_coordinator.get(), &UpdateCheckCoordinator::checkFinished);
        if (result)
            m_pending->addResult(*result);
        else
            m_pending->setException(std::make_exception_ptr(*error));
        m_pending->finish();
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_FALSE(m_coordinator->isChecking());
    }
    static UpdateCheckResult upToDate() { return {UpdateCheckResult::Kind::upToDate, 10, {}}; }
    static UpdateCheckResult available()
    {
        AppVersionInfo info;
        info.version = "2.0";
        info.build = 11;
        info.downloadURL = QUrl("https://example.com/get");
        return {UpdateCheckResult::Kind::updateAvailable, 10, info};
    }
    QString lastCheck() const
    {
        return m_defaults->string(UpdateCheckCoordinator::lastCheckDateKey);
    }

    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<UserDefaults> m_defaults;
    AlertLog* m_alerts = nullptr;
    std::unique_ptr<UpdateCheckCoordinator> m_coordinator;
    std::shared_ptr<QPromise<UpdateCheckResult>> m_pending;
    QDate m_today{2024, 5, 1};
    int m_requests = 0;
    QList<QUrl> m_opened;
};

} // namespace

TEST_F(UpdateCheckCoordinatorTest, LaunchCheckRunsOncePerDayAndAgainAfterAFailure)
{
    m_coordinator->checkOnLaunchIfDue();
    answer(std::nullopt, UpdateCheckError::network("down"));
    EXPECT_EQ(lastCheck(), "");
    EXPECT_TRUE(m_alerts->shown.isEmpty());

    m_coordinator->checkOnLaunchIfDue();
    answer(upToDate());
    EXPECT_EQ(lastCheck(), "2024-05-01");
    EXPECT_TRUE(m_alerts->shown.isEmpty());

    m_coordinator->checkOnLaunchIfDue();
    EXPECT_EQ(m_requests, 2);

    m_today = m_today.addDays(1);
    m_coordinator->checkOnLaunchIfDue();
    answer(available());
    EXPECT_EQ(m_requests, 3);
    EXPECT_EQ(m_alerts->shown, QStringList{"available 11 10"});
    EXPECT_TRUE(m_opened.isEmpty());
}

TEST_F(UpdateCheckCoordinatorTest, ManualCheckAlwaysAsksAndShowsEveryOutcome)
{
    m_defaults->set(UpdateCheckCoordinator::lastCheckDateKey, "2024-05-01");
    m_coordinator->runCheck(true);
    answer(upToDate());
    m_coordinator->runCheck(true);
    answer(std::nullopt, UpdateCheckError::badStatus(404));
    m_alerts->download = true;
    m_coordinator->runCheck(true);
    answer(available());
    EXPECT_EQ(m_requests, 3);
    ASSERT_EQ(m_alerts->shown.size(), 3);
    EXPECT_TRUE(m_alerts->shown[0].startsWith("upToDate "));
    EXPECT_TRUE(m_alerts->shown[0].endsWith(" 10"));
    EXPECT_EQ(m_alerts->shown[1], "failure " + UpdateCheckError::badStatus(404).description());
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl("https://example.com/get")});
}

TEST_F(UpdateCheckCoordinatorTest, RequestsWhileCheckingOrWhileAnAlertIsOpenAreDropped)
{
    m_coordinator->runCheck(true);
    m_coordinator->runCheck(true);
    m_coordinator->checkOnLaunchIfDue();
    EXPECT_EQ(m_requests, 1);
    m_alerts->whileOpen = [this] { m_coordinator->runCheck(true); };
    answer(upToDate());
    EXPECT_EQ(m_requests, 1);
}

// The switch and the address are read through the registry: a launch check needs both, a manual
// check needs the address and otherwise says that none is set, without any request.
TEST_F(UpdateCheckCoordinatorTest, ChecksNeedTheSwitchAndAFeedAddress)
{
    m_defaults->set(Setting::checkForUpdatesAutomatically.key, false);
    m_coordinator->checkOnLaunchIfDue();
    EXPECT_EQ(m_requests, 0);
    EXPECT_FALSE(m_coordinator->isChecking());

    m_defaults->set(Setting::checkForUpdatesAutomatically.key, true);
    m_defaults->set(Setting::updateFeedURL.key, "");
    m_coordinator->checkOnLaunchIfDue();
    EXPECT_TRUE(m_alerts->shown.isEmpty());
    m_coordinator->runCheck(true);
    EXPECT_EQ(m_alerts->shown, QStringList{"notConfigured"});
    EXPECT_EQ(m_requests, 0);
    EXPECT_FALSE(m_coordinator->isChecking());
}
