// The steps of the onboarding view: language, a first capture, a first text grab and the finish.
#include "KivShell/Onboarding/WelcomeView.h"

#include "KivKit/Hotkeys/HotkeyAction.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Onboarding/OCRSampleCard.h"
#include "KivShell/Onboarding/WelcomeBanner.h"
#include "KivShell/Onboarding/WelcomeKeyCap.h"
#include "KivShell/Onboarding/WelcomeModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace WelcomeViewStepsLocal {

// Sets the alpha outright, whatever the colour had before: 0.12 gives 0.12 even for a colour that
// was already translucent.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// The green banner of a met goal.
WelcomeBanner* doneBanner(const QString& text, const QFont& font, bool textInGreen, double outline,
    int maxWidth, int maxLines, double glyphSize, QWidget* parent)
{
    // The two practice steps share this look and differ only in the arguments: the capture step
    // wants green text and a 0.4 outline, the grab step normal text and 0.45. Fill, radius and
    // padding are fixed here so that both stay alike.
    WelcomeBanner::Style style;
    style.glyph = WelcomeGlyph::Kind::checkmarkCircleFill;
    style.glyphSize = glyphSize;
    style.glyphColor = [](const QWidget*) { return Theme::green(); };
    style.font = font;
    // Each lambda is wrapped in WelcomeBanner::Color so that both sides of the conditional have
    // the same type.
    style.textColor = textInGreen
        ? WelcomeBanner::Color([](const QWidget*) { return Theme::green(); })
        : WelcomeBanner::Color([](const QWidget* w) { return Ed::text().resolve(w); });
    style.fill = [](const QWidget*) { return withAlpha(Theme::green(), 0.12); };
    // The outline strength is captured by value: the style's functions are kept beyond this call,
    // when a reference to the parameter would dangle.
    style.outline = [outline](const QWidget*) { return withAlpha(Theme::green(), outline); };
    style.radius = 10;
    style.padding = QMargins(14, 8, 14, 8);
    style.spacing = 8;
    style.maxWidth = maxWidth;
    style.maxLines = maxLines;
    return new WelcomeBanner(text, style, parent);
}

} // namespace WelcomeViewStepsLocal

// The one step that can change the language of the whole view. A choice goes to the shared Lang
// object, not to the model, and the text already on screen stays as it is until the view is built
// again, since Lang::pick() has returned plain strings by then.
void WelcomeView::buildLanguageStep(QBoxLayout* column, QWidget* parent)
{
    column->addWidget(new KivMascotView(KivMood::ready, 92, true, parent), 0, Qt::AlignHCenter);
    column->addWidget(
        title(Lang::pick(QStringLiteral("Welcome to Vantle"), QStringLiteral("Chào mừng đến với Vantle")),
            parent),
        0, Qt::AlignHCenter);
    // The limit of 400 makes the sentence wrap into a centred block instead of running across the
    // 640 wide view.
    column->addWidget(
        label(
            Lang::pick(
                QStringLiteral(
                    "Capture, annotate and grab text from your screen. Everything runs on your computer."),
                QStringLiteral("Chụp, chú thích và lấy chữ trên màn hình. Mọi thứ chạy ngay trên máy bạn.")),
            Theme::nsUIFont(14, Theme::Weight::regular), Ed::textMuted().resolve(this), true, Qt::AlignCenter,
            400, parent),
        0, Qt::AlignHCenter);

    auto* section = new QWidget(parent);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 10, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(
        label(Lang::pick(QStringLiteral("Interface language"), QStringLiteral("Ngôn ngữ giao diện")),
            Theme::nsUIFont(13, Theme::Weight::regular), Ed::textMuted().resolve(this), false,
            Qt::AlignCenter, 0, section),
        0, Qt::AlignHCenter);
    // Each option pairs a stored value with its caption. The captions do not go through
    // Lang::pick(): each language is written in its own words, so it can be recognised whatever
    // the current language is. The values have to match what rawValue() and fromRaw() use, or the
    // current choice would not be preselected.
    auto* languages = new EdSegmented({ { QStringLiteral("en"), QStringLiteral("English") },
                                          { QStringLiteral("vi"), QStringLiteral("Tiếng Việt") } },
        rawValue(Lang::shared().current()), section);
    languages->setObjectName(QStringLiteral("language"));
    languages->setFixedWidth(260);
    connect(languages, &KivSegmented::selectionChanged, this, [](const QVariant& value) {
        // A value that names no known language gives an empty optional and is dropped, leaving the
        // current language in place.
        if (const std::optional<AppLanguage> language = fromRaw<AppLanguage>(value.toString()))
            Lang::shared().setCurrent(*language);
    });
    stack->addWidget(languages, 0, Qt::AlignHCenter);
    column->addWidget(section, 0, Qt::AlignHCenter);
}

