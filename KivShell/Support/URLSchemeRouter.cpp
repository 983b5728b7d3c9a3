/*
 * Turns links of the "vantle" scheme into typed routes and runs them. handle checks the scheme,
 * parse cuts the link into parts and query through dissect and chooses a route builder by the
 * first part, and perform passes the resulting variant to Performer, which calls the hub or an
 * entry of windows(). Parsing changes no shared state, while performing depends on the hub, on
 * windows() and on the static flag of the confirmation prompt. A capture that ends in upload or
 * paste passes confirmExternalRequest before it starts. limitBatch stands apart: it selects the
 * links of one message and runs none of them.
 */
#include "KivShell/Support/URLSchemeRouter.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/PromptKeys.h"
#include "Platform/ForeignNameLink.h"
#include "Platform/Log.h"
#include "Platform/MainQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QStringDecoder>
#include <QUrlQuery>
#include <climits>

#include <algorithm>

namespace URLSchemeRouter {

namespace {

// Percent-decodes one path component; a component with a broken escape or bytes that are not
// UTF-8 stays as it was.
QString decodePart(const QString& encoded)
{
    // Gives -1 for a character that is no hex digit; the loop tests for it before it builds a
    // byte.
    const auto hexValue = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    const QByteArray raw = encoded.toUtf8();
    QByteArray bytes;
    // Decoding never makes the text longer, so the raw size is enough room.
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw.at(i) != '%') {
            bytes.append(raw.at(i));
            continue;
        }
        // An escape needs two characters after the '%'. In "ab%4" the '%' is at 2 and 2 + 2
        // reaches the size 4, so the whole component comes back undecoded.
        if (i + 2 >= raw.size())
            return encoded;
        const int high = hexValue(raw.at(i + 1));
        const int low = hexValue(raw.at(i + 2));
        if (high < 0 || low < 0)
            return encoded;
        // "%4A" gives 4 * 16 + 10 = 74, the letter J. Values from 128 up are pieces of longer
        // UTF-8 sequences, which is why bytes are collected first and decoded together after the
        // loop.
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error at once; otherwise the decoder would
    // hold it back and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result must be a QString here, not auto: decode() returns a proxy that does its work on
    // conversion, and hasError() below has nothing to report before that.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return encoded;
    return text;
}

// What dissect takes out of a link for the route builders. parts holds the route name at 0, the
// argument at 1 and a further detail at 2, in the case the link used. The keys of query are lower
// case, its values are decoded but keep their case.
struct Parsed {
    QStringList parts;
    QHash<QString, QString> query;
    // The "path" value's bytes when they are no UTF-8: decoded as text they name no file.
    std::optional<QByteArray> foreignPath;
    // Empty when the link has no "then" and also when its value is unknown, so a misspelt
    // follow-up gives a capture without one, not a refused link.
    std::optional<ThenAction> then;
};

Parsed dissect(const QUrl& url, bool withQuery = true)
{
    Parsed parsed;
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        parsed.parts.append(host);
    // Split while still encoded, so an encoded slash stays inside its part: "a%2Fb" is the one
    // part "a/b".
    const QStringList components = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    for (const QString& component : components) {
        // The leading slash and doubled slashes give empty components; dropping them keeps the
        // argument at index 1.
        if (component.isEmpty())
            continue;
        const QString part = decodePart(component);
        if (!part.isEmpty())
            parsed.parts.append(part);
    }
    if (!withQuery)
        return parsed;
    const QUrlQuery query(url);
    // insert replaces an earlier value, so of "?Tab=a&tab=b" only "b" is kept.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        parsed.query.insert(name.toLower(), value);
    // A second pass over the encoded form, because bytes that are no UTF-8 are already lost in the
    // decoded text above.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyEncoded)) {
        if (name.compare(QLatin1String("path"), Qt::CaseInsensitive) != 0)
            continue;
        const QByteArray bytes = QByteArray::fromPercentEncoding(value.toLatin1());
        // Assigned for each "path" item, even with none, so the last item wins here as it does in
        // the hash. Otherwise the bytes of one item could be paired with the text of another.
        parsed.foreignPath = bytes.isValidUtf8() ? std::nullopt : std::optional(bytes);
    }
    // Lowered first, since thenAction compares exactly.
    if (const auto then = parsed.query.constFind(QStringLiteral("then")); then != parsed.query.constEnd())
        parsed.then = thenAction(then->toLower());
    return parsed;
}

