// The history's background text index as the program wires it, with the real recogniser and a
// real history store: a whole screen is read as the text grab reads it (Vietnamese and English
// when no language was chosen), and a marked-up shot under its marks.
#include "KivKit/Runtime/ForegroundWork.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/Shot/Shot.h"
#include "KivOCR/TesseractReader.h"
#include "KivOCR/TextEngine.h"
#include "KivShell/History/HistoryStore.h"
#include "TestSupport.h"
#include "Vantle/HubWiring.h"
#include "Vantle/ShellServices.h"
#include "tests/KivOCR/support/PageFixtures.h"

#include <QCoreApplication>
#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QStringList invoiceScreen { QStringLiteral("Hóa đơn số 48213"),
    QStringLiteral("Khách hàng: Trần Thị Bích"), QStringLiteral("Hạt sen 2 x 250.000 đ"),
    QStringLiteral("Tổng tiền: 1.250.000 đ"), QStringLiteral("Total due on delivery") };

class BackgroundIndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppSettings::shared().setBackgroundOCR(true);
        // No language chosen, as on a fresh installation: the text grab reads Vietnamese and English.
        AppSettings::shared().setOcrLanguages({});
        HistoryStore::Options options;
        options.dir = folder.filePath(QStringLiteral("history"));
        options.powerSupplyRoot = folder.filePath(QStringLiteral("no-battery"));
        options.temporaryFolder = folder.filePath(QStringLiteral("tmp"));
        store = std::make_unique<HistoryStore>(options);
        store->setIndexText(
            HubWiring::backgroundIndexText(ShellServices::standard().recognizeTextInBackground));
    }

    // Records the shot and waits until its text is in the index.
    void recordAndWait(const ShotPtr& shot)
    {
        store->record(shot);
        ASSERT_TRUE(TestSupport::waitUntil(
            [&] {
                QCoreApplication::processEvents();
                return !store->search(QStringLiteral("48213"), 10).isEmpty();
            },
            std::chrono::milliseconds(90000)));
    }

    QTemporaryDir folder;
    std::unique_ptr<HistoryStore> store;
};

TEST_F(BackgroundIndexTest, AVietnameseScreenIsFoundByItsWords)
{
    recordAndWait(std::make_shared<Shot>(PageFixtures::screen(invoiceScreen)));
    const char* queries[] = { "đơn", "hóa đơn", "hoa don", "Bích", "tổng tiền", "1.250.000", "due" };
    for (const char* query : queries) {
        SCOPED_TRACE(query);
        EXPECT_EQ(store->search(QString::fromUtf8(query), 10).size(), 1);
    }
}

TEST_F(BackgroundIndexTest, AMarkedUpShotIsFoundByTheWordsUnderItsMarks)
{
    const QImage clean = PageFixtures::screen(invoiceScreen);
    QImage marked = clean;
    {
        // A thick arrow shaft struck through the last line, as people point at a total.
        QPainter painter(&marked);
        painter.setPen(QPen(QColor(0xE5, 0x39, 0x35), 9, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(340, 275), QPointF(560, 275));
    }
    auto shot = std::make_shared<Shot>(marked);
    shot->indexImage = clean;
    recordAndWait(shot);
    EXPECT_EQ(store->search(QStringLiteral("Total due"), 10).size(), 1);
}

// The launch warm-up leaves several engines ready for the first text grab; once a burst of
// captures starts, the shots wait for the index, which reads on one engine. The others go with the
// first shot recorded, while the captures still keep the index waiting, not after their idle time.
TEST_F(BackgroundIndexTest, TheFirstShotOfABurstLetsTheWarmUpsSpareEnginesGo)
{
    QImage sample(240, 48, QImage::Format_RGB32);
    sample.fill(Qt::white);
    {
        QPainter painter(&sample);
        QFont font;
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPointF(10, 38), QStringLiteral("Vantle 2026"));
    }
    TesseractReader::setDataFolder(TesseractReader::dataFolder());
    TextEngine::warmUp({ QStringLiteral("vi-VT"), QStringLiteral("en-US") }, sample);
    ASSERT_GT(TesseractReader::idleEngineCount(), 1);

    const ForegroundWork::Hold capturing = ForegroundWork::hold();
    store->record(std::make_shared<Shot>(PageFixtures::screen(invoiceScreen)));
    EXPECT_TRUE(TestSupport::waitUntil(
        [] { return TesseractReader::idleEngineCount() == 1; }, std::chrono::milliseconds(5000)))
        << "engines left: " << TesseractReader::idleEngineCount();
    EXPECT_TRUE(store->search(QStringLiteral("48213"), 10).isEmpty()) << "the index waited";
}

} // namespace
