/*
 * Builds the About page as one scrolled column and formats the version and system strings that it
 * shows or copies. The constructor lays out the page once; after that only the update row changes,
 * emptied and refilled by rebuildUpdateRow() at each statusChanged signal of the update checker.
 * Texts are picked when a piece is built, and so are the colours, except in the version chip,
 * which asks for its colours at each paint. A click on the chip copies a report that is put
 * together at that moment.
 */
#include "KivShell/Settings/AboutSettingsView.h"

#include "KivKit/Clipboard/Clipboard.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Runtime/Distribution.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivShell/Settings/SettingsButton.h"
#include "KivShell/Settings/SettingsPalette.h"
#include "KivShell/Support/AppInfo.h"
#include "KivShell/Support/ProductLinks.h"
#include "KivShell/Updates/UpdateChecker.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace AboutSettingsLocal {

QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

QString channel(bool sandboxed)
{
    return sandboxed ? QStringLiteral("Sandboxed") : pick("Direct", "Bản tải trực tiếp");
}

// The leading space belongs to this part: build "112" gives " (112)", and an empty build adds
// neither a space nor parentheses.
QString buildPart(const QString& build)
{
    return build.isEmpty() ? QString() : QStringLiteral(" (") + build + u')';
}

// The version chip: the label in the monospaced face on a capsule.
class Chip : public QPushButton {
public:
    using QPushButton::QPushButton;
    // The width is the text plus 10 pixels on each side, measured with the current font, so the
    // font set after construction counts.
    QSize sizeHint() const override { return { QFontMetrics(font()).horizontalAdvance(text()) + 20, 26 }; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool dark = Appearance::isDark(this);
        // Half a pixel in, so that the 1 pixel outline, centred on the path, is not cut off at the
        // widget's edge. At a height of 26 the box is 25 high and the radius 12.5, which makes
        // both ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath capsule;
        capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(capsule, SettingsPalette::navyMist(dark));
        painter.setPen(QPen(SettingsPalette::steelCloud(dark), 1));
        painter.drawPath(capsule);
        painter.setPen(SettingsPalette::snowInk(dark));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// The label starts without a parent and gets one from the layout it is added to. The colour goes
// in as #rrggbb, so an alpha value would be lost.
QLabel* centred(const QString& text, const QFont& font, const QColor& color)
{
    auto* label = new QLabel(text);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(color.name()));
    return label;
}

} // namespace AboutSettingsLocal

QString AboutSettingsView::versionLabel(const QString& version, const QString& build, bool sandboxed)
{
    return Lang::pick(QStringLiteral("Version"), QStringLiteral("Phiên bản")) + u' ' + version
        + AboutSettingsLocal::buildPart(build) + QStringLiteral(" · ")
        + AboutSettingsLocal::channel(sandboxed);
}

// Only the channel follows the interface language; the rest reads the same in both.
QString AboutSettingsView::versionReport(
    const QString& version, const QString& build, bool sandboxed, const QString& system)
{
    return QStringLiteral("Vantle ") + version + AboutSettingsLocal::buildPart(build) + QStringLiteral(" · ")
        + AboutSettingsLocal::channel(sandboxed) + QStringLiteral(" · ") + system;
}

// Goes line by line and returns the first PRETTY_NAME that is not blank after unquoting. An empty
// value does not end the search, so a later line can still supply the name.
QString AboutSettingsView::systemName(const QByteArray& osRelease)
{
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith("PRETTY_NAME="))
            continue;
        // 12 is the length of "PRETTY_NAME=".
        QByteArray value = line.mid(12);
        // Quotes are removed only as a matching pair: "Debian" in double quotes becomes Debian,
        // while a value with just an opening quote stays as it is. The size check keeps a lone
        // quote from counting as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'')
            && value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        value.replace("\\\"", "\"").replace("\\\\", "\\");
        const QString name = QString::fromUtf8(value).trimmed();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Linux");
}

QString AboutSettingsView::currentSystemName()
{
    // The first file that opens decides. If it has no usable name the answer is "Linux", and the
    // second path is not tried. At most 64 KiB are read.
    for (const char* path : { "/etc/os-release", "/usr/lib/os-release" }) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            return systemName(file.read(64 * 1024));
    }
    return QStringLiteral("Linux");
}

// A checker in the environment takes the place of the shared one. The row's state, its clicks and
// the signal connection all go through here, so they refer to the same object.
UpdateChecker& AboutSettingsView::updates() const
{
    return env.updates ? *env.updates : UpdateChecker::shared();
}

