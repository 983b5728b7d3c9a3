/*
 * Connects the editor's menu items to the work they do. Each item carries its command as a number
 * in its data; when an attached menu is about to open, menuNeedsUpdate sets titles, check marks
 * and enabled states from the current focus and front editor. A triggered item goes to perform,
 * which sends it to the focused text field, to an opener that needs no editor, or through run to
 * the front editor window. Both paths ask validate, so a shortcut obeys the same rules as an open
 * menu.
 */
#include "KivEditor/EditorWindow/EditorMenuTarget.h"

#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivEditor/EditorWindow/EditorMenus.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/UserDefaults.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>

namespace EditorMenuCommands {

std::optional<EditorMenuCommand> fromTag(int tag)
{
    // Keeps the cast inside the enum: tag 1 gives copyImage and tag 39 copyShareLink. A command
    // added to the enum needs the upper limit raised, or its items would count as having no
    // command.
    if (tag < 1 || tag > 39)
        return std::nullopt;
    return static_cast<EditorMenuCommand>(tag - 1);
}

// The pairs follow the shared keys rather than the meaning: Ctrl+A is appendCapture in the editor
// but Select All in a text field. The slot is a bare name without brackets, as
// QMetaObject::invokeMethod expects, and the title is picked anew on each call.
std::optional<StandardCommand> standardCommand(EditorMenuCommand command)
{
    switch (command) {
    case EditorMenuCommand::copyImage:
        return StandardCommand { "copy", Lang::pick(QStringLiteral("Copy"), QStringLiteral("Sao chép")) };
    case EditorMenuCommand::undo:
        return StandardCommand { "undo", Lang::pick(QStringLiteral("Undo"), QStringLiteral("Hoàn tác")) };
    case EditorMenuCommand::redo:
        return StandardCommand { "redo", Lang::pick(QStringLiteral("Redo"), QStringLiteral("Làm lại")) };
    case EditorMenuCommand::pasteImageOnTop:
        return StandardCommand { "paste", Lang::pick(QStringLiteral("Paste"), QStringLiteral("Dán")) };
    case EditorMenuCommand::appendCapture:
        return StandardCommand { "selectAll",
            Lang::pick(QStringLiteral("Select All"), QStringLiteral("Chọn tất cả")) };
    default:
        return std::nullopt;
    }
}

bool needsEditor(EditorMenuCommand command)
{
    return command != EditorMenuCommand::openImage && command != EditorMenuCommand::openClipboardImage;
}

} // namespace EditorMenuCommands

namespace EditorMenuTargetLocal {

// An item without a number in its data, such as a separator, has no command, and the callers then
// leave it alone.
std::optional<EditorMenuCommand> commandOf(const QAction* action)
{
    bool ok = false;
    const int tag = action->data().toInt(&ok);
    return ok ? EditorMenuCommands::fromTag(tag) : std::nullopt;
}

std::optional<QString> representedText(const QAction* action)
{
    const QVariant value = action->property(EditorMenus::representedObjectProperty);
    // The type is checked first because hook items keep an int under the same property, and
    // toString would turn index 0 into the text "0".
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace EditorMenuTargetLocal

EditorMenuTarget& EditorMenuTarget::shared()
{
    // A child of the application object, so QApplication must exist before the first call, and the
    // target must not be used once the application is gone.
    static EditorMenuTarget* target = new EditorMenuTarget(qApp);
    return *target;
}

EditorMenuTarget::EditorMenuTarget(QObject* parent)
    : QObject(parent)
{ }

// The signal comes before the menu is shown, so the palette, titles and states set here are in
// place when it appears.
void EditorMenuTarget::attach(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        // A menu of an editor window opens in that window's light or dark colours.
        if (const EditorWindow* window = EditorWindow::of(menu->parentWidget()))
            menu->setPalette(window->palette());
        menuNeedsUpdate(menu);
    });
}

