/*
 * Lays out Home and keeps it in step with the model, the settings, the language and the colour
 * scheme. There are two levels of update: rebuild() throws away the whole widget tree and makes a
 * new one, while refresh() keeps the tree and renews the mood, status rows, tiles, tip and footer
 * switch. Language and scheme changes take the first path, model changes the second. Setting
 * changes reach the view by way of the model. The background and the footer band are painted by
 * the view itself, beneath its child widgets.
 */
#include "HomeView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EdSurface.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Home/HomeCards.h"
#include "KivShell/Home/HomeModel.h"
#include "KivShell/Home/HomeRecentBlock.h"
#include "Platform/NotificationCenter.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// For a copy setting and the folder "/data/Shots/", the English result is "After capture: copy ·
// Folder: Shots".
QString HomeView::afterCaptureLine(const AppSettings& settings)
{
    QString mode;
    switch (settings.afterCapture()) {
    case AfterCapture::editor:
        mode = Lang::pick(QStringLiteral("After capture: editor"), QStringLiteral("Sau khi chụp: trình sửa"));
        break;
    case AfterCapture::thumbnail:
        // Named as the setting names it ("Thumbnail only").
        mode = Lang::pick(
            QStringLiteral("After capture: thumbnail"), QStringLiteral("Sau khi chụp: hiện ảnh nhỏ"));
        break;
    case AfterCapture::copy:
        mode = Lang::pick(QStringLiteral("After capture: copy"), QStringLiteral("Sau khi chụp: chép"));
        break;
    case AfterCapture::save:
        mode = Lang::pick(QStringLiteral("After capture: save"), QStringLiteral("Sau khi chụp: lưu"));
        break;
    }
    QString folder = settings.saveFolderURL();
    // QFileInfo::fileName() is empty for a path ending in a slash, so "/data/Shots//" is cut to
    // "/data/Shots" first and gives "Shots". The size check stops at one character, which keeps
    // the root "/" from becoming an empty path.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return mode + QStringLiteral(" · ") + Lang::pick(QStringLiteral("Folder: "), QStringLiteral("Thư mục: "))
        + QFileInfo(folder).fileName();
}

// The model and the settings are held by reference and must outlive the view. The hooks are held
// by value, so replacing them later means making a new view.
HomeView::HomeView(HomeModel& homeModel, HomeShortcutEditing shortcutEditing, Actions viewActions,
    AppSettings& appSettings, QWidget* parent)
    : QWidget(parent)
    , model(homeModel)
    , editing(std::move(shortcutEditing))
    , actions(std::move(viewActions))
    , settings(appSettings)
{
    setFixedSize(fixedWidth, fixedHeight);
    rebuild();
    connect(&Lang::shared(), &Lang::currentChanged, this, [this] { rebuild(); });
    // Labels and dividers keep the colours of the scheme they were made in.
    Appearance::follow(this, [this] { rebuild(); });
    connect(&model, &HomeModel::stateChanged, this, [this] { refresh(); });
    // A setting changed elsewhere (open at login from the status menu) shows at once. Others pass
    // by: an editor's first hint written while it opens must not rebuild and repaint all of Home.
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this, [this](const QVariant& key) {
        // The request goes through the model because buildStatus() reads the permission and the
        // login state from there. The view itself redraws when stateChanged arrives.
        if (showsSetting(key.toString()))
            model.refreshState();
    });
}

// Login has its own status row, the capture mode and folder feed afterCaptureLine(), and showHome
// is the footer switch. A newly displayed setting needs its key here, or a change made elsewhere
// stays unseen until some other refresh.
bool HomeView::showsSetting(const QString& key)
{
    using Keys = AppSettings::Keys;
    // No key: everything may have changed at once.
    return key.isEmpty() || key == Keys::launchAtLogin || key == Keys::afterCapture
        || key == Keys::saveFolderPath || key == Keys::showHome;
}

