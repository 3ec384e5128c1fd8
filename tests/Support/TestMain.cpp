#include "Support/TestSupport.h"

#include <QApplication>
#include <QLocale>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {

// QtTest remembers the mouse buttons it pressed for the events it sends next, as Qt does for the
// buttons its windows saw go down: a test that ends with a button down (a double click on a
// widget never lets go of it in Qt 6.4, a press that opens a menu is never released) would hold
// it in every later test's clicks. They are let go on a window of their own.
void releaseMouseButtons()
{
    const Qt::MouseButtons held = QTestPrivate::qtestMouseButtons | QGuiApplication::mouseButtons();
    if (held == Qt::NoButton)
        return;
    QWindow window;
    window.show();
    for (const Qt::MouseButton button :
         {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton, Qt::BackButton, Qt::ForwardButton})
        if (held & button)
            QTest::mouseRelease(&window, button);
    QTestPrivate::qtestMouseButtons = Qt::NoButton;
}

// Qt keeps the modifier keys of the last key event it saw as held: a test that presses Ctrl or
// Shift and ends before letting go would have a later test's clicks and selections toggle or
// extend. They are let go the same way.
void releaseModifierKeys()
{
    const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
    if (held == Qt::NoModifier)
        return;
    QWindow window;
    window.show();
    for (const auto& [modifier, key] :
         {std::pair{Qt::ShiftModifier, Qt::Key_Shift}, std::pair{Qt::ControlModifier, Qt::Key_Control},
          std::pair{Qt::AltModifier, Qt::Key_Alt}, std::pair{Qt::MetaModifier, Qt::Key_Meta}})
        if (held & modifier)
            QTest::keyRelease(&window, key);
}

// The tests of a process share its home and its Qt: each starts with the home empty and no mouse
// button or modifier key down, also when a suite runs whole in one process (as in a debugger) rather than a test
// per process.
class FreshStartForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        TestSupport::emptyUserFolders();
        releaseMouseButtons();
        releaseModifierKeys();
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
    // Qt keeps the languages LANGUAGE names the first time it is set when asked, for the rest of
    // the process: a test that sets it for what the app reads itself (a launcher's Name) would
    // turn Qt's own texts (content kinds) for every later test. The process keeps the language
    // it started with.
    QLocale::setDefault(QLocale(QLocale::system().name()));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStartForEachTest);
    return RUN_ALL_TESTS();
}
