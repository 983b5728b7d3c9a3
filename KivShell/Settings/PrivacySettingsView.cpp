/*
 * Builds the Privacy page and runs its two clears. The constructor lays out switches and segments
 * that write straight into `s`, then the clear buttons, the folder and welcome buttons, and the
 * closing statement. What this build lacks is decided once, at construction: such a switch is
 * shown off and unavailable, with a line giving the reason. A clear passes from `confirm` to
 * HistoryStore::shared(), and its result comes back through the callback made by reportClear(),
 * which writes it into the `cleared` label.
 */
#include "KivShell/Settings/PrivacySettingsView.h"

#include "KivKit/Files/FileViewer.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/PromptKeys.h"
#include "KivShell/History/HistoryStore.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsNote.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Settings/SettingsSegments.h"
#include "KivShell/Support/AppInfo.h"
#include "KivShell/Support/ProductLinks.h"
#include "KivShell/Updates/UpdateChecker.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace PrivacySettingsLocal {

// Picks by the language in force at the moment of the call; a text already handed to a widget or a
// callback stays as it was.
QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

// Blocks until the prompt is answered. The result is true only when the button that ended it is
// "Clear", so any other way out counts as a no.
bool askToClear(const QString& message, const QString& informative, QWidget* window)
{
    // Over the settings window, as its prompt.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Vantle"), message, QMessageBox::NoButton, window);
    box.setInformativeText(informative);
    QPushButton* clear = box.addButton(pick("Clear", "Xoá"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(pick("Cancel", "Huỷ"), QMessageBox::RejectRole);
    // Return and Space take the safe answer: what a clear removes (the unsaved copies) is gone for
    // good, so it runs only when "Clear" itself is chosen.
    PromptKeys::assign(box, cancel, cancel);
    return PromptKeys::exec(box) == clear;
}

// Expects a failure: the caller has already ruled out `done`. Whatever is not `unavailable` gets
// the database wording, so a new kind of failure would need its own branch.
QString failureText(HistoryStore::ClearResult result)
{
    return result == HistoryStore::ClearResult::unavailable
        ? pick("Could not clear: the history is not open (see the earlier notice).",
            "Không xoá được: lịch sử chưa mở được (xem thông báo trước đó).")
        : pick("Could not clear: the history database refused the change.",
            "Không xoá được: cơ sở dữ liệu lịch sử từ chối thay đổi.");
}

} // namespace PrivacySettingsLocal

// Makes the line that explains an unavailable switch. The object name tells one such line from
// another, and the colour is fixed from `dark` when the line is made.
QLabel* PrivacySettingsView::unavailableReason(const QString& name, const QString& text, bool dark)
{
    QLabel* reason = SettingsForm::statusLine();
    reason->setObjectName(name);
    reason->setText(text);
    // QColor::name() gives #rrggbb without the alpha, so the text is drawn opaque.
    reason->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(SettingsPalette::fogSlate(dark).name()));
    reason->show();
    return reason;
}

