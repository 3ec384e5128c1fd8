#include "App/MainWindow.h"
#include "Common/Utilities/AppRuntime.h"
#include "Common/Utilities/NavigationCoordinator.h"
#include "Common/Utilities/TransferCenter.h"
#include "Domain/Models/TabState.h"
#include "Domain/Support/DataSizeText.h"
#include "Domain/Support/Localization.h"
#include "Features/FileList/ViewModels/FileListViewModel.h"
#include "Features/FileList/Views/ActiveTabView.h"
#include "Features/FileList/Views/FileTableView.h"
#include "Features/FileList/Views/ListFileView.h"
#include "Features/Transfers/ViewModels/TransferRowState.h"
#include "Features/Transfers/Views/TransferProgressPanel.h"
#include "Features/Transfers/Views/TransferProgressRow.h"
#include "Features/Transfers/Views/TransferProgressWindowController.h"
#include "Features/Transfers/Views/TransferSummaryView.h"
#include "Infrastructure/FileSystem/FileTransferService.h"
#include "Infrastructure/Persistence/ObjectStore.h"
#include "Infrastructure/Platform/UserDefaults.h"
#include "Support/AppStateTest.h"
#include "Support/DragSimulation.h"
#include "Support/TestSupport.h"
#include "Support/ThreadGate.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>


namespace {

constexpr int kWait = 20'000;
constexpr qint64 kStep = qint64(1) << 20;
constexpr qint64 kFileSize = 8 * kStep;

// Holds a file's copy on the copying thread once half its bytes are written, until opened.
class HalfwayGate {
public:
    void arrive(qint64 copied)
    {
        if (copied >= kFileSize / 2 && !m_gate.held())
            m_gate.hold(copied);
    }
    std::optional<qint64> heldAt() { return m_gate.heldAt(); }
    void open() { m_gate.open(); }

private:
    TestSupport::ThreadGate m_gate;
};

// The real window over a copy engine that walks files in 1 MiB steps and holds at the halfway
// gate: "source" on the left, "target" on the right.
class MainWindowCopyProgressTest : public AppStateTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(openAppState());
        auto gate = m_gate;
        paced = std::make_unique<TransferCenter>(std::make_unique<FileTransferService>(
            CopyPacing{kStep, [gate](qint64 copied) { gate->arrive(copied); }}));
        AppRuntime::setTransferCenter(paced.get());
        window = std::make_unique<MainWindow>(
            MainWindow::Services{*store, *workspaces, *paced, *defaults});
        window->resize(1400, 900);
        window->show();
        window->setPaneMode(PaneStartupMode::dual);
    }

    void TearDown() override
    {
        m_gate->open();
        if (paced) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return paced->jobs().isEmpty(); }, kWait));
        }
        window.reset();
        AppRuntime::setTransferCenter(nullptr);
        paced.reset();
    }

    QString path(const QString& relative) const { return dir->filePath(relative); }
    QUrl url(const QString& relative) const { return QUrl::fromLocalFile(path(relative)); }

    void show(PanelID panel, const QString& relative, int items)
    {
        window->coordinator().navigate(url(relative), panel);
        auto* model = qobject_cast<FileListViewModel*>(
            window->coordinator().activeTab(panel)->viewModel());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return model->currentURL() == url(relative) && !model->isLoading()
                       && model->items().size() == items;
            },
            kWait));
        // The views take the listing on their next turn.
        QTest::qWait(50);
    }

    QWidget* tableArea(PanelID panel) const
    {
        QObject* model = window->coordinator().activeTab(panel)->viewModel();
        for (ActiveTabView* view : window->findChildren<ActiveTabView*>()) {
            if (view->model() == model && view->listView())
                return view->listView()->findChild<FileTableView*>()->viewport();
        }
        return nullptr;
    }

    static TransferProgressRow* shownRow()
    {
        TransferProgressPanel* panel = TransferProgressWindowController::shared().panel();
        return panel ? panel->findChild<TransferProgressRow*>() : nullptr;
    }

    static QString shownText(const char* label)
    {
        TransferProgressRow* row = shownRow();
        QLabel* shown = row ? row->findChild<QLabel*>(label) : nullptr;
        return shown && shown->isVisibleTo(row) ? shown->text() : QString();
    }

    std::shared_ptr<HalfwayGate> m_gate = std::make_shared<HalfwayGate>();
    std::unique_ptr<TransferCenter> paced;
    std::unique_ptr<MainWindow> window;
};

} // namespace

TEST_F(MainWindowCopyProgressTest, ALargeCopyShowsTheBytesWrittenItsPaceAndACancelSaysCancelled)
{
    TestSupport::writeFile(path("source/big.bin"), QByteArray(kFileSize, 'x'));
    QDir().mkpath(path("target"));
    ASSERT_NO_FATAL_FAILURE(show(PanelID::left, "source", 1));
    ASSERT_NO_FATAL_FAILURE(show(PanelID::right, "target", 0));
    QWidget* area = tableArea(PanelID::right);
    ASSERT_TRUE(area);

    auto* data = new QMimeData;
    data->setUrls({url("source/big.bin")});
    const DragSimulation::Outcome dropped = DragSimulation::fromOtherProgram(
        area, QPoint(area->width() / 2, area->height() - 5), data,
        Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::ControlModifier);
    ASSERT_TRUE(dropped.dropped);

    // Half the bytes are written and the copy is held there: the window shows half, not the
    // one file it has begun, and says how much, how fast and how long.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_gate->heldAt().has_value(); }, kWait));
    const qint64 copied = *m_gate->heldAt();
    const QString half = TransferRowState::percentText(double(copied) / double(kFileSize));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownText("percent") == half; }, kWait))
        << shownText("percent").toStdString() << " instead of " << half.toStdString();
    const QString written = L10n::format(QStringLiteral("transfer.progress.bytes %@ %@"),
                                         {DataSizeText::format(copied),
                                          DataSizeText::format(kFileSize)});
    const QString separator = L10n::text("transfer.progress.separator");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QStringList parts = shownText("bytesLine").split(separator);
            return parts.size() == 3 && parts[0] == written
                   && parts[1].endsWith(L10n::format("transfer.progress.rate %@", {""}))
                   && !parts[2].isEmpty();
        },
        kWait))
        << shownText("bytesLine").toStdString();

    // The user's own cancel ends in a summary that says so, not in one "with issues".
    TransferProgressRow* row = shownRow();
    ASSERT_TRUE(row);
    row->cancelButton()->click();
    m_gate->open();
    TransferSummaryView* summary = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (summary = window->findChild<TransferSummaryView*>()) != nullptr; }, kWait));
    QStringList texts;
    for (QLabel* label : summary->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(L10n::text("transfer.summary.title.cancelled")))
        << texts.join(" | ").toStdString();
    EXPECT_FALSE(texts.contains(L10n::text("transfer.summary.title")));
    EXPECT_FALSE(texts.contains(L10n::format("transfer.summary.succeeded %lld", {"0"})));
    EXPECT_FALSE(QFile::exists(path("target/big.bin")));
    EXPECT_TRUE(QFile::exists(path("source/big.bin")));
}
