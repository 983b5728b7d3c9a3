// The resize and expand sheets as the user drives them: typing, chips, Return and Esc, and what
// reaches the editor's document.
#include "KivEditor/EditorChrome/ExpandSheetView.h"
#include "KivEditor/EditorChrome/MenuRow.h"
#include "KivEditor/EditorChrome/MoreMenu.h"
#include "KivEditor/EditorChrome/ResizeSheetView.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EdButton.h"
#include "KivKit/UI/KivToggle.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace SheetViewsGuiTestLocal {

// Sends the press and release straight to the widget and returns once both are handled, so a check
// may follow at once without waiting. A line edit inserts the event's text, not its key code, so
// typing needs both; keys such as Return and Esc leave the text empty.
void press(QWidget* target, int key, const QString& text = QString())
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &up);
}

// Replaces the field's text by typing, one key at a time.
void typeInto(UnitField* field, const QString& text)
{
    field->lineEdit()->setFocus();
    // With everything selected, the first character that gets in replaces the old text and the
    // later ones follow it.
    field->lineEdit()->selectAll();
    // Qt's key codes for Latin letters, digits and ASCII punctuation equal the upper-case
    // character's code, so 'a' is sent as Qt::Key_A with the text "a".
    for (const QChar c : text)
        press(field->lineEdit(), c.toUpper().unicode(), QString(c));
}

} // namespace SheetViewsGuiTestLocal