// Leaves early at two points. Without access, only the mascot, heading and notice appear; after a
// capture, the success banner takes the place of the hint. The shortcut is a separate question: an
// empty string means it is switched off, and a note then replaces the key cap.
void WelcomeView::buildCaptureStep(QBoxLayout* column, QWidget* parent)
{
    using namespace WelcomeViewStepsLocal;
    const QString shortcut = model.captureShortcut();
    column->addWidget(
        new KivMascotView(model.captureDone() ? KivMood::saved : KivMood::ready, 68, true, parent), 0,
        Qt::AlignHCenter);
    // The prefixes end with a space because the shortcut is appended directly. With no shortcut a
    // complete phrase is used instead, so the heading never ends in a gap.
    column->addWidget(
        title(shortcut.isEmpty()
                ? Lang::pick(QStringLiteral("Try capturing an area"), QStringLiteral("Thử chụp một vùng"))
                : Lang::pick(QStringLiteral("Try capturing "), QStringLiteral("Thử chụp ")) + shortcut,
            parent),
        0, Qt::AlignHCenter);
    // Checked before the key cap and the hint, so nobody is told to try a shortcut that cannot
    // capture anything here.
    if (!model.granted()) {
        column->addWidget(permissionNotice(parent), 0, Qt::AlignHCenter);
        return;
    }
    if (!shortcut.isEmpty()) {
        column->addWidget(
            new WelcomeKeyCap(shortcut, false, model.captureDone(), parent), 0, Qt::AlignHCenter);
    } else {
        // The text may be 640 - 80 - 24 = 536 wide; the 24 equals the 12 + 12 side margins of the
        // box below, so changing those margins means changing this too. The label starts without a
        // parent and gets one when it is added to the layout of padded.
        auto* note = label(
            Lang::pick(QStringLiteral("Area capture shortcut is disabled — turn it back on in Settings › "
                                      "Shortcuts."),
                QStringLiteral("Phím tắt chụp vùng đang tắt — bật lại trong Cài đặt › Phím tắt.")),
            Theme::nsUIFont(13, Theme::Weight::regular), Ed::textMuted().resolve(this), true, Qt::AlignCenter,
            viewWidth - 80 - 24, nullptr);
        auto* padded = new QWidget;
        auto* box = new QVBoxLayout(padded);
        box->setContentsMargins(12, 8, 12, 8);
        box->addWidget(note);
        column->addWidget(new EdSurface(8, padded, parent), 0, Qt::AlignHCenter);
    }
    // Comes after the key cap, which therefore stays visible in its done state above the banner.
    if (model.captureDone()) {
        column->addWidget(doneBanner(Lang::pick(QStringLiteral("Captured! Opening editor…"),
                                         QStringLiteral("Đã chụp xong! Đang mở trình chỉnh sửa…")),
                              Theme::nsUIFont(14, Theme::Weight::semibold), true, 0.4, 560, 0, 16, parent),
            0, Qt::AlignHCenter);
        return;
    }
    // Reached only with access and before the first capture. Both lines sit in one widget with a
    // spacing of 6, so they read as a pair whatever spacing the column uses.
    auto* hint = new QWidget(parent);
    auto* stack = new QVBoxLayout(hint);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(label(Lang::pick(QStringLiteral("Try pressing it now"), QStringLiteral("Bấm thử ngay")),
                         Theme::nsUIFont(14, Theme::Weight::semibold), Ed::text().resolve(this), false,
                         Qt::AlignCenter, 0, hint),
        0, Qt::AlignHCenter);
    stack->addWidget(
        label(Lang::pick(QStringLiteral("Drag any area on your screen. This window won't get captured."),
                  QStringLiteral("Kéo chọn một vùng bất kỳ trên màn hình. Cửa sổ này sẽ tự tránh khỏi "
                                 "ảnh chụp.")),
            Theme::nsUIFont(14, Theme::Weight::regular), Ed::textMuted().resolve(this), true, Qt::AlignCenter,
            420, hint),
        0, Qt::AlignHCenter);
    column->addWidget(hint, 0, Qt::AlignHCenter);
}

