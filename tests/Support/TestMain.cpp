#include "Infrastructure/Platform/FreedesktopTrash.h"
#include "Support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The tests of a process share its home: each starts with an empty Trash, also when a suite runs
// whole in one process (as in a debugger) rather than a test per process.
class EmptyTrashBeforeEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        QDir(FreedesktopTrash().homeTrashPath()).removeRecursively();
    }
};

} // namespace

// Every test process gets its own home and XDG folders, so no test reads or writes the user's
// real settings, data or logs.
int main(int argc, char** argv)
{
    TestSupport::isolateUserFolders();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName("Tessaplume");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new EmptyTrashBeforeEachTest);
    return RUN_ALL_TESTS();
}
