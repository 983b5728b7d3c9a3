/*
 * Builds the title bar as one row of three groups: export buttons with the drag tile, the name
 * with its badge, and the readouts at the right edge. Buttons act through the window controller,
 * which is looked up at each click, while the size readout writes straight to the model. Nothing
 * here listens to the model, so the owner has to call refresh() after a change. Tooltips are
 * chosen during construction, so another language needs a new bar.
 */
#include "KivEditor/EditorChrome/EditorTitleBar.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeRule.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorChrome/DragTile.h"
#include "KivEditor/EditorChrome/EditorTitleName.h"
#include "KivEditor/EditorChrome/ReadoutButton.h"
#include "KivEditor/EditorChrome/TitleColorButton.h"
#include "KivEditor/EditorChrome/UnsavedBadge.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/IconToolButton.h"

#include <QHBoxLayout>
#include <QPainter>

namespace EditorTitleBarLocal {

// One export button. Both function members are plain pointers, which works because the lambdas in
// actions() capture nothing; the controller arrives as an argument instead.
struct Action {
    SVGIcon (*icon)(double);
    QString help;
    void (*run)(EditorWindowController&);
};

// The buttons in their order from left to right. The list is made afresh on each call, not kept in
// a static, so the texts follow the language of that moment. Where a text has two shortcuts, both
// go into a single arg() call, which fills %1 and %2 in one pass.
QList<Action> actions()
{
    using ChromeText::keys;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    const auto alt = Qt::AltModifier;
    return {
        { EditorIcons::copy,
            Lang::pick(QStringLiteral("Copy and close (%1) · %2 keeps the window"),
                QStringLiteral("Chép và đóng (%1) · %2 chép, giữ cửa sổ"))
                .arg(keys(ctrl, QStringLiteral("C")), keys(ctrl | shift, QStringLiteral("C"))),
            [](EditorWindowController& c) { c.copyImage(true, true, false); } },
        { EditorIcons::save,
            Lang::pick(
                QStringLiteral("Save (%1) · %2 save and close"), QStringLiteral("Lưu (%1) · %2 lưu rồi đóng"))
                .arg(keys(ctrl, QStringLiteral("S")), keys(ctrl | alt, QStringLiteral("S"))),
            [](EditorWindowController& c) { c.save(); } },
        { EditorIcons::pin, Lang::pick(QStringLiteral("Pin on screen"), QStringLiteral("Ghim ảnh nổi")),
            [](EditorWindowController& c) { c.pinToScreen(); } },
        { EditorIcons::shareLink,
            Lang::pick(QStringLiteral("Copy share link — free, expires (%1)"),
                QStringLiteral("Chép link chia sẻ — miễn phí, tự hết hạn (%1)"))
                .arg(keys(ctrl | shift, QStringLiteral("E"))),
            [](EditorWindowController& c) { c.copyShareLink(); } },
        { EditorIcons::upload,
            Lang::pick(
                QStringLiteral("Upload and copy link (%1)"), QStringLiteral("Upload và chép link (%1)"))
                .arg(keys(ctrl, QStringLiteral("E"))),
            [](EditorWindowController& c) { c.uploadAndCopyLink(); } },
    };
}

} // namespace EditorTitleBarLocal

