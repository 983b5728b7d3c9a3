// The result panel's parts on the offscreen platform: the summary, the panes' rules, the chips and
// text boxes, the whole view per mode, and the panel controller's keys.
#include "KivKit/Hotkeys/HotkeyCenter.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TextGrab/ChipButton.h"
#include "KivOCR/TextGrab/InfoPane.h"
#include "KivOCR/TextGrab/OCRSession.h"
#include "KivOCR/TextGrab/OCRTextBox.h"
#include "KivOCR/TextGrab/QRPane.h"
#include "KivOCR/TextGrab/ResultHUDController.h"
#include "KivOCR/TextGrab/ResultHUDView.h"
#include "KivOCR/TextGrab/TablePane.h"
#include "KivOCR/TextGrab/TextPane.h"
#include "KivOCR/TextGrab/TranslatePane.h"
#include "Platform/Translator.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"
#include "tests/KivOCR/support/OCRTestSupport.h"
#include "tests/KivOCR/support/TextGrabDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// Builds a session with one region of evenly spaced lines, numbered from 0, each 20 high and 30
// below the one before. The session keeps a pointer to the services in the doubles, so the doubles
// must outlive it.
std::shared_ptr<OCRSession> panelSessionWithLines(TextGrabDoubles& doubles, int lines)
{
    auto session = std::make_shared<OCRSession>(&doubles.services);
    QList<RecognizedLine> region;
    for (int i = 0; i < lines; ++i)
        region.append(
            OCRTestSupport::line(QStringLiteral("Line number %1 of the grab").arg(i), 0, 30 * i, 300, 20));
    session->regions = { region };
    // Keeps each recognised line on a line of its own, so line i of the text is line i of the
    // grab; the test that selects block 120 counts on this.
    session->joinLines = false;
    session->fixVietnamese = false;
    // A fixed time lets the summary be compared as a whole, as in 3 lines · 0.8 s.
    session->elapsed = 0.8;
    session->rebuild();
    return session;
}

// A translator that answers when the test says so.
class ScriptedTranslator final : public Translator {
public:
    // Reporting itself available makes the translate pane send requests and offer a copy button,
    // instead of showing its note.
    bool isAvailable() const override { return true; }
    void translate(const QString& text, const std::optional<QString>&, const QString& target,
        std::function<void(std::optional<QString>)> completion) override
    {
        asked.append(target);
        // Takes copies of the text, target and callback, since the references passed in may be
        // gone by the time the test answers. An answer of true gives the text with the target in
        // front, such as [ja] and the text; false gives no value, which is how a failure is
        // reported.
        pending = [text, target, completion](bool ok) {
            completion(ok ? std::optional<QString>(QStringLiteral("[") + target + QStringLiteral("] ") + text)
                          : std::nullopt);
        };
    }
    // Targets in the order they were asked for, so a test can tell both how many requests were
    // made and for which language.
    QStringList asked;
    // Holds the latest request alone: a new one replaces it. It is empty until translate() has
    // run, and calling it then would throw, so tests check the asked list first.
    std::function<void(bool)> pending;
};

} // namespace

TEST(ResultHUDViewTest, SummaryCountsLinesTablesAndCodes)
{
    struct Row {
        const char* name;
        bool qr;
        int payloads, lines, tables;
        double elapsed;
        AppLanguage language;
        QString text;
    };
    // Times are cut to one decimal, so 1.24 shows as 1.2, and Vietnamese writes 0,8 with a comma.
    // A table count of 0 drops that part altogether. For a code grab the payload count takes the
    // place of lines and tables.
    const Row rows[] = {
        { "lines, a table and the time", false, 0, 12, 1, 0.8, AppLanguage::en,
            QStringLiteral("12 lines · 1 table · 0.8 s") },
        { "one line, no table", false, 0, 1, 0, 1.24, AppLanguage::en, QStringLiteral("1 line · 1.2 s") },
        { "Vietnamese decimal comma", false, 0, 12, 1, 0.8, AppLanguage::vi,
            QStringLiteral("12 dòng · 1 bảng · 0,8 s") },
        { "one code", true, 1, 0, 0, 0.3, AppLanguage::en, QStringLiteral("1 code · 0.3 s") },
        { "three codes", true, 3, 0, 0, 0.3, AppLanguage::en, QStringLiteral("3 codes · 0.3 s") },
        { "codes in Vietnamese", true, 3, 0, 0, 2.0, AppLanguage::vi, QStringLiteral("3 mã · 2,0 s") },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ResultHUDView::summaryText(
                      row.qr, row.payloads, row.lines, row.tables, row.elapsed, row.language),
            row.text);
    }
}

