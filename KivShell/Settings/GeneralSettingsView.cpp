/*
 * Builds the General settings page as rows of controls over one AppSettings object, `s`. The
 * constructor fills the first block, then adds the capture and text-recognition blocks as extras.
 * A control starts from the stored value and is connected to a lambda that writes a new choice
 * straight back; the interface language goes to Lang::shared() and the login switch to
 * LaunchAtLogin instead. Enum choices travel through the controls as ints in a QVariant. The
 * callback given to followSettings() works the other way, bringing the first block's controls, the
 * language list aside, in line with `s`.
 */
#include "KivShell/Settings/GeneralSettingsView.h"

#include "KivEditor/ColorCopyText.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivToggle.h"
#include "KivShell/Settings/PixelLimitField.h"
#include "KivShell/Settings/RecognitionLanguages.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsNote.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/SettingsSegments.h"
#include "KivShell/Settings/SettingsSelect.h"
#include "KivShell/Support/LaunchAtLogin.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace GeneralSettingsLocal {

// Decodes both literals as UTF-8, which the accented Vietnamese needs. The result is a plain
// string, so a widget built with it does not follow a later language change by itself.
QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

// Wraps an enum value as an int, the one form in which options, initial selections and
// setSelection() calls take it here. fromRaw() is the way back, so both have to agree on int.
template <typename E> QVariant raw(E value)
{
    return QVariant(static_cast<int>(value));
}

// Expects a variant made by raw(). toInt() gives 0 for what it cannot convert, and the cast does
// not check that the enum has a case for the number.
template <typename E> E fromRaw(const QVariant& value)
{
    return static_cast<E>(value.toInt());
}

// The colour is fixed from `dark` when the label is made, so the caller decides the theme. The
// label has no parent until a layout takes it in.
QLabel* smallText(const QString& text, bool dark, double size = 11)
{
    auto* label = new QLabel(text);
    label->setFont(Theme::nsUIFont(size, Theme::Weight::regular));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, SettingsPalette::fogSlate(dark));
    label->setPalette(colors);
    // Lets a long sentence break into lines instead of forcing the page to be as wide as the text.
    label->setWordWrap(true);
    return label;
}

QLabel* heading(const QString& text)
{
    auto* label = new QLabel(text);
    label->setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
    return label;
}

// A control and a small text beside it.
QWidget* withText(QWidget* control, QLabel* text)
{
    // Adding the control and the text to the layout makes them children of the box, so they are
    // destroyed with it and the caller has only the box to place.
    auto* box = new QWidget;
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(control);
    line->addWidget(text);
    return box;
}

// Passing `owner` to the constructor installs the layout on it, so the owner deletes it and
// callers keep the pointer only to add rows. The zero margins keep a nested block from being
// indented.
QVBoxLayout* column(QWidget* owner, int spacing = 12)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace GeneralSettingsLocal

