// The review window: all hits start chosen, marks and rows toggle the same hit, the cover button
// follows the choice, each way the window ends answers the upload once, and the canvas places the
// image and marks by its fixed geometry.
#include "KivPlus/Sensitive/SensitiveReviewView.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Sensitive/SensitiveReviewModel.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QShortcut>

#include <gtest/gtest.h>

namespace SensitiveReviewGuiTestLocal {

// Drives the review window through its own buttons, canvas and shortcut, then checks its geometry
// and texts through static functions that need no window. The fixture opens an editor for a test
// and passes `open` two callbacks: the upload's answer is appended to `answers`, and the texts of
// the hits to cover are appended to `covered`. A test acts on the view and then compares those
// lists, so an answer given twice shows up as an extra item. `hits` supplies numbered hits, which
// lets a test name the ones it expects by text.
QList<SensitiveHit> hits(int count)
{
    QList<SensitiveHit> list;
    for (int i = 0; i < count; ++i) {
        SensitiveHit hit;
        hit.kind = i % 2 ? SensitiveHit::Kind::phone : SensitiveHit::Kind::email;
        hit.text = QStringLiteral("hit %1").arg(i);
        // Hits lie 40 apart and are 30 wide, so they do not overlap: hit 0 spans x 10 to 40, hit 1
        // spans 50 to 80.
        hit.rect = QRectF(10 + 40 * i, 10, 30, 12);
        list << hit;
    }
    return list;
}

struct SensitiveReview : ::testing::Test {
    EditorWindowController* editor = nullptr;
    QList<bool> answers;
    QList<QList<QString>> covered;
    // The marks test passes the same 400 × 200 to `markRect` as the image size; change both
    // together.
    void SetUp() override { editor = PlusEditors::open(400, 200); }
    void TearDown() override
    {
        // Review windows go first, while the fixture's lists still exist for their callbacks to
        // write to.
        for (PlusWindow* window : PlusWindow::openWindows())
            window->close();
        PlusEditors::closeAll();
    }
    PlusWindow* open(int count, bool upload = true)
    {
        // Left empty when there is no upload to answer; the view then labels its leave button
        // "Skip" instead of "Upload as is".
        std::function<void(bool)> pending;
        if (upload)
            pending = [this](bool go) { answers << go; };
        return SensitiveReviewView::open(*editor, hits(count), editor->editorDocument()->renderFlattened(),
            pending, [this](const QList<SensitiveHit>& chosen, EditorWindowController&) {
                // A call with no hits would still append an empty list, so an empty `covered`
                // means the callback did not run at all.
                QList<QString> texts;
                for (const SensitiveHit& hit : chosen)
                    texts << hit.text;
                covered << texts;
            });
    }
    static SensitiveReviewView* view(PlusWindow* window)
    {
        return qobject_cast<SensitiveReviewView*>(window->content());
    }
};

} // namespace SensitiveReviewGuiTestLocal

using namespace SensitiveReviewGuiTestLocal;

