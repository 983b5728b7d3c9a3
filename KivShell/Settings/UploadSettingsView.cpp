/*
 * Builds the form for the user's S3-compatible store and carries its values to two places: the
 * plain fields write to AppSettings as they are edited, while the secret travels through the
 * asynchronous functions of a SecretStore. `edited` marks typing not yet handed to the store and
 * keeps a read from replacing it; `reading` and `testing` hold reads and tests to one at a time.
 * Showing the page reads the secret; hiding it, confirming the field or starting a test stores it.
 * Answers can arrive after the page is gone, so the callbacks check a QPointer before they touch
 * it.
 */
#include "KivShell/Settings/UploadSettingsView.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/SVGIcon.h"
#include "KivKit/Uploads/Keychain.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsField.h"
#include "KivShell/Settings/SettingsForm.h"
#include "KivShell/Settings/SettingsIcons.h"
#include "KivShell/Settings/SettingsPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace UploadSettingsLocal {

// The literals are taken as UTF-8, which the accented Vietnamese texts depend on.
QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

// Reading and writing must name the same account, or a stored secret would not be found again; a
// changed name would leave secrets kept under the old one unread.
constexpr char secretAccount[] = "s3.secret";

// A rounded card with a border drawn inside its edge.
class Card : public QWidget {
public:
    Card(QColor fill, QColor border, double borderWidth, QWidget* parent = nullptr)
        : QWidget(parent)
        , fill(std::move(fill))
        , border(std::move(border))
        , borderWidth(borderWidth)
    { }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path moves in by half the border to keep the whole
        // stroke inside the widget. A border of 2 gives an inset of 1 and a radius of 9, and the
        // outer edge of the stroke then has the radius of 10; a border of 1 gives 0.5 and 9.5.
        const double inset = borderWidth / 2;
        QPainterPath panel;
        panel.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 10 - inset, 10 - inset);
        // The fill goes first so the border lies over its edge. The painter has no brush set, so
        // drawPath adds only the outline.
        painter.fillPath(panel, fill);
        painter.setPen(QPen(border, borderWidth));
        painter.drawPath(panel);
    }

private:
    QColor fill;
    QColor border;
    double borderWidth;
};

// The card comes back without a parent and belongs to the caller's layout once added. The text
// colours pass through QColor::name(), which leaves out alpha, so a translucent one would come out
// opaque.
QWidget* providerCard(const QString& title, const QString& subtitle, QColor titleColor, QColor subtitleColor,
    QColor fill, QColor border)
{
    auto* card = new Card(std::move(fill), std::move(border), 2);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* heading = new QLabel(title);
    heading->setFont(Theme::nsUIFont(13, Theme::Weight::semibold));
    heading->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(titleColor.name()));
    auto* line = new QLabel(subtitle);
    line->setFont(Theme::nsUIFont(11, Theme::Weight::regular));
    line->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(subtitleColor.name()));
    column->addWidget(heading);
    column->addWidget(line);
    return card;
}

// Gives the fields of this page one set of options; only the secret key's field asks for `secure`.
SettingsField* monoField(const QString& placeholder, const QString& text, bool secure = false)
{
    return new SettingsField(
        placeholder, text, SettingsField::Options { 300, true, 12, secure, Qt::AlignLeft });
}

} // namespace UploadSettingsLocal

// Both functions capture nothing, so they stay valid whatever happens to the page. The completion
// callback is handed on to the keychain call, which reports through it.
UploadSettingsView::SecretStore UploadSettingsView::keyring()
{
    return { [](std::function<void(Keychain::Answer)> done) {
                Keychain::readAsync(QString::fromLatin1(UploadSettingsLocal::secretAccount), std::move(done));
            },
        [](const QString& value, std::function<void(Keychain::Status)> done) {
            Keychain::writeAsync(
                value, QString::fromLatin1(UploadSettingsLocal::secretAccount), std::move(done));
        } };
}