// `s` is a reference, so a settings object passed in must outlive the page. It is bound before the
// body runs, which captureExtras() and ocrExtras() rely on, as both read it while the page is
// still being constructed.
GeneralSettingsView::GeneralSettingsView(AppSettings* settings, QWidget* parent)
    : SettingsPage(Lang::pick(QStringLiteral("General"), QStringLiteral("Chung")), true, parent)
    , s(settings ? *settings : AppSettings::shared())
{
    using namespace GeneralSettingsLocal;
    // Read once: the small texts below get their colour from this value when they are built.
    const bool dark = Appearance::isDark(parent ? parent : this);
    auto* rows = new QWidget;
    QVBoxLayout* list = column(rows);

    auto* language
        = new SettingsSelect({ { raw(AppLanguage::en), pick("English (default)", "English (mặc định)") },
                                 { raw(AppLanguage::vi), QStringLiteral("Tiếng Việt") } },
            raw(Lang::shared().current()));
    // This choice does not go through `s`. The page is only the context object here, which ends
    // the connection when the page is destroyed.
    connect(language, &SettingsSelect::chosen, this,
        [](const QVariant& value) { Lang::shared().setCurrent(fromRaw<AppLanguage>(value)); });
    list->addWidget(SettingsForm::row(pick("Interface language", "Ngôn ngữ giao diện"),
        withText(language, smallText(pick("applies now", "áp dụng ngay"), dark))));

    auto* appearance
        = new SettingsSegments({ { raw(EditorAppearance::light), pick("Light", "Sáng") },
                                   { raw(EditorAppearance::dark), pick("Dark", "Tối") },
                                   { raw(EditorAppearance::system), pick("System", "Theo hệ thống") } },
            raw(s.editorAppearance()));
    connect(appearance, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setEditorAppearance(fromRaw<EditorAppearance>(value)); });
    list->addWidget(SettingsForm::row(pick("Window appearance", "Giao diện cửa sổ"), appearance));

    // toggleRow() returns the whole row, so the switch inside it comes back through the last
    // argument. The pointer is kept for the followSettings() callback, which needs the switch
    // itself.
    KivToggle* login = nullptr;
    list->addWidget(SettingsForm::toggleRow(
        pick("Open at login", "Mở cùng máy khi đăng nhập"), std::nullopt, s.launchAtLogin(),
        [](bool on) { LaunchAtLogin::set(on); }, &login));

    // The segments carry the int of the enum case, not their position, so the order of the options
    // can change without altering what is stored.
    auto* after = new SettingsSegments(
        { { raw(AfterCapture::editor), pick("Open editor", "Mở editor") },
            { raw(AfterCapture::thumbnail), pick("Thumbnail only", "Chỉ hiện ảnh nhỏ") },
            { raw(AfterCapture::copy), pick("Copy now", "Chép ngay") },
            { raw(AfterCapture::save), pick("Save now", "Lưu ngay") } },
        raw(s.afterCapture()));
    after->setObjectName(QStringLiteral("afterCapture"));
    connect(after, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setAfterCapture(fromRaw<AfterCapture>(value)); });
    list->addWidget(SettingsForm::row(pick("After capture", "Sau khi chụp"), after));

    auto* esc
        = new SettingsSelect({ { raw(EscBehavior::close), pick("Close window", "Đóng cửa sổ") },
                                 { raw(EscBehavior::copyAndClose), pick("Copy and close", "Chép rồi đóng") },
                                 { raw(EscBehavior::saveAndClose), pick("Save and close", "Lưu rồi đóng") } },
            raw(s.escBehavior()));
    connect(esc, &SettingsSelect::chosen, this,
        [this](const QVariant& value) { s.setEscBehavior(fromRaw<EscBehavior>(value)); });
    list->addWidget(SettingsForm::row(pick("Esc key in the editor", "Phím Esc trong editor"), esc));

    KivToggle* closeAfter = nullptr;
    list->addWidget(SettingsForm::toggleRow(
        pick("Close the editor after copy, drag, pin or upload",
            "Đóng editor sau khi chép, kéo, ghim hoặc upload"),
        std::nullopt, s.closeAfterExport(), [this](bool on) { s.setCloseAfterExport(on); }, &closeAfter));
    KivToggle* onTop = nullptr;
    list->addWidget(SettingsForm::toggleRow(
        pick("Keep editor window on top", "Cửa sổ editor luôn nằm trên cùng"), std::nullopt,
        s.editorAlwaysOnTop(), [this](bool on) { s.setEditorAlwaysOnTop(on); }, &onTop));

    auto* style = new SettingsSegments(
        { { raw(SelectionStyle::advanced), pick("Advanced (frozen)", "Nâng cao (đứng hình)") },
            { raw(SelectionStyle::classic), pick("Classic", "Cổ điển") } },
        raw(s.selectionStyle()));
    connect(style, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setSelectionStyle(fromRaw<SelectionStyle>(value)); });
    list->addWidget(SettingsForm::row(pick("Area selection style", "Kiểu chọn vùng"), style));

    KivToggle* onRelease = nullptr;
    list->addWidget(SettingsForm::toggleRow(
        pick("Capture as soon as you release the mouse (turn off to adjust the area, then press Enter)",
            "Thả chuột là chụp luôn (tắt để chỉnh lại vùng rồi bấm Enter)"),
        std::nullopt, s.captureOnRelease(), [this](bool on) { s.setCaptureOnRelease(on); }, &onRelease));

    // The field is handed two functions instead of the settings object. It reads through the first
    // whenever it needs the stored value and writes through the second, so the limit is kept in
    // one place.
    auto* limit = new PixelLimitField(
        [this] { return s.scrollLimitPx(); }, [this](qint64 value) { s.setScrollLimitPx(value); });
    limit->setObjectName(QStringLiteral("scrollLimit"));
    // The 200000 in the text repeats PixelLimitField::maximum, so the two must change together.
    // The Vietnamese number format is asked for whatever the interface language is.
    list->addWidget(SettingsForm::row(pick("Scrolling capture limit", "Chụp cuộn tối đa"),
        withText(limit,
            // Grouped by a space in both languages, as this row has always been written.
            smallText(pick("px (max %1)", "px (tối đa %1)").arg(Lang::number(200000, AppLanguage::vi)), dark,
                13))));
    addContent(rows);

    // The note depends on the build as well as on the language: only the sandboxed build tells the
    // user to scroll by hand and end with Esc.
    setFooter(new SettingsNote(Distribution::isSandboxed()
            ? pick("In the sandboxed build, scrolling capture works in manual mode: scroll the page "
                   "yourself, then press Esc "
                   "when done. Scrolling capture in Terminal / VS Code usually looks poor.",
                "Ở bản chạy cách ly, chụp cuộn chạy chế độ cuộn tay: tự cuộn trang rồi bấm Esc để kết thúc. "
                "Chụp "
                "cuộn trong "
                "Terminal / VS Code thường không đẹp.")
            : pick("May conflict with tools that reverse the scroll direction. Scrolling capture in Terminal "
                   "/ VS Code "
                   "usually looks poor.",
                "Có thể xung đột với công cụ đảo chiều cuộn. Chụp cuộn trong Terminal / VS Code thường không "
                "đẹp."),
        true));

    addExtra(captureExtras());
    addExtra(ocrExtras());

    // The control pointers are captured by value, since the local variables are gone when this
    // runs. A control added to the first block has to be captured and refreshed here too, or it
    // keeps showing its old value when the setting changes elsewhere.
    followSettings([this, appearance, login, after, esc, closeAfter, onTop, style, onRelease, limit] {
        appearance->setSelection(raw(s.editorAppearance()));
        // setChecked() emits signals when the state changes. With the four switches blocked until
        // the lambda ends, showing a stored value cannot come back as a write of it, which for the
        // login switch would mean a call to LaunchAtLogin::set().
        const QSignalBlocker block1(login), block2(closeAfter), block3(onTop), block4(onRelease);
        login->setChecked(s.launchAtLogin());
        after->setSelection(raw(s.afterCapture()));
        esc->setSelection(raw(s.escBehavior()));
        closeAfter->setChecked(s.closeAfterExport());
        onTop->setChecked(s.editorAlwaysOnTop());
        style->setSelection(raw(s.selectionStyle()));
        onRelease->setChecked(s.captureOnRelease());
        // Leaves the text alone when it already reads as the stored number. Typing 2500 stores
        // 2500, and a refresh at that moment does not turn the entry into "2 500" under the
        // cursor.
        limit->valueChanged();
    });
}

