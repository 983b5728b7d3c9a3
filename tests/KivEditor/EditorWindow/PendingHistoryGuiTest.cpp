// The captures a quit leaves for the history: written while the process lets go, filed by the
// next launch, and never lost on the way, whenever the process is killed.
#include "KivEditor/EditorWindow/PendingHistory.h"

#include "KivEditor/EditorDrafts.h"
#include "KivEditor/EditorHooks.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Kiv.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/Settings/AppSettings.h"
#include "Platform/ContainedFile.h"
#include "SmallDisk.h"
#include "TestSupport.h"
#include "tests/KivEditor/support/EditorFixtures.h"
#include "tests/KivEditor/support/EditorWindowHarness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <random>
#include <thread>

#include <sys/stat.h>

namespace PendingHistoryGuiTestLocal {

QJsonArray jsonOf(const QList<Annotation>& annotations)
{
    QJsonArray list;
    for (const Annotation& a : annotations)
        list.append(a.toJson());
    return list;
}

// A 4K capture with annotations of every common kind, one of them a blue box at (10, 10).
EditorDocumentPtr annotatedCapture(unsigned seed, QDateTime date)
{
    auto shot = std::make_shared<Shot>(EditorFixtures::solidImage(3840, 2160), 2.0, date, ShotContext {});
    std::mt19937 random(seed);
    const AnnotationKind kinds[]
        = { AnnotationKind::arrow, AnnotationKind::rect, AnnotationKind::text, AnnotationKind::highlighter };
    QList<Annotation> annotations;
    for (int i = 0; i < 40; ++i)
        annotations.append(EditorFixtures::randomAnnotation(random, kinds[i % 4], QSizeF(1920, 1080)));
    Annotation box(AnnotationKind::rect);
    box.id = QUuid::createUuid();
    box.rect = QRectF(10, 10, 20, 20);
    box.color = RGBA(QColor(Qt::blue));
    box.fill = 1;
    box.shadow = false;
    annotations.append(box);
    return EditorDocument::create(shot, annotations);
}

class PendingHistoryTest : public ::testing::Test {
protected:
    QTemporaryDir data;
    QByteArray previousData = qgetenv("XDG_DATA_HOME");
    QList<ShotPtr> recorded;

    void SetUp() override
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        Kiv::shared().recordHistory = [this](const ShotPtr& shot) { recorded << shot; };
        Kiv::shared().toast = [](const QString&, std::optional<QString>, KivMood) {};
        EditorHooks::shared() = EditorHooks {};
        AppSettings::shared().setCloseAfterExport(false);
    }

    void TearDown() override
    {
        EditorWindowHarness::closeAllEditors();
        PendingHistory::shared().stop();
        Kiv::shared().recordHistory = {};
        Kiv::shared().toast = {};
        qputenv("XDG_DATA_HOME", previousData);
    }
};

} // namespace PendingHistoryGuiTestLocal

using PendingHistoryGuiTestLocal::PendingHistoryTest;