// An optional sign and one or more ASCII digits, within a 64-bit signed integer.
std::optional<qint64> wholeNumber(const QString& text)
{
    qsizetype start = 0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
        start = 1;
    // Refuses an empty text and a lone sign, neither of which has a digit to read.
    if (start >= text.size())
        return std::nullopt;
    for (qsizetype i = start; i < text.size(); ++i) {
        // Compared with '0' and '9' so that digits of other scripts are refused, and blanks too,
        // which toLongLong would tolerate around the number.
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return std::nullopt;
    }
    // QString::toLongLong takes a leading '+' and reports overflow; digits were checked above.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Takes 64 bits so that the range is applied before narrowing: 5000000000 becomes 60, while 0 and
// -5 become 1. Narrowing first could turn a huge number into an arbitrary small one.
int clampSeconds(qint64 seconds)
{
    return static_cast<int>(std::clamp<qint64>(seconds, 1, 60));
}

// The first whole number found wins: after '=' in the argument, then the third part, then the
// query, then the user's setting. "delayed=10" gives 10, "timer/90" gives 60 after clamping, and
// "delayed=x" moves on to the next source. The setting is clamped too, so the result lies in 1 to
// 60 on each way out.
int timedSeconds(const QString& argument, const Parsed& parsed)
{
    if (const qsizetype equals = argument.indexOf(QLatin1Char('=')); equals >= 0) {
        if (const auto value = wholeNumber(argument.mid(equals + 1)))
            return clampSeconds(*value);
    }
    if (parsed.parts.size() >= 3) {
        if (const auto value = wholeNumber(parsed.parts.at(2)))
            return clampSeconds(*value);
    }
    // A present "seconds" hides "delay", even when it is no number.
    std::optional<QString> queried;
    if (const auto seconds = parsed.query.constFind(QStringLiteral("seconds"));
        seconds != parsed.query.constEnd())
        queried = *seconds;
    else if (const auto delay = parsed.query.constFind(QStringLiteral("delay"));
             delay != parsed.query.constEnd())
        queried = *delay;
    if (queried) {
        // With "seconds=abc&delay=5" the text here is "abc", so the setting below decides and the
        // 5 is ignored.
        if (const auto value = wholeNumber(*queried))
            return clampSeconds(*value);
    }
    return clampSeconds(AppSettings::shared().timerSeconds());
}

// Expects the argument in lower case, as parse passes it. No argument means an area capture; an
// unknown one gives no route, so a typing error does not capture something the link never asked
// for.
std::optional<Route> captureRoute(const std::optional<QString>& argument, const Parsed& parsed)
{
    const auto capture = [&](CaptureMode mode) { return Route { Capture { mode, parsed.then } }; };
    if (!argument)
        return capture(CaptureMode::area);
    const QString& arg = *argument;
    // Matched by prefix because the number may be part of the same word, as in "delayed=10".
    // Longer words with such a start, like "timers", therefore count as timed captures too.
    if (arg.startsWith(QLatin1String("delayed")) || arg.startsWith(QLatin1String("timer"))
        || arg.startsWith(QLatin1String("timed")))
        return Route { Timed { timedSeconds(arg, parsed), parsed.then } };
    if (arg == QLatin1String("area") || arg == QLatin1String("region") || arg == QLatin1String("selection"))
        return capture(CaptureMode::area);
    if (arg == QLatin1String("fullscreen") || arg == QLatin1String("screen") || arg == QLatin1String("full"))
        return capture(CaptureMode::fullscreen);
    if (arg == QLatin1String("window"))
        return capture(CaptureMode::window);
    if (arg == QLatin1String("scrolling") || arg == QLatin1String("scroll")) {
        // parse lowers only the first two parts, so the third is lowered here. An unknown
        // direction falls back to plain scrolling, unlike an unknown argument, which is refused.
        const QString direction = parsed.parts.size() >= 3 ? parsed.parts.at(2).toLower() : QString();
        if (direction == QLatin1String("reverse"))
            return capture(CaptureMode::scrollingReverse);
        if (direction == QLatin1String("horizontal") || direction == QLatin1String("sideways"))
            return capture(CaptureMode::scrollingHorizontal);
        return capture(CaptureMode::scrolling);
    }
    if (arg == QLatin1String("repeat") || arg == QLatin1String("previous") || arg == QLatin1String("last"))
        return capture(CaptureMode::repeatLast);
    if (arg == QLatin1String("append"))
        return capture(CaptureMode::append);
    return std::nullopt;
}

// The local path a link names; none for a file URL of another machine or without a path.
std::optional<QString> filePath(const QString& value)
{
    if (value.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        // StrictMode refuses a malformed URL where the tolerant mode would repair it into a path
        // the link did not spell out.
        const QUrl url(value, QUrl::StrictMode);
        if (!url.isValid())
            return std::nullopt;
        // A host names another machine: opening the same path here would be another file.
        const QString host = url.host(QUrl::FullyDecoded).toLower();
        if (!host.isEmpty() && host != QLatin1String("localhost"))
            return std::nullopt;
        const QString path = url.path(QUrl::FullyDecoded);
        if (path.isEmpty() || path == QLatin1String("/"))
            return std::nullopt;
        // A QString cannot carry bytes that are no UTF-8, so the encoded path is checked before
        // the decoded text is returned, and such a name goes on as bytes.
        if (const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
            !bytes.isValidUtf8())
            return ForeignNameLink::reachable(bytes);
        return path;
    }
    if (value == QLatin1String("~"))
        return QDir::homePath();
    // mid(1) keeps the slash: "~/a.png" becomes the home path plus "/a.png". A form like
    // "~name/a.png" is not expanded and is returned as it stands.
    if (value.startsWith(QLatin1String("~/")))
        return QDir::homePath() + value.mid(1);
    return value;
}

// An empty optional equals no string, so a link without an argument fails both comparisons and
// gives no route.
std::optional<Route> loadRoute(const std::optional<QString>& argument, const Parsed& parsed)
{
    if (argument == QLatin1String("clipboard"))
        return Route { Clipboard {} };
    if (argument == QLatin1String("file")) {
        // Taken from the query and not from the parts, where its slashes would have split it up.
        const QString path = parsed.query.value(QStringLiteral("path"));
        if (path.isEmpty())
            return std::nullopt;
        std::optional<QString> local = filePath(path);
        if (parsed.foreignPath && !path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
            QByteArray bytes = *parsed.foreignPath;
            // The same home expansion as in filePath, done on bytes; encodeName gives the home
            // path in the encoding of file names so that both halves match.
            if (bytes == "~" || bytes.startsWith("~/"))
                bytes = QFile::encodeName(QDir::homePath()) + bytes.mid(1);
            // A relative path stays relative, as its readable form would.
            local = bytes.startsWith('/') ? ForeignNameLink::reachable(bytes) : local;
        }
        if (!local)
            return std::nullopt;
        return Route { File { *local } };
    }
    return std::nullopt;
}

std::optional<Route> ocrRoute(const std::optional<QString>& argument)
{
    // Built once, on the first call. The language makes that initialisation thread-safe and the
    // table is const, so parsing on several threads can share it.
    static const QHash<QString, OCRCaptureMode> modes {
        { QStringLiteral("area"), OCRCaptureMode::area },
        { QStringLiteral("table"), OCRCaptureMode::table },
        { QStringLiteral("qr"), OCRCaptureMode::qr },
        { QStringLiteral("window"), OCRCaptureMode::window },
        { QStringLiteral("scrolling"), OCRCaptureMode::scrolling },
        { QStringLiteral("repeat"), OCRCaptureMode::repeatLast },
    };
    if (!argument)
        return Route { OCR { OCRCaptureMode::area } };
    if (const auto mode = modes.constFind(*argument); mode != modes.constEnd())
        return Route { OCR { *mode } };
    return std::nullopt;
}

// Keeps "absent" apart from "empty": "?q=" gives an empty string, only a missing name gives none.
// The name must be in lower case, like the keys dissect stores.
std::optional<QString> queryValue(const Parsed& parsed, const QString& name)
{
    if (const auto value = parsed.query.constFind(name); value != parsed.query.constEnd())
        return *value;
    return std::nullopt;
}

} // namespace