// Returns a box without a parent for addExtra() to take in. The switches here leave out the last
// argument of toggleRow(), as nothing outside this method needs to reach them.
QWidget* GeneralSettingsView::captureExtras()
{
    using namespace GeneralSettingsLocal;
    auto* box = new QWidget;
    QVBoxLayout* list = column(box);
    list->addWidget(heading(pick("Capture", "Chụp")));
    // The value of an option is the number of seconds itself: 5 is labelled "5 s" or "5 giây" and
    // reaches setTimerSeconds() as 5.
    QList<SettingsSegments::Option> timers;
    for (int seconds : { 3, 5, 10 })
        timers << SettingsSegments::Option { seconds, QString::number(seconds) + pick(" s", " giây") };
    // The cast gives the selection the same int type as the option values. A stored number other
    // than 3, 5 or 10 matches none of them.
    auto* timer = new SettingsSegments(timers, static_cast<int>(s.timerSeconds()));
    connect(timer, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setTimerSeconds(value.toInt()); });
    list->addWidget(SettingsForm::row(pick("Self-timer", "Hẹn giờ"), timer));
    list->addWidget(SettingsForm::toggleRow(pick("Shutter sound", "Âm thanh màn trập"), std::nullopt,
        s.shutterSound(), [this](bool on) { s.setShutterSound(on); }));
    list->addWidget(SettingsForm::toggleRow(pick("Show key hints (capture overlay and editor)",
                                                "Hiện gợi ý phím tắt (khi chọn vùng và trong trình sửa)"),
        std::nullopt, s.showKeyHints(), [this](bool on) { s.setShowKeyHints(on); }));
    list->addWidget(SettingsForm::toggleRow(pick("Keep window shadow", "Giữ bóng cửa sổ"),
        pick("Window captures keep their shadow on a transparent background (PNG).",
            "Ảnh cửa sổ giữ bóng trên nền trong suốt (PNG)."),
        s.captureWindowShadow(), [this](bool on) { s.setCaptureWindowShadow(on); }));
    list->addWidget(
        SettingsForm::toggleRow(pick("Snap to edges (hold Alt to pause)", "Hít cạnh (giữ Alt để tạm tắt)"),
            std::nullopt, s.snapEdges(), [this](bool on) { s.setSnapEdges(on); }));
    QList<SettingsSelect::Option> formats;
    // One fixed colour serves as the example. Each format is labelled with this colour as
    // colorCopyText() writes it, so the user picks by the look of the result and not by the name
    // of a format.
    const QColor sample = Theme::colorFromHex(0xFF6B3D);
    // Walks the table of the enum, so a format added to that table turns up in the list without a
    // change here.
    for (const auto& [format, name] : RawCases<ColorCopyFormat>::table)
        formats << SettingsSelect::Option { raw(format), colorCopyText(sample, format) };
    auto* colors = new SettingsSelect(formats, raw(s.colorCopyFormat()));
    connect(colors, &SettingsSelect::chosen, this,
        [this](const QVariant& value) { s.setColorCopyFormat(fromRaw<ColorCopyFormat>(value)); });
    list->addWidget(SettingsForm::row(pick("Copy colours as", "Chép màu dạng"), colors));
    list->addWidget(SettingsForm::toggleRow(pick("Measure in pixels", "Đo theo pixel"),
        pick("Off: points (pt), like design tools.", "Tắt: đo theo point (pt) như công cụ thiết kế."),
        s.measureInPixels(), [this](bool on) { s.setMeasureInPixels(on); }));
    return box;
}