TEST(ResultHUDViewTest, TableCellsArePaddedNormalisedAndCut)
{
    OCRTable table;
    // The second row is one cell short of the first. It is expected back with an empty third cell
    // and with its price as the plain number 1250000.
    table.rows = { { QStringLiteral("Item"), QStringLiteral("Price"), QStringLiteral("Note") },
        { QStringLiteral("Tea"), QStringLiteral("1.250.000 ₫") } };
    TablePane::Cells cells = TablePane::cells(table);
    EXPECT_EQ(cells.rows[1], (QStringList { QStringLiteral("Tea"), QStringLiteral("1250000"), QString() }));
    EXPECT_EQ(cells.hiddenRows, 0);
    // Fills the table from two rows to exactly six, the most that are shown. At six nothing is
    // hidden; the seventh row added below leaves six shown and one hidden.
    while (table.rows.size() < 6)
        table.rows.append({ QStringLiteral("x") });
    EXPECT_EQ(TablePane::cells(table).hiddenRows, 0);
    table.rows.append({ QStringLiteral("seventh") });
    cells = TablePane::cells(table);
    EXPECT_EQ(cells.rows.size(), 6);
    EXPECT_EQ(cells.hiddenRows, 1);
    // The wording depends on the application language, so it is pinned to English for the rest of
    // the test.
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    EXPECT_EQ(TablePane::moreText(4), QStringLiteral("+ 4 more rows"));
}

TEST(ResultHUDViewTest, OnlyAllowedLinksOpen)
{
    // The scheme decides, and its case does not matter: https, mailto and tel open, while sms,
    // ftp, file and the vantle scheme do not. Plain words have no scheme and are refused too.
    const std::pair<const char*, bool> rows[]
        = { { "https://example.org/a", true }, { "HTTPS://EXAMPLE.ORG", true }, { "mailto:a@b.c", true },
              { "tel:+84901234567", true }, { "sms:+8490", false }, { "ftp://x.org/f", false },
              { "file:///etc/passwd", false }, { "vantle://capture", false }, { "just words", false } };
    for (const auto& [payload, opens] : rows) {
        SCOPED_TRACE(payload);
        EXPECT_EQ(QRPane::canOpen(QString::fromUtf8(payload)), opens);
    }
}

TEST(ResultHUDViewTest, InfoItemsOfferTheirAction)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    // The same kind of item gets a different action depending on what was found with it: a phone
    // number without a URL can just be copied, and one with a tel URL can be called.
    InfoItem phone;
    phone.kind = InfoItem::Kind::phone;
    EXPECT_EQ(InfoPane::actionFor(phone).title, QStringLiteral("Copy"));
    phone.url = QUrl(QStringLiteral("tel:123"));
    EXPECT_EQ(InfoPane::actionFor(phone).title, QStringLiteral("Call"));
    InfoItem date;
    date.kind = InfoItem::Kind::date;
    // A date item whose date could not be filled in has nothing to put in a calendar, so its
    // action opens nothing.
    EXPECT_FALSE(InfoPane::actionFor(date).opens);
    date.date = QDateTime::currentDateTime();
    EXPECT_EQ(InfoPane::actionFor(date).title, QStringLiteral("Add to Calendar"));
    InfoItem money;
    money.kind = InfoItem::Kind::total;
    EXPECT_EQ(InfoPane::actionFor(money).title, QStringLiteral("Copy number"));
    EXPECT_EQ(InfoPane::emptyText(true), QStringLiteral("…"));

    TextGrabDoubles doubles;
    auto session = panelSessionWithLines(doubles, 1);
    // The items are appended to the field by hand, so the waiting state has to be ended by hand as
    // well.
    session->infoPending = false;
    for (int i = 0; i < 12; ++i) {
        InfoItem item;
        item.display = item.value = QStringLiteral("code %1").arg(i);
        session->info.append(item);
    }
    InfoPane pane(session.get(), 560);
    // Twelve items were given, and the pane stops at its own limit of shown rows.
    EXPECT_EQ(pane.rowCount(), InfoPane::shownItems);
}

