/*
 * Builds the two parts of Home that hold its settings controls: the status block and the footer.
 * refresh() asks for a new status block each time, so its rows simply describe the state at that
 * moment, while the footer lasts until the next rebuild. Small local helpers make the labels, rows
 * and dividers. Clicks lead out through the view's hooks, the settings, the model or the app-wide
 * settings hook.
 */
#include "HomeView.h"

#include "KivKit/Files/FileViewer.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivToggle.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeParts.h"
#include "KivShell/Support/LaunchAtLogin.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QVBoxLayout>

namespace HomeViewRowsLocal {

QLabel* text(const QString& value, double size, QFont::Weight weight, std::optional<QColor> color)
{
    auto* label = new QLabel(value);
    label->setFont(Theme::ui(size, weight));
    // A folder name can contain characters that look like markup; plain text shows "<b>" as typed
    // instead of interpreting it.
    label->setTextFormat(Qt::PlainText);
    // Without a colour the label follows the palette refresh() sets on content.
    if (color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, *color);
        label->setPalette(palette);
    }
    return label;
}

// Lays out icon, texts and trailing widgets from left to right. The widgets passed in need no
// parent: the layouts give them one, and they are then deleted together with the row.
QWidget* row(HomeGlyph* icon, const QString& title, const QString& subtitle, const QList<QWidget*>& trailing,
    const QColor& muted)
{
    auto* box = new QWidget;
    box->setMinimumHeight(40);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* iconBox = new QWidget;
    // A fixed column wider than the 16-pixel icons makes the titles of all rows start at the same
    // x.
    iconBox->setFixedWidth(18);
    auto* iconLayout = new QHBoxLayout(iconBox);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(iconBox);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    texts->addWidget(text(title, 13, Theme::Weight::semibold, std::nullopt));
    if (!subtitle.isEmpty())
        texts->addWidget(text(subtitle, 11, Theme::Weight::regular, muted));
    // A long line (a Vietnamese title, a folder name) wraps rather than losing its end.
    for (int i = 0; i < texts->count(); ++i) {
        // The cast holds because only labels are added to texts. A spacer or nested layout placed
        // there would have no widget and break this loop.
        auto* label = static_cast<QLabel*>(texts->itemAt(i)->widget());
        // With Ignored the label's preferred width does not count, so a long title cannot push the
        // buttons out; it takes the width that is left and wraps within it.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        label->setWordWrap(true);
    }
    layout->addLayout(texts, 1);
    layout->addSpacing(8);
    for (QWidget* widget : trailing)
        layout->addWidget(widget);
    return box;
}

QWidget* divider(const QColor& color)
{
    auto* line = new QWidget;
    line->setFixedHeight(1);
    // A plain QWidget paints no background by default, so without this the palette colour below
    // would not show.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

void showSettings(std::optional<QString> page)
{
    // While the hook is empty, the buttons that lead here do nothing. Working on a copy keeps the
    // running function alive even if the hook is replaced during the call.
    const auto show = Kiv::shared().showSettings;
    if (show)
        show(page);
}

} // namespace HomeViewRowsLocal