UploadSettingsView::UploadSettingsView(SettingsWindowController::Environment environment,
    SecretStore secretStore, AppSettings* settings, QWidget* parent)
    : SettingsPage(QStringLiteral("Upload"), true, parent)
    , env(std::move(environment))
    , secrets(std::move(secretStore))
    , s(settings ? *settings : AppSettings::shared())
{
    using namespace UploadSettingsLocal;
    const bool dark = Appearance::isDark(parent ? parent : this);

    auto* providers = new QHBoxLayout;
    providers->setSpacing(10);
    QWidget* server = providerCard(pick("Vantle server", "Máy chủ Vantle"), pick("Coming soon", "Sắp có"),
        Theme::fog(), SettingsPalette::fogSlate(dark), dark ? Theme::navy() : QColor(Qt::white),
        SettingsPalette::steelCloud(dark));
    server->setToolTip(pick("Coming in a later version", "Sẽ có ở bản sau"));
    // Only this copy is made translucent, at 7 percent; the border below asks for the accent
    // colour afresh and stays solid.
    QColor ownFill = Theme::accent();
    ownFill.setAlphaF(0.07);
    QWidget* own
        = providerCard(pick("Own S3 store", "Kho S3 riêng"), QStringLiteral("AWS · MinIO · Tencent · Yandex"),
            SettingsPalette::snowInk(dark), SettingsPalette::fogSlate(dark), ownFill, Theme::accent());
    providers->addWidget(server, 1);
    providers->addWidget(own, 1);
    addContent(providers);

    auto* fields = new QVBoxLayout;
    fields->setSpacing(10);
    // Ties a field to one setter and returns the field, so the call can sit inside a form row.
    // textEdited fires for the user's typing and not for text set by code. Typing "my" into the
    // bucket field calls setS3Bucket with "m" and then with "my". The setter pointer is captured
    // by value because the connection outlives this call.
    const auto bind = [this](SettingsField* field, void (AppSettings::*setter)(const QString&)) {
        connect(
            field, &QLineEdit::textEdited, this, [this, setter](const QString& text) { (s.*setter)(text); });
        return field;
    };
    fields->addWidget(SettingsForm::row(QStringLiteral("Endpoint"),
        bind(monoField(QStringLiteral("https://s3.eu-central-1.amazonaws.com"), s.s3Endpoint()),
            &AppSettings::setS3Endpoint),
        pick("Empty = AWS for the region", "Để trống = AWS theo region")));
    fields->addWidget(SettingsForm::row(QStringLiteral("Bucket"),
        bind(monoField(QStringLiteral("my-shots"), s.s3Bucket()), &AppSettings::setS3Bucket)));
    fields->addWidget(SettingsForm::row(QStringLiteral("Access key"),
        bind(monoField(QStringLiteral("AKIA…"), s.s3AccessKey()), &AppSettings::setS3AccessKey)));
    addContent(fields);

    auto* privacy = new Card(SettingsPalette::navyMist(dark), SettingsPalette::steelCloud(dark), 1);
    auto* privacyLine = new QHBoxLayout(privacy);
    privacyLine->setContentsMargins(12, 10, 12, 10);
    privacyLine->setSpacing(10);
    auto* shield = new QLabel;
    shield->setFixedSize(18, 18);
    shield->setPixmap(QPixmap::fromImage(
        SVGIcon(SettingsIcons::lockShield(), 24, 18, 1.8).image(Theme::green(), devicePixelRatioF())));
    privacyLine->addWidget(shield, 0, Qt::AlignTop);
    auto* privacyText
        = new QLabel(pick("Images go only to your own bucket; Vantle keeps no copy. The secret key stays in "
                          "the system keyring (Secret Service).",
            "Ảnh chỉ được upload vào bucket của bạn, Vantle không giữ bản nào. Secret key được cất trong kho "
            "khoá của hệ thống "
            "(Secret Service)."));
    privacyText->setWordWrap(true);
    privacyText->setFont(Theme::nsUIFont(12, Theme::Weight::regular));
    privacyLine->addWidget(privacyText, 1);
    addContent(privacy);

    auto* more = new QVBoxLayout;
    more->setSpacing(10);
    // Holds the field and its error line together, so a keyring failure appears directly under the
    // field within the same form row.
    auto* secretBox = new QWidget;
    auto* secretColumn = new QVBoxLayout(secretBox);
    secretColumn->setContentsMargins(0, 0, 0, 0);
    secretColumn->setSpacing(4);
    // Starts empty; the stored value arrives later, through the answer to loadSecret.
    secret = monoField(QStringLiteral("••••••••••••"), QString(), true);
    secret->setObjectName(QStringLiteral("secret"));
    connect(secret, &QLineEdit::textEdited, this, [this] { edited = true; });
    // editingFinished comes on Return and again when the field loses focus. storeSecret returns at
    // once when nothing was edited, so once a write has been started the second signal causes no
    // other.
    connect(secret, &QLineEdit::editingFinished, this, [this] { storeSecret(); });
    secretColumn->addWidget(secret);
    secretError = SettingsForm::statusLine();
    secretError->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(Theme::red().name()));
    secretError->setMaximumWidth(300);
    secretColumn->addWidget(secretError);
    more->addWidget(SettingsForm::row(QStringLiteral("Secret key"), secretBox,
        pick("Stored in the system keyring", "Lưu trong kho khoá của hệ thống")));
    more->addWidget(SettingsForm::row(QStringLiteral("Region"),
        bind(monoField(QStringLiteral("us-east-1"), s.s3Region()), &AppSettings::setS3Region)));
    more->addWidget(SettingsForm::row(pick("Path prefix", "Tiền tố đường dẫn"),
        bind(monoField(QStringLiteral("shots/"), s.s3Prefix()), &AppSettings::setS3Prefix)));
    more->addWidget(SettingsForm::row(pick("Public URL base", "URL công khai"),
        bind(monoField(QStringLiteral("https://cdn.example.com"), s.s3PublicBase()),
            &AppSettings::setS3PublicBase),
        pick("CDN or custom domain (optional)", "CDN hoặc tên miền riêng (tuỳ chọn)")));
    more->addWidget(SettingsForm::toggleRow(pick("Path-style addressing", "Địa chỉ kiểu path"),
        pick("On for MinIO and most self-hosted stores.", "Bật cho MinIO và đa số kho tự dựng."),
        s.s3PathStyle(), [this](bool on) { s.setS3PathStyle(on); }));
    addExtra(more);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    test = new KivButton(pick("Test connection", "Thử kết nối"), KivButtonKind::primary, dark, 30);
    test->setObjectName(QStringLiteral("testConnection"));
    connect(test, &QAbstractButton::clicked, this, &UploadSettingsView::testConnection);
    // Without a test function in the environment the button stays disabled. testConnection repeats
    // the check because it is public and can be called without the button.
    if (!env.testUploadConnection) {
        test->setEnabled(false);
        test->setToolTip(pick("Uploading is not part of this build.", "Bản này chưa có chức năng upload."));
    }
    actions->addWidget(test);
    auto* uploads = new SettingsButton(pick("Uploaded images…", "Ảnh đã upload…"));
    if (Kiv::shared().showUploads)
        connect(uploads, &QAbstractButton::clicked, this, [] {
            // Checked again at the click, since the function may have been taken away after the
            // page was built.
            if (Kiv::shared().showUploads)
                Kiv::shared().showUploads();
        });
    else
        SettingsForm::setAvailable(uploads, false);
    actions->addWidget(uploads);
    result = SettingsForm::buttonRowStatus();
    // Room for two lines and 2 pixels: with a line spacing of 15 the limit is 32.
    result->setMaximumHeight(QFontMetrics(result->font()).lineSpacing() * 2 + 2);
    actions->addWidget(result, 1);
    addExtra(actions);
    // Comes last because the answer writes to `secret` and `secretError`, which must exist by
    // then.
    loadSecret();
}