TEST(ResultHUDViewTest, ChipsAndTextBoxesSizeAsDrawn)
{
    EXPECT_EQ(ChipButton::label(QStringLiteral("Keep layout"), true), QStringLiteral("Keep layout ✓"));
    EXPECT_EQ(ChipButton::label(QStringLiteral("Keep layout"), false), QStringLiteral("Keep layout"));
    // No value means the chip is not a switch, so it never gets a check mark; false means a switch
    // that is off. Both leave the label bare.
    EXPECT_EQ(ChipButton::label(QStringLiteral("Copy"), std::nullopt), QStringLiteral("Copy"));
    ChipButton small(QStringLiteral("Copy"), false, std::nullopt, true);
    ChipButton normal(QStringLiteral("Copy"), true, std::nullopt, false);
    EXPECT_EQ(small.sizeHint().height(), 22);
    EXPECT_EQ(normal.sizeHint().height(), 26);
    // The labels are the same, so their text width cancels out and just the padding on both sides
    // is left: 2 × 10 − 2 × 8 = 4.
    EXPECT_EQ(normal.sizeHint().width() - small.sizeHint().width(), 4) << "10 against 8 of side padding";
    EXPECT_NE(normal.fill(false), normal.fill(true));

    OCRTextBox::Style style;
    style.maxHeight = 260;
    OCRTextBox box(style, 500);
    box.setText(QString());
    // Kept as the measure of one line, which the three-line text below must exceed while staying
    // under the maximum.
    const double oneLine = box.boxHeight();
    EXPECT_GT(oneLine, 2 * style.padding) << "an empty box keeps one line";
    box.setText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_LT(box.boxHeight(), style.maxHeight);
    EXPECT_GT(box.boxHeight(), oneLine);
    EXPECT_FALSE(box.fadeVisible());

    QStringList many;
    for (int i = 0; i < 200; ++i)
        many.append(QStringLiteral("line %1").arg(i));
    box.setText(many.join(u'\n'));
    // The box is shown before its real height and scroll range are read; the calculated
    // boxHeight() above was available without that.
    box.show();
    EXPECT_DOUBLE_EQ(box.boxHeight(), style.maxHeight);
    EXPECT_EQ(box.height(), 260);
    // The fade marks text hidden below the visible part, so it needs both an overflowing text and
    // a position short of the end.
    EXPECT_TRUE(box.fadeVisible());
    QScrollBar* bar = box.scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_FALSE(box.fadeVisible()) << "the fade goes at the end of the text";
}

// The line spacing holds between every two lines: the text's own lines, the lines a long line
// wraps into, and the tail; Vietnamese marks then keep clear of the line above.
TEST(ResultHUDViewTest, TextBoxLinesAreSpacedByTheLineSpacing)
{
    OCRTextBox::Style style;
    style.lineSpacing = 4;
    // The width of 320 is narrow enough to wrap the third paragraph, so the test covers gaps
    // inside a paragraph as well as between paragraphs.
    OCRTextBox box(style, 320);
    const QString text
        = QStringLiteral("Hóa đơn số 48213\nTổng tiền: 1.250.000 đ\nẢnh chụp màn hình dễ chia sẻ hơn "
                         "khi chữ trong ảnh có thể được sao chép và tìm kiếm.");
    const QString tail = QStringLiteral("Mặt hàng · SL · Thành tiền …");
    box.setText(text, tail);
    QTextDocument* document = box.textView()->document();
    QList<std::pair<double, double>> lines; // top and height of every laid-out line
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        // A line's y is relative to its block's layout, so the layout's position is added to get
        // tops that can be compared across blocks.
        for (int i = 0; i < layout->lineCount(); ++i)
            lines.append({ layout->position().y() + layout->lineAt(i).y(), layout->lineAt(i).height() });
    }
    // Three paragraphs, at least one extra line from wrapping and one for the tail: 3 + 1 + 1 = 5.
    ASSERT_GE(lines.size(), 5) << "three lines, one of them wrapped, and the tail";
    // The distance between two tops must be the upper line's height plus the spacing of 4, with
    // half a pixel allowed for rounding.
    for (qsizetype i = 1; i < lines.size(); ++i)
        EXPECT_NEAR(lines.at(i).first - lines.at(i - 1).first, lines.at(i - 1).second + 4, 0.5)
            << "line " << i;
    // The padding alone below the last line.
    EXPECT_NEAR(box.contentHeight(), 2 * style.padding + lines.last().first + lines.last().second, 1);

    // Selecting everything copies the lines as they are, the tail on a line of its own.
    box.textView()->selectAll();
    // Wrapping is layout only, so the copied text must have no line break where the long paragraph
    // wraps.
    EXPECT_EQ(box.textView()->textCursor().selection().toPlainText(), text + u'\n' + tail);
}