// Builds the text-recognition block from top to bottom: a grid of language boxes, then the
// switches, then the choices for tables, translation and result view. It is called once from the
// constructor, after `s` is bound.
QWidget* GeneralSettingsView::ocrExtras()
{
    using namespace GeneralSettingsLocal;
    const bool dark = Appearance::isDark(this);
    auto* box = new QWidget;
    QVBoxLayout* list = column(box);
    list->addWidget(heading(pick("Text recognition", "Đọc chữ (OCR)")));
    list->addWidget(smallText(pick("Recognition languages (the first one wins when text is ambiguous)",
                                  "Ngôn ngữ nhận dạng (ngôn ngữ đầu được ưu tiên khi chữ không rõ)"),
        dark, 12));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // The boxes follow the order of this list, whatever the order of the stored languages. The
    // list lives only as long as this method, which matters to the lambdas below.
    const QList<RecognitionLanguages::Language> languages = RecognitionLanguages::offered();
    const QString missing = pick(" (not installed)", " (chưa cài)");
    for (int i = 0; i < languages.size(); ++i) {
        const RecognitionLanguages::Language& language = languages[i];
        // A language without its data still gets a working box: it can be ticked and stored
        // beforehand, and the suffix and tooltip say why it has no effect yet.
        auto* tick = new QCheckBox(language.installed ? language.title : language.title + missing);
        // languageBox() finds the box by this name, so it must be the bare code and no other check
        // box on the page may use it.
        tick->setObjectName(language.code);
        if (!language.installed)
            tick->setToolTip(pick(
                "The recognition data for this language is not installed (tesseract-ocr-…); it is "
                "skipped until it is.",
                "Chưa cài dữ liệu nhận dạng cho ngôn ngữ này (tesseract-ocr-…); sẽ bỏ qua cho đến khi cài."));
        // Shows only whether the language is in the stored list. Its place in that list, which
        // decides priority, is not visible in the grid.
        tick->setChecked(s.ocrLanguages().contains(language.code));
        // clicked() comes from the user and not from setChecked(), so the correction at the end of
        // the lambda does not call it again. The code is copied because `language` refers into a
        // list that is gone once this method returns.
        connect(tick, &QCheckBox::clicked, this, [this, tick, code = language.code](bool on) {
            // The click has already changed the box by now. An empty result means the change was
            // refused: nothing is stored, and the box is set again from the list that still holds.
            const auto next = RecognitionLanguages::toggled(s.ocrLanguages(), code, on);
            if (next)
                s.setOcrLanguages(*next);
            // The last language cannot go: the box stays ticked.
            tick->setChecked(s.ocrLanguages().contains(code) || !next);
        });
        // Two columns, filled from left to right: box 0 goes to row 0, column 0, box 1 to row 0,
        // column 1, and box 2 to row 1, column 0.
        grid->addWidget(tick, i / 2, i % 2);
    }
    // Equal stretch shares the spare width evenly between the two columns.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    list->addLayout(grid);
    list->addWidget(SettingsForm::toggleRow(pick("Join wrapped lines", "Nối các dòng bị ngắt"), std::nullopt,
        s.ocrJoinLines(), [this](bool on) { s.setOcrJoinLines(on); }));
    list->addWidget(
        SettingsForm::toggleRow(pick("Keep layout (columns, indents)", "Giữ bố cục (cột, thụt lề)"),
            std::nullopt, s.ocrKeepLayout(), [this](bool on) { s.setOcrKeepLayout(on); }));
    list->addWidget(SettingsForm::toggleRow(pick("Fix Vietnamese diacritics", "Sửa dấu tiếng Việt"),
        pick("Uses a local dictionary, nothing leaves your computer.",
            "Dùng từ điển trên máy, không gửi đi đâu."),
        s.ocrFixVietnamese(), [this](bool on) { s.setOcrFixVietnamese(on); }));
    // The table format and the translation target are stored as strings, so their options carry
    // the strings as they are and skip raw() and fromRaw(). Changing a key here would leave values
    // already stored without a matching option.
    auto* tables = new SettingsSegments({ { QStringLiteral("tsv"), QStringLiteral("TSV (Excel)") },
                                            { QStringLiteral("markdown"), QStringLiteral("Markdown") },
                                            { QStringLiteral("csv"), QStringLiteral("CSV") } },
        s.tableFormat());
    connect(tables, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setTableFormat(value.toString()); });
    list->addWidget(SettingsForm::row(pick("Copy tables as", "Chép bảng dạng"), tables));
    // Each language is named in itself, so the labels do not go through pick() and stay the same
    // in both interface languages.
    auto* target = new SettingsSelect({ { QStringLiteral("vi"), QStringLiteral("Tiếng Việt") },
                                          { QStringLiteral("en"), QStringLiteral("English") },
                                          { QStringLiteral("ja"), QStringLiteral("日本語") },
                                          { QStringLiteral("ko"), QStringLiteral("한국어") },
                                          { QStringLiteral("zh"), QStringLiteral("中文") },
                                          { QStringLiteral("fr"), QStringLiteral("Français") },
                                          { QStringLiteral("de"), QStringLiteral("Deutsch") } },
        s.translateTarget());
    connect(target, &SettingsSelect::chosen, this,
        [this](const QVariant& value) { s.setTranslateTarget(value.toString()); });
    list->addWidget(SettingsForm::row(pick("Translate into", "Dịch sang"), target));
    // The row offers a default, but the value behind it is ocrLastMode, so whatever else sets that
    // mode also changes what is selected here the next time the page is built.
    auto* mode = new SettingsSegments({ { raw(OCRResultMode::text), pick("Text", "Chữ") },
                                          { raw(OCRResultMode::table), pick("Table", "Bảng") },
                                          { raw(OCRResultMode::info), pick("Info", "Thông tin") },
                                          { raw(OCRResultMode::translate), pick("Translate", "Dịch") } },
        raw(s.ocrLastMode()));
    connect(mode, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setOcrLastMode(fromRaw<OCRResultMode>(value)); });
    list->addWidget(SettingsForm::row(pick("Default result view", "Kết quả mặc định"), mode));
    list->addWidget(
        new SettingsNote(pick("Translation runs on this computer only, with a translation engine installed "
                              "on it; without one, the Translate view says so.",
                             "Chỉ dịch trên máy này, khi máy có cài bộ dịch; nếu không có, mục Dịch sẽ báo."),
            false));
    return box;
}

// Searches all descendants for the object name that ocrExtras() gave the box. The result is null
// for a code that was not offered, so callers have to check it.
QCheckBox* GeneralSettingsView::languageBox(const QString& code) const
{
    return findChild<QCheckBox*>(code);
}