void EditorMenuTarget::connectAction(QAction* action)
{
    // The captured action is also the sender, so the connection ends with it and the pointer
    // cannot outlive it.
    connect(action, &QAction::triggered, this, [this, action] { perform(action); });
}

// Cut has no editor command of its own, so it skips perform and calls the slot by name on whatever
// has the focus. A widget without a slot of that name does nothing.
void EditorMenuTarget::connectCut(QAction* action)
{
    connect(action, &QAction::triggered, this, [] {
        if (QWidget* focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, "cut");
    });
}

void EditorMenuTarget::connectFullScreen(QAction* action)
{
    // Works on whichever window is active, editor or not, and needs no tag for that reason.
    connect(action, &QAction::triggered, this, [] {
        QWidget* window = QApplication::activeWindow();
        if (!window)
            return;
        if (window->isFullScreen())
            window->showNormal();
        else
            window->showFullScreen();
    });
}

// Rebuilds the menu from nothing at each opening, which picks up the current language and the
// hooks registered by then. Clearing deletes the actions the menu owns, so no pointer to one of
// its items may be kept between openings.
void EditorMenuTarget::refillKivMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    const auto add = [this, menu](QString title, EditorMenuCommand command) {
        // Qt reads a single ampersand in a title as a shortcut mark, so "A & B" has to become "A
        // && B" to show as written.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(title);
        action->setData(EditorMenuCommands::tag(command));
        action->setProperty(EditorMenus::editorTitleProperty, title);
        connectAction(action);
        return action;
    };
    QAction* beautify = add(
        Lang::pick(QStringLiteral("Beautify"), QStringLiteral("Làm đẹp ảnh")), EditorMenuCommand::beautify);
    beautify->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    beautify->setShortcutContext(Qt::WindowShortcut);
    beautify->setIcon(EditorIcons::menuImage(QStringLiteral("sparkles"), 16));
    // Without this the setChecked call in validate would have no effect on the item.
    beautify->setCheckable(true);
    const QList<EditorHookItem> items = EditorHooks::shared().kivMenu;
    // Returns before the separator is added, so a menu without hooks does not end in a stray line.
    if (items.isEmpty())
        return;
    menu->addSeparator();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const EditorHookItem& hook = items.at(index);
        QAction* action = add(hook.title ? hook.title() : hook.id, EditorMenuCommand::hookItem);
        // Stores the position in the hook list, which run looks up again on a click. The cast to
        // int is required: a qsizetype would be stored as another type on 64-bit systems, and run
        // accepts only an int.
        action->setProperty(EditorMenus::representedObjectProperty, static_cast<int>(index));
        action->setToolTip(hook.subtitle ? hook.subtitle() : QString());
    }
}

// Decides whether the text commands belong to the keyboard focus. Ordinary text widgets are
// recognised directly; the canvas's text editor counts only when it is itself the focused widget.
// A canvas that returns null for it never matches, because the focus is known to be non-null by
// then.
bool EditorMenuTarget::isTextActive()
{
    const QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (EditorWindow::isTextWidget(focus))
        return true;
    const EditorWindow* window = EditorWindow::of(focus);
    return window && window->controllerRef && window->controllerRef->canvas().textEditor() == focus;
}

// Finds the editor that a command should act on, or null. An active editor window answers for
// itself, even if its controller is null.
EditorWindowController* EditorMenuTarget::frontEditor()
{
    QWidget* active = QApplication::activeWindow();
    if (auto* editor = qobject_cast<EditorWindow*>(active))
        return editor->controllerRef;
    const bool panel = active
        && (active->windowType() == Qt::Tool || active->windowType() == Qt::Dialog
            || active->windowType() == Qt::Popup);
    // While a tool window, dialog or popup is active, or no window at all, the editor used last
    // still counts as the front one if it is visible. Another ordinary window in front gives null,
    // so a command never reaches an editor behind it.
    if (!active || panel) {
        EditorWindow* last = EditorWindow::lastActive;
        if (last && last->isVisible())
            return last->controllerRef;
    }
    return nullptr;
}