// window() is called inside the lambda, when a clear is asked for. By then the page sits in its
// settings window, which is not certain during construction. `s` is a reference, so a settings
// object passed in must outlive the page.
PrivacySettingsView::PrivacySettingsView(
    SettingsWindowController::Environment environment, AppSettings* settings, QWidget* parent)
    : SettingsPage(Lang::pick(QStringLiteral("Privacy"), QStringLiteral("Quyền riêng tư")), true, parent)
    , confirm([this](const QString& message, const QString& informative) {
        return PrivacySettingsLocal::askToClear(message, informative, window());
    })
    , env(std::move(environment))
    , s(settings ? *settings : AppSettings::shared())
{
    using PrivacySettingsLocal::pick;
    const bool dark = Appearance::isDark(parent ? parent : this);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(12);
    // A build without a usage-count service sends nothing: the switch shows off, and the stored
    // choice stays for a build that has one.
    const bool counts = env.links.value_or(ProductLinks::current()).usageCounts().has_value();
    QWidget* usage = SettingsForm::toggleRow(pick("Send anonymous usage data", "Gửi dữ liệu sử dụng ẩn danh"),
        pick("Only counts of features used, never images or text; sent only while this is on.",
            "Chỉ đếm số lần dùng tính năng, không bao giờ gửi ảnh hay chữ; chỉ gửi khi bật mục này."),
        counts && s.analyticsEnabled(), [this](bool on) { s.setAnalyticsEnabled(on); });
    // The name goes on the whole row, not on the switch inside it.
    usage->setObjectName(QStringLiteral("usageCounts"));
    rows->addWidget(usage);
    if (!counts) {
        SettingsForm::setAvailable(usage, false);
        rows->addWidget(unavailableReason(QStringLiteral("usageCountsReason"),
            pick("Usage counts are not set up in this build.", "Bản này chưa bật gửi số đếm sử dụng."),
            dark));
    }
    // A sandboxed build gets no update row at all, unlike a build that merely has no update checks
    // set up, where the row is shown as unavailable with a reason.
    if (!Distribution::isSandboxed()) {
        // A checker given in the environment takes the place of the shared one. It is used only
        // while the page is built; the switch's lambda does not keep it.
        const UpdateChecker& updates = env.updates ? *env.updates : UpdateChecker::shared();
        // A build that never checks shows the switch off; the stored choice stays for a build that does.
        QWidget* checks
            = SettingsForm::toggleRow(pick("Check for updates at launch", "Kiểm tra bản mới khi mở app"),
                std::nullopt, updates.canCheck() && s.checkUpdates(), [this](bool on) {
                    // The choice is stored before the check is asked for, so code that reads the
                    // setting during the check already finds it on.
                    s.setCheckUpdates(on);
                    // Switching on asks for a check at once; switching off only stores the choice.
                    // The function may be empty, and calling an empty std::function throws, hence
                    // the test.
                    if (on && env.checkUpdatesIfDue)
                        env.checkUpdatesIfDue(0);
                });
        checks->setObjectName(QStringLiteral("checkUpdates"));
        rows->addWidget(checks);
        if (!updates.canCheck()) {
            // A switch that does nothing in this build must not look as if it did something.
            SettingsForm::setAvailable(checks, false);
            rows->addWidget(unavailableReason(QStringLiteral("checkUpdatesReason"),
                pick("Update checks are not set up in this build.", "Bản này chưa bật kiểm tra cập nhật."),
                dark));
        }
    }
    rows->addWidget(
        SettingsForm::toggleRow(pick("Home window when I open Vantle", "Hiện Trang chủ khi mở Vantle"),
            pick("Never when it starts at login.", "Không hiện khi app tự chạy lúc bật máy."), s.showHome(),
            [this](bool on) { s.setShowHome(on); }));
    addContent(rows);
    addContent(new SettingsNote(
        pick("Vantle runs entirely on your computer. Text and QR recognition run on this machine and "
             "never send images anywhere.",
            "Vantle chạy hoàn toàn trên máy. OCR và đọc QR chạy ngay trên máy, không gửi ảnh đi đâu."),
        false));

    // The layout has no widget yet. Its rows get their parent when addExtra() puts the layout into
    // the page.
    auto* more = new QVBoxLayout;
    more->setSpacing(12);
    more->addWidget(SettingsForm::toggleRow(
        pick("Index text of saved shots (background OCR)", "OCR nền để tìm ảnh theo chữ"),
        pick("Only while charging or above 30 % battery, one image every 5 s.",
            "Chỉ khi cắm sạc hoặc pin trên 30 %, mỗi 5 giây một ảnh."),
        s.backgroundOCR(), [this](bool on) { s.setBackgroundOCR(on); }));
    more->addWidget(SettingsForm::toggleRow(
        pick("Scan for sensitive info before upload", "Quét thông tin nhạy cảm trước khi upload"),
        std::nullopt, s.scanSensitiveBeforeUpload(),
        [this](bool on) { s.setScanSensitiveBeforeUpload(on); }));
    // The option values are days, with 0 standing for "Never", and go to the setting unchanged.
    auto* retention
        = new SettingsSegments({ { 0, pick("Never", "Không xoá") }, { 7, pick("7 days", "7 ngày") },
                                   { 30, pick("30 days", "30 ngày") }, { 90, pick("90 days", "90 ngày") } },
            static_cast<int>(s.historyRetentionDays()));
    connect(retention, &SettingsSegments::chosen, this, [this](const QVariant& value) {
        // pruneNow() takes no number, so the new limit has to be stored first for the pruning to
        // go by it. Going from 90 days to 7 therefore takes effect with the click.
        s.setHistoryRetentionDays(value.toInt());
        HistoryStore::shared().pruneNow();
    });
    more->addWidget(SettingsForm::row(pick("Forget history older than", "Tự xoá lịch sử cũ hơn"), retention));
    // The enum goes through int in both directions, so the cast in the options and the one in the
    // lambda must stay a pair.
    auto* redact
        = new SettingsSegments({ { static_cast<int>(RedactStyle::pixelate), pick("Pixelate", "Làm mờ ô") },
                                   { static_cast<int>(RedactStyle::solid), pick("Solid block", "Ô đặc") } },
            static_cast<int>(s.redactStyle()));
    connect(redact, &SettingsSegments::chosen, this,
        [this](const QVariant& value) { s.setRedactStyle(static_cast<RedactStyle>(value.toInt())); });
    more->addWidget(
        SettingsForm::row(pick("Hide sensitive info with", "Che thông tin nhạy cảm bằng"), redact));
    addExtra(more);

    auto* clears = new QHBoxLayout;
    clears->setSpacing(8);
    auto* clearIndex = new SettingsButton(pick("Clear text index", "Xoá chỉ mục chữ"));
    clearIndex->setObjectName(QStringLiteral("clearTextIndex"));
    connect(clearIndex, &QAbstractButton::clicked, this, &PrivacySettingsView::clearTextIndex);
    clears->addWidget(clearIndex);
    auto* clearAll = new KivButton(pick("Clear history", "Xoá lịch sử"), KivButtonKind::danger, dark, 30);
    clearAll->setObjectName(QStringLiteral("clearHistory"));
    connect(clearAll, &QAbstractButton::clicked, this, &PrivacySettingsView::clearHistory);
    clears->addWidget(clearAll);
    // Both clears report into this one label, so a later result replaces an earlier one. It is
    // created here, before a button can be clicked, because the callback uses it without a null
    // test.
    cleared = SettingsForm::buttonRowStatus();
    // The stretch gives the label the rest of the row, so the buttons keep their width next to a
    // long message.
    clears->addWidget(cleared, 1);
    addExtra(clears);

    auto* folders = new QHBoxLayout;
    folders->setSpacing(8);
    auto* dataFolder = new SettingsButton(pick("Data folder", "Thư mục dữ liệu"));
    // The folder is looked up at the click, not when the page is built. Without a folder the click
    // does nothing.
    connect(dataFolder, &QAbstractButton::clicked, this, [] {
        const std::optional<QString> folder = AppSettings::appSupportDirectory();
        if (folder)
            FileViewer::showFolder(*folder);
    });
    folders->addWidget(dataFolder);
    auto* tour = new SettingsButton(pick("Show welcome again", "Xem lại màn chào"));
    // The button is connected only when there is a tour to show. The lambda calls the function
    // through the page, so `env` has to stay a member and not a local.
    if (env.showTour)
        connect(tour, &QAbstractButton::clicked, this, [this] { env.showTour(); });
    else
        SettingsForm::setAvailable(tour, false);
    folders->addWidget(tour);
    folders->addStretch(1);
    addExtra(folders);

    const std::optional<QString> data = AppSettings::appSupportDirectory();
    addExtra(new SettingsNote(statement(shellVersionString(), data.value_or(QString())), false));
}

