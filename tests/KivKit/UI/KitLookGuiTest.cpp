// Renders the kit's pieces to PNG files in the build folder (kit-look/), in English and Vietnamese,
// on light and dark surroundings, so that they can be checked by eye against their sizes and colours.
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EdSegmented.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/HUDBackground.h"
#include "KivKit/UI/HUDPanel.h"
#include "KivKit/UI/IconToolButton.h"
#include "KivKit/UI/KbdChip.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/KivSegmented.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/KivTipLabel.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Mascot.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/UI/SVGPath.h"
#include "KivKit/UI/StatusGlyph.h"
#include "KivKit/UI/Theme.h"
#include "KivKit/UI/ToastView.h"
#include "KivKit/UI/WarningBanner.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <iostream>
#include <memory>

namespace {

using Scheme = Appearance::Scheme;

// Resolves the ".." against the program's own folder, not the working directory, so the pictures
// land in the same place wherever the test is started. mkpath also succeeds when the folder is
// already there, so every caller can ask again without checking.
QString lookFolder()
{
    const QString folder
        = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../kit-look")).absolutePath();
    QDir().mkpath(folder);
    return folder;
}

// The ground behind the sheets and the single pictures. Widgets are rendered without their window
// background, so this colour shows through wherever a piece is transparent.
QColor desktop(Scheme scheme)
{
    return scheme == Scheme::dark ? QColor(0x24, 0x26, 0x2c) : QColor(0xe9, 0xeb, 0xef);
}

QColor captionColor(Scheme scheme)
{
    return scheme == Scheme::dark ? QColor(0xb8, 0xbe, 0xcc) : QColor(0x4a, 0x50, 0x60);
}

// Sends an enter event straight to the widget, so no real pointer or visible window is needed.
// sendEvent delivers it before returning, and no leave event follows, so a piece that reacts to
// entering is still in that state when it is rendered afterwards.
void hover(QWidget* widget)
{
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(widget, &event);
}

// Gives a widget that was never shown the size it asks for. Polishing comes first because style
// and font can change the size hint. A widget that was resized explicitly carries WA_Resized and
// keeps its size, and one with an invalid hint is left as it is.
void fit(QWidget* widget)
{
    widget->ensurePolished();
    if (!widget->testAttribute(Qt::WA_Resized) && widget->sizeHint().isValid())
        widget->resize(widget->sizeHint());
}

// A sheet: a column of captioned rows of rendered widgets.
class Sheet {
public:
    // `scale` 2 draws every piece at twice the size, for a close look at edges and text.
    Sheet(Scheme scheme, int width, int scale = 1)
        : scheme(scheme)
        , scale(scale)
        , image(width * scale, 1400 * scale, QImage::Format_ARGB32_Premultiplied)
        , painter(&image)
    {
        image.fill(desktop(scheme));
        painter.setRenderHint(QPainter::Antialiasing);
        // From here on all positions are in unscaled units and the painter multiplies them. Only
        // the code that touches the image's own size has to convert with `scale`.
        painter.scale(scale, scale);
    }

    // Ends an open row first; a row height of 0 means that nothing was placed since the last
    // break, so no second gap is added. For the first caption y goes from 10 to 24, the text
    // baseline sits at 35 and the row below starts at 44.
    void caption(const QString& text)
    {
        if (rowHeight > 0)
            newline();
        y += 14;
        painter.setFont(Theme::nsFont(Theme::TextStyle::captionSemibold));
        painter.setPen(captionColor(scheme));
        painter.drawText(QPointF(margin, y + 11), text);
        y += 20;
        x = margin;
        rowHeight = 0;
    }

