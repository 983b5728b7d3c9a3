#pragma once

#include "KivCapture/OverlayPurpose.h"
#include "KivCapture/ScreenTarget.h"
#include "KivCapture/WindowInfo.h"
#include "KivKit/Shot/CaptureEnums.h"

#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

// How a selection overlay ended: built whole by the code that ends the session, handed once to the
// session's finish callback and read whole by the capture controller.
struct OverlayOutcome {
    // What ended the session; a picked window comes with the window.
    class Kind {
    public:
        enum class Case {
            window, // a window picked or committed in window mode
            cancel, // Esc, the Esc trap, a right click, lost focus, a screen change, no screens, a failed
                    // freeze
            region, // a selection or collected regions committed
            screen, // the full-screen pill
            timed, // the timer pill
            imageArea, // the image-area pill of a text overlay
            repeatOCR, // the last text area again
        };

        static Kind window(WindowInfo window) { return Kind(Case::window, std::move(window)); }
        static Kind cancel() { return Kind(Case::cancel); }
        static Kind region() { return Kind(Case::region); }
        static Kind screen() { return Kind(Case::screen); }
        static Kind timed() { return Kind(Case::timed); }
        static Kind imageArea() { return Kind(Case::imageArea); }
        static Kind repeatOCR() { return Kind(Case::repeatOCR); }

        Case which() const { return kind; }
        // The picked window of a `window` kind.
        const std::optional<WindowInfo>& windowInfo() const { return picked; }

        bool operator==(const Kind& other) const { return kind == other.kind && picked == other.picked; }

    private:
        explicit Kind(Case kind, std::optional<WindowInfo> window = std::nullopt)
            : kind(kind)
            , picked(std::move(window))
        { }

        Case kind;
        std::optional<WindowInfo> picked;
    };

    // One chosen region: its screen and the rectangle in points from that screen's top-left corner.
    using Region = std::pair<ScreenTarget, QRectF>;

    Kind kind = Kind::cancel();
    // The purpose when the session ended (a mode pill may have changed it since it opened).
    OverlayPurpose purpose = OverlayPurpose::image(CaptureMode::area);
    // The screen under the pointer for `screen`, the screen of the first region for `region`.
    std::optional<ScreenTarget> target;
    // In the order they were made; empty unless the kind is `region`.
    QList<Region> regions;
    bool keepImage = false;
    bool pasteDirectly = false;
    bool invertShadow = false;
    // The follow-up chosen at commit; none keeps the request's own.
    std::optional<ThenAction> then;

    // The outcome of every cancel path: nothing chosen, no flags, the session's purpose.
    static OverlayOutcome cancel(const OverlayPurpose& purpose);
};