QString shownText(const QString& text)
{
    if (text.size() <= maxShownLength)
        return text;
    // The start and the end of a path say the most.
    const qsizetype head = (maxShownLength - 1) / 2;
    // For 240 the head is 239 / 2 = 119 characters; with the ellipsis and the last 120 that makes
    // exactly 240.
    return text.left(head) + QChar(0x2026) + text.right(maxShownLength - 1 - head);
}

QList<QUrl> limitBatch(const QList<QUrl>& urls)
{
    QList<QUrl> kept;
    QSet<QUrl> seen;
    bool clipboard = false;
    qsizetype dropped = 0;
    for (const QUrl& url : urls) {
        // Compares whole URLs, so two links that differ only in their query are both kept.
        if (seen.contains(url)) {
            ++dropped;
            continue;
        }
        // The clipboard is read once per message: its owner may never answer.
        // Told by the link's name alone: its query (a path megabytes long) is read once, when it runs.
        const QStringList parts = url.scheme().compare(QLatin1String("vantle"), Qt::CaseInsensitive) == 0
            ? dissect(url, false).parts
            : QStringList();
        // load/clipboard and open/clipboard are different URLs and pass the repeat test, so the
        // route itself is recognised here. The names must match those parse accepts: a new alias
        // there needs adding here, or it would get round the limit of one.
        const bool readsClipboard = parts.size() >= 2
            && (parts[0].compare(QLatin1String("load"), Qt::CaseInsensitive) == 0
                || parts[0].compare(QLatin1String("open"), Qt::CaseInsensitive) == 0)
            && parts[1].compare(QLatin1String("clipboard"), Qt::CaseInsensitive) == 0;
        // Once the list is full the loop goes on only to count: 40 different links without a
        // clipboard route keep 32 and report 8 dropped.
        if ((readsClipboard && clipboard) || kept.size() >= maxLinksPerMessage) {
            ++dropped;
            continue;
        }
        clipboard = clipboard || readsClipboard;
        seen.insert(url);
        kept.append(url);
    }
    if (dropped > 0)
        qCInfo(lcShell).noquote() << QStringLiteral(
            "KivShell: %1 links of one message dropped (repeats or over %2)")
                                         .arg(dropped)
                                         .arg(maxLinksPerMessage);
    return kept;
}