void UploadSettingsView::showEvent(QShowEvent* event)
{
    // At the first showing, the read begun by the constructor may still be waiting; `reading` then
    // turns the call below into nothing.
    SettingsPage::showEvent(event);
    // A secret changed or removed elsewhere shows as it is now; typing not stored yet stays.
    loadSecret();
}

void UploadSettingsView::hideEvent(QHideEvent* event)
{
    // Closing the page keeps what was typed: it goes to the keyring now.
    storeSecret();
    SettingsPage::hideEvent(event);
}

void UploadSettingsView::loadSecret()
{
    // One read at a time: reads never pile up behind a keyring that hangs.
    if (!secrets.read || edited || reading)
        return;
    reading = true;
    QPointer<UploadSettingsView> self(this);
    secrets.read([self](Keychain::Answer answer) {
        if (!self)
            return;
        // Cleared before the answer is judged. If it were left set when the answer is dropped just
        // below, no later read could start.
        self->reading = false;
        // Typing that began while the read was waiting wins: with "ab" typed in the meantime the
        // stored value is ignored and "ab" stays in the field.
        if (self->edited)
            return;
        if (answer.status != Keychain::Status::ok) {
            self->showKeyringFailure(answer.status, true);
            return;
        }
        self->secretError->hide();
        // A successful answer may carry no value; the field is then shown empty.
        self->secret->showValue(answer.value.value_or(QString()));
    });
}

