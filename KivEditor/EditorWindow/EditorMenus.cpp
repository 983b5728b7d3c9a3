/*
 * Lays out the rows of the editor's menus: titles in two languages, keys, icons and check marks.
 * newMenu hands each menu to the shared EditorMenuTarget, and item makes a row that carries its
 * command tag and reports to the same target, so no builder holds any behaviour. Cut and Enter
 * Full Screen are the exceptions: they are added by hand, without a tag, and have their own
 * connect calls. The ✦ Kiv menu gets its rows from the target instead of from a list here. Titles
 * are chosen while a menu is built, so another language needs the menus built again.
 */
#include "KivEditor/EditorWindow/EditorMenus.h"

#include "KivEditor/EditorTool.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivEditor/EditorWindow/EditorMenuCommand.h"
#include "KivEditor/EditorWindow/EditorMenuTarget.h"
#include "KivKit/Language/Lang.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

namespace EditorMenusLocal {

// Both texts are decoded as UTF-8, which the Vietnamese literals need; Latin-1 would garble their
// accents.
QString pick(const char* en, const char* vi)
{
    return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
}

// A title as menus show it: "&" is an ampersand, not the mark of a mnemonic.
QString menuText(const QString& title)
{
    // Works on a copy, since replace changes the string in place. "Copy & Keep Editing" becomes
    // "Copy && Keep Editing", which Qt draws with one ampersand; left single, it would vanish and
    // mark a mnemonic.
    QString text = title;
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A menu whose items the shared target validates and retitles each time it opens.
QMenu* newMenu(const QString& title, QWidget* parent)
{
    // The parent owns the menu. With a null parent the caller has to delete it.
    auto* menu = new QMenu(title, parent);
    // QMenu leaves the tooltips of its actions hidden unless told otherwise.
    menu->setToolTipsVisible(true);
    EditorMenuTarget::shared().attach(menu);
    return menu;
}

// Makes one tagged row and returns it, so that callers can add what only some rows need: a check
// mark, a represented object or an unbound key text. An empty key leaves the row without a
// shortcut, and a null symbol leaves it without an icon.
QAction* item(QMenu* menu, const QString& title, EditorMenuCommand command, const QKeySequence& key = {},
    const char* symbol = nullptr)
{
    QAction* action = menu->addAction(menuText(title));
    action->setData(EditorMenuCommands::tag(command));
    // Kept with its ampersands already doubled, so it can go to setText as it stands; a second
    // pass through menuText would show two of them. It also stays free of the tab and key text
    // that setTitleWithShortcut adds to the visible title.
    action->setProperty(EditorMenus::editorTitleProperty, menuText(title));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // Each window builds its own set of menus, so the same key exists once per window.
        // Limiting it to the active window keeps those copies from becoming ambiguous, in which
        // case Qt would trigger none of them.
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (symbol)
        action->setIcon(EditorIcons::menuImage(QString::fromLatin1(symbol), 16));
    // Comes after the tag and title are set, so the target receives a row that is already
    // complete.
    EditorMenuTarget::shared().connectAction(action);
    return action;
}

// Makes a sequence of a single chord. Rows that take no key pass {} instead, which item sees as
// empty.
QKeySequence keys(QKeyCombination combination)
{
    return QKeySequence(combination);
}

} // namespace EditorMenusLocal

namespace EditorMenus {

using EditorMenusLocal::item;
using EditorMenusLocal::keys;
using EditorMenusLocal::newMenu;
using EditorMenusLocal::pick;

// Replaces the whole text of the action, so callers pass the plain title again. It must not be
// action->text(), whose ampersands are already doubled. The key is only drawn: nothing here makes
// it trigger the action.
void setTitleWithShortcut(QAction* action, const QString& title, const QString& shortcut)
{
    // Qt draws the text after a tab in the shortcut column, where bound shortcuts stand too.
    action->setText(EditorMenusLocal::menuText(title) + QLatin1Char('\t') + shortcut);
}

// Rows are grouped under section headings, and the order of the calls is the order on screen.
// Related commands share a letter and differ by modifier: Ctrl+S saves, Ctrl+Shift+S saves
// elsewhere and Ctrl+Alt+S saves and closes. A new key must not repeat one used in another menu of
// the window, or the two shortcuts become ambiguous.
QMenu* imageMenu(QWidget* parent)
{
    QMenu* menu = newMenu(pick("Image", "Ảnh"), parent);
    menu->addSection(pick("Share", "Chia sẻ"));
    item(menu, pick("Copy Image", "Chép ảnh"), EditorMenuCommand::copyImage, keys(Qt::CTRL | Qt::Key_C),
        "doc.on.doc");
    item(menu, pick("Copy & Keep Editing", "Chép, vẫn giữ cửa sổ"), EditorMenuCommand::copyKeepEditing,
        keys(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    item(menu, pick("Copy Share Link", "Chép link chia sẻ"), EditorMenuCommand::copyShareLink,
        keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E), "link.badge.plus");
    item(menu, pick("Upload & Copy Link", "Tải lên, chép link"), EditorMenuCommand::uploadAndCopyLink,
        keys(Qt::CTRL | Qt::Key_E), "link");
    item(menu, pick("Pin to Screen", "Ghim lên màn hình"), EditorMenuCommand::pinToScreen, {}, "pin");
    menu->addSeparator();
    menu->addSection(pick("Save", "Lưu"));
    item(menu, pick("Save", "Lưu"), EditorMenuCommand::save, keys(Qt::CTRL | Qt::Key_S),
        "square.and.arrow.down");
    item(menu, pick("Save Elsewhere…", "Lưu ra chỗ khác…"), EditorMenuCommand::saveElsewhere,
        keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    item(menu, pick("Save & Close", "Lưu rồi đóng"), EditorMenuCommand::saveAndClose,
        keys(Qt::CTRL | Qt::ALT | Qt::Key_S));
    item(menu, pick("GIF Before / After…", "GIF trước / sau…"), EditorMenuCommand::gifBeforeAfter, {},
        "photo.stack");
    item(menu, pick("Print…", "In…"), EditorMenuCommand::print, keys(Qt::CTRL | Qt::Key_P), "printer");
    menu->addSeparator();
    menu->addSection(pick("Open", "Mở"));
    item(menu, pick("Open Image…", "Mở ảnh…"), EditorMenuCommand::openImage, keys(Qt::CTRL | Qt::Key_O),
        "folder");
    item(menu, pick("Open Image from Clipboard", "Mở ảnh trong clipboard"),
        EditorMenuCommand::openClipboardImage, {}, "doc.on.clipboard");
    item(menu, pick("Previous Shot", "Ảnh chụp trước đó"), EditorMenuCommand::previousShot,
        keys(Qt::CTRL | Qt::Key_BracketLeft), "clock.arrow.circlepath");
    menu->addSeparator();
    item(menu, pick("Close", "Đóng"), EditorMenuCommand::close, keys(Qt::CTRL | Qt::Key_W));
    return menu;
}

QMenu* editMenu(QWidget* parent)
{
    QMenu* menu = newMenu(pick("Edit", "Sửa"), parent);
    item(menu, pick("Undo", "Hoàn tác"), EditorMenuCommand::undo, keys(Qt::CTRL | Qt::Key_Z),
        "arrow.uturn.backward");
    item(menu, pick("Redo", "Làm lại"), EditorMenuCommand::redo, keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        "arrow.uturn.forward");
    menu->addSeparator();
    // Cut belongs to whichever text field has the keyboard.
    QAction* cut
        = menu->addAction(EditorIcons::menuImage(QStringLiteral("scissors"), 16), pick("Cut", "Cắt"));
    // Uses the platform's standard Cut key, while the tagged rows spell out their chords.
    cut->setShortcut(QKeySequence::Cut);
    cut->setShortcutContext(Qt::WindowShortcut);
    // Cut has no EditorMenuCommand in its data, so it is connected by a call of its own and must
    // not be passed to connectAction, which serves tagged rows.
    EditorMenuTarget::shared().connectCut(cut);
    // Ctrl+V here and Ctrl+A below are also the paste and select-all keys of text fields. Both
    // rows rely on the shared target to tell the two uses apart.
    item(menu, pick("Paste Image on Top", "Dán ảnh chồng lên"), EditorMenuCommand::pasteImageOnTop,
        keys(Qt::CTRL | Qt::Key_V), "square.on.square");
    item(menu, pick("Append a Capture", "Ghép thêm ảnh chụp"), EditorMenuCommand::appendCapture,
        keys(Qt::CTRL | Qt::Key_A), "rectangle.stack.badge.plus");
    menu->addSeparator();
    menu->addSection(pick("Annotations", "Chú thích"));
    item(menu, pick("Duplicate", "Nhân bản"), EditorMenuCommand::duplicate, keys(Qt::CTRL | Qt::Key_D),
        "plus.square.on.square");
    // Built without a key, then given "Del" as mere text in the shortcut column.
    QAction* remove = item(menu, pick("Delete", "Xoá"), EditorMenuCommand::deleteSelection, {}, "trash");
    setTitleWithShortcut(remove, pick("Delete", "Xoá"), QStringLiteral("Del"));
    item(menu, pick("Bring Forward", "Đưa lên trên"), EditorMenuCommand::bringForward,
        keys(Qt::CTRL | Qt::ALT | Qt::Key_BracketRight), "square.3.layers.3d.top.filled");
    item(menu, pick("Send Backward", "Đưa xuống dưới"), EditorMenuCommand::sendBackward,
        keys(Qt::CTRL | Qt::ALT | Qt::Key_BracketLeft), "square.3.layers.3d.bottom.filled");
    item(menu, pick("Merge into Image", "Gộp vào ảnh"), EditorMenuCommand::mergeIntoImage,
        keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R), "square.stack.3d.down.forward");
    menu->addSeparator();
    menu->addSection(pick("Canvas", "Khung ảnh"));
    item(menu, pick("Rotate 90°", "Xoay 90°"), EditorMenuCommand::rotate, keys(Qt::CTRL | Qt::Key_R),
        "rotate.right");
    item(menu, pick("Resize Image…", "Đổi kích thước…"), EditorMenuCommand::resizeImage,
        keys(Qt::CTRL | Qt::ALT | Qt::Key_I), "arrow.up.left.and.arrow.down.right");
    item(menu, pick("Expand Canvas…", "Nới khung vẽ…"), EditorMenuCommand::expandCanvas, {},
        "rectangle.expand.vertical");
    return menu;
}

QMenu* drawMenu(QWidget* parent)
{
    QMenu* menu = newMenu(pick("Draw", "Vẽ"), parent);
    // One titled section of the Draw menu; each tool is paired with the name of its icon.
    struct Group {
        QString title;
        QList<std::pair<EditorTool, const char*>> tools;
    };
    // The order of this table is the order on screen, and a tool left out of it gets no row.
    // Adding a pair is enough for a complete row, because the title and key text come from
    // EditorTools.
    const QList<Group> groups {
        { pick("Point & Write", "Chỉ & ghi chú"),
            { { EditorTool::select, "cursorarrow" }, { EditorTool::text, "textformat" },
                { EditorTool::arrow, "arrow.up.right" }, { EditorTool::line, "line.diagonal" },
                { EditorTool::pen, "pencil.tip" }, { EditorTool::highlighter, "highlighter" } } },
        { pick("Shapes & Focus", "Hình & làm nổi"),
            { { EditorTool::rect, "rectangle" }, { EditorTool::ellipse, "circle" },
                { EditorTool::spotlight, "rectangle.center.inset.filled" },
                { EditorTool::magnifier, "plus.magnifyingglass" }, { EditorTool::counter, "1.circle" } } },
        { pick("Hide", "Che giấu"),
            { { EditorTool::pixelate, "mosaic" }, { EditorTool::erase, "eraser" },
                { EditorTool::textMask, "vantle.text-mask" } } },
        { pick("Measure", "Đo & cắt"),
            { { EditorTool::crop, "crop" }, { EditorTool::measure, "ruler" },
                { EditorTool::color, "eyedropper" } } },
    };
    // Puts separators between groups only, so that none stands above the first heading.
    bool first = true;
    for (const Group& group : groups) {
        if (!first)
            menu->addSeparator();
        first = false;
        menu->addSection(group.title);
        for (const auto& [tool, symbol] : group.tools) {
            const QString title = EditorTools::title(tool);
            // All tool rows share the one tool command. The represented object set below is what
            // tells an arrow row from a crop row.
            QAction* action = item(menu, title, EditorMenuCommand::tool, {}, symbol);
            // An action ignores setChecked unless it is checkable, so this must be set before the
            // target can mark the row.
            action->setCheckable(true);
            action->setProperty(representedObjectProperty, rawValue(tool));
            setTitleWithShortcut(action, title, EditorTools::shortcut(tool));
        }
    }
    menu->addSeparator();
    QAction* snap = item(menu, pick("Snap to Edges & Text", "Bắt dính cạnh & chữ"), EditorMenuCommand::snap,
        {}, "dot.squareshape.split.2x2");
    snap->setCheckable(true);
    QAction* hide = item(menu, pick("Hide Annotations", "Tạm ẩn chú thích"),
        EditorMenuCommand::hideAnnotations, {}, "eye.slash");
    hide->setCheckable(true);
    setTitleWithShortcut(hide, pick("Hide Annotations", "Tạm ẩn chú thích"), QStringLiteral("`"));
    return menu;
}

QMenu* viewMenu(QWidget* parent)
{
    QMenu* menu = newMenu(pick("View", "Xem"), parent);
    item(menu, pick("Zoom In", "Phóng to"), EditorMenuCommand::zoomIn, keys(Qt::CTRL | Qt::Key_Plus),
        "plus.magnifyingglass");
    item(menu, pick("Zoom Out", "Thu nhỏ"), EditorMenuCommand::zoomOut, keys(Qt::CTRL | Qt::Key_Minus),
        "minus.magnifyingglass");
    menu->addSeparator();
    item(menu, pick("Fit to Window", "Vừa cửa sổ"), EditorMenuCommand::fitToWindow,
        keys(Qt::CTRL | Qt::Key_1), "arrow.down.right.and.arrow.up.left");
    item(menu, pick("Actual Size (100%)", "Kích thước thật (100%)"), EditorMenuCommand::actualSize,
        keys(Qt::CTRL | Qt::Key_0), "1.magnifyingglass");
    item(menu, pick("Zoom to Selection", "Phóng vào vùng chọn"), EditorMenuCommand::zoomToSelection,
        keys(Qt::CTRL | Qt::Key_2), "viewfinder");
    menu->addSeparator();
    // item returns the new action, so the row can be made checkable in the same statement.
    item(menu, pick("Measure in Pixels", "Đo bằng pixel"), EditorMenuCommand::measureInPixels, {}, "ruler")
        ->setCheckable(true);
    item(menu, pick("Keep Editor on Top", "Luôn nổi trên cùng"), EditorMenuCommand::keepOnTop, {},
        "pin.square")
        ->setCheckable(true);
    // The submenu is a child of the View menu and is deleted with it. It is attached separately
    // because it opens on its own, after the menu around it.
    QMenu* appearance = new QMenu(pick("Editor Appearance", "Giao diện trình sửa"), menu);
    appearance->setIcon(EditorIcons::menuImage(QStringLiteral("circle.lefthalf.filled"), 16));
    EditorMenuTarget::shared().attach(appearance);
    // Only the titles are translated. The second value identifies the look in the code and has to
    // stay the same in both languages.
    const QList<std::pair<QString, const char*>> looks { { pick("Light", "Sáng"), "light" },
        { pick("Dark", "Tối"), "dark" }, { pick("Match System", "Theo hệ thống"), "system" } };
    for (const auto& [title, name] : looks) {
        QAction* look = item(appearance, title, EditorMenuCommand::appearance);
        look->setCheckable(true);
        look->setProperty(representedObjectProperty, QString::fromLatin1(name));
    }
    menu->addMenu(appearance);
    menu->addSeparator();
    // Another row without a command tag, connected by its own call. It also lacks the stored
    // editor title that item would have given it.
    QAction* fullScreen = menu->addAction(pick("Enter Full Screen", "Toàn màn hình"));
    fullScreen->setShortcut(QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));
    fullScreen->setShortcutContext(Qt::WindowShortcut);
    EditorMenuTarget::shared().connectFullScreen(fullScreen);
    return menu;
}

QMenu* kivMenu(QWidget* parent)
{
    QMenu* menu = newMenu(QStringLiteral("✦ Kiv"), parent);
    // The mark is set before the first refill, so the menu can already be recognised as a ✦ Kiv
    // menu while it is being filled.
    menu->setProperty(kivMenuProperty, true);
    // Filled once at building time too, so the menu has its rows before it is first opened.
    EditorMenuTarget::shared().refillKivMenu(menu);
    return menu;
}

QList<QMenu*> menus(QWidget* parent)
{
    // A braced list is evaluated from left to right, so the menus are also built in this order.
    // Each call builds a new set owned by the parent; it does not return an earlier one.
    return { imageMenu(parent), editMenu(parent), drawMenu(parent), viewMenu(parent), kivMenu(parent) };
}

} // namespace EditorMenus
