// Every page of the settings window at the window's own size, in both languages: no block of blank
// space stands between settings (once the whole first screen was filled and the extras waited
// below the fold), a page taller than the window shows its scroll bar, and the answer of Test
// connection, at the foot of the Upload page, is scrolled into view.
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivShell/Settings/SettingsNote.h"
#include "KivShell/Settings/SettingsPage.h"
#include "KivShell/Settings/SettingsSection.h"
#include "KivShell/Settings/SettingsSidebar.h"
#include "KivShell/Settings/SettingsWindow.h"
#include "KivShell/Settings/SettingsWindowController.h"
#include "KivShell/Settings/UploadSettingsView.h"
#include "Platform/UserDefaults.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The vertical bands (in the scrolled column's coordinates) of what a reader sees on a page.
QList<QPair<int, int>> visibleBands(SettingsPage& page)
{
    QList<QPair<int, int>> out;
    QWidget* column = page.widget();
    for (QWidget* w : column->findChildren<QWidget*>()) {
        // Visibility is asked relative to the column, so a widget hidden by its own page is
        // skipped whether or not the window is on screen.
        if (!w->isVisibleTo(column) || w->height() == 0)
            continue;
        const auto* label = qobject_cast<QLabel*>(w);
        // Plain containers and empty labels are left out, because their height would cover the
        // very gap being looked for. The focus policy catches custom controls that derive from
        // none of the listed classes.
        const bool seen = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
            || qobject_cast<QAbstractSlider*>(w) || (label && !label->text().isEmpty())
            || qobject_cast<SettingsSection*>(w) || qobject_cast<SettingsNote*>(w)
            || w->focusPolicy() != Qt::NoFocus;
        if (!seen)
            continue;
        // Mapped to the column and not to the viewport, so the scroll position does not change the
        // result.
        const int top = w->mapTo(column, QPoint(0, 0)).y();
        out.append({ top, top + w->height() });
    }
    // Pairs sort by top and then by bottom; the sweep in the test needs the tops in rising order.
    std::sort(out.begin(), out.end());
    return out;
}

// Accepts a page that is itself a SettingsPage or one that wraps it, and returns null when the
// window has no page or the page holds none. Callers must check for null.
SettingsPage* pageOf(SettingsWindow& window)
{
    QWidget* page = window.page();
    if (auto* direct = qobject_cast<SettingsPage*>(page))
        return direct;
    return page ? page->findChild<SettingsPage*>() : nullptr;
}

// Gives each test its own settings over a file in a temporary folder. The members depend on each
// other in declaration order: the store needs the folder and the settings need the store. The
// environment holds a pointer to the settings, so it must not be used after the fixture is gone.
// The destructor puts English back, as both tests end their loops in Vietnamese.
class SettingsLayoutGuiTest : public ::testing::Test {
protected:
    SettingsLayoutGuiTest() { environment.settings = &settings; }
    ~SettingsLayoutGuiTest() override { Lang::shared().setCurrent(AppLanguage::en); }

    QTemporaryDir dir;
    UserDefaults store { dir.filePath(QStringLiteral("defaults.json")) };
    AppSettings settings { store };
    SettingsWindowController::Environment environment;
};

} // namespace

TEST_F(SettingsLayoutGuiTest, NoPageHidesSettingsBehindBlankSpace)
{
    // One controller serves every tab and language, so a page is also measured after switching
    // from another one.
    SettingsWindowController controller(environment);
    for (const AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        Lang::shared().setCurrent(language);
        for (const char* tab : { "general", "keys", "save", "upload", "privacy", "auto", "about" }) {
            SCOPED_TRACE(std::string(tab) + (language == AppLanguage::vi ? " (vi)" : " (en)"));
            controller.show(QString::fromLatin1(tab));
            // Queued updates and the layout must have run before measuring, or the heights would
            // be those of an unfinished page.
            TestSupport::drainMainQueue();
            QApplication::processEvents();
            ASSERT_TRUE(controller.window());
            SettingsPage* page = pageOf(*controller.window());
            if (!page)
                continue; // About is no settings page
            const QList<QPair<int, int>> bands = visibleBands(*page);
            ASSERT_FALSE(bands.isEmpty());
            // Sweeps down the sorted bands while keeping the lowest bottom seen so far. With (10,
            // 40), (20, 30) and (90, 110), the second lies inside the first and leaves reached at
            // 40, so the gap before the third is 50 and passes. Overlaps give negative gaps, which
            // max() discards.
            int reached = bands.first().second;
            int widestGap = 0;
            for (const auto& band : bands) {
                widestGap = std::max(widestGap, band.first - reached);
                reached = std::max(reached, band.second);
            }
            // The widest gap a page means is the one above a section heading: 18 + 30, and a
            // boxed note's inset.
            EXPECT_LE(widestGap, 60) << "blank space between settings";
            const int viewport = page->viewport()->height();
            const int column = page->widget()->height();
            // At most 40 pixels of column may follow the lowest band.
            EXPECT_LE(column - reached, 22 + 18) << "the page scrolls on past its last setting";
            if (reached > viewport) {
                EXPECT_TRUE(page->verticalScrollBar()->isVisible()) << "more below, and nothing shows it";
                // The bar must travel far enough to bring the bottom of the last band into the
                // viewport.
                EXPECT_GE(page->verticalScrollBar()->maximum(), reached - viewport);
            }
        }
    }
}

TEST_F(SettingsLayoutGuiTest, TheAnswerOfTestConnectionIsScrolledIntoView)
{
    // Keeps the callback instead of answering, so the test decides when the connection test ends
    // and with what text.
    QList<SettingsWindowController::Environment::TestDone> pending;
    environment.testUploadConnection
        = [&](SettingsWindowController::Environment::TestDone done) { pending << done; };
    // Reading yields an empty secret and writing succeeds, both at once, so the keyring cannot
    // hold up the connection test.
    UploadSettingsView::SecretStore secrets { [](std::function<void(Keychain::Answer)> done) {
                                                 done({ Keychain::Status::ok, QString() });
                                             },
        [](const QString&, std::function<void(Keychain::Status)> done) { done(Keychain::Status::ok); } };
    for (const AppLanguage language : { AppLanguage::en, AppLanguage::vi }) {
        SCOPED_TRACE(language == AppLanguage::vi ? "vi" : "en");
        Lang::shared().setCurrent(language);
        UploadSettingsView page(environment, secrets, &settings);
        // The page stands alone here, so it gets the size that is left beside the sidebar; a
        // taller one could show the answer without scrolling.
        page.resize(SettingsWindow::contentWidth - SettingsSidebar::width - 1, SettingsWindow::contentHeight);
        page.show();
        QApplication::processEvents();
        // Starts from the top, so the answer is in view at the end because the page scrolled to
        // it.
        page.verticalScrollBar()->setValue(0);
        page.testConnection();
        ASSERT_EQ(pending.size(), 1);
        // Taken off the list before it is called, so the count is one again in the next language.
        pending.takeFirst()(QStringLiteral("Bucket not found (404)."));
        // The whole line has to lie inside the viewport; a line cut off at the edge does not
        // count. It is polled because the scrolling may follow the answer later.
        const auto shown = [&] {
            const QRect line(
                page.resultLine()->mapTo(page.viewport(), QPoint(0, 0)), page.resultLine()->size());
            return page.resultLine()->isVisible() && page.viewport()->rect().contains(line);
        };
        EXPECT_TRUE(TestSupport::waitUntil(shown)) << "the error sits below the fold";
    }
}