std::optional<ThenAction> thenAction(const QString& text)
{
    return fromRaw<ThenAction>(text);
}

std::optional<Route> parse(const QUrl& url)
{
    const Parsed parsed = dissect(url);
    if (parsed.parts.isEmpty())
        return std::nullopt;
    const QString name = parsed.parts.at(0).toLower();
    const std::optional<QString> argument
        = parsed.parts.size() >= 2 ? std::optional<QString>(parsed.parts.at(1).toLower()) : std::nullopt;

    if (name == QLatin1String("grab") || name == QLatin1String("capture"))
        return captureRoute(argument, parsed);
    if (name == QLatin1String("load") || name == QLatin1String("open"))
        return loadRoute(argument, parsed);
    if (name == QLatin1String("ocr") || name == QLatin1String("text"))
        return ocrRoute(argument);
    if (name == QLatin1String("show") || name == QLatin1String("menu"))
        return Route { Show {} };
    // A page given in the path arrives in lower case and wins over "tab", whose value keeps the
    // link's own case.
    if (name == QLatin1String("settings") || name == QLatin1String("preferences"))
        return Route { Settings { argument ? argument : queryValue(parsed, QStringLiteral("tab")) } };
    if (name == QLatin1String("uploads"))
        return Route { Uploads {} };
    if (name == QLatin1String("search") || name == QLatin1String("find")) {
        // An empty "q" still counts as given and hides "query". With neither, the route is valid
        // and carries no search text.
        std::optional<QString> query = queryValue(parsed, QStringLiteral("q"));
        if (!query)
            query = queryValue(parsed, QStringLiteral("query"));
        return Route { Search { query } };
    }
    if (name == QLatin1String("color") || name == QLatin1String("colorpicker")
        || name == QLatin1String("picker"))
        return Route { ColorPicker {} };
    if (name == QLatin1String("steps"))
        return Route { Steps {} };
    return std::nullopt;
}