void EditorMenuTarget::menuNeedsUpdate(QMenu* menu)
{
    // Has to come before the loop, because refilling replaces the actions that the loop walks
    // through.
    if (menu->property(EditorMenus::kivMenuProperty).toBool())
        refillKivMenu(menu);
    // Asked once, so the titles of one menu are all chosen from the same answer.
    const bool textActive = isTextActive();
    for (QAction* action : menu->actions()) {
        const std::optional<EditorMenuCommand> command = EditorMenuTargetLocal::commandOf(action);
        if (!command)
            continue;
        // Only the commands with a text counterpart change their title; the others keep the one
        // they were given.
        if (const auto standard = EditorMenuCommands::standardCommand(*command)) {
            // The editor title is the one this very item was built with, in its language.
            action->setText(
                textActive ? standard->title : action->property(EditorMenus::editorTitleProperty).toString());
        }
        action->setEnabled(validate(action));
    }
}

// Returns whether the item may run and, for items that show a state, sets the check mark on the
// way. Calling it therefore changes the action, not just reads it.
bool EditorMenuTarget::validate(QAction* action)
{
    const std::optional<EditorMenuCommand> command = EditorMenuTargetLocal::commandOf(action);
    if (!command)
        return true;
    // Comes before the search for an editor, so Copy or Paste stays available in a text field when
    // no editor is in front. The document's own undo state is not asked either.
    if (EditorMenuCommands::standardCommand(*command) && isTextActive())
        return true;
    if (!EditorMenuCommands::needsEditor(*command))
        return true;
    EditorWindowController* editor = frontEditor();
    if (!editor) {
        // Removes a check mark left over from an editor that is no longer in front.
        action->setChecked(false);
        return false;
    }
    const EditorModel& model = editor->model();
    const EditorDocumentPtr document = editor->editorDocument();
    switch (*command) {
    case EditorMenuCommand::gifBeforeAfter:
        return static_cast<bool>(EditorHooks::shared().gifBeforeAfter);
    case EditorMenuCommand::undo:
        return document->canUndo();
    case EditorMenuCommand::redo:
        return document->canRedo();
    case EditorMenuCommand::duplicate:
    case EditorMenuCommand::deleteSelection:
    case EditorMenuCommand::bringForward:
    case EditorMenuCommand::sendBackward:
        return !model.selection().isEmpty();
    case EditorMenuCommand::mergeIntoImage:
        return !document->annotations().isEmpty();
    case EditorMenuCommand::zoomToSelection:
        return model.region().has_value() || !model.selection().isEmpty();
    // The tool items share one command, so the text stored in each item decides which of them gets
    // the mark. The appearance items work the same way.
    case EditorMenuCommand::tool: {
        const std::optional<QString> raw = EditorMenuTargetLocal::representedText(action);
        action->setChecked(raw && *raw == rawValue(model.tool()));
        return true;
    }
    case EditorMenuCommand::snap:
        action->setChecked(model.snap());
        return true;
    case EditorMenuCommand::hideAnnotations:
        action->setChecked(model.overlaysHidden());
        return true;
    case EditorMenuCommand::measureInPixels:
        action->setChecked(model.unitPx());
        return true;
    case EditorMenuCommand::keepOnTop:
        action->setChecked(AppSettings::shared().editorAlwaysOnTop());
        return true;
    case EditorMenuCommand::appearance: {
        const std::optional<QString> raw = EditorMenuTargetLocal::representedText(action);
        action->setChecked(raw && *raw == rawValue(AppSettings::shared().editorAppearance()));
        return true;
    }
    case EditorMenuCommand::beautify:
        action->setChecked(model.beautifyOpen());
        return true;
    default:
        return true;
    }
}