// `then` is called once on each path: at once when there is nothing to write or no way to write
// it, otherwise when the keyring answers.
void UploadSettingsView::storeSecret(std::function<void(bool)> then)
{
    if (!edited || !secrets.write) {
        // With nothing edited `then` hears true and a test can go ahead; with typing but no write
        // function it hears false.
        if (then)
            then(!edited);
        return;
    }
    // Cleared before the write starts, not when it ends, so that typing during the write sets it
    // again and the next confirmation stores the newer text.
    edited = false;
    const QString value = secret->text();
    QPointer<UploadSettingsView> self(this);
    secrets.write(value, [self, then](Keychain::Status status) {
        if (self && status == Keychain::Status::ok) {
            self->secretError->hide();
        } else if (self) {
            // The typed secret stays in the field, and the next confirmation tries again.
            self->edited = true;
            self->showKeyringFailure(status, false);
        }
        // Outside the checks on `self`, so `then` runs even when the page is gone; a caller that
        // uses the page has to guard itself, as testConnection does.
        if (then)
            then(status == Keychain::Status::ok);
    });
}

// The parameter `reading` hides the member of that name: it only chooses between the read and the
// write wording. The cause comes first, then what it means for the field.
void UploadSettingsView::showKeyringFailure(Keychain::Status status, bool reading)
{
    using UploadSettingsLocal::pick;
    const QString what = reading
        ? pick("The secret key could not be read.", "Không đọc được secret key.")
        : pick("The secret key was not stored; it stays in this field. Press Return or leave the field to "
               "try again.",
            "Secret key chưa được lưu và vẫn nằm trong ô này. Nhấn Return hoặc rời ô để thử lại.");
    secretError->setText(Keychain::failureText(status) + QLatin1Char(' ') + what);
    secretError->show();
}

// Shows the line that testConnection hid. The delayed scroll has the page as its context object,
// so it is dropped if the page is destroyed first.
void UploadSettingsView::showResult(bool ok, const QString& text)
{
    result->setText(text);
    result->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg((ok ? Theme::green() : Theme::red()).name()));
    result->show();
    // The answer sits at the foot of the page: it is scrolled into view once the page has laid it
    // out, however far up the page was.
    QTimer::singleShot(0, this, [this] { ensureWidgetVisible(result, 0, 22); });
}

void UploadSettingsView::testConnection()
{
    if (testing || !env.testUploadConnection)
        return;
    // The busy state is set before storeSecret is called, because with nothing edited that calls
    // back at once and `finish` could otherwise run before the button was changed.
    testing = true;
    result->hide();
    test->setText(UploadSettingsLocal::pick("Testing…", "Đang thử…"));
    test->setEnabled(false);
    QPointer<UploadSettingsView> self(this);
    // Takes the outcome of both steps, a failed store and the test itself. An empty `error` means
    // success, a filled one is shown as it is. The button and `testing` are reset in either case,
    // so another test can follow.
    const auto finish = [self](std::optional<QString> error) {
        if (!self)
            return;
        self->testing = false;
        self->test->setText(UploadSettingsLocal::pick("Test connection", "Thử kết nối"));
        self->test->setEnabled(true);
        if (error)
            self->showResult(false, *error);
        else
            self->showResult(true,
                UploadSettingsLocal::pick(
                    "Connected. The bucket is reachable.", "Đã kết nối. Truy cập được bucket."));
    };
    // The key as typed is stored before anything is tested; a key the keyring did not take is not
    // tested in its place.
    storeSecret([self, finish](bool stored) {
        if (!self)
            return;
        if (!stored) {
            // When a write fails, showKeyringFailure has already set this text by the time
            // `stored` arrives, so the result line gives the same reason as the line under the
            // field.
            finish(self->secretError->text());
            return;
        }
        self->env.testUploadConnection(finish);
    });
}