bool handle(const QUrl& url)
{
    if (url.scheme().isEmpty() || url.scheme().toLower() != QLatin1String("vantle"))
        return false;
    // True means only that the link was understood: a missing file or a refused prompt shows up in
    // perform, which reports nothing back.
    const std::optional<Route> route = parse(url);
    if (!route)
        return false;
    // The queued lambda owns a copy of the route, because the local one is gone by the time it
    // runs.
    if (MainQueue::isMainThread())
        perform(*route);
    else
        MainQueue::async([route = *route] { perform(route); });
    return true;
}

// The one shared instance, handed out by reference so that whoever fills the entries changes what
// Performer reads.
Windows& windows()
{
    static Windows shared;
    return shared;
}

namespace {

// One call operator per alternative of Action. std::visit needs a match for each, so a new
// alternative does not compile until it has an operator here.
struct Performer {
    Kiv& hub = Kiv::shared();

    void operator()(const Capture& capture) const
    {
        // The prompt comes first and the hub's entry is read after it, so the entry used is the
        // one set when the user has answered.
        if (confirmExternalRequest(capture.then)) {
            const auto start = hub.startCapture;
            start(capture.mode, capture.then);
        }
    }
    void operator()(const Timed& timed) const
    {
        if (confirmExternalRequest(timed.then)) {
            const auto start = hub.startTimedCapture;
            start(timed.seconds, timed.then);
        }
    }
    void operator()(const OCR& ocr) const
    {
        const auto start = hub.startOCR;
        start(ocr.mode);
    }
    void operator()(const File& file) const
    {
        // A name longer than the system takes is never there: asking would first convert a path
        // of any length a link brings.
        if (file.path.size() < PATH_MAX && QFileInfo::exists(file.path)) {
            const auto open = hub.openFile;
            open(file.path);
        } else {
            // The link sets the length of the path, so it is shortened before it is shown.
            const auto toast = hub.toast;
            toast(Lang::pick(QStringLiteral("File not found"), QStringLiteral("Không thấy file")),
                shownText(file.path), KivMood::error);
        }
    }
    void operator()(const Settings& settings) const
    {
        const auto show = hub.showSettings;
        show(settings.page);
    }
    void operator()(const Search& search) const
    {
        // Called through a copy: if the entry is replaced while the call runs, the running
        // function is not destroyed under it.
        const auto show = windows().showSearch;
        if (show)
            show(search.query);
        else
            qCInfo(lcShell, "KivShell: no search window in this build");
    }
    void operator()(const Clipboard&) const
    {
        const auto open = hub.openClipboardImage;
        open();
    }
    void operator()(const Show&) const
    {
        const auto open = windows().openStatusMenu;
        if (open)
            open();
    }
    void operator()(const Uploads&) const
    {
        const auto show = hub.showUploads;
        show();
    }
    void operator()(const ColorPicker&) const
    {
        const auto start = hub.startScreenColorPicker;
        start();
    }
    void operator()(const Steps&) const
    {
        const auto toggle = hub.toggleStepsRecording;
        toggle();
    }
};

} // namespace

void perform(const Route& route)
{
    std::visit(Performer {}, route.action);
}

