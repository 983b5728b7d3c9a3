// The host of the extra tools: install fills the hooks once and keeps a check before upload that
// another module set; the menu lists its items in order, with texts that follow the tools' state;
// and a real editor's save, copy and upload carry the watermark exactly as the apply rule says.
#include "KivPlus/KivPlus.h"

#include "KivEditor/EditorDocument.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivPlus/PlusTools.h"
#include "KivPlus/Shared/PlusWindow.h"
#include "KivPlus/Watermark/WatermarkStore.h"
#include "TestSupport.h"
#include "tests/KivPlus/support/PlusEditors.h"
#include "tests/KivPlus/support/PlusFixtures.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace KivPlusGuiTestLocal {

// Keeps the order of the menu, so comparing the result with a literal list checks which items
// exist and where they stand in one step.
QStringList ids(const QList<EditorHookItem>& items)
{
    QStringList list;
    for (const EditorHookItem& item : items)
        list << item.id;
    return list;
}

// The pointer returned points into the caller's list, so that list must stay alive and unchanged
// while the pointer is used. An id that is missing gives null, which the tests rule out with an
// assert before they use it.
const EditorHookItem* find(const QList<EditorHookItem>& items, const QString& id)
{
    for (const EditorHookItem& item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

// Every later tool, as doubles that note what they were asked.
struct FakeTools {
    // Read by stepsRecording and flipped by startSteps and stopSteps, so running the step item's
    // action changes the texts that item shows next.
    bool recording = false;
    int steps = 0;
    QStringList calls;

    // Each closure holds a pointer to this object. A test's local FakeTools is gone before
    // TearDown runs, so no tool may be called between the end of the test body and the reset of
    // PlusTools.
    void fill()
    {
        PlusTools& tools = PlusTools::shared();
        // Notes whether an image came along, which tells an upload's review from one without an
        // image. It answers false on purpose: with scanning off the expected answer is true, so
        // the value shows who gave it.
        tools.reviewSensitive
            = [this](EditorWindowController&, std::optional<QImage> image, std::function<void(bool)> go) {
                  calls << (image ? QStringLiteral("review before upload") : QStringLiteral("review"));
                  if (go)
                      go(false);
              };
        tools.stepsRecording = [this] { return recording; };
        tools.stepCount = [this] { return steps; };
        tools.startSteps = [this] { recording = true; };
        tools.stopSteps = [this] { recording = false; };
        tools.toggleSteps = [this] { calls << QStringLiteral("toggle"); };
        tools.addStep = [this](const ShotPtr&, bool open) { calls << QStringLiteral("add %1").arg(open); };
        // Makes one factory per tool. Only the pointer to the name is captured, which works
        // because the names are string literals and live as long as the program.
        const auto window = [this](const char* name) {
            return [this, name](EditorWindowController&, std::function<void()> close) -> QWidget* {
                calls << QString::fromLatin1(name);
                // The close action is stored even when it is empty, so closers has one entry per
                // window content built and its last entry belongs to the latest one.
                closers << close;
                return new QLabel(QString::fromLatin1(name));
            };
        };
        tools.bugReport = window("bug");
        tools.frames = window("frames");
        tools.designQA = window("qa");
        tools.gif = window("gif");
    }
    QList<std::function<void()>> closers;
};

class KivPlusTest : public ::testing::Test {
protected:
    // The tests compare English texts, and the language is shared by the whole process.
    void SetUp() override { Lang::shared().setCurrent(AppLanguage::en); }
    void TearDown() override
    {
        // Comes before the windows close, because the tools may still hold closures of a FakeTools
        // that no longer exists.
        PlusTools::shared() = PlusTools {};
        for (PlusWindow* window : PlusWindow::openWindows())
            window->close();
        PlusEditors::closeAll();
        Kiv::shared().toggleStepsRecording = {};
    }
};

} // namespace KivPlusGuiTestLocal

using KivPlusGuiTestLocal::KivPlusTest;

// Expects to be the first install() in the process: a later one fills nothing, and TearDown clears
// toggleStepsRecording. The other tests that need hooks call fillHooks() instead.
TEST_F(KivPlusTest, InstallFillsTheHooksOnceAndKeepsAnEarlierCheckBeforeUpload)
{
    KivPlusGuiTestLocal::FakeTools tools;
    tools.fill();
    bool earlierCheckRan = false;
    // Set before install(), since setting it afterwards would replace whatever install() put there
    // and prove nothing about keeping it.
    EditorHooks::shared().beforeUpload
        = [&](EditorWindowController&, const QImage&, std::function<void(bool)> go) {
              earlierCheckRan = true;
              go(true);
          };
    KivPlus::install();
    EditorHooks& hooks = EditorHooks::shared();
    EXPECT_TRUE(hooks.beautify && hooks.beautifyPanel && hooks.canvasOverlay && hooks.exportFilter
        && hooks.gifBeforeAfter);
    EXPECT_TRUE(EditorDocument::redecorate);
    EXPECT_TRUE(Kiv::shared().toggleStepsRecording);
    EditorWindowController* editor = PlusEditors::open(40, 30);
    // Two std::function values can't be compared, so the earlier check is recognised by calling
    // the hook and watching its flag.
    hooks.beforeUpload(*editor, QImage(), [](bool) {});
    EXPECT_TRUE(earlierCheckRan) << "a check another module set stays";

    // A second install changes nothing, not even hooks replaced since.
    hooks.beautify = {};
    // The emptied menu and beautify hook act as markers: if the second install filled the hooks
    // again, both would be set once more.
    hooks.kivMenu.clear();
    KivPlus::install();
    EXPECT_FALSE(hooks.beautify);
    EXPECT_TRUE(hooks.kivMenu.isEmpty());
}

TEST_F(KivPlusTest, MenuListsTheBuiltToolsInOrderThenTheTemplates)
{
    using KivPlusGuiTestLocal::ids;
    // No tool is filled in yet, so what remains is beautify, the watermark and the four templates.
    EXPECT_EQ(ids(KivPlus::extraMenuItems()),
        (QStringList { "kiv.beautify", "kiv.watermark", "kiv.template.bugReport", "kiv.template.howTo",
            "kiv.template.beforeAfter", "kiv.template.privacyBlur" }))
        << "only the tools that are part of the build";
    KivPlusGuiTestLocal::FakeTools tools;
    tools.fill();
    // The list is built anew from the tools present at the call. The doubles bring it from 6 items
    // to 13, and the gif item takes its place after the watermark, not next to the other new ones.
    EXPECT_EQ(ids(KivPlus::extraMenuItems()),
        (QStringList { "kiv.sensitive", "kiv.step", "kiv.addStep", "kiv.bug", "kiv.frames", "kiv.qa",
            "kiv.beautify", "kiv.watermark", "kiv.gif", "kiv.template.bugReport", "kiv.template.howTo",
            "kiv.template.beforeAfter", "kiv.template.privacyBlur" }));
}

TEST_F(KivPlusTest, LiveSubtitlesFollowTheToolsAndTheLanguage)
{
    using KivPlusGuiTestLocal::find;
    KivPlusGuiTestLocal::FakeTools tools;
    tools.fill();
    // Built once for the whole test and kept in a local, as the pointers below point into it.
    // Titles and subtitles are functions that read the state at each call, so the same items must
    // show every later change.
    const QList<EditorHookItem> items = KivPlus::extraMenuItems();
    const EditorHookItem* step = find(items, QStringLiteral("kiv.step"));
    const EditorHookItem* watermark = find(items, QStringLiteral("kiv.watermark"));
    const EditorHookItem* beautify = find(items, QStringLiteral("kiv.beautify"));
    ASSERT_TRUE(step && watermark && beautify);

    WatermarkStore& store = WatermarkStore::shared();
    store.setEnabled(false);
    EXPECT_EQ(watermark->subtitle(), QStringLiteral("Off"));
    store.setEnabled(true);
    // The preset's name is read from the store, so the test doesn't depend on which preset is
    // active.
    EXPECT_EQ(watermark->subtitle(), QStringLiteral("On · ") + store.active()->name);
    // The items were made while the language was English, so a Vietnamese text here shows that the
    // language is looked up at call time.
    Lang::shared().setCurrent(AppLanguage::vi);
    EXPECT_EQ(watermark->subtitle(), QStringLiteral("Đang bật · ") + store.active()->name);
    EXPECT_EQ(watermark->title(), QStringLiteral("Watermark cá nhân"));
    Lang::shared().setCurrent(AppLanguage::en);
    store.setEnabled(false);

    EXPECT_EQ(step->title(), QStringLiteral("Record steps"));
    // Only the fixed beginning is compared; what follows the dot is left open.
    EXPECT_TRUE(step->subtitle().startsWith(QStringLiteral("Every capture becomes a numbered step · ")));
    EditorWindowController* editor = PlusEditors::open(40, 30);
    // The action goes through PlusTools to the double's startSteps, which sets recording, and the
    // same item then offers to stop.
    step->action(*editor);
    EXPECT_EQ(step->title(), QStringLiteral("Stop recording steps"));
    EXPECT_EQ(step->subtitle(), QStringLiteral("Recording · 0 steps"));
    tools.steps = 12;
    EXPECT_EQ(step->subtitle(), QStringLiteral("Recording · 12 steps"));
    // While recording, the same action has to reach stopSteps.
    step->action(*editor);
    EXPECT_FALSE(tools.recording);

    EXPECT_EQ(beautify->subtitle(), QStringLiteral("Gradient, padding, shadow, rounded corners · Ctrl+B"));
}

TEST_F(KivPlusTest, CheckBeforeUploadRunsTheReviewOnlyWhileScanningIsOn)
{
    KivPlusGuiTestLocal::FakeTools tools;
    tools.fill();
    EditorWindowController* editor = PlusEditors::open(40, 30);
    // Optional, so that a check that never answered differs from one that answered false.
    std::optional<bool> answer;
    AppSettings::shared().setScanSensitiveBeforeUpload(false);
    KivPlus::checkBeforeUpload(*editor, QImage(4, 4, QImage::Format_RGB32), [&](bool go) { answer = go; });
    EXPECT_EQ(answer, true);
    EXPECT_TRUE(tools.calls.isEmpty()) << "no review";
    AppSettings::shared().setScanSensitiveBeforeUpload(true);
    KivPlus::checkBeforeUpload(*editor, QImage(4, 4, QImage::Format_RGB32), [&](bool go) { answer = go; });
    // The first call left true here, so false can only come from the second call, by way of the
    // double's review.
    EXPECT_EQ(answer, false) << "the review's answer";
    EXPECT_EQ(tools.calls, QStringList { QStringLiteral("review before upload") });
}

TEST_F(KivPlusTest, ToolWindowsOpenOncePerIdentifierAndCloseThemselves)
{
    KivPlusGuiTestLocal::FakeTools tools;
    tools.fill();
    EditorWindowController* first = PlusEditors::open(40, 30);
    EditorWindowController* second = PlusEditors::open(50, 30);
    PlusWindow* window = KivPlus::openToolWindow(KivPlus::ToolWindow::frames, *first);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->identifier(), QStringLiteral("KivPlus.frames"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Device frame"));
    EXPECT_EQ(window->size(), QSize(1120, 740));
    // The identifier depends on the tool and not on the editor, so the second editor gets the
    // window that is already open. Its content is built again, hence two "frames" calls and two
    // close actions.
    PlusWindow* again = KivPlus::openToolWindow(KivPlus::ToolWindow::frames, *second);
    EXPECT_EQ(again, window) << "brought forward with new content";
    EXPECT_EQ(PlusWindow::openWindows().size(), 1);
    EXPECT_EQ(tools.calls, (QStringList { "frames", "frames" }));
    ASSERT_EQ(tools.closers.size(), 2);
    // Calling an empty std::function throws, so this is asserted before the call below.
    ASSERT_TRUE(tools.closers.back());
    tools.closers.back()();
    EXPECT_TRUE(PlusWindow::openWindows().isEmpty());
    tools.closers.back()(); // the window is gone: nothing happens

    KivPlus::openToolWindow(KivPlus::ToolWindow::bug, *first);
    // The bug window added a third entry, and that one is empty. The window itself stays open
    // until TearDown closes it.
    EXPECT_FALSE(tools.closers.back()) << "the bug report gets no close action";
}

TEST_F(KivPlusTest, SaveCopyAndUploadCarryTheWatermarkAsTheRuleSays)
{
    KivPlus::fillHooks();
    WatermarkStore& store = WatermarkStore::shared();
    WatermarkPreset preset = *store.active();
    preset.text = QStringLiteral("STAMP");
    preset.content = WatermarkPreset::Content::text;
    // A straight badge in a fixed corner gives the pixel test below one known place to look at.
    preset.diagonal = false;
    preset.anchor = 8;
    store.update(preset);
    QList<QImage> saved, copied, uploaded;
    Kiv& hub = Kiv::shared();
    // The doubles take the place of the real save, copy and upload and keep what each would have
    // received. They refer to local lists, so they are removed again at the end of the test.
    hub.saveAsync = [&](const ShotPtr& shot, Kiv::FileCompletion done) {
        saved << shot->image;
        done(std::nullopt);
    };
    hub.copy = [&](const ShotPtr& shot) { copied << shot->image; };
    // An upload receives a file path, not an image, so the file is read back while the call runs.
    hub.upload = [&](const QString& file, std::function<void(UploadResult)>) { uploaded << QImage(file); };
    // All three exports use the same editor, and its document is looked at afterwards, so it must
    // not close after the first one.
    AppSettings::shared().setCloseAfterExport(false);
    AppSettings::shared().setScanSensitiveBeforeUpload(false);

    const QColor ground(250, 250, 250);
    // The badge's plate sits at the bottom right, 12 pt (24 px at scale 2) in.
    const auto stamped = [&](const QImage& image) {
        // The plate ends 24 px from the right and bottom edges, so this pixel lies 4 px inside its
        // right edge and 16 px above its lower one. The ground is one flat colour, so any other
        // value there means a stamp.
        return image.pixelColor(image.width() - 28, image.height() - 40) != ground;
    };
    // The last three flags say whether the image that leaves by that route is expected to be
    // stamped.
    struct Row {
        const char* name;
        bool enabled;
        WatermarkApply rule;
        bool save, copy, upload;
    };
    // The first row pairs the widest rule with the switch off, to show that the switch wins. The
    // next two are opposites: sharing stamps the copy and the upload, saving stamps only the saved
    // image.
    const Row rows[] = {
        { "switch off", false, WatermarkApply::always, false, false, false },
        { "on share", true, WatermarkApply::onShare, false, true, true },
        { "on save", true, WatermarkApply::onSave, true, false, false },
        { "always", true, WatermarkApply::always, true, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.setEnabled(row.enabled);
        store.setApply(row.rule);
        // Emptied for each row, so that a size of one below counts this row's exports alone.
        saved.clear(), copied.clear(), uploaded.clear();
        EditorWindowController* editor = PlusEditors::open(600, 400, 2, ground);
        editor->save();
        editor->copyImage(false, false, false);
        editor->uploadAndCopyLink();
        PlusEditors::settle();
        // The upload may arrive later than the call that starts it, so the test waits for it
        // before counting.
        TestSupport::waitUntil([&] { return !uploaded.isEmpty(); });
        ASSERT_EQ(saved.size(), 1);
        ASSERT_EQ(copied.size(), 1);
        ASSERT_EQ(uploaded.size(), 1);
        EXPECT_EQ(stamped(saved.front()), row.save);
        EXPECT_EQ(stamped(copied.front()), row.copy);
        EXPECT_EQ(stamped(uploaded.front()), row.upload);
        EXPECT_FALSE(stamped(editor->editorDocument()->base())) << "the document never carries it";
        PlusEditors::closeAll();
        KivPlus::fillHooks();
    }
    store.setEnabled(false);
    hub.saveAsync = {};
    hub.copy = {};
    hub.upload = {};
}