TEST(ResultHUDViewTest, TheViewShowsThePaneOfTheModeAndTheQRNoteOnce)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    TextGrabDoubles doubles;
    auto session = panelSessionWithLines(doubles, 3);
    // The session has a payload but isQR stays unset: this is a text grab that also contains a
    // code, so it keeps its tabs and gets a note. The second session below is a pure code grab.
    session->qrPayloads = { QStringLiteral("https://example.org") };
    ResultHUDView::Setup setup;
    ResultHUDView view(session.get(), setup, {});
    EXPECT_TRUE(view.hasTabs());
    EXPECT_TRUE(qobject_cast<TextPane*>(view.pane()));
    EXPECT_FALSE(view.showsQRNoteBelow()) << "in text mode the note sits in the option row";
    EXPECT_EQ(view.summary(), QStringLiteral("3 lines · 0.8 s"));
    EXPECT_EQ(view.title(), QStringLiteral("Copied to clipboard"));

    const std::pair<OCRResultMode, const char*> modes[] = { { OCRResultMode::table, "TablePane" },
        { OCRResultMode::info, "InfoPane" }, { OCRResultMode::translate, "TranslatePane" } };
    for (const auto& [mode, name] : modes) {
        SCOPED_TRACE(name);
        // Only the session is told of the new mode; the view is expected to swap its pane by
        // following the session.
        session->setMode(mode);
        ASSERT_TRUE(view.pane());
        EXPECT_STREQ(view.pane()->metaObject()->className(), name);
        EXPECT_TRUE(view.showsQRNoteBelow());
    }
    session->showFlash(QStringLiteral("Copied"));
    EXPECT_EQ(view.title(), QStringLiteral("Copied"));
    // Once the flash has run out, the title falls back to its usual wording.
    doubles.clock.advance(OCRSession::flashSeconds);
    EXPECT_EQ(view.title(), QStringLiteral("Copied to clipboard"));

    auto qr = std::make_shared<OCRSession>(&doubles.services);
    qr->isQR = true;
    qr->qrPayloads = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };
    ResultHUDView qrView(qr.get(), setup, {});
    EXPECT_FALSE(qrView.hasTabs());
    EXPECT_TRUE(qobject_cast<QRPane*>(qrView.pane()));
    // Just the start is compared, because this session was given no elapsed time.
    EXPECT_TRUE(qrView.summary().startsWith(QStringLiteral("3 codes")));
}

TEST(ResultHUDViewTest, WithoutATranslatorTheTextAndANoteShow)
{
    OCRTestSupport::LanguageScope vietnamese(AppLanguage::vi);
    TextGrabDoubles doubles;
    auto session = panelSessionWithLines(doubles, 2);
    // Takes the shared translator instead of the scripted one, so the test relies on the platform
    // offering no translation where it runs.
    TranslatePane pane(session.get(), 560, Translator::shared());
    // Without a translator there is no button at all, unlike the disabled one shown while a
    // translation is on its way.
    EXPECT_FALSE(pane.copyButton());
    EXPECT_EQ(TranslatePane::unavailableNote(), QStringLiteral("Dịch trên máy chưa có trên hệ thống này."));
}

