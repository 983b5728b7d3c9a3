/*
 * Shows one onboarding step at a time above a navigation bar, and replaces the whole page whenever
 * something it depends on changes. The model, language, appearance, settings and shortcut notices
 * all lead to one deferred rebuild, which reads the model afresh. Buttons do not touch the model;
 * they call the given actions, and the page follows when the model reports a change. Colours of
 * labels are fixed while the page is built, so a new appearance needs a rebuild as well.
 */
#include "KivShell/Onboarding/WelcomeView.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Onboarding/WelcomeModel.h"
#include "KivShell/Onboarding/WelcomeSkipButton.h"
#include "Platform/NotificationCenter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace WelcomeViewLocal {

// The navigation bar's ground.
class NavigationBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Ed::surface().resolve(this)); }
};

// One capsule per step: the current one wide and in the accent colour.
class StepDots : public QWidget {
public:
    StepDots(int step, QWidget* parent)
        : QWidget(parent)
        , step(step)
    {
        // One wide capsule of 18, four small ones of 6 and four gaps of 6 make 66, whichever step
        // is current.
        setFixedSize(18 + 4 * 6 + 4 * 6, 6);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        double x = 0;
        for (int i = 0; i <= WelcomeModel::lastStep; ++i) {
            const double width = i == step ? 18 : 6;
            painter.setBrush(i == step ? Theme::accent() : Ed::line().resolve(this));
            painter.drawRoundedRect(QRectF(x, 0, width, 6), 3, 3);
            // Each capsule starts 6 after the end of the last, so those behind the wide one shift
            // by its extra 12.
            x += width + 6;
        }
    }

private:
    int step;
};

} // namespace WelcomeViewLocal

WelcomeView::WelcomeView(
    WelcomeModel& welcomeModel, Actions viewActions, AppSettings& appSettings, QWidget* parent)
    : QWidget(parent)
    , model(welcomeModel)
    , actions(std::move(viewActions))
    , settings(appSettings)
{
    setObjectName(QStringLiteral("KivWelcomeView"));
    setFixedSize(viewWidth, viewHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    connect(&model, &WelcomeModel::changed, this, &WelcomeView::scheduleRebuild);
    connect(&Lang::shared(), &Lang::currentChanged, this, &WelcomeView::scheduleRebuild);
    connect(&Appearance::shared(), &Appearance::changed, this, &WelcomeView::scheduleRebuild);
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The switches of the last step, the window's appearance and the shortcut chips.
    center.observe(KivSettingsDidChange, this, [this](const QVariant&) { scheduleRebuild(); });
    center.observe(KivHotkeysDidChange, this, [this](const QVariant&) { scheduleRebuild(); });
    // The first page is built at once, without waiting for the event loop.
    rebuild();
}

void WelcomeView::scheduleRebuild()
{
    // Several changes in a row share one rebuild: the first sets the flag and the timer, and the
    // rest return here.
    if (rebuildPending)
        return;
    rebuildPending = true;
    // After every observer of the same change has run (the window's scheme is set by another),
    // and never under the button whose click caused it.
    QTimer::singleShot(0, this, [this] {
        if (rebuildPending)
            rebuild();
    });
}

void WelcomeView::rebuild()
{
    // Cleared before building, so a change reported during the build can book another one.
    rebuildPending = false;
    if (page) {
        // Hiding takes the old page out of the layout's reckoning at once; its deletion waits for
        // the event loop, as one of its widgets may still be handling an event.
        page->hide();
        page->deleteLater();
    }
    // These point into the old page. A button the new page does not have must stay null, as
    // clickPrimary relies on it.
    primary = back = skip = nullptr;
    auto* fresh = new QWidget(this);
    auto* frame = new QVBoxLayout(fresh);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);

    stepArea = new QWidget(fresh);
    auto* column = new QVBoxLayout(stepArea);
    column->setContentsMargins(40, 36, 40, 16);
    // The step is kept for the whole page, so the content and the navigation are built for the
    // same one.
    builtStep = model.step();
    static constexpr int spacings[] = { 14, 20, 16, 14, 12 };
    // Clamping keeps the index inside the table for a step out of range; buildStep shows the
    // finish step for such a value.
    column->setSpacing(spacings[std::clamp(builtStep, 0, 4)]);
    // Equal stretches above and below centre the content vertically in the step area.
    column->addStretch(1);
    buildStep(column, stepArea);
    column->addStretch(1);
    frame->addWidget(stepArea, 1);
    frame->addWidget(buildNavigation(fresh));

    layout()->addWidget(fresh);
    page = fresh;
    fresh->show();
}

void WelcomeView::buildStep(QBoxLayout* column, QWidget* parent)
{
    switch (builtStep) {
    case 0:
        return buildLanguageStep(column, parent);
    case 1:
        return buildPermissionStep(column, parent);
    case 2:
        return buildCaptureStep(column, parent);
    case 3:
        return buildGrabStep(column, parent);
    default:
        return buildFinishStep(column, parent);
    }
}