void AboutSettingsView::rebuildUpdateRow()
{
    using namespace AboutSettingsLocal;
    // The cast holds because the constructor gives updateRow a QHBoxLayout before the first call.
    auto* row = static_cast<QHBoxLayout*>(updateRow->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        // The button being removed may be the one whose click led to this rebuild, so it must
        // outlive its own signal; deleteLater() waits for the event loop. Stretch items have no
        // widget, and only the layout item is deleted.
        if (QWidget* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    // Each branch below sets a new button, but the label is made only when there is text, so
    // updateText() must not keep pointing at the old one.
    updateButtonWidget = nullptr;
    updateTextLabel = nullptr;
    const bool dark = Appearance::isDark(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addStretch(1);
    const UpdateStatus& status = updates().status();
    QString text;
    // Tested before the checker's status, so a sandboxed copy never offers a check or a download
    // here, whatever the status says. The button is disabled and connected to nothing.
    if (Distribution::isSandboxed()) {
        auto* check = new SettingsButton(pick("Check for updates", "Kiểm tra bản mới"));
        check->setEnabled(false);
        updateButtonWidget = check;
        text = pick("Updates come through the package source this copy was installed from.",
            "Bản mới được cập nhật qua nguồn gói đã cài bản này.");
    } else if (status.isAvailable()) {
        auto* download = new KivButton(Lang::pick(QStringLiteral("Download v%1").arg(status.version),
                                           QStringLiteral("Tải bản v%1").arg(status.version)),
            KivButtonKind::primary, dark, 30);
        connect(download, &QAbstractButton::clicked, this, [this] { updates().download(); });
        updateButtonWidget = download;
        text = Lang::pick(QStringLiteral("Version %1 is available.").arg(status.version),
            QStringLiteral("Đã có bản %1.").arg(status.version));
    } else {
        // While a check runs the button is disabled, so a second click cannot start another. A
        // build that cannot check says so whatever the status; otherwise only the latest and
        // failed states have a text.
        const bool checking = status.kind == UpdateStatus::Kind::checking;
        auto* check = new SettingsButton(
            checking ? pick("Checking…", "Đang kiểm tra…") : pick("Check for updates", "Kiểm tra bản mới"));
        check->setEnabled(!checking && updates().canCheck());
        connect(check, &QAbstractButton::clicked, this, [this] { updates().check(); });
        updateButtonWidget = check;
        if (!updates().canCheck())
            text = pick("Update checks are not set up in this build.", "Bản này chưa bật kiểm tra cập nhật.");
        else if (status.kind == UpdateStatus::Kind::latest)
            text = pick("You have the latest version.", "Đang dùng bản mới nhất.");
        else if (status.kind == UpdateStatus::Kind::failed)
            text = pick("Could not check. Try again later.", "Chưa kiểm tra được, thử lại sau.");
    }
    updateButtonWidget->setObjectName(QStringLiteral("updateButton"));
    updateButtonWidget->setFocusPolicy(Qt::NoFocus);
    row->addWidget(updateButtonWidget);
    if (!text.isEmpty()) {
        updateTextLabel
            = centred(text, Theme::nsUIFont(12, Theme::Weight::regular), SettingsPalette::fogSlate(dark));
        updateTextLabel->setObjectName(QStringLiteral("updateText"));
        row->addWidget(updateTextLabel);
    }
    row->addStretch(1);
}

QString AboutSettingsView::copiedText() const
{
    return versionReport(
        shellVersionString(), shellBuildString(), Distribution::isSandboxed(), currentSystemName());
}

AboutSettingsView::AboutSettingsView(SettingsWindowController::Environment environment, QWidget* parent)
    : QScrollArea(parent)
    , env(std::move(environment))
{
    using namespace AboutSettingsLocal;
    // The constructor fixes its colours with this one answer, whereas rebuildUpdateRow() asks
    // again each time.
    const bool dark = Appearance::isDark(parent ? parent : this);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    // The scroll area fills its widget with the palette's window colour.
    QPalette pagePalette = inner->palette();
    pagePalette.setColor(QPalette::Window, SettingsPalette::nightWhite(dark));
    pagePalette.setColor(QPalette::WindowText, SettingsPalette::snowInk(dark));
    inner->setPalette(pagePalette);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(26, 32, 26, 20);
    column->setSpacing(0);
    // This stretch and the one near the end share the spare height, which centres the column in a
    // tall window. When the content is taller than the view both shrink to nothing and the page
    // scrolls.
    column->addStretch(1);
    column->addSpacing(24);

    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    const QIcon appIcon = QApplication::windowIcon();
    if (!appIcon.isNull())
        icon->setPixmap(appIcon.pixmap(96, 96));
    else
        icon = nullptr;
    if (icon)
        column->addWidget(icon, 0, Qt::AlignHCenter);
    else
        column->addWidget(new KivMascotView(KivMood::ready, 96, true), 0, Qt::AlignHCenter);
    column->addSpacing(10);
    QFont nameFont = Theme::nsUIFont(22, Theme::Weight::bold);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    column->addWidget(centred(QStringLiteral("Vantle"), nameFont, SettingsPalette::snowInk(dark)));
    column->addSpacing(4);
    column->addWidget(centred(
        pick("Capture, annotate and read text from your screen.", "Chụp, chú thích và lấy chữ từ màn hình."),
        Theme::nsUIFont(13, Theme::Weight::regular), SettingsPalette::fogSlate(dark)));
    column->addSpacing(14);

    const bool sandboxed = Distribution::isSandboxed();
    chip = new Chip(versionLabel(shellVersionString(), shellBuildString(), sandboxed));
    chip->setFont(Theme::nsMonoFont(12, Theme::Weight::medium));
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolTip(pick("Copy version info", "Chép thông tin phiên bản"));
    // The text is copied whether or not a toast handler is set.
    connect(chip, &QAbstractButton::clicked, this, [this] {
        Clipboard::copyString(copiedText());
        if (Kiv::shared().toast)
            Kiv::shared().toast(pick("Version copied", "Đã chép phiên bản"), std::nullopt, KivMood::saved);
    });
    column->addWidget(chip, 0, Qt::AlignHCenter);
    column->addSpacing(10);

    updateRow = new QWidget(inner);
    // Passing updateRow as the parent installs the layout on it, which rebuildUpdateRow() relies
    // on, so this must come before that call.
    new QHBoxLayout(updateRow);
    column->addWidget(updateRow);
    rebuildUpdateRow();
    connect(&updates(), &UpdateChecker::statusChanged, this, &AboutSettingsView::rebuildUpdateRow);
    column->addSpacing(26);

    auto* links = new QHBoxLayout;
    links->setSpacing(8);
    links->addStretch(1);
    // Links in the environment replace the current ones as a whole, not address by address.
    const ProductLinks pages = env.links.value_or(ProductLinks::current());
    QStringList missing;
    // Adds one button to the row and to linkButtonList, in the order of the calls, and notes the
    // title in missing when there is no address. It captures locals by reference, so it must not
    // be kept beyond the constructor.
    const auto link = [&](const QString& title, const std::optional<QUrl>& address) {
        auto* button = new SettingsButton(title);
        button->setFocusPolicy(Qt::NoFocus);
        if (!address) {
            // Greyed, and the line under the row says why.
            button->setEnabled(false);
            button->setToolTip(pick("Not set in this build", "Bản này chưa có địa chỉ"));
            missing << title;
        } else {
            // The URL is captured by value because address refers to a temporary that is gone once
            // link() returns.
            connect(button, &QAbstractButton::clicked, this, [url = *address] { ProductLinks::open(url); });
        }
        links->addWidget(button);
        linkButtonList << button;
    };
    link(pick("Website", "Trang web"), pages.homePage());
    link(pick("Help & support", "Hỗ trợ"), pages.supportPage());
    link(pick("Privacy policy", "Chính sách bảo mật"), pages.privacyPage());
    link(pick("Contact", "Liên hệ"), pages.contactLink());
    links->addStretch(1);
    column->addLayout(links);
    // This has to follow the four link() calls, which fill the list. If support and contact have
    // no address, the line ends in "Help & support, Contact".
    if (!missing.isEmpty()) {
        column->addSpacing(8);
        missingLinks = centred(
            pick("Not set in this build: ", "Bản này chưa có địa chỉ: ") + missing.join(QStringLiteral(", ")),
            Theme::nsUIFont(12, Theme::Weight::regular), SettingsPalette::fogSlate(dark));
        missingLinks->setObjectName(QStringLiteral("missingLinks"));
        column->addWidget(missingLinks);
    }
    column->addSpacing(24);
    column->addStretch(1);

    const QFont footerFont = Theme::nsUIFont(11, Theme::Weight::regular);
    column->addWidget(centred(shellCopyrightString(), footerFont, SettingsPalette::fogSlate(dark)));
    column->addSpacing(4);
    column->addWidget(
        centred(pick("Part of Olvenna · Made in Vietnam", "Một phần của Olvenna · Làm tại Việt Nam"),
            footerFont, SettingsPalette::fogSlate(dark)));
    // The scroll area takes ownership of inner. This comes last because Qt expects the widget's
    // layout to be in place before setWidget().
    setWidget(inner);
}