TEST_F(SensitiveReview, EachEndAnswersOnce)
{
    struct Row {
        const char* name;
        std::function<void(SensitiveReviewView&, PlusWindow&)> act;
        // True lets the upload go on, false drops it.
        bool answer;
        QList<QString> covered;
    } rows[] = {
        { "cover all", [](SensitiveReviewView& v, PlusWindow&) { v.coverButton()->click(); }, true,
            { "hit 0", "hit 1", "hit 2" } },
        { "cover the chosen ones in ascending order",
            [](SensitiveReviewView& v, PlusWindow&) {
                // All three hits start chosen. Row 0 drops hit 0, the model puts it back, and row
                // 1 drops hit 1, leaving 0 and 2. Hit 0 was chosen last, so a list kept in order
                // of choosing would come out as 2, 0.
                v.rowButtons().at(0)->click();
                v.model().toggle(0);
                v.rowButtons().at(1)->click();
                v.coverButton()->click();
            },
            true, { "hit 0", "hit 2" } },
        { "Upload as is", [](SensitiveReviewView& v, PlusWindow&) { v.leaveButton()->click(); }, true, {} },
        { "window closed", [](SensitiveReviewView&, PlusWindow& w) { w.close(); }, false, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so the records of the row before must go.
        answers.clear();
        covered.clear();
        PlusWindow* window = open(3);
        SensitiveReviewView* content = view(window);
        // Read before acting: the count of 3 shows that all hits start chosen.
        EXPECT_EQ(content->coverButton()->text(), QStringLiteral("Cover 3"));
        EXPECT_EQ(content->leaveButton()->text(), QStringLiteral("Upload as is"));
        row.act(*content, *window);
        // Queued work runs before the check, so a late second answer would be counted too.
        TestSupport::drainMainQueue();
        EXPECT_EQ(answers, QList<bool> { row.answer });
        EXPECT_EQ(covered.isEmpty() ? QList<QString>() : covered.first(), row.covered);
        EXPECT_FALSE(PlusWindow::find(QStringLiteral("KivPlus.sensitive")));
    }
}

TEST_F(SensitiveReview, ChoosingFollowsMarksRowsAndTheShortcut)
{
    PlusWindow* window = open(2, false);
    SensitiveReviewView* content = view(window);
    EXPECT_EQ(content->leaveButton()->text(), QStringLiteral("Skip"));
    content->resize(980, 572);
    // A click on the first hit's mark and one on the second hit's row.
    const QRectF mark
        = SensitiveReviewView::markRect(content->canvas()->size(), QSize(400, 200), hits(2).at(0).rect);
    // The mark's place depends on the canvas size, so it is computed after the resize. No release
    // follows: the press alone has to toggle the hit.
    QMouseEvent press(QEvent::MouseButtonPress, mark.center(), content->canvas()->mapToGlobal(mark.center()),
        Qt::LeftButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(content->canvas(), &press);
    content->rowButtons().at(1)->click();
    EXPECT_TRUE(content->model().chosen().isEmpty());
    EXPECT_FALSE(content->coverButton()->isEnabled());
    QShortcut* commandReturn = content->findChild<QShortcut*>();
    ASSERT_TRUE(commandReturn);
    EXPECT_EQ(commandReturn->key(), QKeySequence(Qt::CTRL | Qt::Key_Return));
    // Emitting the signal skips the key handling and any enabled state of the shortcut, so the
    // handler itself has to refuse an empty choice.
    emit commandReturn->activated();
    EXPECT_TRUE(PlusWindow::find(QStringLiteral("KivPlus.sensitive")))
        << "Ctrl+Return does nothing with nothing chosen";
    // Hit 0 was dropped through its mark and comes back through its row, so both act on the same
    // choice.
    content->rowButtons().at(0)->click();
    EXPECT_EQ(content->coverButton()->text(), QStringLiteral("Cover 1"));
    content->leaveButton()->click();
    EXPECT_TRUE(covered.isEmpty()) << "Skip covers nothing";
}

TEST_F(SensitiveReview, ASecondReviewDropsTheFirstUploadAndAClosedEditorDropsItsOwn)
{
    open(1);
    open(2);
    // Read without draining the queue: opening the second review has to answer the first one
    // before `open` returns.
    EXPECT_EQ(answers, QList<bool> { false });
    editor->window()->closeDecided = true;
    editor->window()->close();
    TestSupport::drainMainQueue();
    // One more false, for the second review; the first is not answered again.
    EXPECT_EQ(answers, (QList<bool> { false, false }));
    EXPECT_FALSE(PlusWindow::find(QStringLiteral("KivPlus.sensitive")));
}

TEST(SensitiveReviewGeometry, ImageAndMarksFitTheCanvas)
{
    // The image keeps 20 free at the sides and is centred. First row: (679 − 40) / 100 = 6.39,
    // height 50 × 6.39 = 319.5, top (572 − 319.5) / 2 = 126.25. A mark is the scaled hit grown by
    // 2 on each side. Last row: at scale 0.25 the 4 × 1 hit is 1 × 0.25, or 5 × 4.25 when grown,
    // so both sides are raised to 6 while the top left corner stays.
    struct Row {
        const char* name;
        QSizeF canvas;
        QSize image;
        QRectF hit;
        QRectF imageRect;
        QRectF mark;
    } rows[] = {
        // 100 × 50 in the canvas of a 980 × 620 window (the list 300 + 1 wide, the header 48 high).
        { "a small image is enlarged", { 679, 572 }, { 100, 50 }, { 10, 10, 20, 10 },
            { 20, 126.25, 639, 319.5 }, { 20 + 63.9 - 2, 126.25 + 63.9 - 2, 127.8 + 4, 63.9 + 4 } },
        { "a large image is reduced", { 540, 440 }, { 2000, 1000 }, { 0, 0, 2000, 1000 },
            { 20, 95, 500, 250 }, { 18, 93, 504, 254 } },
        { "a hit 1 pixel tall is still 6 tall", { 540, 440 }, { 2000, 1000 }, { 100, 100, 4, 1 },
            { 20, 95, 500, 250 }, { 20 + 25 - 2, 95 + 25 - 2, 6, 6 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QRectF image = SensitiveReviewView::imageRect(row.canvas, row.image);
        const QRectF mark = SensitiveReviewView::markRect(row.canvas, row.image, row.hit);
        // Factors such as 6.39 have no exact binary form, hence a tolerance instead of equality.
        for (const auto& [got, want] : { std::pair { image, row.imageRect }, std::pair { mark, row.mark } }) {
            EXPECT_NEAR(got.x(), want.x(), 1e-9);
            EXPECT_NEAR(got.y(), want.y(), 1e-9);
            EXPECT_NEAR(got.width(), want.width(), 1e-9);
            EXPECT_NEAR(got.height(), want.height(), 1e-9);
        }
    }
}

TEST(SensitiveReviewTexts, KindNamesAndSubtitle)
{
    EXPECT_EQ(SensitiveReviewModel::kindName(SensitiveHit::Kind::nationalID), QStringLiteral("ID number"));
    EXPECT_EQ(
        SensitiveReviewView::subtitle(3), QStringLiteral("3 found · nothing is covered until you confirm"));
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(SensitiveReviewModel::kindName(SensitiveHit::Kind::nationalID), QStringLiteral("Số CCCD"));
    EXPECT_EQ(SensitiveReviewModel::kindName(SensitiveHit::Kind::token), QStringLiteral("Token / API key"));
    EXPECT_EQ(SensitiveReviewView::subtitle(3),
        QStringLiteral("thấy 3 chỗ · chưa che gì cho tới khi bạn xác nhận"));
    // The language is shared by the whole process, and other tests compare English texts. The
    // checks above are EXPECTs, so this line is reached even when one fails.
    Lang::shared().setCurrent(AppLanguage::en);
}
