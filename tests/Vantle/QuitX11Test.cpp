// The program ends cleanly when the system asks it to: a termination signal lets it finish its
// queued history writes, close the history, remove its socket and leave with status 0; and what it
// put on the clipboard is offered to a clipboard manager before it goes.
#include "TestSupport.h"
#include "tests/Vantle/support/AppUnderTest.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

TEST(QuitX11Test, TerminationSignalsEndTheProgramCleanly)
{
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    for (const int signal : { SIGTERM, SIGINT, SIGHUP }) {
        SCOPED_TRACE(signal);
        VantleTest::AppUnderTest vantle;
        ASSERT_TRUE(vantle.start({}));
        // Running: it listens for later launches, and its history database is open.
        const QString socket = vantle.runtimePath() + QStringLiteral("/vantle.socket");
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return QFileInfo::exists(socket); }, std::chrono::milliseconds(10000)));
        const QString database
            = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Vantle/history.sqlite");
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] { return QFileInfo::exists(database); }, std::chrono::milliseconds(5000)));
        ::kill(static_cast<pid_t>(vantle.process().processId()), signal);
        ASSERT_TRUE(vantle.process().waitForFinished(5000));
        EXPECT_EQ(vantle.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vantle.process().exitCode(), 0);
        // Every connection was closed: the journal went back into the database file.
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-wal")));
        EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-shm")));
        // A later launch finds no socket left to try.
        EXPECT_FALSE(QFileInfo::exists(socket));
    }
}

namespace QuitX11TestLocal {

xcb_atom_t atomNamed(xcb_connection_t* c, const char* name)
{
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t ownerOf(xcb_connection_t* c, xcb_atom_t selection)
{
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), &std::free);
    return reply ? reply->owner : XCB_NONE;
}

} // namespace QuitX11TestLocal

TEST(QuitX11Test, WhatItCopiedIsOfferedToAClipboardManagerAsItEnds)
{
    using namespace QuitX11TestLocal;
    ASSERT_FALSE(VantleTest::AppUnderTest::programPath().isEmpty()) << "build the vantle target first";
    // A clipboard manager of the desktop: it owns CLIPBOARD_MANAGER and is asked to SAVE_TARGETS.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const auto disconnect = qScopeGuard([c] { xcb_disconnect(c); });
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t manager = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, manager, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t managerSelection = atomNamed(c, "CLIPBOARD_MANAGER");
    const xcb_atom_t saveTargets = atomNamed(c, "SAVE_TARGETS");
    const xcb_atom_t clipboard = atomNamed(c, "CLIPBOARD");
    xcb_set_selection_owner(c, manager, managerSelection, XCB_CURRENT_TIME);
    ASSERT_EQ(ownerOf(c, managerSelection), manager);

    VantleTest::AppUnderTest vantle;
    ASSERT_TRUE(vantle.start({}));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return QFileInfo::exists(vantle.runtimePath() + QStringLiteral("/vantle.socket")); },
        std::chrono::milliseconds(10000)));
    ASSERT_TRUE(vantle.handOver({ QStringLiteral("vantle://grab/fullscreen?then=copy") }));
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return ownerOf(c, clipboard) != XCB_NONE; }, std::chrono::milliseconds(10000)));

    ::kill(static_cast<pid_t>(vantle.process().processId()), SIGTERM);
    bool asked = false;
    TestSupport::waitUntil(
        [&] {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
                if ((event->response_type & 0x7f) != XCB_SELECTION_REQUEST)
                    continue;
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(event);
                if (request->selection != managerSelection || request->target != saveTargets)
                    continue;
                asked = true;
                // Answered at once (nothing taken), so that the program need not wait for it.
                xcb_selection_notify_event_t answer {};
                answer.response_type = XCB_SELECTION_NOTIFY;
                answer.time = request->time;
                answer.requestor = request->requestor;
                answer.selection = request->selection;
                answer.target = request->target;
                answer.property = XCB_ATOM_NONE;
                xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                    reinterpret_cast<const char*>(&answer));
                xcb_flush(c);
            }
            return asked;
        },
        std::chrono::milliseconds(10000));
    EXPECT_TRUE(asked) << "the copied shot went with the program";
    ASSERT_TRUE(vantle.process().state() == QProcess::NotRunning || vantle.process().waitForFinished(10000));
    EXPECT_EQ(vantle.process().exitCode(), 0);
}