// Each moment a kill could come, from the answer to the next launch's filing: the work is always
// on disk where the next launch finds it (a draft it offers back, or a package it files).
TEST_F(PendingHistoryTest, QuitCapturesSurviveAKillAtEveryStepAndAreFiledOnce)
{
    using namespace PendingHistoryGuiTestLocal;
    const QDateTime taken = QDateTime::currentDateTime().addSecs(-3600);
    QList<EditorDocumentPtr> work;
    QList<EditorWindowController*> editors;
    for (unsigned i = 0; i < 2; ++i) {
        work << annotatedCapture(i + 1, taken.addSecs(i));
        editors << EditorWindowController::present(
            EditorDocument::create(work.last()->shot(), work.last()->annotations()));
        // The autosave had written a draft of each before the quit.
        EditorDrafts::shared().autosave(editors.last());
    }
    EditorDrafts::shared().flush();
    QStringList drafts;
    for (EditorWindowController* editor : std::as_const(editors))
        drafts << *EditorDrafts::shared().draftURL(editor);

    ASSERT_TRUE(EditorWindowController::confirmQuit());
    // Killed while the quit writes: the drafts are still there for the restore offer.
    EditorDrafts::shared().flush();
    for (const QString& draft : std::as_const(drafts))
        EXPECT_TRUE(QFileInfo(draft).isDir()) << draft.toStdString();

    EditorWindowController::finishQuitWrites();
    EXPECT_TRUE(recorded.isEmpty()) << "nothing is rendered while the process ends";
    // Killed after the quit: the packages hold the work, and nothing is offered as a draft.
    EXPECT_TRUE(EditorDrafts::shared().pendingDrafts().isEmpty());
    PendingHistory nextLaunch([&] { return AppSettings::appSupportDirectory(); });
    const QStringList packages = nextLaunch.packages();
    ASSERT_EQ(packages.size(), work.size());
    for (const EditorDocumentPtr& doc : std::as_const(work)) {
        SCOPED_TRACE(uuidText(doc->shot()->id).toStdString());
        const QString package = *nextLaunch.packageURL(doc->shot()->id);
        ASSERT_TRUE(packages.contains(package));
        auto read = EditorDocument::readPackage(package);
        ASSERT_TRUE(std::holds_alternative<EditorDocumentPtr>(read));
        EXPECT_EQ(jsonOf(std::get<EditorDocumentPtr>(read)->annotations()), jsonOf(doc->annotations()));
        EXPECT_EQ(std::get<EditorDocumentPtr>(read)->base().convertToFormat(QImage::Format_RGB32),
            doc->base().convertToFormat(QImage::Format_RGB32));
    }

    // Killed while the next launch files them: a package goes only after the history's write.
    std::mutex mutex;
    QList<ShotPtr> filed;
    QStringList presentAtFlush;
    std::atomic<int> flushes { 0 };
    nextLaunch.recordAll(
        [&](const ShotPtr& shot) {
            std::lock_guard lock(mutex);
            filed << shot;
        },
        [&](const QUuid&) {
            std::lock_guard lock(mutex);
            if (QFileInfo(*nextLaunch.packageURL(filed.last()->id)).isDir())
                presentAtFlush << uuidText(filed.last()->id);
            ++flushes;
            return true;
        });
    ASSERT_TRUE(TestSupport::waitUntil(
        [&] { return flushes == 2 && nextLaunch.packages().isEmpty(); }, std::chrono::milliseconds(30000)));
    std::lock_guard lock(mutex);
    EXPECT_EQ(presentAtFlush.size(), 2);
    ASSERT_EQ(filed.size(), 2);
    for (const EditorDocumentPtr& doc : std::as_const(work)) {
        const auto found = std::find_if(
            filed.cbegin(), filed.cend(), [&](const ShotPtr& s) { return s->id == doc->shot()->id; });
        ASSERT_NE(found, filed.cend());
        EXPECT_EQ((*found)->image.size(), QSize(3840, 2160));
        EXPECT_EQ((*found)->image.pixelColor(20, 20), QColor(Qt::blue)) << "the annotated render";
        EXPECT_EQ((*found)->date.toSecsSinceEpoch(), doc->shot()->date.toSecsSinceEpoch());
        EXPECT_EQ((*found)->scale, 2.0);
    }
    EXPECT_TRUE(recorded.isEmpty());
}

// A quit encodes no capture again: each package takes its base from the capture's draft, even a
// draft still being written when the quit came.
TEST_F(PendingHistoryTest, QuitPackagesLinkTheBaseOfTheCapturesDrafts)
{
    using namespace PendingHistoryGuiTestLocal;
    const QDateTime taken = QDateTime::currentDateTime().addSecs(-60);
    QList<EditorWindowController*> editors;
    for (unsigned i = 0; i < 2; ++i) {
        const EditorDocumentPtr doc = annotatedCapture(i + 7, taken.addSecs(i));
        editors << EditorWindowController::present(EditorDocument::create(doc->shot(), doc->annotations()));
    }
    // The first draft is on disk; the second one's write is queued when the quit comes.
    EditorDrafts::shared().autosave(editors[0]);
    EditorDrafts::shared().flush();
    EditorDrafts::shared().autosave(editors[1]);
    QList<QUuid> ids;
    QStringList draftBases;
    for (EditorWindowController* editor : std::as_const(editors)) {
        ids << editor->editorDocument()->shot()->id;
        draftBases << *EditorDrafts::shared().draftURL(editor) + QStringLiteral("/base.png");
    }

    ASSERT_TRUE(EditorWindowController::confirmQuit());
    EditorDrafts::shared().flush();
    QList<ino_t> draftInodes;
    for (const QString& base : std::as_const(draftBases)) {
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(base).constData(), &st), 0) << base.toStdString();
        draftInodes << st.st_ino;
    }
    EditorWindowController::finishQuitWrites();
    for (qsizetype i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(i);
        const QString package = *PendingHistory::shared().packageURL(ids[i]);
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(package + QStringLiteral("/base.png")).constData(), &st), 0);
        EXPECT_EQ(st.st_ino, draftInodes[i]) << "linked from the draft, not encoded again";
    }
}

