/*
 * Checks what an OCR session copies in each mode, which choices it saves in the application
 * settings, and when it announces, flashes or pastes. The fixture loads four recognised lines into
 * a session and rebuilds it; a test then changes modes, options or results and looks at the
 * effect. Copies, pastes and toasts land in doubles, and timed steps run when a test advances
 * their clock. The settings are shared by the whole process, so the fixture resets the mode and
 * table format first.
 */
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/OCRSession.h"

#include "tests/KivOCR/support/OCRTestSupport.h"
#include "tests/KivOCR/support/TextGrabDoubles.h"

#include <gtest/gtest.h>

namespace {

class OCRSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These settings outlive a test, so a mode or format saved by an earlier one would
        // otherwise still be there when the session is made.
        AppSettings::shared().setOcrLastMode(OCRResultMode::text);
        AppSettings::shared().setTableFormat(QStringLiteral("tsv"));
        session = std::make_unique<OCRSession>(&doubles.services);
        // Left offsets 10 and 210 and tops 0 and 30 put the four lines in two columns and two
        // rows, which table mode turns into a grid.
        session->regions = { {
            OCRTestSupport::line(QStringLiteral("Name"), 10, 0, 80, 20),
            OCRTestSupport::line(QStringLiteral("Price"), 210, 0, 80, 20),
            OCRTestSupport::line(QStringLiteral("Tea"), 10, 30, 80, 20),
            OCRTestSupport::line(QStringLiteral("1.500 ₫"), 210, 30, 80, 20),
        } };
        session->languages = { QStringLiteral("en-US") };
        session->fixVietnamese = false;
        session->onCopied = [this](const QString& text, OCRHistoryKind kind) {
            announced.append({ text, kind });
        };
        // Comes last because it derives the text from the fields set above; assigning them does
        // not.
        session->rebuild();
    }

    // Declared before the session, and so destroyed after it, because the session is given a
    // pointer to its services.
    TextGrabDoubles doubles;
    std::unique_ptr<OCRSession> session;
    QList<std::pair<QString, OCRHistoryKind>> announced;
};

} // namespace

// Writes the mode and format as plain fields, since their setters also copy; copyContent() then
// tells what a copy would hold.
TEST_F(OCRSessionTest, EachModeCopiesWhatItShows)
{
    struct Row {
        const char* name;
        OCRResultMode mode;
        QString format;
        QString copied;
        OCRHistoryKind kind;
    };
    const Row rows[] = {
        { "text", OCRResultMode::text, {}, QString(), OCRHistoryKind::text },
        { "table as TSV, numbers plain", OCRResultMode::table, QStringLiteral("tsv"),
            QStringLiteral("Name\tPrice\nTea\t1500"), OCRHistoryKind::table },
        { "table as CSV", OCRResultMode::table, QStringLiteral("csv"), QStringLiteral("Name,Price\nTea,1500"),
            OCRHistoryKind::table },
        { "an unknown format is TSV", OCRResultMode::table, QStringLiteral("xls"),
            QStringLiteral("Name\tPrice\nTea\t1500"), OCRHistoryKind::table },
        { "info copies the text", OCRResultMode::info, {}, QString(), OCRHistoryKind::text },
        { "translate without a translation copies the text", OCRResultMode::translate, {}, QString(),
            OCRHistoryKind::text },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        session->mode = row.mode;
        session->tableFormat = row.format;
        const auto content = session->copyContent();
        ASSERT_TRUE(content);
        // An empty expectation stands for the result's text.
        EXPECT_EQ(content->text.trimmed(), row.copied.isEmpty() ? session->text.trimmed() : row.copied);
        EXPECT_EQ(content->kind, row.kind);
    }
    session->mode = OCRResultMode::translate;
    session->setTranslation(QStringLiteral("Tên Giá"));
    EXPECT_EQ(doubles.lastCopy(), QStringLiteral("Tên Giá")) << "a translation shown is copied at once";
    EXPECT_EQ(session->copyContent()->kind, OCRHistoryKind::translate);
}

TEST_F(OCRSessionTest, ModeChangesCopyAndAreRemembered)
{
    session->setMode(OCRResultMode::info);
    EXPECT_TRUE(doubles.copies.isEmpty()) << "the information view leaves the clipboard alone";
    EXPECT_EQ(AppSettings::shared().ocrLastMode(), OCRResultMode::info);

    session->setMode(OCRResultMode::table);
    ASSERT_EQ(doubles.copies.size(), 1);
    EXPECT_TRUE(doubles.lastCopy().startsWith(QStringLiteral("Name\tPrice")));
    EXPECT_TRUE(announced.isEmpty()) << "the model's own copies are not announced";

    int interactions = 0;
    session->onInteraction = [&] { ++interactions; };
    // An empty result copies nothing, which would spoil the count of copies below.
    ASSERT_FALSE(session->text.isEmpty());
    const OCRResultMode start = session->mode;
    for (int i = 0; i < 4; ++i)
        session->nextMode();
    EXPECT_EQ(session->mode, start) << "four Tabs come back";
    EXPECT_EQ(interactions, 4);
    // One copy came from the change to table. The four steps then pass info, translate, text and
    // table, of which three copy: 1 + 3 = 4.
    EXPECT_EQ(doubles.copies.size(), 4) << "every mode but info copied once";
}