void HomeView::rebuild()
{
    // Deleting content deletes every widget below it, so tiles, recent, tip, mascot, status and
    // footer dangle until they are assigned again below. Nothing in between may call refresh().
    // Pointers taken earlier from captureTiles(), recentBlock() or tipCard() are stale after this
    // too.
    delete content;
    content = new QWidget(this);
    // The view has no layout of its own. Setting the geometry once is enough because the
    // constructor has already fixed the size.
    content->setGeometry(rect());
    auto* root = new QVBoxLayout(content);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* main = new QHBoxLayout;
    main->setContentsMargins(24, 34, 24, 14);
    main->setSpacing(18);
    auto* left = new QVBoxLayout;
    left->setSpacing(16);
    left->addWidget(buildHeader());
    // Starts out empty; the refresh() at the end of this method puts the rows in.
    status = new EdSurface(10);
    left->addWidget(status);
    tiles = new HomeCaptureTiles(
        editing, [this] { return model.granted(); }, actions.closeThenRun);
    left->addWidget(tiles);
    recent = new HomeRecentBlock(model);
    left->addWidget(recent);
    left->addStretch(1);
    auto* leftBox = new QWidget;
    // The right column gets what remains: 820 less two margins of 24, the gap of 18 and these 486
    // leaves 268.
    leftBox->setFixedWidth(486);
    leftBox->setLayout(left);
    left->setContentsMargins(0, 0, 0, 0);
    main->addWidget(leftBox, 0, Qt::AlignTop);

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(12);
    right->addWidget(new EdSurface(10, new HomeWhatsNewCard));
    tip = new HomeTipCard(model, actions.closeThenRun);
    right->addWidget(new EdSurface(10, tip));
    right->addStretch(1);
    main->addLayout(right, 1);
    root->addLayout(main, 1);

    footer = buildFooter();
    root->addWidget(footer);
    // Needs every member above in place, the footer included, since refresh() checks only content
    // for null.
    refresh();
    // A child created under a parent that is already visible stays hidden until shown, which is
    // the case on every rebuild of an open window.
    content->show();
}

QWidget* HomeView::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    mascot = new KivMascotView(model.granted() ? KivMood::ready : KivMood::error, 34, false);
    row->addWidget(mascot);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    auto* product = new QLabel(QStringLiteral("Vantle"));
    product->setFont(Theme::ui(18, Theme::Weight::bold));
    names->addWidget(product);
    auto* version = new QLabel(HomeWhatsNew::version());
    version->setFont(Theme::ui(11, Theme::Weight::regular));
    QPalette muted = version->palette();
    muted.setColor(QPalette::WindowText, Ed::textMuted().resolve(this));
    version->setPalette(muted);
    names->addWidget(version);
    row->addLayout(names);
    row->addStretch(1);
    return header;
}

void HomeView::refresh()
{
    if (!content)
        return;
    mascot->setMood(model.granted() ? KivMood::ready : KivMood::error);
    // The cast relies on rebuild() having made status an EdSurface; the member is declared only as
    // a QWidget.
    static_cast<EdSurface*>(status)->setContent(buildStatus());
    tiles->refresh();
    tip->refresh();
    // The switch is found by the object name buildFooter() gives it. When setChecked() changes the
    // state it also emits toggled, but the handler there sees that the setting already has this
    // value and writes nothing.
    if (auto* showHome = footer->findChild<QAbstractButton*>(QStringLiteral("homeShowSwitch")))
        showHome->setChecked(settings.showHome());
    // Labels without a colour of their own, such as the row titles, inherit this one from content.
    QPalette palette = content->palette();
    palette.setColor(QPalette::WindowText, Ed::text().resolve(this));
    content->setPalette(palette);
    update();
}

void HomeView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::background().resolve(this));
    // The footer's geometry is relative to content, which sits at the view's origin, so it can be
    // used here unconverted. The band runs from the footer's top to the bottom edge.
    if (footer)
        painter.fillRect(QRect(0, footer->geometry().top(), width(), height() - footer->geometry().top()),
            Ed::surface().resolve(this));
}
