// The check before upload over real editors: every way a bar or a scan ends answers the upload
// exactly once and as the table says, a shot that could not be checked is never "nothing found",
// a closed editor never sends, and covers grow and land in one undo step.
#include "KivPlus/Sensitive/SensitiveFlow.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Sensitive/SensitiveBar.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"

#include <QAbstractButton>

#include <gtest/gtest.h>

namespace SensitiveFlowGuiTestLocal {

// The rect is in image pixels, not points; the covers test relies on that when it counts the
// growth at scale 2.
SensitiveHit hit(QRectF rect, QString text = QStringLiteral("ann@example.com"))
{
    SensitiveHit h;
    h.kind = SensitiveHit::Kind::email;
    h.text = std::move(text);
    h.rect = rect;
    return h;
}

// Runs a real flow over a real editor, with its outside services replaced by doubles. A test sets
// `next`, starts a run, and then reads what was scanned, toasted, reviewed and answered.
struct SensitiveChecks : ::testing::Test {
    // What the next scan answers; `recognized` false: recognition failed.
    SensitiveScanner::ScanResult next { true, {}, {} };
    // One entry per scan, so its length tells a run that scanned from one that used the remembered
    // lines.
    QList<QSize> scanned;
    QStringList toasts;
    QList<QList<SensitiveHit>> reviewed;
    // The completion handed to the review. It stays here until a test calls it, so the test
    // decides when and how the review ends.
    SensitiveFlow::Completion reviewPending;
    std::unique_ptr<SensitiveFlow> flow;
    EditorWindowController* editor = nullptr;
    // A list and not a flag, so that a second answer shows up as a second entry.
    QList<bool> answers;

    void SetUp() override
    {
        Kiv::shared().toast
            = [this](const QString& title, std::optional<QString>, KivMood) { toasts << title; };
        SensitiveFlow::Services services;
        // Counts a line as sensitive when it contains "@". It needs nothing but the lines, so
        // remembered lines can give hits without a new scan.
        services.hits = [](const QList<RecognizedLine>& lines) {
            QList<SensitiveHit> out;
            for (const RecognizedLine& line : lines)
                if (line.text.contains(QLatin1Char('@')))
                    out << hit(line.rect, line.text);
            return out;
        };
        // Answers inside the call itself, so a run needs no waiting beyond draining the main
        // queue.
        services.scan = [this](const QImage& image, std::function<void(SensitiveScanner::ScanResult)> done) {
            scanned << image.size();
            done(next);
        };
        // The style decides the kind of annotation a cover becomes; the covers test expects solid.
        services.redactStyle = [] { return RedactStyle::solid; };
        services.review = [this](EditorWindowController&, QList<SensitiveHit> hits, QImage,
                              SensitiveFlow::Completion pending) {
            reviewed << hits;
            reviewPending = pending;
        };
        flow = std::make_unique<SensitiveFlow>(services);
        editor = PlusEditors::open(400, 200, 2);
    }
    void TearDown() override
    {
        // The flow goes first, while its editors still exist. The toast goes last, as its closure
        // refers to this fixture.
        flow.reset();
        PlusEditors::closeAll();
        Kiv::shared().toast = {};
    }
    SensitiveFlow::Completion answer()
    {
        return [this](bool go) { answers << go; };
    }
    void upload()
    {
        // Passing an image and a completion makes this an upload run. A menu run passes an empty
        // completion and no image.
        flow->run(*editor, answer(), editor->editorDocument()->renderFlattened());
        TestSupport::drainMainQueue();
    }
    void found(int count)
    {
        // Also sets recognised back to true, so a test that wants a failed scan must change that
        // after calling this.
        next = { true, {}, {} };
        // Lines are 20 px high and start 30 px apart, at 10, 40 and so on, so no two overlap. Each
        // contains "@", so the hits double agrees with the hits stored below.
        for (int i = 0; i < count; ++i)
            next.lines << RecognizedLine { QStringLiteral("x%1@example.com").arg(i),
                QRectF(10, 10 + 30 * i, 100, 20), 0.9f, {} };
        next.hits = SensitiveScanner::ScanResult().hits;
        for (const RecognizedLine& line : next.lines)
            next.hits << hit(line.rect, line.text);
    }
    int annotations() const { return static_cast<int>(editor->editorDocument()->annotations().size()); }
};

} // namespace SensitiveFlowGuiTestLocal

