// The hub's text recognition and sensitive scan as the shell installs them, over the real engine.
#include "KivKit/Kiv.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivOCR/TesseractReader.h"
#include "Platform/MainQueue.h"
#include "Vantle/ShellServices.h"

#include "tests/support/TestSupport.h"

#include <QFont>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Draws black text on an opaque white strip, with its baseline at y = 36. The strip is 500 pixels
// wide and the text starts at x = 20, so a long text would be cut off.
QImage textImage(const QString& text)
{
    QImage image(500, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(18);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(20, 36), text);
    return image;
}

TEST(OCRHubHooks, AnswerOnTheMainThreadAndTellUnreadFromNothingFound)
{
    ShellServices::standard().installOCRHubHooks();
    AppSettings::shared().setOcrLanguages({});
    const QImage image = textImage(QStringLiteral("Write to hello@example.com"));

    // Empty until the callback has run, so the wait can tell "no answer yet" from an answer with
    // no lines.
    std::optional<QList<RecognizedLine>> lines;
    bool linesOnMain = false;
    Kiv::shared().recognizeText(image, [&](QList<RecognizedLine> read) {
        linesOnMain = MainQueue::isMainThread();
        lines = read;
    });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return lines.has_value(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(linesOnMain);
    ASSERT_EQ(lines->size(), 1);
    EXPECT_EQ(lines->first().text, QStringLiteral("Write to hello@example.com"));

    // The outer optional says whether an answer came; the inner one is null when the image could
    // not be read and an empty list when nothing was found.
    std::optional<std::optional<QList<SensitiveHit>>> hits;
    Kiv::shared().detectSensitive(image, [&](std::optional<QList<SensitiveHit>> found) { hits = found; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hits.has_value(); }, std::chrono::seconds(30)));
    ASSERT_TRUE(hits->has_value());
    ASSERT_EQ((*hits)->size(), 1);
    EXPECT_EQ((*hits)->first().kind, SensitiveHit::Kind::email);

    // Without language data nothing is read: the scan says so instead of "nothing found".
    const QString installed = TesseractReader::dataFolder();
    QTemporaryDir empty;
    TesseractReader::setDataFolder(empty.path());
    // Clears the earlier answer, or the next wait would end at once on the old hits.
    hits.reset();
    Kiv::shared().detectSensitive(image, [&](std::optional<QList<SensitiveHit>> found) { hits = found; });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return hits.has_value(); }, std::chrono::seconds(30)));
    EXPECT_EQ(*hits, std::nullopt);
    // The folder setting outlives this test, and the temporary one is deleted with `empty`.
    TesseractReader::setDataFolder(installed);
}

} // namespace
