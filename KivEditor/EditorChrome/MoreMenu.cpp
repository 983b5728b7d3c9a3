/*
 * Builds the popover as one vertical stack: first a grid of tool buttons, if tools were passed,
 * then the rows of a fixed table of sections. Each table row pairs an icon, a title and a shortcut
 * with a command that takes the window controller. A tool button sets the tool on the model and
 * then calls `close`; a row hands the model, `close` and its command to ChromeAccess::dispatch.
 * The click handlers hold the model by reference, so it must outlive the menu.
 */
#include "KivEditor/EditorChrome/MoreMenu.h"

#include "KivEditor/EditorChrome/ChromeAccess.h"
#include "KivEditor/EditorChrome/ChromeRule.h"
#include "KivEditor/EditorChrome/ChromeSquareButton.h"
#include "KivEditor/EditorChrome/ChromeText.h"
#include "KivEditor/EditorChrome/EditorToolRow.h"
#include "KivEditor/EditorChrome/MenuRow.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/KivTip.h"
#include "KivKit/UI/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace MoreMenuLocal {

using Command = std::function<void(EditorWindowController&)>;

// The icon is a function of the size, not a finished icon, so the table leaves the size to the
// code that builds the row. A shortcut of nullopt marks a command without one.
struct Row {
    SVGIcon (*icon)(double);
    QString title;
    std::optional<QString> shortcut;
    Command command;
};

struct Section {
    QString header;
    QList<Row> rows;
};

// Makes the command for either sheet. The flag is copied into the closure, because the command
// runs long after this function has returned.
Command showSheet(bool resize)
{
    return [resize](EditorWindowController& controller) {
        // Stands before the window check, so text editing ends even when there is no window and no
        // sheet opens.
        controller.canvas().endTextEditing();
        if (!controller.window())
            return;
        // Read when the command runs, not when the menu is built. If it is empty, the command
        // stops here without opening anything.
        const auto present
            = resize ? EditorWindowController::resizeSheet : EditorWindowController::expandSheet;
        if (present)
            present(controller);
    };
}

// The table is built again on each call, so every new menu picks its titles afresh. The order here
// is the order on screen.
QList<Section> sections()
{
    using ChromeText::keys;
    const auto ctrl = Qt::ControlModifier;
    return {
        { Lang::pick(QStringLiteral("IMAGE"), QStringLiteral("ẢNH")),
            {
                { EditorIcons::appendCapture,
                    Lang::pick(QStringLiteral("Append a capture"), QStringLiteral("Ghép thêm ảnh chụp")),
                    keys(ctrl, QStringLiteral("A")),
                    [](EditorWindowController& c) { c.startAppendCapture(); } },
                { EditorIcons::pasteOnTop,
                    Lang::pick(QStringLiteral("Paste image on top (compare)"),
                        QStringLiteral("Dán ảnh chồng lên (so sánh)")),
                    keys(ctrl, QStringLiteral("V")), [](EditorWindowController& c) { c.pasteImageOnTop(); } },
                { EditorIcons::previousShot,
                    Lang::pick(QStringLiteral("Reopen previous shot"), QStringLiteral("Mở lại ảnh trước đó")),
                    keys(ctrl, QStringLiteral("[")),
                    [](EditorWindowController& c) { c.openPreviousShot(); } },
            } },
        { Lang::pick(QStringLiteral("CANVAS"), QStringLiteral("KHUNG ẢNH")),
            {
                { EditorIcons::rotate, Lang::pick(QStringLiteral("Rotate 90°"), QStringLiteral("Xoay 90°")),
                    keys(ctrl, QStringLiteral("R")), [](EditorWindowController& c) { c.rotateClockwise(); } },
                { EditorIcons::resize,
                    Lang::pick(QStringLiteral("Resize image…"), QStringLiteral("Đổi kích thước…")),
                    keys(ctrl | Qt::AltModifier, QStringLiteral("I")), showSheet(true) },
                { EditorIcons::expandCanvas,
                    Lang::pick(QStringLiteral("Expand canvas (max %1 pt)"),
                        QStringLiteral("Nới khung vẽ (tối đa %1 pt)"))
                        .arg(Lang::number(6000)),
                    std::nullopt, showSheet(false) },
            } },
        { Lang::pick(QStringLiteral("EXPORT"), QStringLiteral("XUẤT")),
            {
                { EditorIcons::beforeAfter,
                    Lang::pick(QStringLiteral("GIF before / after"), QStringLiteral("GIF trước / sau")),
                    std::nullopt,
                    [](EditorWindowController& c) {
                        // The hook is optional: when it is set it does all the work, and when it
                        // is empty the click is answered with an error toast.
                        if (const auto gif = EditorHooks::shared().gifBeforeAfter) {
                            gif(c);
                            return;
                        }
                        EditorWindowController::toast(
                            Lang::pick(QStringLiteral("GIF before / after is not available"),
                                QStringLiteral("Chưa có tính năng GIF trước / sau")),
                            std::nullopt, KivMood::error);
                    } },
                { EditorIcons::saveElsewhere,
                    Lang::pick(QStringLiteral("Save elsewhere…"), QStringLiteral("Lưu ra chỗ khác…")),
                    keys(ctrl | Qt::ShiftModifier, QStringLiteral("S")),
                    [](EditorWindowController& c) { c.saveAs(); } },
                { EditorIcons::print, Lang::pick(QStringLiteral("Print…"), QStringLiteral("In…")),
                    keys(ctrl, QStringLiteral("P")), [](EditorWindowController& c) { c.printImage(); } },
            } },
    };
}

