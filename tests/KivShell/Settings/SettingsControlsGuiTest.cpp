/*
 * Checks the small controls that the settings pages are built from, apart from any stored
 * settings. The select is driven through the menu it builds, and its choice is awaited through the
 * event loop. Colours are asked of static functions that take plain flags, so nothing has to be
 * painted, and the page is examined through its child widgets.
 */
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/Theme.h"
#include "KivShell/Settings/KeyCap.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/SettingsSection.h"
#include "KivShell/Settings/SettingsSegments.h"
#include "KivShell/Settings/SettingsSelect.h"

#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

TEST(SettingsControls, SelectMarksTheChoiceAndWritesOnlyAfterTheMenuHasGone)
{
    // Each option pairs a value with its title, and the last argument is the value selected at the
    // start.
    SettingsSelect select(
        { { QStringLiteral("a"), QStringLiteral("Alpha") }, { QStringLiteral("b"), QStringLiteral("Beta") },
            { QStringLiteral("c"), QStringLiteral("Gamma") } },
        QStringLiteral("b"));
    EXPECT_EQ(select.shownTitle(), QStringLiteral("Beta"));
    QStringList chosen;
    QObject::connect(
        &select, &SettingsSelect::chosen, [&](const QVariant& value) { chosen << value.toString(); });
    // The test owns the menu that buildMenu() returns and deletes it through the pointer.
    std::unique_ptr<QMenu> menu(select.buildMenu());
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 3);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    // The current option is also the active one, so arrow keys start from it.
    EXPECT_EQ(menu->activeAction(), items[1]);
    // trigger() runs its slots at once, so an empty list right after it proves that the signal is
    // put off to the event loop, which waitUntil then runs.
    items[2]->trigger();
    EXPECT_TRUE(chosen.isEmpty()); // not while the menu may still be on screen
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !chosen.isEmpty(); }));
    EXPECT_EQ(chosen, QStringList { QStringLiteral("c") });
    EXPECT_EQ(select.shownTitle(), QStringLiteral("Gamma"));

    // A selection no option has: an empty title and no mark.
    select.setSelection(QStringLiteral("z"));
    EXPECT_TRUE(select.shownTitle().isEmpty());
    std::unique_ptr<QMenu> unmarked(select.buildMenu());
    for (QAction* item : unmarked->actions())
        EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(unmarked->activeAction(), nullptr);
}

TEST(SettingsControls, SegmentAndKeyCapColours)
{
    const auto selectedLight = SettingsSegments::segmentColors(true, false);
    EXPECT_EQ(selectedLight.text, Theme::snow());
    EXPECT_EQ(selectedLight.fill, Theme::ink());
    const auto selectedDark = SettingsSegments::segmentColors(true, true);
    EXPECT_EQ(selectedDark.fill, Theme::steel());
    // An unselected segment has a fully transparent fill, so what lies behind it shows through.
    EXPECT_EQ(SettingsSegments::segmentColors(false, false).fill.alpha(), 0);

    // Warning wins over the highlight.
    EXPECT_EQ(KeyCap::colors(true, true, false).rim, Theme::sun());
    // The flags are highlight, warning and dark, in that order; with the first two off, the dark
    // flag alone turns the rim from cloud to steel.
    EXPECT_EQ(KeyCap::colors(true, false, false).rim, Theme::accent());
    EXPECT_EQ(KeyCap::colors(false, false, false).rim, Theme::cloud());
    EXPECT_EQ(KeyCap::colors(false, false, true).rim, Theme::steel());
}

TEST(SettingsControls, MoreOptionsOnlyWithExtrasAndHeadingsUpperCased)
{
    Lang::shared().setCurrent(AppLanguage::vi);
    SettingsPage without(QStringLiteral("Chung"), false);
    without.addExtra(new QLabel(QStringLiteral("hidden")));
    EXPECT_TRUE(without.findChildren<SettingsSection*>().isEmpty());
    SettingsPage with(QStringLiteral("Chung"), true);
    const auto sections = with.findChildren<SettingsSection*>();
    ASSERT_EQ(sections.size(), 1);
    // The upper-casing must keep the Vietnamese marks: ỳ becomes Ỳ and ọ becomes Ọ.
    EXPECT_EQ(sections.front()->text(), QStringLiteral("TUỲ CHỌN KHÁC"));
    Lang::shared().setCurrent(AppLanguage::en);
}

} // namespace
