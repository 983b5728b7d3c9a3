// The design QA window without a design and its titles that carry values.
#include "KivPlus/DesignQA/DesignQAModel.h"
#include "KivPlus/DesignQA/DesignQAView.h"
#include "KivPlus/DesignQA/QACanvas.h"
#include "KivPlus/DesignQA/QAPanel.h"
#include "KivPlus/DesignQA/QARegionRow.h"

#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Kit/PlusButton.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QShortcut>
#include <gtest/gtest.h>

// The titles come from static functions, so no window or model is needed. Offsets and sizes go in
// as pixels together with the scale, and the text shows whole points.
TEST(DesignQAViewGuiTest, TitlesWithValues)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // Both values are cut toward zero: −5 / 2 = −2.5 becomes −2, not −3.
    EXPECT_EQ(QAPanel::alignmentTitle(5, -5, 2), QStringLiteral("Alignment · Δx 2 · Δy -2 px"))
        << "2.5 cut to 2";
    EXPECT_EQ(QAPanel::regionsTitle(0), QStringLiteral("No regions differ"));
    EXPECT_EQ(QAPanel::regionsTitle(1), QStringLiteral("1 region"));
    EXPECT_EQ(QAPanel::columnsTitle(0), QStringLiteral("Columns · off"));
    EXPECT_EQ(QAPanel::columnsTitle(1), QStringLiteral("Columns · 1"));
    // 81 / 2 = 40.5 and 39 / 2 = 19.5, both cut down.
    EXPECT_EQ(QARegionRow::sizeText(QRectF(0, 0, 81, 39), 2), QStringLiteral("40×19"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(QAPanel::alignmentTitle(-3, 4, 1), QStringLiteral("Căn · Δx -3 · Δy 4 px"));
    EXPECT_EQ(QAPanel::regionsTitle(3), QStringLiteral("3 vùng lệch"));
    EXPECT_EQ(QAPanel::columnsTitle(0), QStringLiteral("Số cột · tắt"));
    // The language is shared by the whole process, so it is put back for the tests that follow.
    Lang::shared().setCurrent(AppLanguage::en);
}

TEST(DesignQAViewGuiTest, CanvasFit)
{
    struct Row {
        const char* name;
        QSizeF available;
        QSizeF shot;
        double k;
    };
    // The scale is the smaller of width / shot width and max(40, height − 40) / shot height. First
    // row: 800 / 1600 = 0.5 against 560 / 400 = 1.4. Last row: 50 − 40 = 10 is raised to 40, so 40
    // / 100 = 0.4 against 8.
    const Row rows[] = {
        { "wide: limited by width", { 800, 600 }, { 1600, 400 }, 0.5 },
        { "tall: by the height less 40", { 800, 440 }, { 400, 800 }, 0.5 },
        { "small shots are enlarged", { 800, 640 }, { 200, 100 }, 4 },
        { "never less than 40 of height", { 800, 50 }, { 100, 100 }, 0.4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_DOUBLE_EQ(QACanvas::fitScale(row.available, row.shot), row.k);
    }
}

TEST(DesignQAViewGuiTest, WithoutADesign)
{
    Lang::shared().setCurrent(AppLanguage::en);
    // Empties the clipboard before the view is made, or an image left there would become its
    // design.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    std::vector<QString> toasts;
    Kiv::shared().toast
        = [&toasts](const QString& title, std::optional<QString>, KivMood) { toasts.push_back(title); };
    EditorWindowController* editor = PlusEditors::open(300, 200);
    DesignQAView view(*editor, {});
    const QList<PlusButton*> buttons = view.findChildren<PlusButton*>();
    int disabledHeader = 0;
    for (PlusButton* button : buttons) {
        // Matched by prefix, so text after the title does not matter. The count reaches two only
        // if both buttons exist and are disabled; a missing or enabled one lowers it.
        if (button->text().startsWith(QLatin1String("Export report"))
            || button->text().startsWith(QLatin1String("Put on the shot")))
            disabledHeader += button->isEnabled() ? 0 : 1;
    }
    EXPECT_EQ(disabledHeader, 2);
    // Ctrl+V with nothing on the clipboard says so and leaves the empty state.
    for (QShortcut* shortcut : view.findChildren<QShortcut*>()) {
        // Emitting the signal runs the handler directly, so the view need not be shown or have the
        // keyboard focus.
        if (shortcut->key() == QKeySequence(QKeySequence::Paste))
            emit shortcut->activated();
    }
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], QStringLiteral("No image on the clipboard"));
    EXPECT_TRUE(view.model().design().isNull());
    // The handler refers to the local vector, so it must go before this function returns.
    Kiv::shared().toast = {};
    PlusEditors::closeAll();
}