// The muted colour is resolved against the menu and put in the label's palette under WindowText,
// the role a QLabel draws its text with.
QLabel* header(const QString& text, QWidget* menu)
{
    auto* label = new QLabel(text, menu);
    QFont font = Theme::ui(11, Theme::Weight::semibold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Ed::textMuted().resolve(menu));
    label->setPalette(palette);
    label->setContentsMargins(10, 6, 10, 4);
    return label;
}

} // namespace MoreMenuLocal

MoreMenu::MoreMenu(
    EditorModel& model, std::function<void()> close, const QList<EditorTool>& tools, QWidget* parent)
    : QWidget(parent)
{
    setMinimumWidth(280);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(6, 6, 6, 6);
    stack->setSpacing(0);
    // True until something stands in the stack. It puts a rule between groups but not above the
    // topmost one: without tools the IMAGE section starts bare, with tools it gets a rule.
    bool first = true;
    if (!tools.isEmpty()) {
        auto* header
            = MoreMenuLocal::header(Lang::pick(QStringLiteral("TOOLS"), QStringLiteral("CÔNG CỤ")), this);
        headerTexts << header->text();
        stack->addWidget(header);
        auto* grid = new QGridLayout();
        grid->setContentsMargins(6, 0, 6, 4);
        grid->setSpacing(2);
        const int perRow = 6;
        for (int i = 0; i < tools.size(); ++i) {
            const EditorTool tool = tools[i];
            auto* button = new ChromeSquareButton(EditorTools::icon(tool), EditorToolRow::toolLook(), this);
            button->setSelected(model.tool() == tool);
            KivTip::attach(button, EditorTools::title(tool), EditorTools::shortcut(tool));
            // `close` and `tool` are copied, as both locals are gone by the time of a click. The
            // tool is set before `close` runs, so the choice is stored whatever closing does to
            // the menu.
            connect(button, &QAbstractButton::clicked, this, [&model, close, tool] {
                model.setTool(tool);
                if (close)
                    close();
            });
            toolList.append(button);
            // Fills the grid row by row: with 6 to a row, index 7 lands in row 1, column 1.
            grid->addWidget(button, i / perRow, i % perRow);
        }
        // Column 6 lies just past the last button column, which is 5. Being the only one with a
        // stretch, it takes the spare width and keeps the buttons packed to the left.
        grid->setColumnStretch(perRow, 1);
        stack->addLayout(grid);
        first = false;
    }
    for (const auto& section : MoreMenuLocal::sections()) {
        if (!first) {
            auto* rule = ChromeRule::horizontal(this);
            stack->addSpacing(4);
            // The rule gets its own layout only for the inset of 6 at either side, since the
            // stack's rows run the full width.
            auto* line = new QHBoxLayout();
            line->setContentsMargins(6, 0, 6, 0);
            line->addWidget(rule);
            stack->addLayout(line);
            stack->addSpacing(4);
        }
        first = false;
        headerTexts << section.header;
        stack->addWidget(MoreMenuLocal::header(section.header, this));
        for (const auto& row : section.rows) {
            auto* button = new MenuRow(row.icon(16), row.title, std::nullopt, row.shortcut, this);
            // The command is copied into the handler because the table is a temporary that is gone
            // once the loop ends.
            QObject::connect(button, &QAbstractButton::clicked, this,
                [&model, close, command = row.command] { ChromeAccess::dispatch(model, close, command); });
            stack->addWidget(button);
        }
    }
}

// Finds the rows by type among the direct children, so no separate list has to be kept. It depends
// on each row being created with the menu as its parent, and yields them in order of creation,
// which is menu order.
QList<MenuRow*> MoreMenu::rows() const
{
    return findChildren<MenuRow*>(Qt::FindDirectChildrenOnly);
}

void MoreMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor fill = Ed::background().resolve(this);
    // Leaves the fill slightly see-through, at 97% opacity.
    fill.setAlphaF(0.97);
    painter.fillRect(rect(), fill);
}