// Follows the pattern of the capture step, with one difference: the instruction and the sample
// card remain after success, and only the last line changes from a remark on languages to the
// copied text.
void WelcomeView::buildGrabStep(QBoxLayout* column, QWidget* parent)
{
    using namespace WelcomeViewStepsLocal;
    const QString shortcut = model.ocrShortcut();
    column->addWidget(
        title(shortcut.isEmpty()
                ? Lang::pick(QStringLiteral("Try grabbing text"), QStringLiteral("Thử lấy chữ"))
                : Lang::pick(QStringLiteral("Grab text "), QStringLiteral("Lấy chữ ")) + shortcut,
            parent),
        0, Qt::AlignHCenter);
    // Returns before the card is created, so there is no sample to drag across while the screen
    // cannot be read.
    if (!model.granted()) {
        column->addWidget(permissionNotice(parent), 0, Qt::AlignHCenter);
        return;
    }
    auto* instruction = new QWidget(parent);
    auto* row = new QHBoxLayout(instruction);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The width shared by key cap and sentence. With a cap 90 wide and the spacing of 10, the text
    // gets 440 - (90 + 10) = 340; with no shortcut there is no cap and it keeps all 440.
    int room = 440;
    if (!shortcut.isEmpty()) {
        auto* cap = new WelcomeKeyCap(shortcut, true, model.ocrDone(), instruction);
        // Uses the size hint because the cap has not been laid out yet and has no final width. The
        // row's spacing must already be set at this point, or the wrong gap would be subtracted.
        room -= cap->sizeHint().width() + row->spacing();
        row->addWidget(cap, 0, Qt::AlignVCenter);
    }
    // Without a shortcut the sentence names the tray menu as the way in, so the exercise can still
    // be done.
    row->addWidget(
        label(shortcut.isEmpty()
                ? Lang::pick(QStringLiteral("Use Grab text from the tray menu, then drag across the card "
                                            "below"),
                    QStringLiteral("Chọn Lấy chữ từ menu ở khay hệ thống, rồi kéo quét ngay trên thẻ mẫu "
                                   "bên dưới"))
                : Lang::pick(QStringLiteral("Press it now and drag across the sample card below"),
                    QStringLiteral("Bấm phím tắt rồi kéo quét ngay trên thẻ mẫu bên dưới")),
            Theme::nsUIFont(14, Theme::Weight::regular), Ed::textMuted().resolve(this), true,
            Qt::AlignLeft | Qt::AlignVCenter, room, instruction),
        0, Qt::AlignVCenter);
    column->addWidget(instruction, 0, Qt::AlignHCenter);
    // Added before the check for success, so the card stays in place and the recognised text can
    // be compared with it.
    auto* card = new OCRSampleCard(Theme::ink(), Theme::slate(), Theme::cloud(), parent);
    card->setObjectName(QStringLiteral("sampleCard"));
    column->addWidget(card, 0, Qt::AlignHCenter);
    if (model.ocrDone()) {
        // The recognised text can be of any length, so the banner is given a width of 440 and a
        // limit of 2 lines. Joining with + instead of arg() leaves any percent sign in that text
        // alone.
        auto* banner = doneBanner(
            Lang::pick(QStringLiteral("Copied: "), QStringLiteral("Đã copy: ")) + model.ocrResultText(),
            Theme::nsUIFont(14, Theme::Weight::semibold), false, 0.45, 440, 2, 15, parent);
        banner->setObjectName(QStringLiteral("copiedBanner"));
        column->addWidget(banner, 0, Qt::AlignHCenter);
        return;
    }
    column->addWidget(
        label(Lang::pick(QStringLiteral("Supports Vietnamese & English — extracted text goes straight to "
                                        "your clipboard."),
                  QStringLiteral("Hỗ trợ tiếng Việt & tiếng Anh — chữ lấy được tự copy ngay vào clipboard.")),
            Theme::nsUIFont(13, Theme::Weight::regular), Ed::textMuted().resolve(this), true, Qt::AlignCenter,
            420, parent),
        0, Qt::AlignHCenter);
}

