/*
 * Builds a row of zoom buttons with a menu of levels and an optional line of key hints. Clicks
 * reach the canvas through the controller, which is looked up at the moment of the click, and the
 * zoom label is brought up to date by refresh, which reads the model. When the label's width or
 * the hints' visibility changes, the strip posts a layout request to its parent. The hint line
 * follows the settings notification and shortens itself to the width the row leaves it.
 */
#include "KivEditor/EditorChrome/ZoomHUD.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeHUDFrame.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorChrome/ChromeTextButton.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/Theme.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace ZoomHUDLocal {

// One line of key hints; on a narrow row it shows the hints that fit whole, never half of one (the
// whole line is its tooltip).
class HintLine : public QWidget {
public:
    HintLine(const QString& text, QWidget* parent)
        : QWidget(parent)
        , line(text)
    {
        setFont(Theme::ui(12, Theme::Weight::regular));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setMinimumWidth(0);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return { int(std::ceil(metrics.horizontalAdvance(line))) + 16, int(std::ceil(metrics.height())) };
    }
    // The zero width lets the row squeeze the hints away before the buttons lose room.
    QSize minimumSizeHint() const override { return { 0, sizeHint().height() }; }
    QString text() const { return line; }
    QString shownText() const { return fitted(rect().adjusted(8, 0, -8, 0).width()); }
    // Adds hints in order and stops at the first that would overflow. If "A · B" fits but "A · B ·
    // C" does not, the result is "A · B"; a shorter hint further on is not tried. When even the
    // first is too wide the result is empty.
    QString fitted(int width) const
    {
        const QFontMetricsF metrics(font());
        if (metrics.horizontalAdvance(line) <= width)
            return line;
        const QString gap = QStringLiteral(" · ");
        QString shown;
        for (const QString& part : line.split(gap)) {
            const QString longer = shown.isEmpty() ? part : shown + gap + part;
            if (metrics.horizontalAdvance(longer) > width)
                break;
            shown = longer;
        }
        return shown;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(Ed::textMuted().resolve(this));
        // The same 8 px insets as in shownText, so the text reported there is the text drawn here.
        const QRect room = rect().adjusted(8, 0, -8, 0);
        painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter, fitted(room.width()));
    }

private:
    QString line;
};

ChromeTextButton::Look plainLook()
{
    return { Theme::ui(12, Theme::Weight::medium), [](const QWidget* w) { return Ed::text().resolve(w); }, {},
        0, 9, 26 };
}

// The " · " between hints is what fitted splits on, so both languages need exactly that separator,
// and it must not occur within a hint.
QString hintText()
{
    using ChromeText::keys;
    return Lang::pick(QStringLiteral("%1 Copy · 1–7 Colour · [ ] Width · %2 Finish text · Space+drag Pan"),
        QStringLiteral("%1 Chép · 1–7 Màu · [ ] Nét · %2 Xong chữ · Space+kéo Di chuyển"))
        .arg(keys(Qt::ControlModifier, QStringLiteral("C")), keys(Qt::NoModifier, QStringLiteral("Return")));
}

} // namespace ZoomHUDLocal

