/*
 * Builds the controls of the page and keeps them in step with AppSettings in both directions. A
 * user's edit goes from a control's signal straight into a setter, with no apply step. The other
 * way, one update function at the end of the constructor copies the settings back into the
 * controls and recomputes the folder warning, the example name and which rows are available. It
 * blocks signals while it does so, because a copied value must not come back as an edit. The
 * static helpers hold the folder and quality rules.
 */
#include "KivShell/Settings/SaveSettingsView.h"

#include "KivKit/Files/DialogFolder.h"
#include "KivKit/Files/FileNamer.h"
#include "KivKit/Files/FileViewer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/ShotContext.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivToggle.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsField.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/SettingsSegments.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace SaveSettingsLocal {

// Both texts go through fromUtf8 because the Vietnamese literals hold characters outside Latin-1.
QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

QLabel* small(const QString& text, bool dark, const QFont& font)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setWordWrap(true);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, SettingsPalette::fogSlate(dark));
    label->setPalette(colors);
    return label;
}

} // namespace SaveSettingsLocal

QString SaveSettingsView::folderText(const AppSettings& settings)
{
    // A typed path counts only outside the sandbox; inside it, or with nothing typed, the text
    // comes from saveFolderURL. The typed path is expanded before it is shortened, so both forms
    // of input take the same route.
    const QString typed = settings.saveFolderPath();
    if (!typed.isEmpty() && !Distribution::isSandboxed())
        return SettingsForm::homeAbbreviated(SettingsForm::homeExpanded(typed));
    return SettingsForm::homeAbbreviated(settings.saveFolderURL());
}

QString SaveSettingsView::folderProblem(const QString& folder)
{
    using SaveSettingsLocal::pick;
    // The checks run from the text to the disk: full path first, then existence, then folder, then
    // write permission. The first one that applies gives the message, and an empty result means
    // none did. A folder that can still be created also gets a message, so a non-empty result is
    // not always a failure.
    QFileInfo info(SettingsForm::homeExpanded(folder));
    if (!info.isAbsolute())
        return pick("Type a full path (starting with / or ~). Shots go to the default folder meanwhile.",
            "Hãy gõ đường dẫn đầy đủ (bắt đầu bằng / hoặc ~). Trong lúc đó ảnh được lưu vào thư mục mặc "
            "định.");
    // A missing folder is made when the first shot is saved, as long as its parent can take it.
    while (!info.exists()) {
        // Climbs one level per pass to the nearest existing ancestor. For /data/a/b where only
        // /data exists and is writable, the first pass reaches /data/a, the second reaches /data
        // and reports that the folder will be created.
        const QString parent = info.absolutePath();
        // The root is its own parent, so without this stop the climb would never end there.
        if (parent == info.absoluteFilePath())
            break;
        info = QFileInfo(parent);
        if (info.exists() && info.isDir() && info.isWritable())
            return pick("This folder does not exist yet; it is created with the first saved shot.",
                "Thư mục này chưa có; sẽ được tạo khi lưu ảnh đầu tiên.");
    }
    // After a climb, info is the ancestor that was reached, not the folder that was typed. A plain
    // file in the middle of the path is therefore caught here, and a read-only ancestor folder by
    // the next check.
    if (!info.exists() || !info.isDir())
        return pick("This is not a folder Vantle can save into. Shots cannot be saved there.",
            "Đây không phải thư mục Vantle lưu được. Không thể lưu ảnh vào đó.");
    if (!info.isWritable())
        return pick("This folder cannot be written. Shots cannot be saved there.",
            "Không ghi được vào thư mục này. Không thể lưu ảnh vào đó.");
    return {};
}

int SaveSettingsView::snappedQuality(int value)
{
    // Rounds to the nearest step before limiting the range: 72 gives 14.4 steps and becomes 70, 73
    // gives 14.6 and becomes 75, and 48 first becomes 50.
    return std::clamp(static_cast<int>(std::lround(value / 5.0)) * 5, 50, 100);
}