// Static and free of page state: the text depends on the two arguments and the current language.
// Both values go into one arg() call, which fills %1 and %2 together, so a percent sign in a
// folder name is not taken for a placeholder.
QString PrivacySettingsView::statement(const QString& version, const QString& dataFolder)
{
    const QString folder = SettingsForm::homeAbbreviated(dataFolder);
    return Lang::pick(
        QStringLiteral("Vantle %1. No account, no sign-in. It goes online only to check for updates (can be "
                       "turned off), when you upload or make a share link, and to send usage counts while "
                       "that switch is on. The index and history live in %2.")
            .arg(version, folder),
        QStringLiteral("Vantle %1. Không tài khoản, không đăng nhập. Chỉ ra mạng khi kiểm tra bản mới (tắt "
                       "được), khi bạn "
                       "upload hoặc tạo link chia sẻ, và khi gửi số liệu sử dụng lúc mục đó đang bật. Chỉ "
                       "mục và lịch sử "
                       "nằm trong %2.")
            .arg(version, folder));
}

// Makes the callback before the clear starts. The success text is copied into it, while a failure
// text is picked only when the result arrives.
HistoryStore::ClearDone PrivacySettingsView::reportClear(const QString& done)
{
    QPointer<PrivacySettingsView> self(this);
    return [self, done](HistoryStore::ClearResult result) {
        // The pointer turns null when the page is destroyed, so a result that comes after the page
        // has closed is dropped instead of being written to a dead label.
        if (!self)
            return;
        const bool failed = result != HistoryStore::ClearResult::done;
        // The theme is read when the result arrives, so the colour fits the look the page has
        // then.
        const bool dark = Appearance::isDark(self);
        self->cleared->setText(failed ? PrivacySettingsLocal::failureText(result) : done);
        self->cleared->setStyleSheet(
            QStringLiteral("QLabel { color: %1; }")
                .arg((failed ? Theme::red() : SettingsPalette::fogSlate(dark)).name()));
        self->cleared->show();
    };
}

// Asks first; a refusal returns before the store is touched and leaves the status line as it was.
void PrivacySettingsView::clearTextIndex()
{
    using PrivacySettingsLocal::pick;
    if (!confirm(pick("Clear the text index?", "Xoá chỉ mục chữ?"),
            pick("Shots stay; only the recognised text is removed.",
                "Ảnh vẫn còn; chỉ xoá phần chữ đã nhận dạng.")))
        return;
    // Picked now: the text keeps the language of the moment of the clear.
    HistoryStore::shared().clearTextIndex(reportClear(pick("Index cleared.", "Đã xoá chỉ mục.")));
}

// Follows the same steps as clearTextIndex(), but also removes thumbnails and unsaved copies. It
// returns without waiting for the outcome, which the callback puts in the status line.
void PrivacySettingsView::clearHistory()
{
    using PrivacySettingsLocal::pick;
    if (!confirm(pick("Clear the history?", "Xoá lịch sử?"),
            pick("Thumbnails, index and unsaved copies are removed. Files you saved stay.",
                "Xoá ảnh nhỏ, chỉ mục và bản chưa lưu. File bạn đã lưu vẫn giữ nguyên.")))
        return;
    // The clear goes to the shared store even when the page was given its own settings object.
    HistoryStore::shared().clearHistory(reportClear(pick("History cleared.", "Đã xoá lịch sử.")));
}
