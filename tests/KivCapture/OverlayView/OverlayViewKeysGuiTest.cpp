// Keys the overlay view hands to its session: a key held down is one press and its repeats, however
// Qt reported the repeats.
#include "KivCapture/OverlayView/OverlayView.h"
#include "tests/KivCapture/support/OverlaySessionRig.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A busy program may read a repeat's release before its press; Qt then reports both as real. They
// still share the server's timestamp, and a held L or Space must not toggle on every repeat.
TEST(OverlayViewKeysGuiTest, AHeldToggleKeyTogglesOnceWhateverQtSaidOfItsRepeats)
{
    struct Row {
        const char* name;
        quint32 x11Keycode;
        Qt::Key key;
        const char* text;
        std::function<bool(const OverlaySession&)> state;
    };
    const Row rows[] = {
        { "L turns the loupe on", 46, Qt::Key_L, "l", [](const OverlaySession& s) { return s.loupeOn; } },
        { "Space turns window mode on", 65, Qt::Key_Space, " ",
            [](const OverlaySession& s) { return s.windowMode; } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        OverlaySessionRig rig;
        rig.begin();
        rig.activate();
        auto view = std::make_unique<OverlayView>(*rig, 0);
        const auto send = [&](QEvent::Type type, quint64 time) {
            QKeyEvent event(
                type, row.key, Qt::NoModifier, row.x11Keycode, 0, 0, QString::fromLatin1(row.text));
            event.setTimestamp(time);
            QApplication::sendEvent(view.get(), &event);
        };
        const bool before = row.state(*rig);
        send(QEvent::KeyPress, 1000);
        ASSERT_NE(row.state(*rig), before);
        // The server's repeats: a release and a press with one timestamp, that Qt did not pair.
        for (const quint64 time : { 1660, 1700, 1740 }) {
            send(QEvent::KeyRelease, time);
            send(QEvent::KeyPress, time);
            EXPECT_NE(row.state(*rig), before) << "a repeat at " << time;
        }
        send(QEvent::KeyRelease, 1800);
        EXPECT_NE(row.state(*rig), before) << "held once, toggled once";
        // Pressed again: toggled back.
        send(QEvent::KeyPress, 2100);
        send(QEvent::KeyRelease, 2180);
        EXPECT_EQ(row.state(*rig), before);
    }
}

} // namespace