TEST(ResultHUDViewTest, TheInlineTranslationFollowsTheChipAndCopies)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    TextGrabDoubles doubles;
    auto session = panelSessionWithLines(doubles, 2);
    // The target and mode are set before the pane is built, because building it already sends the
    // first request.
    session->targetLanguage = QStringLiteral("vi");
    session->mode = OCRResultMode::translate;
    ScriptedTranslator translator;
    TranslatePane pane(session.get(), 560, translator);
    ASSERT_EQ(translator.asked, QStringList { QStringLiteral("vi") });
    EXPECT_FALSE(pane.copyButton()->isEnabled()) << "nothing to copy while translating";
    EXPECT_EQ(pane.translationBox()->text(), QStringLiteral("Translating…"));
    // Answers the first request with a failure. The error is stored in the session, where the pane
    // reads it, and the copy button stays off because there is still no translation.
    translator.pending(false);
    EXPECT_EQ(session->translationError, TranslatePane::failureText());
    EXPECT_FALSE(pane.copyButton()->isEnabled()) << "nor after a failure";

    // Goes through the setter, which makes the pane ask again; the list of targets is now vi, ja.
    // The request it leaves pending is the one answered next.
    session->setTargetLanguage(QStringLiteral("ja"));
    ASSERT_EQ(translator.asked.size(), 2) << "a new target asks again";
    translator.pending(true);
    EXPECT_EQ(session->translation, QStringLiteral("[ja] ") + session->text);
    EXPECT_EQ(doubles.lastCopy(), *session->translation) << "shown in the translate view, so copied";
    EXPECT_TRUE(pane.copyButton()->isEnabled());
    QList<OCRHistoryKind> kinds;
    // Set after the automatic copy, so the list gets just the one announced by the button's own
    // action, with the translate kind.
    session->onCopied = [&](const QString&, OCRHistoryKind kind) { kinds.append(kind); };
    pane.copyTranslation();
    EXPECT_EQ(kinds, QList<OCRHistoryKind> { OCRHistoryKind::translate });
}