// The program ends while the launch is filing: the package in hand is finished, the others wait
// for the launch after, which files them.
TEST_F(PendingHistoryTest, StopEndsFilingBetweenShotsAndTheRestWaits)
{
    using namespace PendingHistoryGuiTestLocal;
    PendingHistory& pending = PendingHistory::shared();
    ASSERT_TRUE(pending.prepareFolder());
    for (unsigned i = 0; i < 3; ++i) {
        const EditorDocumentPtr doc = EditorDocument::create(EditorFixtures::makeShot(60, 40));
        ASSERT_FALSE(
            EditorDocument::writePackage(doc->makeSaveSnapshot(), *pending.packageURL(doc->shot()->id)));
    }
    std::atomic<bool> inFlush { false };
    std::atomic<bool> release { false };
    std::atomic<int> filed { 0 };
    pending.recordAll([&](const ShotPtr&) { ++filed; },
        [&](const QUuid&) {
            inFlush = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return true;
        });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return inFlush.load(); }));
    std::thread quitting([&] { pending.stop(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    release = true;
    quitting.join();
    EXPECT_EQ(filed, 1);
    EXPECT_EQ(pending.packages().size(), 2) << "the shot in hand is finished, the others wait";

    EXPECT_EQ(EditorWindowHarness::fileLeftCaptures().size(), 2);
    EXPECT_TRUE(pending.packages().isEmpty());
}

// The history refuses the row (a full disk, a history that cannot be written): the package stays
// for the next launch, which files it once the history takes it.
TEST_F(PendingHistoryTest, APackageWhoseRowWasNotWrittenStaysForTheNextLaunch)
{
    PendingHistory& pending = PendingHistory::shared();
    ASSERT_TRUE(pending.prepareFolder());
    const EditorDocumentPtr doc = EditorDocument::create(EditorFixtures::makeShot(60, 40));
    const QString url = *pending.packageURL(doc->shot()->id);
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), url));

    std::atomic<int> asked { 0 };
    pending.recordAll([](const ShotPtr&) {},
        [&](const QUuid& id) {
            EXPECT_EQ(id, doc->shot()->id);
            ++asked;
            return false;
        });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return asked == 1; }));
    pending.stop();
    EXPECT_EQ(pending.packages(), QStringList { QFileInfo(url).absoluteFilePath() });

    std::atomic<bool> written { false };
    pending.recordAll([](const ShotPtr&) {},
        [&](const QUuid&) {
            written = true;
            return true;
        });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return written && pending.packages().isEmpty(); }));
    pending.stop();
}

// A package that cannot be read is never removed (it may still hold work); the others are filed.
TEST_F(PendingHistoryTest, AnUnreadablePackageStaysAndTheOthersAreFiled)
{
    PendingHistory& pending = PendingHistory::shared();
    ASSERT_TRUE(pending.prepareFolder());
    const QString broken = *pending.packageURL(QUuid::createUuid());
    ASSERT_TRUE(QDir().mkpath(broken));
    QFile manifest(broken + QStringLiteral("/document.json"));
    ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
    manifest.write("{ not json");
    manifest.close();
    const EditorDocumentPtr doc = EditorDocument::create(EditorFixtures::makeShot(60, 40));
    ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), *pending.packageURL(doc->shot()->id)));

    auto filed = std::make_shared<std::pair<std::mutex, QList<QUuid>>>();
    pending.recordAll(
        [filed](const ShotPtr& shot) {
            std::lock_guard lock(filed->first);
            filed->second << shot->id;
        },
        {});
    ASSERT_TRUE(TestSupport::waitUntil([&] { return pending.packages() == QStringList { broken }; }));
    pending.stop();
    std::lock_guard lock(filed->first);
    EXPECT_EQ(filed->second, QList<QUuid> { doc->shot()->id });
    EXPECT_TRUE(QFileInfo(broken).isDir());
}