bool WelcomeView::goalMet() const
{
    // Steps without a goal of their own count as met, so the first and last always offer the
    // primary button.
    switch (model.step()) {
    case 1:
        return model.granted();
    case 2:
        return model.captureDone();
    case 3:
        return model.ocrDone();
    default:
        return true;
    }
}

QWidget* WelcomeView::buildNavigation(QWidget* parent)
{
    auto* bar = new WelcomeViewLocal::NavigationBar(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(24, 16, 24, 16);
    row->setSpacing(8);
    // The click handlers copy this number, so a click acts on the page it was made for even if the
    // model has moved on and the rebuild is still waiting.
    const int step = builtStep;
    row->addWidget(new WelcomeViewLocal::StepDots(step, bar), 0, Qt::AlignVCenter);
    row->addStretch(1);
    // The first step has nothing to go back to.
    if (step >= 1) {
        auto* button = new EdButton(Lang::pick(QStringLiteral("Back"), QStringLiteral("Quay lại")),
            KivButtonKind::secondary, 32, bar);
        button->setObjectName(QStringLiteral("back"));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, step] {
            if (actions.onSelectStep)
                actions.onSelectStep(step - 1);
        });
        row->addWidget(button);
        back = button;
    }
    if (step <= 3) {
        auto* button
            = new WelcomeSkipButton(Lang::pick(QStringLiteral("Skip"), QStringLiteral("Bỏ qua")), bar);
        button->setObjectName(QStringLiteral("skip"));
        connect(button, &QAbstractButton::clicked, this, [this, step] {
            // Skipping the language step ends the whole onboarding, while skipping steps 1 to 3
            // only moves on by one.
            if (step == 0) {
                if (actions.finish)
                    actions.finish();
            } else if (actions.onSelectStep) {
                actions.onSelectStep(step + 1);
            }
        });
        row->addWidget(button);
        skip = button;
    }
    // While the goal is unmet there is no primary button at all. Meeting it changes the model, and
    // the rebuild that follows adds the button.
    if (goalMet()) {
        const QString text = step >= 4 ? Lang::pick(QStringLiteral("Get started"), QStringLiteral("Bắt đầu"))
                                       : Lang::pick(QStringLiteral("Continue"), QStringLiteral("Tiếp tục"));
        auto* button = new EdButton(text, KivButtonKind::primary, 32, bar);
        button->setObjectName(QStringLiteral("primary"));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, step] {
            // The last step finishes; earlier ones go to the next.
            if (step >= 4) {
                if (actions.finish)
                    actions.finish();
            } else if (actions.onSelectStep) {
                actions.onSelectStep(step + 1);
            }
        });
        row->addWidget(button);
        primary = button;
    }
    return bar;
}

bool WelcomeView::clickPrimary()
{
    // Returns false without clicking when the goal is unmet or the button is hidden or disabled,
    // so the caller learns whether anything happened.
    if (!primary || !primary->isVisible() || !primary->isEnabled())
        return false;
    primary->click();
    return true;
}

QLabel* WelcomeView::label(const QString& text, const QFont& font, const QColor& color, bool wrap,
    Qt::Alignment alignment, int maxWidth, QWidget* parent)
{
    auto* made = new QLabel(text, parent);
    made->setFont(font);
    // Markup in the text is shown as typed; a QLabel would otherwise guess the format.
    made->setTextFormat(Qt::PlainText);
    // The width the label needs on one line, as it measures itself.
    const int natural = made->sizeHint().width() + 1;
    // Set only after measuring, because a wrapping label no longer reports its one-line width.
    made->setWordWrap(wrap);
    made->setAlignment(alignment);
    QPalette palette = made->palette();
    // WindowText is the palette role a QLabel draws its text in by default.
    palette.setColor(QPalette::WindowText, color);
    made->setPalette(palette);
    // A wrapping text that is centred gets its width here: a layout would give it only the width
    // of its size hint and cut what wraps below.
    if (wrap && maxWidth > 0) {
        // With a limit of 400, a text of 250 gets 250 and one line, while a text of 700 gets 400
        // and the height its wrapped lines need.
        const int width = std::min(natural, maxWidth);
        made->setFixedSize(width, made->heightForWidth(width));
    } else if (maxWidth > 0) {
        made->setMaximumWidth(maxWidth);
    }
    return made;
}

QLabel* WelcomeView::title(const QString& text, QWidget* parent)
{
    // The 80 taken off are the step column's side margins, 40 each.
    return label(text, Theme::nsUIFont(24, Theme::Weight::bold), Ed::text().resolve(this), true,
        Qt::AlignCenter, viewWidth - 80, parent);
}

void WelcomeView::paintEvent(QPaintEvent*)
{
    // Covers the whole view first; the page and its children are painted over it.
    QPainter(this).fillRect(rect(), Ed::background().resolve(this));
}