// Sums up both shortcuts and offers two settings. It checks neither access nor the results of the
// practice steps, so it looks the same whether they were completed or not; from the model it takes
// only the shortcut strings.
void WelcomeView::buildFinishStep(QBoxLayout* column, QWidget* parent)
{
    column->addWidget(new KivMascotView(KivMood::saved, 60, true, parent), 0, Qt::AlignHCenter);
    column->addWidget(title(Lang::pick(QStringLiteral("You know the 2 essentials"),
                                QStringLiteral("Bạn đã biết 2 thao tác chính")),
                          parent),
        0, Qt::AlignHCenter);

    auto* essentials = new QWidget;
    auto* rows = new QVBoxLayout(essentials);
    rows->setContentsMargins(14, 10, 14, 10);
    rows->setSpacing(6);
    // The heading above speaks of 2 essentials, so this list and that text have to change
    // together.
    for (const HotkeyAction action : { HotkeyAction::captureArea, HotkeyAction::ocr }) {
        auto* line = new QWidget(essentials);
        line->setFixedHeight(28);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(label(HotkeyActions::title(action), Theme::nsUIFont(14, Theme::Weight::regular),
            Ed::text().resolve(this), false, Qt::AlignLeft | Qt::AlignVCenter, 0, line));
        row->addStretch(1);
        // Everything other than captureArea counts as text grabbing here. A third action in the
        // list would show the wrong shortcut unless this choice is extended as well.
        const QString text
            = action == HotkeyAction::captureArea ? model.captureShortcut() : model.ocrShortcut();
        // A disabled shortcut shows a dash, so the key box is not empty and the row keeps its
        // shape.
        row->addWidget(new EdKbd(text.isEmpty() ? QStringLiteral("—") : text, line), 0, Qt::AlignVCenter);
        rows->addWidget(line);
    }
    auto* surface = new EdSurface(12, essentials, parent);
    // The same width as the block of switches further down, which makes their left and right edges
    // line up.
    surface->setFixedWidth(390);
    column->addWidget(surface, 0, Qt::AlignHCenter);

    column->addWidget(
        label(Lang::pick(QStringLiteral("Vantle lives in the tray: your desktop needs a system tray (a "
                                        "panel's notification area) to show its icon. Change shortcuts "
                                        "any time in Settings."),
                  QStringLiteral("Vantle nằm trong khay hệ thống: màn hình nền cần có khay hệ thống (vùng "
                                 "thông báo trên thanh tác vụ) để hiện biểu tượng. Đổi phím tắt bất cứ lúc "
                                 "nào trong Cài đặt.")),
            Theme::nsUIFont(13, Theme::Weight::regular), Ed::textMuted().resolve(this), true, Qt::AlignCenter,
            420, parent),
        0, Qt::AlignHCenter);

    auto* switches = new QWidget(parent);
    switches->setFixedWidth(390);
    auto* stack = new QVBoxLayout(switches);
    stack->setContentsMargins(0, 4, 0, 0);
    stack->setSpacing(10);
    // Builds one row with a caption on the left and a toggle on the right. It captures by
    // reference, which is fine as it is called only inside this method; the handler it is given
    // lives on in the connection and so must not refer to locals.
    const auto switchRow
        = [&](const QString& text, bool on, const QString& name, std::function<void(bool)> changed) {
              auto* line = new QWidget(switches);
              line->setFixedHeight(24);
              auto* row = new QHBoxLayout(line);
              row->setContentsMargins(0, 0, 0, 0);
              row->setSpacing(12);
              row->addWidget(label(text, Theme::nsUIFont(14, Theme::Weight::regular),
                  Ed::text().resolve(this), false, Qt::AlignLeft | Qt::AlignVCenter, 0, line));
              row->addStretch(1);
              // The starting state goes in through the constructor, before the signal is
              // connected, so building the step does not run the handler or write the setting
              // back. The toggle's own text is empty because the label beside it carries the
              // caption.
              auto* toggle = new KivToggle(QString(), on, line);
              toggle->setObjectName(name);
              // With the view as context object, the connection ends when the view is destroyed,
              // so the captured this cannot be used after that.
              connect(toggle, &QAbstractButton::toggled, this, std::move(changed));
              row->addWidget(toggle, 0, Qt::AlignVCenter);
              stack->addWidget(line);
          };
    switchRow(Lang::pick(QStringLiteral("Open at login"), QStringLiteral("Mở cùng hệ thống")),
        settings.launchAtLogin(), QStringLiteral("openAtLogin"), [this](bool on) {
            // Just one of the two paths runs. With the callback present, the change is left
            // entirely to it; the setting is written directly only when there is none.
            if (actions.setLaunchAtLogin)
                actions.setLaunchAtLogin(on);
            else
                settings.setLaunchAtLogin(on);
        });
    // This preference needs nothing registered with the system, so it has no callback and goes
    // straight to the settings.
    switchRow(Lang::pick(QStringLiteral("Show Home when I open Vantle"),
                  QStringLiteral("Hiện Trang chủ khi mở Vantle")),
        settings.showHome(), QStringLiteral("showHome"), [this](bool on) { settings.setShowHome(on); });
    column->addWidget(switches, 0, Qt::AlignHCenter);
}