// What a launch cannot file is told to the user, in the interface language, and stays where it is;
// a launch that files everything says nothing.
TEST_F(PendingHistoryTest, WhatALaunchCannotFileIsToldAndKept)
{
    struct Row {
        const char* name;
        AppLanguage language;
        int unreadable;
        int refused;
        int filed;
        const char* title; // none: no message
        const char* says;
    };
    const Row rows[] = {
        { "everything filed", AppLanguage::en, 0, 0, 2, nullptr, nullptr },
        { "one unreadable", AppLanguage::en, 1, 0, 1, "A shot from your last session is not in the History",
            "“Pending History”" },
        { "two refused by the history", AppLanguage::en, 0, 2, 0,
            "2 shots from your last session are not in the History", "tries again at the next launch" },
        { "both, in Vietnamese", AppLanguage::vi, 1, 1, 1, "2 ảnh của lần trước chưa có trong Lịch sử",
            "“Pending History”" },
        { "refused, in Vietnamese", AppLanguage::vi, 0, 1, 0, "Một ảnh của lần trước chưa có trong Lịch sử",
            "ở lần mở sau" },
    };
    QList<std::pair<QString, QString>> toasts;
    Kiv::shared().toast = [&toasts](const QString& title, std::optional<QString> subtitle, KivMood mood) {
        EXPECT_EQ(mood, KivMood::error);
        toasts.append({ title, subtitle.value_or(QString()) });
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Lang::shared().setCurrent(row.language);
        toasts.clear();
        PendingHistory pending([&] { return AppSettings::appSupportDirectory(); });
        ASSERT_TRUE(pending.prepareFolder());
        QStringList kept;
        for (int i = 0; i < row.unreadable; ++i) {
            kept << *pending.packageURL(QUuid::createUuid());
            TestSupport::writeFile(kept.last() + QStringLiteral("/document.json"), "{ not json");
        }
        QSet<QUuid> refused;
        for (int i = 0; i < row.refused + row.filed; ++i) {
            const EditorDocumentPtr doc = EditorDocument::create(EditorFixtures::makeShot(60, 40));
            const QString url = *pending.packageURL(doc->shot()->id);
            ASSERT_FALSE(EditorDocument::writePackage(doc->makeSaveSnapshot(), url));
            if (i < row.refused) {
                refused.insert(doc->shot()->id);
                kept << url;
            }
        }
        std::atomic<int> asked { 0 };
        pending.recordAll([](const ShotPtr&) {},
            [&](const QUuid& id) {
                ++asked;
                return !refused.contains(id);
            });
        ASSERT_TRUE(TestSupport::waitUntil([&] { return asked == row.refused + row.filed; }));
        pending.stop();
        // The message comes through the main queue once the run is over.
        TestSupport::waitUntil(
            [&] { return !toasts.isEmpty(); }, std::chrono::milliseconds(row.title ? 3000 : 200));
        if (!row.title) {
            EXPECT_TRUE(toasts.isEmpty());
        } else {
            ASSERT_EQ(toasts.size(), 1);
            EXPECT_EQ(toasts[0].first, QString::fromUtf8(row.title));
            EXPECT_TRUE(toasts[0].second.contains(QString::fromUtf8(row.says)))
                << toasts[0].second.toStdString();
        }
        QStringList left = pending.packages();
        std::sort(left.begin(), left.end());
        for (QString& url : kept)
            url = QFileInfo(url).absoluteFilePath();
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(left, kept) << "what was not filed stays";
        for (const QString& url : std::as_const(left))
            ContainedFile::removeFolder(url);
    }
    Lang::shared().setCurrent(AppLanguage::en);
}

// Where no package can be written (a full disk), the quit files the capture itself before the
// process ends, as it did before there were packages.
TEST_F(PendingHistoryTest, ACaptureThatCannotBeLeftIsFiledBeforeTheEnd)
{
    SmallDisk disk;
    if (!disk.isMounted())
        GTEST_SKIP() << "needs a real small file system (tmpfs, as root)";
    qputenv("XDG_DATA_HOME", QFile::encodeName(disk.path()));
    const ShotPtr shot = EditorFixtures::makeShot(1920, 1080);
    EditorWindowController::openShot(shot);
    disk.fill();
    ASSERT_TRUE(EditorWindowController::confirmQuit());
    EditorWindowController::finishQuitWrites();
    ASSERT_EQ(recorded.size(), 1);
    EXPECT_EQ(recorded.first()->id, shot->id);
    disk.free();
    EXPECT_TRUE(PendingHistory::shared().packages().isEmpty());
}