bool confirmExternalRequest(std::optional<ThenAction> then)
{
    // An empty optional is unequal to both values, so a capture with no follow-up returns here as
    // well.
    if (then != ThenAction::upload && then != ThenAction::paste)
        return true;
    // One prompt at a time: a request that comes while one is open is dropped, never stacked.
    static bool asking = false;
    if (asking) {
        qCInfo(lcShell, "KivShell: a link asked to capture and %s while a confirmation was open; dropped",
            then == ThenAction::upload ? "upload" : "paste");
        return false;
    }
    asking = true;
    // Clears the flag on each way out, an exception included; left set, it would drop later upload
    // and paste links. Declared before the box, it is destroyed after it, so the flag falls only
    // once the box is gone.
    const struct Done {
        ~Done() { asking = false; }
    } done;
    const bool upload = then == ThenAction::upload;
    QMessageBox alert;
    alert.setIcon(QMessageBox::Warning);
    alert.setWindowTitle(QStringLiteral("Vantle"));
    if (upload) {
        alert.setText(Lang::pick(
            QStringLiteral("Upload screenshot from link?"), QStringLiteral("Tải ảnh chụp lên từ liên kết?")));
        alert.setInformativeText(Lang::pick(
            QStringLiteral(
                "An external link requested Vantle to capture and immediately upload the screenshot."),
            QStringLiteral("Một liên kết bên ngoài yêu cầu Vantle chụp và tải ảnh lên ngay.")));
    } else {
        alert.setText(Lang::pick(
            QStringLiteral("Paste screenshot from link?"), QStringLiteral("Dán ảnh chụp từ liên kết?")));
        alert.setInformativeText(Lang::pick(
            QStringLiteral(
                "An external link requested Vantle to capture and immediately paste into another app."),
            QStringLiteral("Một liên kết bên ngoài yêu cầu Vantle chụp và dán ngay vào ứng dụng khác.")));
    }
    // "&" marks a keyboard accelerator in button titles; "&&" shows the character itself.
    const QString goTitle = upload
        ? Lang::pick(QStringLiteral("Capture & Upload"), QStringLiteral("Chụp & tải lên"))
        : Lang::pick(QStringLiteral("Capture & Paste"), QStringLiteral("Chụp & dán"));
    QPushButton* go = alert.addButton(
        QString(goTitle).replace(QLatin1Char('&'), QStringLiteral("&&")), QMessageBox::AcceptRole);
    QPushButton* cancel = alert.addButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), QMessageBox::RejectRole);
    // Return must not send a screen to the network or into another application.
    PromptKeys::assign(alert, cancel, cancel);
    alert.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Only the go button counts as consent; with another result, such as Cancel, the caller starts
    // no capture.
    return PromptKeys::exec(alert) == go;
}

QList<Example> examples()
{
    // The texts are UTF-8 literals with characters beyond ASCII, hence fromUtf8. Titles are picked
    // at the time of the call, so the list must be fetched again after a change of language.
    const auto example = [](const char* link, const char* en, const char* vi) {
        return Example { QString::fromUtf8(link), Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi)) };
    };
    return {
        example("vantle://grab/area", "Capture area", "Chụp một vùng"),
        example("vantle://grab/fullscreen", "Capture full screen", "Chụp toàn màn hình"),
        example("vantle://grab/window", "Capture window", "Chụp cửa sổ"),
        example("vantle://grab/scrolling", "Scrolling capture", "Chụp trang dài"),
        example("vantle://grab/repeat", "Repeat last area", "Chụp lại vùng lần trước"),
        example("vantle://grab/delayed=10", "10-second timer", "Hẹn 10 giây"),
        example("vantle://ocr", "Grab text", "Đọc chữ"),
        example("vantle://ocr/table", "Grab a table", "Lấy bảng"),
        example("vantle://load/clipboard", "Open image from clipboard", "Mở ảnh từ clipboard"),
        example("vantle://search", "Find shots by text", "Tìm ảnh theo chữ"),
        example("…?then=save", "Save right after capture", "Chụp xong lưu luôn"),
    };
}

} // namespace URLSchemeRouter