// Settles who gets the command, in a fixed order: the focused text, then the two commands that
// open something without an editor, then the front editor.
void EditorMenuTarget::perform(QAction* action)
{
    const std::optional<EditorMenuCommand> command = EditorMenuTargetLocal::commandOf(action);
    if (!command)
        return;
    // Must come first, or Ctrl+C in a text field would copy the whole image instead of the
    // selected text.
    if (const auto standard = EditorMenuCommands::standardCommand(*command); standard && isTextActive()) {
        if (QWidget* focus = QApplication::focusWidget())
            QMetaObject::invokeMethod(focus, standard->slot);
        return;
    }
    if (*command == EditorMenuCommand::openClipboardImage) {
        // The opener may not be set; the item then does nothing.
        if (const auto open = Kiv::shared().openClipboardImage)
            open();
        return;
    }
    if (*command == EditorMenuCommand::openImage) {
        openImagePanel();
        return;
    }
    EditorWindowController* editor = frontEditor();
    // A key fires its item without the menu opening: the same rules decide first.
    if (!editor || !validate(action))
        return;
    run(*command, action, *editor);
}

// Carries out a command for an editor that perform has found and validate has accepted, so the
// cases do not test again for things like an empty selection.
void EditorMenuTarget::run(EditorMenuCommand command, QAction* action, EditorWindowController& editor)
{
    EditorModel& model = editor.model();
    const EditorDocumentPtr document = editor.editorDocument();
    switch (command) {
    // Differs from copyKeepEditing only in the second argument.
    case EditorMenuCommand::copyImage:
        return editor.copyImage(true, true, false);
    case EditorMenuCommand::copyKeepEditing:
        return editor.copyImage(true, false, false);
    case EditorMenuCommand::uploadAndCopyLink:
        return editor.uploadAndCopyLink();
    case EditorMenuCommand::pinToScreen:
        return editor.pinToScreen();
    case EditorMenuCommand::save:
        return editor.save();
    case EditorMenuCommand::saveElsewhere:
        return editor.saveAs();
    case EditorMenuCommand::saveAndClose:
        return editor.saveAndClose();
    case EditorMenuCommand::gifBeforeAfter:
        // Checked again although validate disables the item without the hook; if it is missing,
        // the user gets a message instead of silence.
        if (const auto gif = EditorHooks::shared().gifBeforeAfter) {
            gif(editor);
        } else {
            EditorWindowController::toast(Lang::pick(QStringLiteral("GIF before / after is not available"),
                                              QStringLiteral("Chưa có tính năng GIF trước / sau")),
                std::nullopt, KivMood::error);
        }
        return;
    case EditorMenuCommand::print:
        return editor.printImage();
    // perform handles both before it looks for an editor, so nothing is left to do. They are
    // listed because the switch has no default, which lets the compiler warn about a command
    // without a case.
    case EditorMenuCommand::openImage:
    case EditorMenuCommand::openClipboardImage:
        return;
    case EditorMenuCommand::previousShot:
        return editor.openPreviousShot();
    case EditorMenuCommand::close:
        if (editor.window())
            editor.window()->close();
        return;
    case EditorMenuCommand::undo:
        return editor.undo();
    case EditorMenuCommand::redo:
        return editor.redo();
    case EditorMenuCommand::pasteImageOnTop:
        return editor.pasteImageOnTop();
    case EditorMenuCommand::appendCapture:
        return editor.startAppendCapture();
    case EditorMenuCommand::duplicate:
        return editor.duplicateSelection();
    case EditorMenuCommand::deleteSelection:
        // The selection names what to delete, so it is cleared only afterwards; it would otherwise
        // go on naming annotations that are gone.
        document->deleteAnnotations(model.selection());
        model.setSelection({});
        return;
    case EditorMenuCommand::bringForward:
        return document->arrange(model.selection(), true);
    case EditorMenuCommand::sendBackward:
        return document->arrange(model.selection(), false);
    case EditorMenuCommand::mergeIntoImage:
        return editor.mergeIntoImage();
    case EditorMenuCommand::rotate:
        return editor.rotateClockwise();
    case EditorMenuCommand::resizeImage:
    case EditorMenuCommand::expandCanvas: {
        // Open text editing ends before the sheet is shown, and this happens even when no sheet is
        // set.
        editor.canvas().endTextEditing();
        const auto sheet = command == EditorMenuCommand::resizeImage ? EditorWindowController::resizeSheet
                                                                     : EditorWindowController::expandSheet;
        if (sheet && editor.window())
            sheet(editor);
        return;
    }
    case EditorMenuCommand::tool:
        if (const std::optional<QString> raw = EditorMenuTargetLocal::representedText(action))
            editor.selectTool(*raw);
        return;
    case EditorMenuCommand::snap:
        model.setSnap(!model.snap());
        return;
    case EditorMenuCommand::hideAnnotations:
        model.setOverlaysHidden(!model.overlaysHidden());
        editor.redrawCanvas();
        return;
    // The two steps are reciprocal: 1.25 times 0.8 is 1, so zooming in and then out returns to the
    // same zoom unless a limit steps in.
    case EditorMenuCommand::zoomIn:
        return editor.zoomBy(1.25);
    case EditorMenuCommand::zoomOut:
        return editor.zoomBy(1 / 1.25);
    case EditorMenuCommand::fitToWindow:
        return editor.canvas().fitToWindow();
    case EditorMenuCommand::actualSize:
        return editor.canvas().zoomToActualSize();
    case EditorMenuCommand::zoomToSelection:
        return editor.canvas().zoomToSelection();
    case EditorMenuCommand::measureInPixels:
        return model.setUnitPx(!model.unitPx());
    case EditorMenuCommand::keepOnTop: {
        AppSettings& settings = AppSettings::shared();
        settings.setEditorAlwaysOnTop(!settings.editorAlwaysOnTop());
        return;
    }
    case EditorMenuCommand::appearance:
        if (const std::optional<QString> raw = EditorMenuTargetLocal::representedText(action)) {
            // A stored text that matches no appearance is ignored and the setting stays as it was.
            if (const std::optional<EditorAppearance> look = fromRaw<EditorAppearance>(*raw))
                AppSettings::shared().setEditorAppearance(*look);
        }
        return;
    case EditorMenuCommand::beautify:
        return editor.toggleBeautify();
    case EditorMenuCommand::hookItem: {
        // The index was stored when the menu was filled, and the hook list may have changed since,
        // so type, range and action are all checked again. The list read here is a local copy, so
        // the action may alter the registered hooks while it runs.
        const QVariant value = action->property(EditorMenus::representedObjectProperty);
        if (value.typeId() != QMetaType::Int)
            return;
        const int index = value.toInt();
        const QList<EditorHookItem> items = EditorHooks::shared().kivMenu;
        if (index < 0 || index >= items.size() || !items.at(index).action)
            return;
        const auto act = items.at(index).action;
        act(editor);
        return;
    }
    case EditorMenuCommand::copyShareLink:
        return editor.copyShareLink();
    }
}

// Lets the user pick one or more files and passes each path to the app's opener separately.
// Cancelling opens nothing.
void EditorMenuTarget::openImagePanel()
{
    QFileDialog dialog(
        QApplication::activeWindow(), Lang::pick(QStringLiteral("Open Image"), QStringLiteral("Mở ảnh")));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        { Lang::pick(QStringLiteral("Images and Vantle documents"), QStringLiteral("Ảnh và tài liệu Vantle"))
            + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp *.webp *.tif *.tiff *.heic *.vantle)") });
    dialog.activateWindow();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog closes, because exec runs its own event loop and the opener could be
    // set or replaced in the meantime.
    const auto open = Kiv::shared().openFile;
    if (!open)
        return;
    for (const QString& file : dialog.selectedFiles())
        open(file);
}
