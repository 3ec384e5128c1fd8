#include "Support/TestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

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
    return RUN_ALL_TESTS();
}