    // Places the widget at the next spot of the row and draws it as it would appear.
    QPoint place(QWidget* widget, int gap = 16)
    {
        fit(widget);
        // The right limit is in unscaled units: 976 on a sheet 1000 wide. Two toasts of 340 end at
        // 24 + 340 + 16 + 340 = 720, and a third would reach 1076, so it wraps. A piece wider than
        // the sheet is still drawn, from the left margin.
        if (x + widget->width() > image.width() / scale - margin)
            newline();
        const QPoint at(x, y);
        // DrawChildren without DrawWindowBackground keeps the widget from painting a window ground
        // over the sheet. The painter's scale applies here too, so text and edges are drawn larger
        // instead of being enlarged as pixels.
        widget->render(&painter, at, QRegion(), QWidget::DrawChildren);
        x += widget->width() + gap;
        rowHeight = std::max(rowHeight, widget->height());
        // The spot is taken before x moves on, so that a caller can position something relative to
        // the widget just drawn, as the hover tip does.
        return at;
    }

    // Lays out a picture by its size divided by its device pixel ratio: 128 pixels at ratio 2 take
    // 64 units. At sheet scale 2 such a picture maps pixel for pixel.
    void drawImage(const QImage& picture, int gap = 16)
    {
        const QSize size = picture.deviceIndependentSize().toSize();
        if (x + size.width() > image.width() / scale - margin)
            newline();
        painter.drawImage(QRect(QPoint(x, y), size), picture);
        x += size.width() + gap;
        rowHeight = std::max(rowHeight, size.height());
    }

    // Moves down by the tallest piece of the row plus 12. Resetting the height to 0 is what tells
    // caption() that no row is open.
    void newline()
    {
        y += rowHeight + 12;
        x = margin;
        rowHeight = 0;
    }

    // Closes the last row, then cuts the sheet down to the part in use. y counts unscaled units
    // while copy() takes pixels, hence the multiplication. The painter has ended by then, so
    // nothing can be drawn on the sheet afterwards. The image starts 1400 units high, and anything
    // placed below that is not drawn.
    QImage finish()
    {
        newline();
        painter.end();
        return image.copy(0, 0, image.width(), (y + margin) * scale);
    }