// The settings are held by reference, so a passed object must outlive the page; null selects the
// shared one. The controls are built first because update, defined last, captures pointers to
// them.
SaveSettingsView::SaveSettingsView(AppSettings* settings, QWidget* parent)
    : SettingsPage(Lang::pick(QStringLiteral("Saving"), QStringLiteral("Lưu ảnh")), true, parent)
    , s(settings ? *settings : AppSettings::shared())
{
    using SaveSettingsLocal::pick;
    const bool dark = Appearance::isDark(parent ? parent : this);
    const bool sandboxed = Distribution::isSandboxed();
    auto* rows = new QVBoxLayout;
    rows->setSpacing(12);

    auto* folderBox = new QWidget;
    auto* folderColumn = new QVBoxLayout(folderBox);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(4);
    auto* folderLine = new QHBoxLayout;
    folderLine->setSpacing(6);
    folder = new SettingsField(QStringLiteral("~/Pictures/Vantle"), folderText(s),
        SettingsField::Options { 220, false, 12, false, Qt::AlignLeft });
    // In the sandbox the field only displays the folder, and the Choose button is the way to
    // change it.
    folder->setEnabled(!sandboxed);
    // textEdited fires for the user's typing but not for setText, so showing a stored folder
    // through showValue does not write it back.
    connect(folder, &QLineEdit::textEdited, this, [this, sandboxed](const QString& text) {
        if (!sandboxed)
            s.setSaveFolderPath(text);
    });
    folderLine->addWidget(folder);
    auto* choose = new SettingsButton(pick("Choose…", "Chọn…"));
    connect(choose, &QAbstractButton::clicked, this, [this] {
        // The choice is stored through setSaveFolder, not through the setter used for typed text.
        // Cancelling leaves the setting alone, and the check for an empty selection protects
        // constFirst, which needs at least one entry.
        QFileDialog dialog(window(), QString(), DialogFolder::start(s.saveFolderURL()));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::Accept, pick("Choose", "Chọn"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            s.setSaveFolder(dialog.selectedFiles().constFirst());
    });
    folderLine->addWidget(choose);
    folderColumn->addLayout(folderLine);
    note = SettingsForm::statusLine();
    note->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::red().name()));
    note->setMaximumWidth(300);
    folderColumn->addWidget(note);
    rows->addWidget(SettingsForm::row(pick("Folder", "Thư mục"), folderBox));

    // Each keystroke is stored at once, without waiting for the field to be left.
    auto* nameTemplate = new SettingsField(QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}"),
        s.nameTemplate(), SettingsField::Options { 300, true, 13, false, Qt::AlignLeft });
    connect(
        nameTemplate, &QLineEdit::textEdited, this, [this](const QString& text) { s.setNameTemplate(text); });
    rows->addWidget(SettingsForm::row(pick("File name template", "Mẫu tên file"), nameTemplate));
    // toggleRow returns the whole row and hands the switch itself back through the last argument;
    // update needs that pointer to set its state.
    KivToggle* askName = nullptr;
    rows->addWidget(SettingsForm::toggleRow(
        pick("Name the file right after saving", "Đặt tên ngay sau khi lưu"),
        pick("Off: the Saved notice has a Rename button.", "Tắt: thông báo Đã lưu có nút Đổi tên."),
        s.askNameOnSave(), [this](bool on) { s.setAskNameOnSave(on); }, &askName));
    // Each segment carries its enum value as an int, and the chosen handler casts it back. A new
    // choice therefore needs its own enum value here, not a position in the row.
    auto* format = new SettingsSegments(
        { { static_cast<int>(ImageFormatChoice::png), QStringLiteral("PNG") },
            { static_cast<int>(ImageFormatChoice::automatic), pick("Auto", "Tự chọn") },
            { static_cast<int>(ImageFormatChoice::jpeg), QStringLiteral("JPEG") } },
        static_cast<int>(s.imageFormat()));
    connect(format, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setImageFormat(static_cast<ImageFormatChoice>(value.toInt())); });
    rows->addWidget(SettingsForm::row(pick("Format", "Định dạng"), format));
    auto* formatNote = SaveSettingsLocal::small(
        pick("PNG keeps every pixel (sharpest). Auto: PNG for text-heavy images, JPEG for photo-like ones.",
            "PNG giữ nguyên từng điểm ảnh, nét nhất. Tự chọn: PNG cho ảnh nhiều chữ, JPEG cho ảnh nhiều "
            "hình."),
        dark, Theme::nsUIFont(12, Theme::Weight::regular));
    formatNote->setContentsMargins(0, -6, 0, 0);
    rows->addWidget(formatNote);
    KivToggle* downscale = nullptr;
    rows->addWidget(SettingsForm::toggleRow(
        pick("Downscale HiDPI images to 1×", "Thu nhỏ ảnh HiDPI về 1×"),
        pick("Off: keeps full resolution, saved at 144 dpi.", "Tắt: giữ nguyên độ phân giải, lưu 144 dpi."),
        s.downscaleRetina(), [this](bool on) { s.setDownscaleRetina(on); }, &downscale));
    addContent(rows);

    auto* first = new QVBoxLayout;
    first->setSpacing(12);
    // Starts empty; update fills it with a name made from the current template.
    auto* example = SaveSettingsLocal::small(QString(), dark, Theme::nsUIFont(12, Theme::Weight::regular));
    first->addWidget(example);
    first->addWidget(SaveSettingsLocal::small(
        pick("Variables: ", "Biến: ") + QStringLiteral("{yyyy} {MM} {dd} {HH} {mm} {ss} {app} {window} {n}"),
        dark, Theme::nsMonoFont(11, Theme::Weight::medium)));
    auto* qualityBox = new QWidget;
    auto* qualityLine = new QHBoxLayout(qualityBox);
    qualityLine->setContentsMargins(0, 0, 0, 0);
    qualityLine->setSpacing(8);
    quality = new QSlider(Qt::Horizontal);
    // The range has to match the limits in snappedQuality. The steps of 5 cover keys and page
    // clicks, but a drag can still stop on values in between, which the valueChanged handler
    // corrects.
    quality->setRange(50, 100);
    quality->setSingleStep(5);
    quality->setPageStep(5);
    quality->setTickInterval(5);
    quality->setFixedWidth(180);
    quality->setValue(static_cast<int>(s.jpegQuality()));
    QPalette sliderColors = quality->palette();
    sliderColors.setColor(QPalette::Highlight, Theme::accent());
    quality->setPalette(sliderColors);
    auto* qualityText = new QLabel(QString::number(s.jpegQuality()));
    qualityText->setFont(Theme::nsMonoFont(12, Theme::Weight::medium));
    qualityText->setFixedWidth(30);
    qualityText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A drag to 73 is snapped to 75, and setValue then fires this handler again with 75, which is
    // the pass that stores it. A snapped value snaps to itself, so the repeat ends there. The last
    // comparison avoids storing a value that is already set.
    connect(quality, &QSlider::valueChanged, this, [this](int value) {
        const int snapped = snappedQuality(value);
        if (snapped != value)
            quality->setValue(snapped);
        else if (snapped != s.jpegQuality())
            s.setJpegQuality(snapped);
    });
    qualityLine->addWidget(quality);
    qualityLine->addWidget(qualityText);
    QWidget* qualityRow = SettingsForm::row(pick("JPEG quality", "Chất lượng JPEG"), qualityBox);
    first->addWidget(qualityRow);
    auto* reveal = new SettingsButton(pick("Show in file manager", "Mở trong trình quản lý tệp"));
    // The folder may not exist before the first save, so it is made before it is shown; mkpath
    // also succeeds when it is already there.
    connect(reveal, &QAbstractButton::clicked, this, [this] {
        QDir().mkpath(s.saveFolderURL());
        FileViewer::showFolder(s.saveFolderURL());
    });
    first->addWidget(SettingsForm::row(pick("Save folder", "Thư mục lưu"), reveal));
    addExtra(first);

    auto* second = new QVBoxLayout;
    second->setSpacing(12);
    auto* kiv = new QLabel(QStringLiteral("Kiv"));
    kiv->setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
    second->addWidget(kiv);
    KivToggle* watermark = nullptr;
    second->addWidget(SettingsForm::toggleRow(
        pick("Personal watermark", "Watermark cá nhân"),
        pick("Edit presets in the editor › Beautify panel.", "Sửa preset trong editor › panel Làm đẹp."),
        s.watermarkEnabled(), [this](bool on) { s.setWatermarkEnabled(on); }, &watermark));
    auto* apply = new SettingsSegments(
        { { static_cast<int>(WatermarkApply::onShare), pick("On upload / share", "Khi upload / chia sẻ") },
            { static_cast<int>(WatermarkApply::onSave), pick("On save", "Khi lưu") },
            { static_cast<int>(WatermarkApply::always), pick("Always", "Mọi ảnh") } },
        static_cast<int>(s.watermarkApply()));
    connect(apply, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setWatermarkApply(static_cast<WatermarkApply>(value.toInt())); });
    // The row is kept in a variable because update makes it unavailable as a whole, label
    // included, while the watermark is off.
    QWidget* applyRow = SettingsForm::row(pick("Apply watermark", "Áp dụng watermark"), apply);
    second->addWidget(applyRow);
    KivToggle* context = nullptr;
    second->addWidget(SettingsForm::toggleRow(
        pick("Attach context to shots (bug bundle)", "Lưu kèm ngữ cảnh (gói báo lỗi)"),
        pick("App, window title, tab URL, system version, machine, resolution.",
            "Ứng dụng, tiêu đề cửa sổ, URL của thẻ, phiên bản hệ điều hành, máy, độ phân giải."),
        s.attachContext(), [this](bool on) { s.setAttachContext(on); }, &context));
    addExtra(second);

    // Copies settings to controls, never the reverse. The pointers are captured by value because
    // the local variables holding them end with the constructor, while the widgets live on in the
    // page.
    const auto update = [this, example, qualityRow, qualityText, applyRow, askName, format, downscale,
                            watermark, apply, context] {
        // While the user is typing, the field keeps the raw text; replacing it with the shortened
        // form would disturb the edit. The editingFinished connection below catches up afterwards.
        if (!folder->hasFocus())
            folder->showValue(folderText(s));
        // Only a typed folder is examined. With none typed the warning stays hidden.
        const QString problem = s.saveFolderPath().isEmpty() ? QString() : folderProblem(s.saveFolderPath());
        note->setText(problem);
        note->setVisible(!problem.isEmpty());
        // Fixed sample values stand in for a real shot, so a template using {app} or {window} has
        // something to show. The date and the counter are the current ones.
        ShotContext sample;
        sample.appName = QStringLiteral("Firefox");
        sample.windowTitle = QStringLiteral("Olvenna");
        example->setText(Lang::pick(QStringLiteral("Example: "), QStringLiteral("Ví dụ: "))
            + FileNamer::name(s.nameTemplate(), QDateTime::currentDateTime(), sample, s.fileCounter()));
        // Without the blocker, setValue would run the slider's handler and merely showing a value
        // could change it: a stored 83 would be snapped and saved as 85. The blocker lasts until
        // update returns.
        const QSignalBlocker blockQuality(quality);
        quality->setValue(static_cast<int>(s.jpegQuality()));
        qualityText->setText(QString::number(s.jpegQuality()));
        // Auto can also produce a JPEG, so the quality row is unavailable for PNG alone.
        SettingsForm::setAvailable(qualityRow, s.imageFormat() != ImageFormatChoice::png);
        format->setSelection(static_cast<int>(s.imageFormat()));
        apply->setSelection(static_cast<int>(s.watermarkApply()));
        SettingsForm::setAvailable(applyRow, s.watermarkEnabled());
        // setChecked would otherwise announce a change, and the switch's callback would write the
        // setting that is just being read.
        const QSignalBlocker b1(askName), b2(downscale), b3(watermark), b4(context);
        askName->setChecked(s.askNameOnSave());
        downscale->setChecked(s.downscaleRetina());
        watermark->setChecked(s.watermarkEnabled());
        context->setChecked(s.attachContext());
    };
    // The first call sets the texts, the warning and the row states that construction left open;
    // followSettings then takes the same function for later changes.
    update();
    followSettings(update);
    // The shown folder comes back to the stored one when the field is left.
    connect(folder, &QLineEdit::editingFinished, this, [this] { folder->showValue(folderText(s)); });
}