TEST(ResizeSheetView, TypingFiltersFollowsAndReturnConfirmsOnlyWhenValid)
{
    // Stays empty until the sheet calls back, so it tells whether Return confirmed as well as what
    // was applied.
    std::optional<QSizeF> applied;
    ResizeSheetView sheet(
        ResizeSheetState(QSizeF(1440, 900), 2, false), [&](QSizeF s) { applied = s; }, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.header()->subtitle(), "Now 720 × 450 pt");
    // The first field opens with its text selected, so typing replaces it.
    EXPECT_TRUE(sheet.widthField()->lineEdit()->hasSelectedText());

    // The minus and the letter are filtered out; the full stop that remains is allowed as text but
    // is no number, so the button goes off.
    SheetViewsGuiTestLocal::typeInto(sheet.widthField(), "-a.");
    EXPECT_EQ(sheet.widthField()->text(), ".");
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    // Return has to obey the same validity as the button: no callback, and the sheet stays open.
    SheetViewsGuiTestLocal::press(sheet.widthField()->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(applied);
    EXPECT_TRUE(sheet.isVisible());

    SheetViewsGuiTestLocal::typeInto(sheet.widthField(), "12,5");
    EXPECT_EQ(sheet.widthField()->text(), "125");
    // 125 × 0.625 = 78.125, shown as 78.
    EXPECT_EQ(sheet.heightField()->text(), "78");
    EXPECT_TRUE(sheet.applyButton()->isEnabled());
    SheetViewsGuiTestLocal::press(sheet.widthField()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(applied);
    EXPECT_DOUBLE_EQ(applied->width(), 250);
    // The result follows the rounded text on show: 78 × 2 = 156, not the 156.25 that the exact
    // ratio would give.
    EXPECT_DOUBLE_EQ(applied->height(), 156);
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(ResizeSheetView, ChipsAndLockShowTheirState)
{
    ResizeSheetView sheet(ResizeSheetState(QSizeF(1440, 900), 2, false), {}, nullptr);
    sheet.show();
    for (PresetChip* chip : sheet.percentChips())
        EXPECT_FALSE(chip->isOn());
    // The chips follow the order of the state's percentages, so index 1 is 50%.
    sheet.percentChips()[1]->click();
    EXPECT_TRUE(sheet.percentChips()[1]->isOn());
    EXPECT_EQ(sheet.widthField()->text(), "360");
    EXPECT_EQ(sheet.heightField()->text(), "225");
    // Typing into the height drives the width: 300 × 1.6 = 480. The size is no longer half of the
    // image, so the chip goes out.
    SheetViewsGuiTestLocal::typeInto(sheet.heightField(), "300");
    EXPECT_FALSE(sheet.percentChips()[1]->isOn());
    EXPECT_EQ(sheet.widthField()->text(), "480");

    sheet.lockToggle()->click();
    EXPECT_FALSE(sheet.state().lock());
    // The lock is off now, so the preset leaves the typed height of 300 alone; with it on, 1280
    // would give 800.
    sheet.widthChips()[1]->click();
    EXPECT_EQ(sheet.widthChips()[1]->text(), "1280 pt");
    EXPECT_EQ(sheet.widthField()->text(), "1280");
    EXPECT_EQ(sheet.heightField()->text(), "300");
}

TEST(ResizeSheetView, EscCancelsWithoutApplying)
{
    bool applied = false;
    ResizeSheetView sheet(
        ResizeSheetState(QSizeF(1440, 900), 2, false), [&](QSizeF) { applied = true; }, nullptr);
    sheet.show();
    // Sent to the line edit, which holds the focus in real use, so the key has to get from there
    // to the dialog to close it.
    SheetViewsGuiTestLocal::press(sheet.widthField()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(applied);
    EXPECT_EQ(sheet.result(), QDialog::Rejected);
    EXPECT_FALSE(sheet.isVisible());
}

TEST(ExpandSheetView, SameOnEverySideAndReturn)
{
    std::optional<ExpandSheetState::Margins> applied;
    ExpandSheetView sheet(
        ExpandSheetState(QSizeF(1440, 900), 2, false),
        [&](const ExpandSheetState::Margins& m) { applied = m; }, nullptr);
    sheet.show();
    EXPECT_EQ(sheet.header()->subtitle(), "720 × 450 → 800 × 530 pt");
    // Index 3 is the 40-point chip, lit because the sheet opens with 40 on every side; index 0,
    // used below, is the 8-point one.
    EXPECT_TRUE(sheet.marginChips()[3]->isOn());

    SheetViewsGuiTestLocal::typeInto(sheet.field(ExpandSheetState::left), "8");
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(sheet.field(ExpandSheetState::Side(side))->text(), "8");
    EXPECT_TRUE(sheet.marginChips()[0]->isOn());
    EXPECT_FALSE(sheet.marginChips()[3]->isOn());

    sheet.sameToggle()->click();
    // Only the left side changes once the toggle is off, which leaves 8, 0, 8, 8 and so no
    // matching chip.
    SheetViewsGuiTestLocal::typeInto(sheet.field(ExpandSheetState::left), "0");
    EXPECT_EQ(sheet.field(ExpandSheetState::top)->text(), "8");
    for (PresetChip* chip : sheet.marginChips())
        EXPECT_FALSE(chip->isOn());

    // Each side is typed by itself because edits are no longer copied.
    for (int side = 0; side < 4; ++side)
        SheetViewsGuiTestLocal::typeInto(sheet.field(ExpandSheetState::Side(side)), "0");
    EXPECT_FALSE(sheet.applyButton()->isEnabled());
    SheetViewsGuiTestLocal::press(sheet.field(ExpandSheetState::top)->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(applied);

    SheetViewsGuiTestLocal::typeInto(sheet.field(ExpandSheetState::top), "0.5");
    // Qt::Key_Enter is the keypad's key, distinct from Qt::Key_Return, and must confirm as well.
    // Half a point at scale 2 comes out as one pixel.
    SheetViewsGuiTestLocal::press(sheet.field(ExpandSheetState::top)->lineEdit(), Qt::Key_Enter);
    ASSERT_TRUE(applied);
    EXPECT_EQ(*applied, (ExpandSheetState::Margins { 1, 0, 0, 0 }));
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

namespace SheetViewsGuiTestLocal {

// Gives each test its own editor on a 1440 × 900 pixel shot at scale 2, and records toast titles
// in place of showing them. If the editor can't be opened, the assertion in SetUp makes GoogleTest
// skip the test body, but TearDown still runs.
class SheetEditorTest : public ::testing::Test {
protected:
    QStringList toasts;
    EditorWindowController* editor = nullptr;

    void SetUp() override
    {
        // The lambda holds this fixture's address. It is set before the editor opens and emptied
        // only after the editors are closed, so a toast raised at either end is still recorded and
        // none can reach a destroyed fixture.
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
        editor = EditorWindowController::openShot(EditorFixtures::makeShot(1440, 900, 2));
        ASSERT_TRUE(editor);
    }
    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        Kiv::shared().toast = {};
    }
};

} // namespace SheetViewsGuiTestLocal

using SheetEditorTest = SheetViewsGuiTestLocal::SheetEditorTest;

TEST_F(SheetEditorTest, PresentedSheetsChangeTheDocumentOnce)
{
    // A selected region refers to the old pixels; it is set here so that the check after the
    // resize can show it was cleared.
    editor->model().setRegion(QRectF(10, 10, 100, 100));
    ResizeSheetView* resize = ResizeSheetView::present(*editor);
    ASSERT_TRUE(resize);
    EXPECT_EQ(resize->windowModality(), Qt::WindowModal);
    EXPECT_EQ(resize->state().width(), "720");
    SheetViewsGuiTestLocal::typeInto(resize->widthField(), "360");
    resize->applyButton()->click();
    // 360 × 225 points at scale 2. The whole change makes a single undo entry, and the expansion
    // below adds just one more.
    EXPECT_EQ(editor->editorDocument()->base().size(), QSize(720, 450));
    EXPECT_FALSE(editor->model().region());
    EXPECT_EQ(editor->editorDocument()->undoStack().size(), 1);

    // The sheet takes its unit from the editor's model, so its 40 points open as 80 pixels.
    // Applied to the resized image, that is 720 + 160 = 880 by 450 + 160 = 610.
    editor->model().setUnitPx(true);
    ExpandSheetView* expand = ExpandSheetView::present(*editor);
    ASSERT_TRUE(expand);
    EXPECT_EQ(expand->field(ExpandSheetState::top)->text(), "80");
    expand->applyButton()->click();
    EXPECT_EQ(editor->editorDocument()->base().size(), QSize(880, 610));
    EXPECT_EQ(editor->editorDocument()->undoStack().size(), 2);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(SheetEditorTest, AnImageTooLargeToAllocateLeavesTheDocumentAndSaysSo)
{
    // The version is compared as well as the size, so a change that was made and then reverted
    // would also be noticed.
    const int version = editor->editorDocument()->version();
    // Called directly because the sheet's own limit of 6000 points a side would refuse this size.
    // It asks for 40 billion pixels, about 160 GB at four bytes each.
    ResizeSheetView::applyResize(*editor, QSizeF(200000, 200000));
    EXPECT_EQ(editor->editorDocument()->version(), version);
    EXPECT_EQ(editor->editorDocument()->base().size(), QSize(1440, 900));
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first(), "Couldn't resize the image");
}

// A sheet belongs to its editor: no frame, title or window buttons of its own, centred on the
// editor's window just under its top, and still there after the editor moves.
TEST_F(SheetEditorTest, SheetsHangFromTheirEditorAndMoveWithIt)
{
    QWidget* window = editor->window();
    window->resize(1000, 700);
    window->move(100, 80);
    window->show();
    QApplication::processEvents();
    struct Row {
        const char* name;
        std::function<SheetDialog*()> present;
    };
    // Both kinds are returned as their base class SheetDialog, so the same checks run on either.
    const Row rows[] = {
        { "resize", [this] { return ResizeSheetView::present(*editor); } },
        { "expand", [this] { return ExpandSheetView::present(*editor); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous round left the window at its second position, so it is put back to give
        // each sheet the same start.
        window->move(100, 80);
        QApplication::processEvents();
        QPointer<SheetDialog> sheet = row.present();
        ASSERT_TRUE(sheet);
        QApplication::processEvents();
        const Qt::WindowFlags flags = sheet->windowFlags();
        EXPECT_TRUE(flags & Qt::FramelessWindowHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(sheet->parentWidget()->window(), window);
        // Reads both positions afresh at each call, so calling it again after the move shows
        // whether the sheet followed. One pixel of slack covers the rounding of a centre that
        // falls between two pixels; the sheet's top must lie 1 to 99 pixels below the top of the
        // editor's window.
        const auto centredUnderTop = [&] {
            const QPoint top = window->mapToGlobal(QPoint(window->width() / 2, 0));
            const QRect frame = sheet->geometry();
            return std::abs(frame.center().x() - top.x()) <= 1 && frame.top() > top.y()
                && frame.top() < top.y() + 100;
        };
        EXPECT_TRUE(centredUnderTop());
        window->move(300, 200);
        // Lets the move reach the sheet before its position is read again.
        QApplication::processEvents();
        EXPECT_TRUE(centredUnderTop());
        // Ends this sheet before the next row presents another on the same editor.
        sheet->reject();
        QApplication::processEvents();
    }
}

// Counts in the sheets and the More popover keep their groups together in Vietnamese: "6 000"
// with a breakable space wrapped inside the number.
TEST_F(SheetEditorTest, NumbersInSheetTextsNeverBreak)
{
    // Set before the sheets and the menu are built, so that their texts come out in Vietnamese.
    Lang::shared().setCurrent(AppLanguage::vi);
    const QRegularExpression breakable(QStringLiteral("\\d\\s\\d"));
    const QString nbsp(QChar(0x00A0));
    QStringList texts;
    ResizeSheetView resize(ResizeSheetState(QSizeF(1440, 900), 2, false), {}, nullptr);
    ExpandSheetView expand(ExpandSheetState(QSizeF(1440, 900), 2, false), {}, nullptr);
    for (QWidget* sheet : { static_cast<QWidget*>(&resize), static_cast<QWidget*>(&expand) })
        for (QLabel* label : sheet->findChildren<QLabel*>())
            texts << label->text();
    MoreMenu more(editor->model(), {});
    for (MenuRow* row : more.rows())
        texts << row->title();
    // Set back as soon as the texts are collected; the checks below work on copies and no longer
    // depend on the language.
    Lang::shared().setCurrent(AppLanguage::en);
    int withGroups = 0;
    for (const QString& text : std::as_const(texts)) {
        SCOPED_TRACE(text.toStdString());
        QString plain = text;
        // Non-breaking spaces are swapped for a letter first, so whatever whitespace still stands
        // between two digits is the kind that can wrap: "6 000" with an ordinary space fails, with
        // a non-breaking one it becomes "6x000" and passes.
        EXPECT_FALSE(plain.replace(nbsp, QStringLiteral("x")).contains(breakable));
        withGroups += text.contains(QStringLiteral("6") + nbsp + QStringLiteral("000")) ? 1 : 0;
    }
    // Without this count the loop would also pass if no text held a grouped number at all.
    EXPECT_EQ(withGroups, 3);
}