ZoomHUD::ZoomHUD(EditorModel& editorModel, bool showHints, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    using namespace ZoomHUDLocal;
    using ChromeText::keys;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(4);
    // Wraps a canvas action as a click handler. It takes a plain function pointer, so the lambdas
    // passed in cannot capture anything. The canvas is asked for only once the controller and its
    // window are known to exist; otherwise the click does nothing.
    const auto onCanvas = [this](void (*run)(EditorCanvasAccess&)) {
        return [this, run] {
            EditorWindowController* controller = ChromeAccess::controller(model);
            if (controller && controller->window())
                run(controller->canvas());
        };
    };
    fit = new ChromeTextButton(keys(Qt::ControlModifier, QStringLiteral("1")) + u' '
            + Lang::pick(QStringLiteral("Fit"), QStringLiteral("Vừa")),
        plainLook(), this);
    KivTip::attach(fit, Lang::pick(QStringLiteral("Fit to window"), QStringLiteral("Vừa cửa sổ")), QString());
    connect(fit, &QAbstractButton::clicked, this, onCanvas([](EditorCanvasAccess& c) { c.fitToWindow(); }));

    // Starts without text; the refresh at the end of the constructor fills in the zoom.
    zoomLabel = new ChromeTextButton(QString(),
        { Theme::mono(12, Theme::Weight::medium), [](const QWidget* w) { return Ed::text().resolve(w); },
            [](const QWidget* w) { return Ed::line().resolve(w); }, 6, 9, 26 },
        this);
    KivTip::attach(zoomLabel, Lang::pick(QStringLiteral("Zoom"), QStringLiteral("Thu phóng")), QString());
    levels = new QMenu(this);
    for (const double level : ChromeText::zoomLevels) {
        QAction* action = levels->addAction(ChromeText::zoomPercent(level));
        // The level is captured by value, since the loop variable is gone by the time the entry is
        // chosen.
        connect(action, &QAction::triggered, this, [this, level] {
            EditorWindowController* controller = ChromeAccess::controller(model);
            if (controller && controller->window())
                controller->canvas().setZoom(level);
        });
    }
    // Opens the menu at the button's lower left corner; popup returns at once instead of waiting
    // for a choice.
    connect(zoomLabel, &QAbstractButton::clicked, this,
        [this] { levels->popup(zoomLabel->mapToGlobal(QPoint(0, zoomLabel->height()))); });

    actual = new ChromeTextButton(
        keys(Qt::ControlModifier, QStringLiteral("0")) + QStringLiteral(" 100%"), plainLook(), this);
    KivTip::attach(
        actual, Lang::pick(QStringLiteral("Actual size"), QStringLiteral("Kích thước thật")), QString());
    connect(actual, &QAbstractButton::clicked, this,
        onCanvas([](EditorCanvasAccess& c) { c.zoomToActualSize(); }));
    selection = new ChromeTextButton(keys(Qt::ControlModifier, QStringLiteral("2")) + u' '
            + Lang::pick(QStringLiteral("Selection"), QStringLiteral("Vùng chọn")),
        plainLook(), this);
    KivTip::attach(selection,
        Lang::pick(QStringLiteral("Zoom to selection"), QStringLiteral("Phóng vùng chọn")), QString());
    connect(selection, &QAbstractButton::clicked, this,
        onCanvas([](EditorCanvasAccess& c) { c.zoomToSelection(); }));
    hints = new HintLine(hintText(), this);
    hints->setToolTip(hintText());

    row->addWidget(fit);
    row->addWidget(zoomLabel);
    row->addWidget(actual);
    row->addWidget(selection);
    row->addWidget(hints, 1);
    // A child that was never hidden counts as visible to its parent, so true changes nothing here
    // and false hides the line.
    setShowHints(showHints);
    // The constructor's argument sets the starting state; later changes come from the settings.
    NotificationCenter::defaultCenter().observe(KivSettingsDidChange, this,
        [this](const QVariant&) { setShowHints(AppSettings::shared().showKeyHints()); });
    refresh();
}

void ZoomHUD::refresh()
{
    const int before = zoomLabel->sizeHint().width();
    zoomLabel->setLabel(ChromeText::zoomPercent(model.zoom()));
    // The event is posted, not sent, so the parent handles it after this call has returned. Qt's
    // event queue takes ownership of it, hence the plain new.
    if (zoomLabel->sizeHint().width() != before && parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

QString ZoomHUD::shownHints() const
{
    // The cast holds because the constructor makes hints a HintLine; the header knows it just as a
    // QWidget, the class being local to this file.
    return static_cast<const ZoomHUDLocal::HintLine*>(hints)->shownText();
}

// Asks relative to the strip, so the answer stays true while the strip itself is hidden and tells
// whether the hint line was switched off.
bool ZoomHUD::showsHints() const
{
    return hints->isVisibleTo(this);
}

void ZoomHUD::setShowHints(bool show)
{
    if (show == showsHints())
        return;
    hints->setVisible(show);
    if (parentWidget())
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
}

void ZoomHUD::paintEvent(QPaintEvent*)
{
    ChromeHUDFrame::paint(this, 10);
}
