#include "Infrastructure/Platform/LoginItemError.h"
#include "Infrastructure/Platform/LoginItemService.h"
#include "Support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString execLine(const QString& entry)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Exec=(.*)$"), QRegularExpression::MultilineOption)
            .match(entry);
    return match.captured(1);
}

} // namespace

// The path reaches the desktop as one argument, whatever it holds: the quoting rule escapes
// " ` $ \ inside double quotes, the string rule doubles every backslash, and % is doubled so it
// is not read as a field code.
TEST(LoginItemService, ExecLineQuotesThePathAsOneArgument)
{
    struct Case {
        QString path;
        QString exec;
    };
    const Case cases[] = {
        {"/opt/tessaplume/bin/tessaplume", R"("/opt/tessaplume/bin/tessaplume")"},
        {"/home/a b/tp", R"("/home/a b/tp")"},
        {R"(/x/"q"/tp)", R"("/x/\\"q\\"/tp")"},
        {R"(/x/$(rm -rf ~)/tp)", R"("/x/\\$(rm -rf ~)/tp")"},
        {"/x/`id`/tp", R"("/x/\\`id\\`/tp")"},
        {R"(/x/back\slash/tp)", R"("/x/back\\\\slash/tp")"},
        {"/x/100%u/tp", R"("/x/100%%u/tp")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(execLine(LoginItemService::entryText(c.path)), c.exec) << c.path.toStdString();
}

TEST(LoginItemService, RefusesPathsNoEntryCanCarry)
{
    for (const QString& path : {QString(), QStringLiteral("relative/tp"),
                                QStringLiteral("/x/line\nExec=evil"), QStringLiteral("/x/\ttab")}) {
        try {
            LoginItemService::entryText(path);
            ADD_FAILURE() << "accepted " << path.toStdString();
        } catch (const LoginItemError& error) {
            EXPECT_EQ(error.errorCase(), LoginItemError::Case::invalidExecutable);
        }
    }
}

TEST(LoginItemService, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    const auto dir = TestSupport::makeScratchDir();
    LoginItemService service(dir->path() + "/config/autostart", "/opt/tp/tessaplume");
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
    EXPECT_NO_THROW(service.unregisterApp()); // nothing to remove is no failure

    service.registerApp();
    EXPECT_EQ(service.status(), LoginItemService::Status::enabled);
    QFile file(service.entryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_EQ(execLine(text), R"("/opt/tp/tessaplume")");
    file.close();

    service.unregisterApp();
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
}

TEST(LoginItemService, FailedWriteLeavesNoEntry)
{
    const auto dir = TestSupport::makeScratchDir();
    // A file where the autostart folder should be: the folder cannot be made.
    TestSupport::writeFile(dir->path() + "/autostart", "not a folder");
    LoginItemService service(dir->path() + "/autostart", "/opt/tp/tessaplume");
    try {
        service.registerApp();
        ADD_FAILURE() << "registered into a file";
    } catch (const LoginItemError& error) {
        EXPECT_EQ(error.errorCase(), LoginItemError::Case::writeFailed);
    }
    EXPECT_EQ(service.status(), LoginItemService::Status::notRegistered);
}