TEST_F(OCRSessionTest, OptionsRebuildTheTextCopyAndPersist)
{
    ASSERT_FALSE(session->keepLayout);
    const QString before = session->text;
    session->toggle(OCRSession::Option::keepLayout);
    EXPECT_TRUE(session->keepLayout);
    EXPECT_NE(session->text, before) << "kept layout spaces the columns";
    EXPECT_EQ(doubles.lastCopy(), session->text);
    EXPECT_TRUE(AppSettings::shared().ocrKeepLayout());
    EXPECT_FALSE(AppSettings::shared().ocrFixVietnamese());
    session->toggle(OCRSession::Option::keepLayout);
    EXPECT_EQ(session->text, before);
    EXPECT_FALSE(AppSettings::shared().ocrKeepLayout());
}

TEST_F(OCRSessionTest, TableFormatCopiesFlashesAndIsRemembered)
{
    session->mode = OCRResultMode::table;
    session->setTableFormat(QStringLiteral("markdown"));
    EXPECT_TRUE(doubles.lastCopy().startsWith(QStringLiteral("| Name | Price |")))
        << doubles.lastCopy().toStdString();
    EXPECT_EQ(AppSettings::shared().tableFormat(), QStringLiteral("markdown"));
    EXPECT_EQ(session->flash, QStringLiteral("Copied"));
    // The second flash starts at 1.0 s. The clock then reads 1.5, 2.39 and 2.41 s, so that flash
    // is checked at ages 0.5, 1.39 and 1.41 s, which pins its life to about 1.4 s. The first one,
    // begun at 0, would end within the step to 1.5.
    doubles.clock.advance(1.0);
    session->showFlash(QStringLiteral("Second"));
    doubles.clock.advance(0.5);
    EXPECT_EQ(session->flash, QStringLiteral("Second")) << "the first flash's end leaves a newer one alone";
    doubles.clock.advance(0.89);
    EXPECT_EQ(session->flash, QStringLiteral("Second"));
    doubles.clock.advance(0.02);
    EXPECT_FALSE(session->flash);
}

TEST_F(OCRSessionTest, QRGrabsCopyThePayloadsWhateverTheMode)
{
    session->isQR = true;
    session->qrPayloads = { QStringLiteral("https://example.org"), QStringLiteral("WIFI:S:x;;") };
    // The fixture's recognised lines are still in place, so the payloads must win over them in
    // every mode.
    for (OCRResultMode mode : allCases<OCRResultMode>()) {
        session->mode = mode;
        const auto content = session->copyContent();
        ASSERT_TRUE(content);
        EXPECT_EQ(content->text, QStringLiteral("https://example.org\nWIFI:S:x;;"));
        EXPECT_EQ(content->kind, OCRHistoryKind::qr);
    }
}

TEST_F(OCRSessionTest, KeptImagesTravelWithEveryCopyAndEmptyResultsCopyNothing)
{
    session->keepImage = true;
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    session->images = { image };
    ASSERT_EQ(session->copy(true), session->text);
    ASSERT_EQ(doubles.copies.size(), 1);
    EXPECT_TRUE(doubles.copies[0].hasPNG);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].second, OCRHistoryKind::text);

    session->regions.clear();
    session->rebuild();
    EXPECT_FALSE(session->copy(true));
    EXPECT_EQ(doubles.copies.size(), 1) << "the clipboard keeps what it had";
    EXPECT_EQ(announced.size(), 1);
}

TEST_F(OCRSessionTest, PasteGoesBackToTheWindowOnlyWhenItIsActiveAgain)
{
    OCRSession::pasteIntoFrontApp(doubles.services);
    EXPECT_EQ(doubles.reactivations, 1);
    EXPECT_EQ(doubles.pastes, 0) << "the keys wait for the window to come back";
    doubles.clock.advance(OCRSession::pasteDelaySeconds);
    EXPECT_EQ(doubles.pastes, 1);

    // The window is still asked to come back, but it is not active when the delay ends, so a toast
    // replaces the keys.
    doubles.targetActive = false;
    OCRSession::pasteIntoFrontApp(doubles.services);
    doubles.clock.advance(OCRSession::pasteDelaySeconds);
    EXPECT_EQ(doubles.pastes, 1);
    ASSERT_EQ(doubles.toasts.size(), 1);
    EXPECT_EQ(doubles.toasts[0].title, QStringLiteral("Copied. Could not paste into the previous window"));

    // Without permission to paste, the toast comes at once, with no clock step, and nothing is
    // reactivated: the count stays at the two from the calls above.
    doubles.allowPaste = false;
    OCRSession::pasteIntoFrontApp(doubles.services);
    ASSERT_EQ(doubles.toasts.size(), 2);
    EXPECT_EQ(doubles.toasts[1].action, QStringLiteral("Allow"));
    EXPECT_EQ(doubles.reactivations, 2);
}