    // For drawing that place() cannot do. It leaves the layout untouched, so the caller must
    // follow with advance() to keep later pieces from landing on top.
    QPainter& canvas() { return painter; }
    QPoint cursor() const { return { x, y }; }
    // Reserves room without drawing and without wrapping; the next place() or drawImage() does the
    // wrapping. A height of 0 adds a horizontal gap only.
    void advance(int width, int height)
    {
        x += width;
        rowHeight = std::max(rowHeight, height);
    }

private:
    Scheme scheme;
    int scale;
    // Must stay declared before `painter`: members are built in this order and the painter opens
    // on the image, and they are destroyed in reverse, so the painter goes first.
    QImage image;
    QPainter painter;
    int margin = 24;
    int x = 24;
    int y = 10;
    int rowHeight = 0;
};

std::unique_ptr<ToastView> toast(ManualClock& clock, const QString& title, std::optional<QString> subtitle,
    KivMood mood, std::optional<QString> action, std::optional<QString> secondary)
{
    return std::make_unique<ToastView>(
        ToastView::Content { title, subtitle, mood, 5, action, secondary }, ToastView::Handlers {}, clock);
}

// A HUD as the capture and text grab HUDs build it: a row of mascot, text, key chip and button.
std::unique_ptr<HUDPanel> hudPanel()
{
    // The row starts without a parent, and the layout makes it the parent of each widget added.
    // The texts are picked while building, so the language has to be set before this is called.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    layout->addWidget(new KivMascotView(KivMood::capturing, 24));
    auto* label = new QLabel(Lang::pick(QStringLiteral("Capturing…"), QStringLiteral("Đang chụp…")));
    label->setFont(Theme::nsFont(Theme::TextStyle::bodySemibold));
    // Works on a copy of the palette so that only the text colour changes and the label's other
    // colours stay as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::snow());
    label->setPalette(palette);
    layout->addWidget(label);
    layout->addWidget(new KbdChip(QStringLiteral("Esc"), true));
    layout->addWidget(new KivButton(
        Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")), KivButtonKind::secondary, true, 28));
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto* backdrop = new HUDBackground(Theme::Radius::large, row);
    return std::make_unique<HUDPanel>(backdrop, HUDPanel::statusBarLevel, false);
}

// The file suffix selects the PNG format. A fatal assertion leaves only the function it stands in,
// so a failed save marks the test as failed while buildSheet() carries on with the remaining
// pieces.
void saveImage(const QImage& image, const QString& name)
{
    const QString path = lookFolder() + '/' + name;
    ASSERT_TRUE(image.save(path)) << path.toStdString();
}

// Draws one widget on its own ground with `pad` on every side: a toast 340 wide gives a picture of
// 340 + 2 * 16 = 372, which the test checks at its end. It takes no scale, so these pictures come
// out the same size for both sheet scales.
QImage renderAlone(QWidget* widget, const QColor& ground, int pad = 16)
{
    fit(widget);
    QImage image(widget->size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    widget->render(&painter, QPoint(pad, pad), QRegion(), QWidget::DrawChildren);
    return image;
}

// Draws one full sheet and the single pictures that go with it. The single pictures have no scale
// in their names, so the pass at scale 2 writes over those of scale 1; only the sheet itself gets
// a name for each scale.
void buildSheet(AppLanguage language, Scheme scheme, int scale)
{
    // Comes before any piece is built, because Lang::pick() is evaluated on the spot and the
    // chosen string is handed over as plain text.
    Lang::shared().setCurrent(language);
    const QString lang = rawValue(language);
    const QString schemeName = scheme == Scheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
    const bool dark = scheme == Scheme::dark;
    // Time moves only through advance(), so the toasts' progress does not depend on how fast the
    // test runs. Declared before the toasts that receive it, it also outlives them.
    ManualClock clock;
    // Pieces created with &host as parent belong to it and are deleted with it at the end of the
    // function, which is why the plain `new` calls below have no matching delete. The scheme is
    // set before any of them exists.
    QWidget host; // the window the pieces sit in: its appearance is the sheet's
    Appearance::setScheme(&host, scheme);

    Sheet sheet(scheme, 1000, scale);

    sheet.caption(QStringLiteral("Toasts (340 wide: two buttons, one button, error with a long subtitle)"));
    auto two = toast(clock, Lang::pick(QStringLiteral("Saved to Pictures"), QStringLiteral("Đã lưu vào Ảnh")),
        QStringLiteral("Shot 2026-03-04 09.05.03.png"), KivMood::saved,
        Lang::pick(QStringLiteral("Rename"), QStringLiteral("Đổi tên")),
        Lang::pick(QStringLiteral("Show"), QStringLiteral("Hiện")));
    // Started before the clock moves by 1.5, so this toast is drawn with its progress under way.
    two->startProgress();
    clock.advance(1.5);
    sheet.place(two.get());
    saveImage(renderAlone(two.get(), desktop(scheme)),
        QStringLiteral("toast-two-buttons-%1-%2.png").arg(lang, schemeName));
    auto one = toast(clock, Lang::pick(QStringLiteral("Copied"), QStringLiteral("Đã sao chép")),
        Lang::pick(
            QStringLiteral("The image is on the clipboard."), QStringLiteral("Ảnh đã nằm trong bộ nhớ tạm.")),
        KivMood::ready, Lang::pick(QStringLiteral("Undo"), QStringLiteral("Hoàn tác")), std::nullopt);
    sheet.place(one.get());
    sheet.newline();
    auto error = toast(clock,
        Lang::pick(QStringLiteral("Couldn't save the image"), QStringLiteral("Không lưu được ảnh")),
        Lang::pick(
            QStringLiteral("The folder “Screenshots” is not writable. Choose another save folder in "
                           "Settings, or check the "
                           "folder's permissions in your file manager and try again. This line is cut."),
            QStringLiteral("Không ghi được vào thư mục “Screenshots”. Hãy chọn thư mục lưu khác trong Cài "
                           "đặt, hoặc kiểm tra "
                           "quyền của thư mục trong trình quản lý tệp rồi thử lại. Dòng này bị cắt.")),
        KivMood::error, std::nullopt, std::nullopt);
    // Brings the clock to 1.5 + 3.5 = 5 before this toast starts. Nothing advances the clock
    // afterwards, so it is drawn with no time elapsed, in contrast to the first one, which has
    // been rendered already.
    clock.advance(3.5);
    error->startProgress();
    sheet.place(error.get());
    auto capturing
        = toast(clock, Lang::pick(QStringLiteral("Capturing in 3…"), QStringLiteral("Chụp sau 3 giây…")),
            std::nullopt, KivMood::capturing, std::nullopt, std::nullopt);
    sheet.place(capturing.get());

    sheet.caption(QStringLiteral("HUD panel and hover tip (tip: 26 high, ink ground, 6 below its control)"));
    auto panel = hudPanel();
    sheet.place(panel.get(), 64);
    saveImage(renderAlone(panel.get(), desktop(scheme)),
        QStringLiteral("hud-panel-%1-%2.png").arg(lang, schemeName));
    // A tool button with its tip under it, placed as the tip places itself.
    auto* tool = new IconToolButton(false,
        Lang::pick(QStringLiteral("Copy (Ctrl+C)"), QStringLiteral("Sao chép (Ctrl+C)")), 32, std::nullopt,
        {}, SVGIcon::symbol("rectangle.dashed", {}, 18), &host);
    hover(tool);
    // A gap of 0 keeps x at the button's right edge; the room for the tip is added by hand further
    // down.
    const QPoint toolAt = sheet.place(tool, 0);
    const KivTip::Label split = KivTip::splitLabel(tool->help(), std::nullopt);
    KivTipLabel tipLabel(split.text, split.key);
    // The button's rectangle is given in sheet coordinates, so the answer is a sheet position as
    // well and can be used directly on the canvas. Sheet::place() would put the tip beside the
    // button instead of under it.
    const QPoint tipAt = KivTip::place(QRect(toolAt, tool->size()), tipLabel.size(), std::nullopt);
    tipLabel.render(&sheet.canvas(), tipAt, QRegion(), QWidget::DrawChildren);
    // Accounts for the tip drawn outside the row layout. The height spans button, distance and
    // tip: 32 + 6 + 26 = 64 for a button 32 high and a tip 26 high.
    sheet.advance(tipLabel.width() + 40, tool->height() + 6 + tipLabel.height());
    // Skips splitLabel() and passes no key, so "(PNG)" remains part of the text.
    KivTipLabel plainTip(Lang::pick(QStringLiteral("Save (PNG)"), QStringLiteral("Lưu (PNG)")), std::nullopt);
    sheet.place(&plainTip);
    saveImage(
        renderAlone(&tipLabel, desktop(scheme), 8), QStringLiteral("tip-%1-%2.png").arg(lang, schemeName));

    sheet.caption(
        QStringLiteral("Mascot: ready, capturing, saved, error at 64; at 28; tinted; without spark"));
    for (KivMood mood : { KivMood::ready, KivMood::capturing, KivMood::saved, KivMood::error })
        sheet.drawImage(Mascot::image(mood, std::nullopt, 64, 2));
    for (KivMood mood : { KivMood::ready, KivMood::capturing, KivMood::saved, KivMood::error })
        sheet.drawImage(Mascot::image(mood, std::nullopt, 28, 2), 8);
    {
        QImage tinted(128, 128, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it has to be cleared before anything is drawn
        // with transparency.
        tinted.fill(Qt::transparent);
        QPainter p(&tinted);
        Mascot::draw(
            p, KivMood::saved, QRectF(0, 0, 128, 128), true, true, dark ? Theme::snow() : Theme::ink());
        p.end();
        // Set only after painting. With a ratio of 2 in place earlier, the painter would count in
        // units of two pixels and the 128 wide drawing would run past the image. Set now, it makes
        // the picture take 64 units on the sheet.
        tinted.setDevicePixelRatio(2);
        sheet.drawImage(tinted);
    }
    sheet.drawImage(Mascot::image(KivMood::ready, false, 64, 2));

    sheet.caption(QStringLiteral("Status glyph at 18: idle, active, countdown 3 and 10; then 4x"));
    for (int zoom : { 1, 4 }) {
        // The first entry spells out its type so that the type of the list can be deduced; the
        // other entries are converted to it.
        for (auto [active, countdown] : { std::pair<bool, std::optional<int>> { false, std::nullopt },
                 { true, std::nullopt }, { true, 3 }, { true, 10 } }) {
            // Twice the pixels for the ratio of 2 set below: zoom 1 gives 36 pixels shown at 18,
            // zoom 4 gives 144 shown at 72. The glyph is redrawn at each size, not enlarged.
            QImage glyph(18 * zoom * 2, 18 * zoom * 2, QImage::Format_ARGB32_Premultiplied);
            glyph.fill(Qt::transparent);
            QPainter p(&glyph);
            StatusGlyph::draw(p, QRectF(0, 0, glyph.width(), glyph.height()), active, countdown, dark,
                dark ? QColor(Qt::white) : QColor(Qt::black));
            p.end();
            glyph.setDevicePixelRatio(2);
            sheet.drawImage(glyph, 12);
        }
    }

    sheet.caption(
        QStringLiteral("Text buttons, light palette: primary, secondary, danger, lime; hovered; disabled"));
    const QList<std::pair<KivButtonKind, QString>> kinds {
        { KivButtonKind::primary, Lang::pick(QStringLiteral("Save"), QStringLiteral("Lưu")) },
        { KivButtonKind::secondary, Lang::pick(QStringLiteral("Cancel"), QStringLiteral("Huỷ")) },
        { KivButtonKind::danger, Lang::pick(QStringLiteral("Delete"), QStringLiteral("Xoá")) },
        { KivButtonKind::lime, Lang::pick(QStringLiteral("Try it"), QStringLiteral("Thử ngay")) },
    };
    // The palette is passed to each button and does not follow the sheet, so both palettes appear
    // on light and on dark ground. The caption for the light one is already written above the
    // loop.
    for (bool darkPalette : { false, true }) {
        if (darkPalette)
            sheet.caption(QStringLiteral("Text buttons, dark palette"));
        // State 0 is plain, 1 hovered, 2 disabled. Each state needs new buttons, since a hovered
        // one is never sent a leave event.
        for (int state = 0; state < 3; ++state) {
            for (const auto& [kind, title] : kinds) {
                auto* button = new KivButton(title, kind, darkPalette, 32, &host);
                if (state == 1)
                    hover(button);
                if (state == 2)
                    button->setEnabled(false);
                sheet.place(button, 10);
            }
            sheet.advance(20, 0);
        }
    }

    sheet.caption(QStringLiteral(
        "Icon buttons (32): plain, hovered, selected, in the window's appearance; table drawings at 24"));
    const QStringList names = SVGPath::overrides().keys();
    for (int state = 0; state < 3; ++state) {
        auto* button = new IconToolButton(state == 2, QStringLiteral("Pen"), 32, std::nullopt, {},
            SVGIcon::symbol("pencil.tip", {}, 18), &host);
        if (state == 1)
            hover(button);
        sheet.place(button, 8);
    }
    sheet.advance(24, 0);
    // Sorted so that the drawings have a fixed order and sheets from different runs can be
    // compared side by side.
    QStringList sorted = names;
    sorted.sort();
    for (const QString& name : sorted)
        sheet.drawImage(SVGIcon::symbol(name, {}, 24).image(Ed::text().resolve(scheme), 2), 10);

    sheet.caption(QStringLiteral("Segmented pickers (light, dark, accent), toggles, key chips"));
    const QList<KivSegmented::Option> options {
        { 0, Lang::pick(QStringLiteral("Text"), QStringLiteral("Văn bản")) },
        { 1, Lang::pick(QStringLiteral("Table"), QStringLiteral("Bảng")) },
        { 2, Lang::pick(QStringLiteral("Info"), QStringLiteral("Thông tin")) }
    };
    for (std::optional<QColor> accent : { std::optional<QColor>(), std::optional<QColor>(Theme::sun()) }) {
        for (bool darkPalette : { false, true }) {
            // Leaves three pickers out of four combinations: light, dark, and dark with the
            // accent.
            if (accent && !darkPalette)
                continue;
            auto* picker = new KivSegmented(options, 1, darkPalette, accent, &host);
            // An explicit size marks the picker as resized, so fit() does not replace 260 by 30
            // with the size hint.
            picker->resize(260, 30);
            sheet.place(picker, 16);
        }
    }
    sheet.newline();
    for (bool on : { true, false }) {
        auto* toggle = new KivToggle(
            Lang::pick(QStringLiteral("Play a shutter sound"), QStringLiteral("Phát âm chụp")), on, &host);
        sheet.place(toggle, 30);
    }
    sheet.place(new KbdChip(QStringLiteral("Meta+Shift+4"), false, &host), 10);
    sheet.place(new KbdChip(QStringLiteral("Esc"), true, &host), 10);

    sheet.caption(QStringLiteral("Warning strip, HUD backdrop"));
    auto* banner = new WarningBanner(
        Lang::pick(
            QStringLiteral(
                "Vantle can't read the screen in this session. Log in to an X11 session to take captures; "
                "this text wraps onto a second line instead of being cut."),
            QStringLiteral("Vantle không đọc được màn hình trong phiên này. Hãy đăng nhập phiên X11 để chụp; "
                           "dòng này xuống hàng thay vì bị cắt.")),
        &host);
    // The text wraps, so the height follows from the width. Both are set here because the size
    // hint would not keep the width of 520.
    banner->resize(520, banner->heightForWidth(520));
    sheet.place(banner);
    auto* hudContent = new QWidget;
    // The content is an empty widget without a layout and so has no valid size hint; its size is
    // fixed to match the backdrop, which is then seen on its own.
    hudContent->setFixedSize(180, 60);
    auto* backdrop = new HUDBackground(12, hudContent, &host);
    backdrop->resize(180, 60);
    sheet.place(backdrop);

    sheet.caption(
        QStringLiteral("Editor variants in the window's appearance: buttons, picker, key chip, surface"));
    for (const auto& [kind, title] : kinds)
        sheet.place(new EdButton(title, kind, 30, &host), 10);
    auto* edPicker = new EdSegmented(options, 0, &host);
    edPicker->resize(260, 30);
    sheet.place(edPicker);
    sheet.place(new EdKbd(QStringLiteral("Ctrl+Z"), &host));
    auto* surfaceContent = new QWidget;
    surfaceContent->setFixedSize(160, 50);
    auto* surface = new EdSurface(10, surfaceContent, &host);
    surface->resize(160, 50);
    sheet.place(surface);

    saveImage(sheet.finish(),
        QStringLiteral("kit-%1-%2%3.png")
            .arg(lang, schemeName, scale == 1 ? QString() : QStringLiteral("@2x")));
}

TEST(KitLookGuiTest, RendersTheKitInBothLanguagesAndAppearances)
{
    // The language is shared by the whole process, so it is remembered here and put back for tests
    // that run later. That happens before the assertions below, which could leave the function
    // early.
    const AppLanguage before = Lang::shared().current();
    for (AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        for (Scheme scheme : { Scheme::light, Scheme::dark }) {
            SCOPED_TRACE(rawValue(language).toStdString());
            buildSheet(language, scheme, 1);
            buildSheet(language, scheme, 2);
        }
    }
    Lang::shared().setCurrent(before);
    // Reads one file back from disk, which shows that the picture was really written and that the
    // toast kept its width of 340 with the Vietnamese texts.
    const QImage toastImage(lookFolder() + QStringLiteral("/toast-two-buttons-vi-dark.png"));
    ASSERT_FALSE(toastImage.isNull());
    EXPECT_EQ(toastImage.width(), 340 + 32);
    std::cout << "look files in " << lookFolder().toStdString() << std::endl;
}

} // namespace