EditorTitleBar::EditorTitleBar(EditorModel& editorModel, QWidget* parent)
    : QWidget(parent)
    , model(editorModel)
{
    setFixedHeight(48);
    setAutoFillBackground(false);
    auto* row = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the last pixel row, where paintEvent() draws
    // the separator line.
    row->setContentsMargins(14, 0, 14, 1);
    row->setSpacing(8);

    auto* actionGroup = new QHBoxLayout();
    actionGroup->setSpacing(2);
    // The namespace is spelled out because the member list of the same name would hide the
    // function.
    for (const auto& action : EditorTitleBarLocal::actions()) {
        auto run = action.run;
        // The lambda copies only the function pointer, as the action list is gone once the loop
        // ends. Without a controller a click does nothing.
        auto* button = new IconToolButton(
            false, action.help, 32, std::nullopt,
            [this, run] {
                if (EditorWindowController* controller = ChromeAccess::controller(model))
                    run(*controller);
            },
            action.icon(18), this);
        actions.append(button);
        actionGroup->addWidget(button);
    }
    actionGroup->addWidget(new ChromeRule(1, 22, 6, this));
    tile = new DragTile(model, this);
    actionGroup->addWidget(tile);
    row->addLayout(actionGroup);

    auto* nameGroup = new QHBoxLayout();
    nameGroup->setSpacing(8);
    nameGroup->setContentsMargins(6, 0, 0, 0);
    name = new EditorTitleName(model, this);
    badge = new UnsavedBadge(this);
    nameGroup->addWidget(name);
    nameGroup->addWidget(badge);
    row->addLayout(nameGroup);

    // The flexible space between the name and the readouts, never under 12 px.
    row->addSpacing(12 - 8);
    // The 4 px above and the row's own spacing of 8 make up the 12. The stretch takes all the
    // width left over, which pushes the readouts to the right.
    row->addStretch(1);
    auto* readouts = new QHBoxLayout();
    readouts->setSpacing(14);
    color = new TitleColorButton(model, this);
    readouts->addWidget(color);
    readouts->addWidget(new ChromeRule(1, 22, 0, this));
    sizeButton = new ReadoutButton(this);
    sizeButton->setToolTip(
        Lang::pick(QStringLiteral("Click to switch pt ↔ px"), QStringLiteral("Bấm để đổi pt ↔ px")));
    connect(sizeButton, &QAbstractButton::clicked, this, [this] { model.setUnitPx(!model.unitPx()); });
    readouts->addWidget(sizeButton);
    readouts->addWidget(new ChromeRule(1, 22, 0, this));
    zoomButton = new ReadoutButton(this);
    zoomButton->setToolTip(Lang::pick(
        QStringLiteral("Zoom — click to fit (%1)"), QStringLiteral("Thu phóng — bấm để vừa cửa sổ (%1)"))
                               .arg(ChromeText::keys(Qt::ControlModifier, QStringLiteral("1"))));
    // Fitting needs a live window, so the click is dropped without one. The user-zoomed mark is
    // cleared before the fit, and the rectangle runs from the origin over the document's full
    // pixel size, whatever part is in view.
    connect(zoomButton, &QAbstractButton::clicked, this, [this] {
        EditorWindowController* controller = ChromeAccess::controller(model);
        if (!controller || !controller->window())
            return;
        EditorCanvasAccess& canvas = controller->canvas();
        canvas.setUserZoomed(false);
        canvas.fitRect(QRectF(QPointF(0, 0), model.document()->pixelSize()), std::nullopt, 1);
    });
    readouts->addWidget(zoomButton);
    row->addLayout(readouts);
    // Last in the constructor, since it writes to the badge, name, colour and readout widgets
    // created above.
    refresh();
}

// Expects the model to have a document and the document a shot; neither is checked. Texts are set
// anew on every call, so calling it more often than needed does no harm to the state.
void EditorTitleBar::refresh()
{
    const EditorDocument& document = *model.document();
    badge->setVisible(ChromeText::showsUnsavedBadge(document.documentURL().has_value(), document.isDirty()));
    name->refresh();
    color->refresh();
    sizeButton->setTexts(model.imageSizeText(), ChromeText::sizeCaption(document.shot()->scale));
    zoomButton->setTexts(ChromeText::zoomPercent(model.zoom()),
        Lang::pick(QStringLiteral("Zoom"), QStringLiteral("Thu phóng")));
}

void EditorTitleBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Ed::background().resolve(this));
    // Drawn over the background in the bottom row: at the fixed height of 48 that is y = 47.
    painter.fillRect(QRect(0, height() - 1, width(), 1), Ed::line().resolve(this));
}
