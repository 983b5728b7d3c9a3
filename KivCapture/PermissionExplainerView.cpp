/*
 * Lays out the explainer's texts and two buttons, and keeps them in step with language and
 * appearance. The constructor builds labels and buttons without text, then calls retranslate() and
 * recolor(), which the change signals call again later, so each text and colour is set in one
 * place. Keyboard answers are sent through the buttons' own click(), so mouse and keys reach the
 * same callbacks. The view paints its own background and holds no state about the answer; its
 * owner closes the window.
 */
#include "KivCapture/PermissionExplainerView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdKbd.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivButton.h"
#include "KivKit/UI/KivMascotView.h"
#include "KivKit/UI/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

PermissionExplainerView::PermissionExplainerView(
    std::function<void()> open, std::function<void()> later, QWidget* parent)
    : QWidget(parent)
    , open(std::move(open))
    , later(std::move(later))
{
    setFixedWidth(width);
    // The view must be able to take focus, since Return and Escape are handled in its own
    // keyPressEvent; the explainer makes it the window's focus proxy.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(14);
    column->setContentsMargins(24, 34, 24, 20);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new KivMascotView(KivMood::ready, 44, true, this), 0, Qt::AlignVCenter);
    auto* headings = new QVBoxLayout;
    headings->setSpacing(2);
    title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(Theme::nsFont(Theme::TextStyle::title));
    subtitle = new QLabel(this);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setFont(Theme::nsFont(Theme::TextStyle::body));
    headings->addWidget(title);
    headings->addWidget(subtitle);
    // The stretch of 1 gives the headings all the width the mascot leaves over.
    header->addLayout(headings, 1);
    column->addLayout(header);

    auto* stepList = new QVBoxLayout;
    stepList->setSpacing(8);
    // Each row is a number badge and a wrapping label. The badge is aligned to the top, so it
    // stays beside the first line when the text runs to several. The index counts from 0 while
    // badges and object names count from 1: steps[0] is "step1".
    for (int i = 0; i < 3; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(10);
        row->addWidget(new EdKbd(QString::number(i + 1), this), 0, Qt::AlignTop);
        steps[i] = new QLabel(this);
        steps[i]->setObjectName(QStringLiteral("step%1").arg(i + 1));
        steps[i]->setFont(Theme::nsFont(Theme::TextStyle::body));
        steps[i]->setWordWrap(true);
        row->addWidget(steps[i], 1);
        stepList->addLayout(row);
    }
    column->addLayout(stepList);

    note = new QLabel(this);
    note->setObjectName(QStringLiteral("note"));
    note->setFont(Theme::nsFont(Theme::TextStyle::caption));
    note->setWordWrap(true);
    column->addWidget(note);

    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes both buttons to the right edge.
    buttons->addStretch(1);
    laterButton = new KivButton(QString(), KivButtonKind::secondary, true, 32, this);
    laterButton->setObjectName(QStringLiteral("later"));
    openButton = new KivButton(QString(), KivButtonKind::primary, true, 32, this);
    openButton->setObjectName(QStringLiteral("open"));
    buttons->addWidget(laterButton);
    buttons->addWidget(openButton);
    column->addLayout(buttons);

    // Through the members, not copies: an action may end this view.
    connect(laterButton, &QAbstractButton::clicked, this, [this] { this->later(); });
    connect(openButton, &QAbstractButton::clicked, this, [this] { this->open(); });
    // Both shared objects outlive this view; with the view as receiver, Qt drops the connections
    // when it is destroyed.
    connect(&Lang::shared(), &Lang::currentChanged, this, &PermissionExplainerView::retranslate);
    connect(&Appearance::shared(), &Appearance::changed, this, &PermissionExplainerView::recolor);
    // Comes after all labels and buttons exist, because both functions use them without null
    // checks.
    retranslate();
    recolor();
}

