#pragma once

#include "KivKit/Shot/CaptureEnums.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// Links of the scheme "vantle" (vantle://grab/area?then=copy) that other programs, scripts and
// launchers use to drive Vantle: a route name, an optional argument and an optional query.
// Parsing works on any thread; performing always happens on the main thread.
namespace URLSchemeRouter {

struct Capture {
    CaptureMode mode = CaptureMode::area;
    std::optional<ThenAction> then;
    bool operator==(const Capture&) const = default;
};
struct Timed {
    int seconds = 3; // 1…60
    std::optional<ThenAction> then;
    bool operator==(const Timed&) const = default;
};
struct OCR {
    OCRCaptureMode mode = OCRCaptureMode::area;
    bool operator==(const OCR&) const = default;
};
struct File {
    QString path; // a local path
    bool operator==(const File&) const = default;
};
struct Settings {
    std::optional<QString> page;
    bool operator==(const Settings&) const = default;
};
struct Search {
    std::optional<QString> query;
    bool operator==(const Search&) const = default;
};
struct Clipboard {
    bool operator==(const Clipboard&) const = default;
};
struct Show {
    bool operator==(const Show&) const = default;
};
struct Uploads {
    bool operator==(const Uploads&) const = default;
};
struct ColorPicker {
    bool operator==(const ColorPicker&) const = default;
};
struct Steps {
    bool operator==(const Steps&) const = default;
};

using Action
    = std::variant<Capture, Timed, OCR, File, Settings, Search, Clipboard, Show, Uploads, ColorPicker, Steps>;

struct Route {
    Action action;
    bool operator==(const Route&) const = default;
};

// Accepts a link of this scheme that names a route and performs it (at once on the main thread,
// else queued there). False for anything else; callers may ignore the answer.
bool handle(const QUrl& url);

// The route of a link, or none. Does not look at the scheme.
std::optional<Route> parse(const QUrl& url);

// Runs the route; main thread.
void perform(const Route& route);

// Links that would capture and then upload or paste ask the user first; every other follow-up
// (and none) goes ahead without asking.
bool confirmExternalRequest(std::optional<ThenAction> then);

// At most this many links of one message are performed; texts from links are shown at most
// this long.
inline constexpr int maxLinksPerMessage = 32;
inline constexpr int maxShownLength = 240;

// The links of one message that are performed: repeats dropped, at most one that reads the
// clipboard, at most maxLinksPerMessage. Order kept.
QList<QUrl> limitBatch(const QList<QUrl>& urls);

// A text that came with a link, cut in the middle to maxShownLength characters for a toast.
QString shownText(const QString& text);

// "editor", "save", "copy", "thumbnail", "upload", "paste" (exactly); anything else is none.
std::optional<ThenAction> thenAction(const QString& text);

struct Example {
    QString link;
    QString title;
};
// The example links of the automation page, titles in the current language. The last entry is a
// suffix for any capture link, not a link of its own.
QList<Example> examples();

// Windows that a route opens directly rather than through the hub. The launch sequence fills them
// from the modules that own those windows; an empty entry means the window is not in this build.
struct Windows {
    std::function<void(std::optional<QString> query)> showSearch;
    std::function<void()> openStatusMenu;
};
Windows& windows();

} // namespace URLSchemeRouter