using namespace SensitiveFlowGuiTestLocal;

TEST_F(SensitiveChecks, EveryEndOfAnUploadRunAnswersOnceAsTheTableSays)
{
    // An empty act means that no bar is expected and the run answers by itself. Covers is the
    // number of annotations the run adds to the document.
    struct Row {
        const char* name;
        int hits;
        bool recognized;
        std::function<void(SensitiveChecks&)> act;
        std::optional<bool> answer;
        int covers;
    } rows[] = {
        { "nothing found", 0, true, {}, true, 0 },
        { "Hide all", 2, true, [](SensitiveChecks& t) { t.flow->bar(*t.editor)->hideAllButton()->click(); },
            true, 2 },
        { "Upload as is", 2, true, [](SensitiveChecks& t) { t.flow->bar(*t.editor)->skipButton()->click(); },
            true, 0 },
        { "close", 1, true, [](SensitiveChecks& t) { t.flow->bar(*t.editor)->closeButton()->click(); }, false,
            0 },
        { "could not check, then close", 0, false,
            [](SensitiveChecks& t) { t.flow->bar(*t.editor)->closeButton()->click(); }, false, 0 },
        { "could not check, then Upload as is", 0, false,
            [](SensitiveChecks& t) { t.flow->bar(*t.editor)->skipButton()->click(); }, true, 0 },
        { "a second upload replaces the bar: the first is dropped", 1, true,
            [](SensitiveChecks& t) {
                // This run has no completion, so the only answer that can be recorded is the first
                // upload's false when its bar is replaced.
                t.flow->run(*t.editor, {}, t.editor->editorDocument()->renderFlattened());
                // Its own completion throws the answer away, so dismissing this last bar adds
                // nothing to the list.
                t.flow->showBar(*t.editor, { hit({ 1, 1, 5, 5 }) }, QImage(), [](bool) {});
                t.flow->dismiss(*t.editor, false);
            },
            false, 0 },
        { "the review takes the answer over", 1, true,
            [](SensitiveChecks& t) {
                // Clicking passes the open answer to the review, and the bar may close without
                // answering. The upload stays undecided until reviewPending is called.
                t.flow->bar(*t.editor)->reviewButton()->click();
                EXPECT_TRUE(t.answers.isEmpty()) << "the bar itself does not answer";
                t.reviewPending(true);
            },
            true, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh editor: a scan's lines are remembered for the next run of the same one.
        editor = PlusEditors::open(400, 200, 2);
        answers.clear();
        found(row.hits);
        // Has to follow found(), which sets the value to true.
        next.recognized = row.recognized;
        // Covers are counted as a difference, so the check needs no assumption about what a new
        // editor's document holds.
        const int before = annotations();
        upload();
        if (row.act) {
            // Asserted, because the clicks below use the bar without checking it again.
            ASSERT_TRUE(flow->bar(*editor));
            if (!row.recognized) {
                EXPECT_EQ(flow->bar(*editor)->shownMessage(),
                    QStringLiteral("Couldn't check this shot for sensitive info"));
                // With no hits known there is nothing to cover, so a failed check offers only
                // going on or closing.
                EXPECT_FALSE(flow->bar(*editor)->hideAllButton());
            }
            row.act(*this);
        }
        // The click may leave work in the queue, so it is drained before the answers are counted.
        TestSupport::drainMainQueue();
        // Asserted first, since reading the first entry of an empty list is not allowed.
        ASSERT_EQ(answers.size(), 1) << "answered exactly once";
        EXPECT_EQ(answers.first(), *row.answer);
        EXPECT_EQ(annotations() - before, row.covers);
        EXPECT_FALSE(flow->barPanel(*editor));
        // Set only by the row that went to the review. It is cleared afterwards so that a later
        // row doesn't call the same completion again.
        if (reviewPending) {
            reviewPending(false); // a second answer is swallowed
            reviewPending = {};
        }
        EXPECT_EQ(answers.size(), 1);
    }
}

TEST_F(SensitiveChecks, AFailedCheckIsNeverNothingFoundAndIsNotRemembered)
{
    // Recognition failed.
    next = { false, {}, {} };
    // With no upload waiting there is nothing to decide, so the failure is told in a toast. The
    // upload run below gets a bar for the same failure.
    flow->run(*editor, {}, std::nullopt);
    TestSupport::drainMainQueue();
    EXPECT_EQ(toasts.last(), QStringLiteral("Couldn't check this shot for sensitive info"));
    EXPECT_FALSE(editor->cachedRecognition()) << "failures never enter the cache";

    // Recognised, but from an image of another size than the document.
    found(0);
    flow->run(*editor, answer(), QImage(10, 10, QImage::Format_ARGB32_Premultiplied));
    TestSupport::drainMainQueue();
    // Still open at this point: the upload waits for a choice in the bar and is not let through
    // because the scan listed no hits.
    EXPECT_TRUE(answers.isEmpty());
    ASSERT_TRUE(flow->bar(*editor));
    EXPECT_EQ(flow->bar(*editor)->shownMessage(), SensitiveBar::failureMessage());
    // The lines' places belong to a 10 × 10 image and would not match this document, so they must
    // not be remembered for it.
    EXPECT_FALSE(editor->cachedRecognition());
}

TEST_F(SensitiveChecks, ClosingTheEditorAnswersFalseForItsBarAndItsScan)
{
    found(1);
    upload();
    ASSERT_TRUE(flow->bar(*editor));
    editor->window()->closeDecided = true;
    editor->window()->close();
    TestSupport::drainMainQueue();
    // Compares the whole list, so it checks the value and that it came only once.
    ASSERT_EQ(answers, QList<bool> { false });

    // A scan that ends after its editor has gone.
    editor = PlusEditors::open(400, 200, 2);
    SensitiveFlow::Services services;
    std::function<void(SensitiveScanner::ScanResult)> later;
    services.hits = &SensitiveScanner::hits;
    // Keeps the callback and doesn't answer, so the editor can be closed while the scan is still
    // running.
    services.scan
        = [&](const QImage&, std::function<void(SensitiveScanner::ScanResult)> done) { later = done; };
    SensitiveFlow slow(services);
    answers.clear();
    slow.run(*editor, answer(), editor->editorDocument()->renderFlattened());
    editor->window()->closeDecided = true;
    editor->window()->close();
    TestSupport::drainMainQueue();
    // Shows that the scan had really started; calling an empty std::function below would throw.
    ASSERT_TRUE(later);
    // For an open editor this result answers true, as the table's first row shows. A false at the
    // end therefore comes from the closing and not from the scan.
    found(0);
    later(next);
    TestSupport::drainMainQueue();
    EXPECT_EQ(answers, QList<bool> { false }) << "nothing leaves an editor that has gone";
}

TEST_F(SensitiveChecks, CachedRecognitionIsReusedUnlessTextChangingAnnotationsExist)
{
    found(1);
    upload();
    flow->bar(*editor)->skipButton()->click();
    ASSERT_EQ(scanned.size(), 1);
    ASSERT_TRUE(editor->cachedRecognition()) << "a scan of the plain shot is remembered";

    // An arrow changes no text: the cache answers, no scan and no "Looking…" toast.
    editor->editorDocument()->add(Annotation(AnnotationKind::arrow));
    // The remembered lines still hold one address, so the bar opens again although the scan count
    // stays at one.
    flow->run(*editor, {}, std::nullopt);
    TestSupport::drainMainQueue();
    EXPECT_EQ(scanned.size(), 1);
    EXPECT_FALSE(toasts.contains(QStringLiteral("Looking for sensitive info…")));
    ASSERT_TRUE(flow->bar(*editor));
    // The upload form is at least 470 wide, so any smaller width can only be the other form.
    EXPECT_LT(flow->bar(*editor)->width(), 470) << "a menu run's bar is the narrow one";
    // Nothing is waiting to be sent in a menu run, so there is no button for sending as is.
    EXPECT_FALSE(flow->bar(*editor)->skipButton());
    EXPECT_EQ(flow->bar(*editor)->closeButton()->toolTip(), QStringLiteral("Close"));
    flow->bar(*editor)->closeButton()->click();

    // A text annotation: scanned again from the flattened render, and not remembered.
    Annotation text(AnnotationKind::text);
    text.text = QStringLiteral("hello");
    editor->editorDocument()->add(text);
    // A copy taken before the run, to be compared with the cache afterwards.
    const std::optional<QList<RecognizedLine>> before = editor->cachedRecognition();
    // Differs from the remembered line on purpose. Had the cache been used, a bar with one hit
    // would open and no toast would say that nothing was found; had the new result been stored,
    // the comparison at the end would fail.
    found(0);
    flow->run(*editor, {}, std::nullopt);
    TestSupport::drainMainQueue();
    EXPECT_EQ(scanned.size(), 2);
    EXPECT_EQ(toasts.last(), QStringLiteral("Nothing sensitive found"));
    EXPECT_EQ(editor->cachedRecognition(), before);
}

TEST_F(SensitiveChecks, CoversGrowByTwoPointsAndLandInOneUndoStep)
{
    // Calls cover() directly, without a scan or a bar, so the rects are exactly the ones given
    // here.
    flow->cover({ hit({ 100, 40, 100, 20 }), hit({ 10, 10, 30, 10 }) }, *editor);
    const QList<Annotation>& list = editor->editorDocument()->annotations();
    // For the first hit the 6 px on each side move the corner from 100, 40 to 94, 34 and add 12 to
    // both lengths, so 100 × 20 becomes 112 × 32.
    ASSERT_EQ(list.size(), 2);
    // 2 × scale 2 = 4 px on every side from the flow, then the document's own 2 px.
    EXPECT_EQ(list.at(0).rect, QRectF(94, 34, 112, 32));
    EXPECT_EQ(list.at(0).kind, AnnotationKind::solid);
    EXPECT_EQ(toasts.last(), QStringLiteral("Covered 2 items"));
    // A single undo has to remove both covers; with one step per cover, one of them would remain.
    editor->undo();
    EXPECT_TRUE(editor->editorDocument()->annotations().isEmpty());

    flow->cover({}, *editor);
    // The one toast is still the one from the first cover, so neither the undo nor the empty call
    // added another.
    EXPECT_EQ(toasts.size(), 1) << "covering nothing says nothing";
}

TEST(SensitiveBar, MessagesAndWidths)
{
    // A count of -1 stands for a shot that could not be checked, which is kept apart from a count
    // of zero.
    struct Row {
        const char* name;
        int count;
        bool uploading;
        AppLanguage language;
        QString message;
        int width;
    } rows[] = {
        { "one", 1, true, AppLanguage::en, QStringLiteral("Found 1 sensitive item"), 470 },
        { "two", 2, false, AppLanguage::en, QStringLiteral("Found 2 sensitive items"), 380 },
        { "Vietnamese has one form", 1, false, AppLanguage::vi, QStringLiteral("Thấy 1 chỗ nhạy cảm"), 380 },
        { "could not check", -1, true, AppLanguage::vi,
            QStringLiteral("Không kiểm tra được thông tin nhạy cảm trong ảnh"), 470 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the bar is made, so that its message and width are those of the row's
        // language.
        Lang::shared().setCurrent(row.language);
        const SensitiveBar bar(row.count, row.uploading, {});
        EXPECT_EQ(bar.shownMessage(), row.message);
        // The width of its form, or wider where the message would not fit beside the buttons.
        EXPECT_GE(bar.width(), row.width);
        // The narrow form may be 380 to 420 wide and the wide one 470 to 510. The ranges don't
        // meet, so one form can't pass for the other.
        EXPECT_LE(bar.width(), row.width + 40);
        EXPECT_EQ(bar.skipButton() != nullptr, row.uploading);
    }
    Lang::shared().setCurrent(AppLanguage::en);
}