// Sets every text again from its English and Vietnamese pair, so it can run any number of times. A
// new text needs its line here, not in the constructor, or it would not follow a language change.
void PermissionExplainerView::retranslate()
{
    title->setText(Lang::pick(QStringLiteral("Vantle needs access to the screen"),
        QStringLiteral("Vantle cần quyền truy cập màn hình")));
    subtitle->setText(Lang::pick(QStringLiteral("Required to capture anything on screen"),
        QStringLiteral("Bắt buộc để chụp bất cứ thứ gì trên màn hình")));
    steps[0]->setText(Lang::pick(
        QStringLiteral("Click “Open system settings”."), QStringLiteral("Bấm “Mở cài đặt hệ thống”.")));
    steps[1]->setText(Lang::pick(
        QStringLiteral("Allow Vantle to record the screen in the privacy settings of your desktop."),
        QStringLiteral("Cho phép Vantle ghi màn hình trong phần quyền riêng tư của cài đặt hệ thống.")));
    steps[2]->setText(Lang::pick(QStringLiteral("Quit and reopen Vantle if the system asks you to."),
        QStringLiteral("Thoát và mở lại Vantle nếu hệ thống yêu cầu.")));
    note->setText(Lang::pick(
        QStringLiteral(
            "The system calls it “screen recording”, even for a single screenshot. Vantle reads the "
            "screen only when you take a shot, never records video in the background, and uploads "
            "nothing unless you press Share."),
        QStringLiteral(
            "Hệ thống gọi là “ghi màn hình”, kể cả khi chỉ chụp một tấm. Vantle chỉ đọc màn hình khi "
            "bạn bấm chụp, không quay video chạy ngầm, và không tải gì lên trừ khi bạn bấm Chia sẻ.")));
    laterButton->setText(Lang::pick(QStringLiteral("Later"), QStringLiteral("Để sau")));
    openButton->setText(
        Lang::pick(QStringLiteral("Open system settings"), QStringLiteral("Mở cài đặt hệ thống")));
    // The new captions can differ in width, so the layout is told to ask the buttons for their
    // size hints again.
    laterButton->updateGeometry();
    openButton->updateGeometry();
}

// Resolves each colour against this widget and writes it into the labels' palettes. The stored
// results do not change by themselves, so this must run again whenever the appearance may have
// changed.
void PermissionExplainerView::recolor()
{
    const auto paint = [this](QLabel* label, const Ed::DynamicColor& color) {
        // Starts from the label's own palette, so only the text colour is replaced.
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color.resolve(this));
        label->setPalette(palette);
    };
    paint(title, Ed::text());
    paint(subtitle, Ed::textMuted());
    for (QLabel* step : steps)
        paint(step, Ed::text());
    paint(note, Ed::textMuted());
    // The background is resolved during painting, so a repaint is enough to renew it.
    update();
}

void PermissionExplainerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::surface().resolve(this));
}

void PermissionExplainerView::keyPressEvent(QKeyEvent* event)
{
    // Return is the default answer, Escape the cancel answer, wherever the focus is in the window.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        // Key_Return is the main key and Key_Enter the one on the keypad, which arrives with
        // KeypadModifier; that is why the modifier is let through above. Ctrl+Return matches
        // neither case and goes to the base class.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            openButton->click();
            // Returns without touching a member: the click may have started the end of this view.
            return;
        }
        if (event->key() == Qt::Key_Escape) {
            laterButton->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Colours are resolved once more at this point, as the appearance in force when the view is shown
// may differ from the one at construction.
void PermissionExplainerView::showEvent(QShowEvent* event)
{
    recolor();
    QWidget::showEvent(event);
}

// Recolouring from here does not loop: recolor() sets palettes on the child labels only, and their
// change events go to them, not to this view.
void PermissionExplainerView::changeEvent(QEvent* event)
{
    // A new appearance arrives as a palette or style change of the window.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange
        || event->type() == QEvent::ParentChange)
        recolor();
    QWidget::changeEvent(event);
}
