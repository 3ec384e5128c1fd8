#include "Infrastructure/Platform/X11DirectSaveOffer.h"
#include "Infrastructure/Platform/X11DirectSaveSource.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A display server of its own, so the property exchange runs against real X11.
class X11DirectSaveSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-nolisten", "tcp", "-screen",
                                                 "0", "320x240x24"});
        ASSERT_TRUE(m_server.waitForStarted(10'000)) << "Xvfb cannot be started";
        QByteArray display;
        while (!display.contains('\n') && m_server.waitForReadyRead(20'000))
            display += m_server.readAllStandardOutput();
        ASSERT_TRUE(display.contains('\n')) << "Xvfb gave no display";
        m_connection = xcb_connect((":" + display.trimmed()).constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(m_connection));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        m_window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 10,
                          10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_flush(m_connection);
    }

    void TearDown() override
    {
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.kill();
        m_server.waitForFinished(10'000);
    }

    xcb_atom_t atom(const char* name) const
    {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(m_connection,
                                  xcb_intern_atom(m_connection, 0, std::strlen(name), name),
                                  nullptr),
            &std::free);
        return reply ? reply->atom : XCB_NONE;
    }

    // The property's bytes and its type's name.
    std::pair<QByteArray, xcb_atom_t> property() const
    {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, m_window,
                                                    atom("XdndDirectSave0"),
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                   nullptr),
            &std::free);
        if (!reply)
            return {};
        return {QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                           xcb_get_property_value_length(reply.get())),
                reply->type};
    }

    QProcess m_server;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
};

} // namespace

TEST_F(X11DirectSaveSourceTest, ReadsTheSuggestedNameAndHandsTheURIBackOnTheSourcesWindow)
{
    X11DirectSaveSource source(m_connection, m_window);
    EXPECT_FALSE(source.suggestedName().has_value());

    const QByteArray name = "Quarterly report.pdf";
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, atom("XdndDirectSave0"),
                        atom("text/plain"), 8, name.size(), name.constData());
    xcb_flush(m_connection);
    EXPECT_EQ(source.suggestedName(), name);

    const QByteArray uri = "file:///home/ann/Documents/.tessaplume-drop-1/Quarterly%20report.pdf";
    ASSERT_TRUE(source.offer(uri));
    EXPECT_EQ(property(), std::pair(uri, atom("text/plain")));

    // A source whose window has gone cannot be told.
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    EXPECT_FALSE(source.offer(uri));
}

TEST_F(X11DirectSaveSourceTest, OurOwnOfferRoundTripsWithATargetAndLeavesNoPropertyBehind)
{
    X11DirectSaveSource target(m_connection, m_window);
    {
        X11DirectSaveOffer offer(m_connection, m_window);
        EXPECT_FALSE(offer.destination().has_value()) << "nothing announced yet";
        ASSERT_TRUE(offer.announce("notes.final.txt"));
        EXPECT_EQ(property(), std::pair(QByteArray("notes.final.txt"), atom("text/plain")));
        EXPECT_EQ(target.suggestedName(), QByteArray("notes.final.txt"));
        EXPECT_FALSE(offer.destination().has_value()) << "our own suggestion is no destination";

        const QByteArray uri = "file:///home/ann/Downloads/notes.final.txt";
        ASSERT_TRUE(target.offer(uri));
        EXPECT_EQ(offer.destination(), uri);
    }
    // A later drag of other data must not still look like a direct save.
    EXPECT_FALSE(target.suggestedName().has_value());
}