TEST(ResultHUDViewTest, PanelKeysCycleCopyAndClose)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    AppSettings::shared().setTableFormat(QStringLiteral("tsv"));
    TextGrabDoubles doubles;
    ResultHUDController hud(&doubles.services);
    auto session = panelSessionWithLines(doubles, 200);
    // The hotkey centre is shared by the process and may already have Esc holders, so later checks
    // compare with this count and not with zero.
    const int escapeOwners = HotkeyCenter::shared().escapeOwnerCount();
    hud.show(session, QRectF(100, 100, 300, 50));
    ASSERT_TRUE(hud.isShown());
    ASSERT_TRUE(hud.panel());

    // Hands the key straight to the controller, so the test needs no keyboard focus. The result
    // tells whether the panel used the key or lets it pass on.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return hud.handleKey(&event);
    };
    EXPECT_TRUE(press(Qt::Key_Tab));
    EXPECT_EQ(session->mode, OCRResultMode::table);
    EXPECT_TRUE(doubles.lastCopy().contains(u'\n'));
    EXPECT_FALSE(press(Qt::Key_A)) << "other keys pass";
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(session->flash, QStringLiteral("Copied"));
    EXPECT_FALSE(press(Qt::Key_C)) << "C alone is typing";

    hud.show(panelSessionWithLines(doubles, 2), std::nullopt);
    EXPECT_TRUE(hud.isShown()) << "a second result replaces the first";
    // The first panel's hold on Esc must be given up when the second takes its own; a leftover one
    // would make this the starting count plus 2.
    EXPECT_EQ(HotkeyCenter::shared().escapeOwnerCount(), escapeOwners + 1)
        << "without leaving an Esc holder behind";
    // Ctrl+Return closes the panel first and asks for the previous window back; the paste follows
    // when the delay has passed.
    EXPECT_TRUE(press(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_FALSE(hud.isShown());
    EXPECT_EQ(doubles.reactivations, 1);
    doubles.clock.advance(OCRSession::pasteDelaySeconds);
    EXPECT_EQ(doubles.pastes, 1);

    hud.show(panelSessionWithLines(doubles, 2), std::nullopt);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(hud.isShown());
    EXPECT_EQ(HotkeyCenter::shared().escapeOwnerCount(), escapeOwners);
}

// Tab after Tab waits on no disk write: each view chosen is read back at once (a grab started now
// opens in it), and the file, which a killed process leaves as it is, gets the last one as the
// panel closes.
TEST(ResultHUDViewTest, TabRemembersTheViewAndThePanelsCloseWritesIt)
{
    AppSettings& settings = AppSettings::shared();
    settings.setOcrLastMode(OCRResultMode::text);
    // Opens the settings file afresh on each call, so it sees what has been written to disk and
    // not the value the shared settings hold in memory.
    const auto inFile = [&settings] {
        return fromRaw<OCRResultMode>(UserDefaults(settings.store().filePath())
                                          .stringValue(AppSettings::Keys::ocrLastMode)
                                          .value_or(QString()));
    };
    // Calling the setter directly reaches the file at once, in contrast to the mode changes made
    // by Tab below.
    ASSERT_EQ(inFile(), OCRResultMode::text);
    TextGrabDoubles doubles;
    struct Row {
        const char* name;
        std::function<void(ResultHUDController&)> close;
    };
    // Both ways a panel can end are tried: an explicit close, and a new result shown by the same
    // controller.
    const Row rows[] = {
        { "closed", [](ResultHUDController& hud) { hud.close(); } },
        { "replaced by the next result",
            [&doubles](
                ResultHUDController& hud) { hud.show(panelSessionWithLines(doubles, 2), std::nullopt); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The previous row left info in the file, so text is written again; otherwise the check
        // before closing would fail.
        settings.setOcrLastMode(OCRResultMode::text);
        ResultHUDController hud(&doubles.services);
        auto session = panelSessionWithLines(doubles, 20);
        // Fixes the starting point: two Tabs then go from text through table to info.
        session->mode = OCRResultMode::text;
        hud.show(session, QRectF(100, 100, 300, 50));
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        ASSERT_TRUE(hud.handleKey(&tab));
        ASSERT_TRUE(hud.handleKey(&tab));
        ASSERT_EQ(session->mode, OCRResultMode::info);
        EXPECT_EQ(settings.ocrLastMode(), OCRResultMode::info);
        EXPECT_EQ(inFile(), OCRResultMode::text) << "written only as the panel closes";
        row.close(hud);
        // Read while the controller still exists, so the write must come from the close or the
        // replacement and not from its destruction.
        EXPECT_EQ(inFile(), OCRResultMode::info);
    }
}

// Ctrl+C over text selected in the panel's text box copies that selection, not the whole result.
TEST(ResultHUDViewTest, CtrlCWithASelectionLeavesTheCopyToTheTextBox)
{
    TextGrabDoubles doubles;
    ResultHUDController hud(&doubles.services);
    hud.show(panelSessionWithLines(doubles, 3), QRectF(100, 100, 300, 50));
    ASSERT_TRUE(hud.panel());
    auto* box = hud.panel()->findChild<OCRTextBox*>();
    ASSERT_TRUE(box);
    hud.panel()->activateWindow();
    box->textView()->setFocus();
    // Activation and focus arrive through the event loop, so the test waits for them before it
    // sends the key.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return QApplication::focusWidget() == box->textView(); }));
    QKeyEvent control(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    EXPECT_TRUE(hud.handleKey(&control)) << "nothing selected: the panel copies the result";
    // A new cursor starts at position 0, so moving to the end of the word selects Line. It is
    // separate from the view's own cursor until setTextCursor() hands it over.
    QTextCursor cursor(box->textView()->document());
    cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    ASSERT_TRUE(cursor.hasSelection());
    box->textView()->setTextCursor(cursor);
    // Returning false leaves the key unused, so it can go on to the text box, which has its own
    // copy command.
    EXPECT_FALSE(hud.handleKey(&control)) << "a selection: the text box copies it";
    hud.close();
}

TEST(ResultHUDViewTest, ThePanelKeepsItsTopEdgeWhenItsContentGrows)
{
    TextGrabDoubles doubles;
    ResultHUDController hud(&doubles.services);
    auto session = panelSessionWithLines(doubles, 2);
    hud.show(session, QRectF(100, 50, 300, 40));
    // Lets pending layout work finish, so that the position and height read next are settled ones.
    QApplication::processEvents();
    const int top = hud.panel()->y();
    const int before = hud.panel()->height();
    session->setMode(OCRResultMode::info);
    session->info.clear();
    for (int i = 0; i < 6; ++i) {
        InfoItem item;
        item.display = item.value = QStringLiteral("code %1").arg(i);
        session->info.append(item);
    }
    // Filling the field is not enough to update the panel; passing the list through setInfo() is
    // what makes it rebuild its content.
    session->setInfo(session->info);
    QApplication::processEvents();
    EXPECT_GT(hud.panel()->height(), before);
    // The extra height must go downwards: the panel's y stays what it was before the content grew.
    EXPECT_EQ(hud.panel()->y(), top);
    hud.close();
}

// Tab round the modes and back finds the text as it was left: the same box, the words still
// selected and the box scrolled where the user had it, not filled again from the top.
TEST(ResultHUDViewTest, TabRoundTheModesKeepsTheTextBoxAsLeft)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    TextGrabDoubles doubles;
    ResultHUDController hud(&doubles.services);
    auto session = panelSessionWithLines(doubles, 200);
    hud.show(session, QRectF(100, 100, 300, 50));
    QApplication::processEvents();
    // The pointer is kept to compare at the end: an equal pane after the round trip means the same
    // object came back.
    auto* pane = qobject_cast<TextPane*>(hud.view()->pane());
    ASSERT_TRUE(pane);
    OCRTextBox* box = pane->textBox();
    ASSERT_TRUE(box->scrolls());
    QTextEdit* view = box->textView();
    EXPECT_EQ(view->textCursor().position(), 0) << "a filled box starts with its cursor at the top";

    // Blocks are counted from 0, as are the lines, so block 120 holds the text Line number 120 of
    // the grab.
    QTextCursor selection(view->document()->findBlockByNumber(120));
    selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    view->setTextCursor(selection);
    QScrollBar* bar = box->scrollArea()->verticalScrollBar();
    // Scrolled after the selection is set, so that placing the cursor cannot move the position
    // recorded next.
    bar->setValue(bar->maximum() / 2);
    const int scrolled = bar->value();
    ASSERT_GT(scrolled, 0);

    // Four steps pass table, info and translate and end at text again. Events are processed after
    // each one, so every pane is really shown in between.
    for (int i = 0; i < 4; ++i) {
        session->nextMode();
        QApplication::processEvents();
    }
    ASSERT_EQ(session->mode, OCRResultMode::text);
    EXPECT_EQ(hud.view()->pane(), pane) << "the pane is kept, not built again";
    EXPECT_EQ(view->textCursor().selectedText(), QStringLiteral("Line number 120 of the grab"));
    EXPECT_EQ(bar->value(), scrolled);

    // New text is filled from the top again, without the old selection.
    box->setText(session->text + QStringLiteral("\nOne more line"));
    EXPECT_FALSE(view->textCursor().hasSelection());
    // Text that differs from what the box holds must reset it; keeping the selection is meant for
    // a return to the same text.
    EXPECT_EQ(view->textCursor().position(), 0);
    hud.close();
}

// Tab from the tall text view to a short one leaves the window as it is, cut to the panel: a
// window resized on every Tab costs a new backing store and a whole repaint. Its top edge holds.
TEST(ResultHUDViewTest, ThePanelWindowKeepsItsTallestHeightCutToThePanel)
{
    OCRTestSupport::LanguageScope english(AppLanguage::en);
    TextGrabDoubles doubles;
    ResultHUDController hud(&doubles.services);
    auto session = panelSessionWithLines(doubles, 200);
    hud.show(session, QRectF(100, 100, 300, 50));
    QApplication::processEvents();
    // The tallest geometry, taken while the text pane fills the window; the later checks compare
    // the whole rectangle, so neither position nor size may change.
    const QRect tall = hud.panel()->geometry();
    ASSERT_EQ(hud.view()->height(), tall.height());

    session->setMode(OCRResultMode::info);
    QApplication::processEvents();
    EXPECT_EQ(hud.panel()->geometry(), tall);
    // The view shrinks inside the unchanged window, which leaves a strip below it that the mask
    // has to cut away.
    EXPECT_LT(hud.view()->height(), tall.height());
    const QRegion shape = hud.panel()->mask();
    // A widget with no mask set returns an empty region, so this proves that the window is cut at
    // all.
    ASSERT_FALSE(shape.isEmpty());
    EXPECT_TRUE(QRegion(hud.view()->geometry()).contains(shape.boundingRect())) << "nothing below the panel";

    session->setMode(OCRResultMode::text);
    QApplication::processEvents();
    EXPECT_EQ(hud.panel()->geometry(), tall);
    // Back in text mode the view fills the same window again, without the window having been
    // resized on the way.
    EXPECT_EQ(hud.view()->height(), tall.height());
    hud.close();
}