QWidget* HomeView::buildStatus()
{
    using namespace HomeViewRowsLocal;
    // Both colours are resolved once for this block and stay fixed in its labels and dividers,
    // whereas the icons receive functions that look their colour up.
    const QColor muted = Ed::textMuted().resolve(this);
    const QColor line = Ed::line().resolve(this);
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 2, 12, 2);
    column->setSpacing(0);

    if (model.granted()) {
        column->addWidget(row(new HomeGlyph(HomeGlyph::Kind::checkFill, 16, [] { return Theme::green(); }),
            Lang::pick(QStringLiteral("Screen capture allowed"), QStringLiteral("Đã cho phép chụp màn hình")),
            {}, {}, muted));
    } else {
        auto* allow = new EdButton(
            Lang::pick(QStringLiteral("Allow…"), QStringLiteral("Cho phép…")), KivButtonKind::primary, 24);
        // NoFocus keeps the keyboard focus where it was, both on a click and when tabbing. The
        // same goes for the other buttons below.
        allow->setFocusPolicy(Qt::NoFocus);
        connect(allow, &QAbstractButton::clicked, this, [this] {
            if (actions.showPermissionHelp)
                actions.showPermissionHelp();
        });
        column->addWidget(row(
            new HomeGlyph(HomeGlyph::Kind::warningFill, 16, [this] { return Ed::warning().resolve(this); }),
            Lang::pick(
                QStringLiteral("Screen capture not allowed"), QStringLiteral("Chưa được phép chụp màn hình")),
            Lang::pick(QStringLiteral("Shots and text grabs need it."),
                QStringLiteral("Cần quyền này để chụp ảnh và lấy chữ.")),
            { allow }, muted));
    }
    column->addWidget(divider(line));

    auto* openFolder = new EdButton(Lang::pick(QStringLiteral("Open folder"), QStringLiteral("Mở thư mục")),
        KivButtonKind::secondary, 24);
    auto* change = new EdButton(
        Lang::pick(QStringLiteral("Change"), QStringLiteral("Đổi")), KivButtonKind::secondary, 24);
    for (QWidget* button : { static_cast<QWidget*>(openFolder), static_cast<QWidget*>(change) })
        button->setFocusPolicy(Qt::NoFocus);
    // The folder is read at the click, so it is the current one even if the setting changed after
    // the row was built.
    connect(openFolder, &QAbstractButton::clicked, this,
        [this] { FileViewer::showFolder(settings.saveFolderURL()); });
    connect(change, &QAbstractButton::clicked, this, [] { showSettings(QStringLiteral("general")); });
    // Portable text gives "Ctrl+S" in every interface language, so the English subtitle ends "only
    // on Ctrl+S".
    const QString saveKeys = QKeySequence(Qt::CTRL | Qt::Key_S).toString(QKeySequence::PortableText);
    column->addWidget(
        row(new HomeGlyph(HomeGlyph::Kind::info, 16, [this] { return Ed::textMuted().resolve(this); }),
            afterCaptureLine(settings),
            Lang::pick(
                QStringLiteral("Saved to a folder only on "), QStringLiteral("Chỉ lưu vào thư mục khi nhấn "))
                + saveKeys,
            { openFolder, change }, muted));
    column->addWidget(divider(line));

    // The initial state goes into the constructor, before the connection is made, so building the
    // row does not itself write the login setting.
    auto* loginSwitch = new KivToggle(QString(), model.launchAtLogin());
    connect(loginSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        // The setter's answer counts, not the request: if switching on comes back as false, the
        // model is told false. HomeWindowController leaves the hook empty, so Home's own window
        // goes through LaunchAtLogin::set().
        const bool enabled = actions.setLaunchAtLogin ? actions.setLaunchAtLogin(on) : LaunchAtLogin::set(on);
        model.setLaunchAtLogin(enabled);
    });
    // One snapshot drives the icon, its colour and the subtitle. The colour function captures it
    // by value, so the row stays consistent until refresh() replaces it.
    const bool login = model.launchAtLogin();
    column->addWidget(
        row(new HomeGlyph(login ? HomeGlyph::Kind::checkFill : HomeGlyph::Kind::info, 16,
                [this, login] { return login ? Theme::green() : Ed::textMuted().resolve(this); }),
            Lang::pick(QStringLiteral("Open at login"), QStringLiteral("Mở khi đăng nhập")),
            login ? QString()
                  : Lang::pick(QStringLiteral("Off: shortcuts work only after you open Vantle."),
                      QStringLiteral("Tắt: phím tắt chỉ chạy sau khi bạn mở Vantle.")),
            { loginSwitch }, muted));
    return block;
}

QWidget* HomeView::buildFooter()
{
    using namespace HomeViewRowsLocal;
    auto* bar = new QWidget;
    // This local hides the row() helper for the rest of the function.
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 12, 24, 12);
    row->setSpacing(10);
    auto* showHome = new KivToggle(QString(), settings.showHome());
    // HomeView::refresh() looks the switch up by this name; if the two differ, the switch no
    // longer follows changes made elsewhere.
    showHome->setObjectName(QStringLiteral("homeShowSwitch"));
    connect(showHome, &QAbstractButton::toggled, this, [this](bool on) {
        // Skips the write when refresh() moved the switch to match the setting, which would
        // otherwise announce the same setting again.
        if (settings.showHome() != on)
            settings.setShowHome(on);
    });
    row->addWidget(showHome);
    row->addWidget(text(Lang::pick(QStringLiteral("Show this window when I open Vantle"),
                            QStringLiteral("Hiện cửa sổ này khi tôi mở Vantle")),
        12, Theme::Weight::regular, Ed::textMuted().resolve(this)));
    row->addStretch(1);
    auto* settingsButton = new EdButton(
        Lang::pick(QStringLiteral("Settings"), QStringLiteral("Cài đặt")), KivButtonKind::secondary, 28);
    auto* closeButton = new EdButton(
        Lang::pick(QStringLiteral("Close"), QStringLiteral("Đóng")), KivButtonKind::primary, 28);
    settingsButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setFocusPolicy(Qt::NoFocus);
    // No page is named here, unlike the "general" that the Change button asks for.
    connect(settingsButton, &QAbstractButton::clicked, this, [] { showSettings(std::nullopt); });
    connect(closeButton, &QAbstractButton::clicked, this, [this] {
        if (actions.close)
            actions.close();
    });
    row->addWidget(settingsButton);
    row->addWidget(closeButton);
    return bar;
}
