#include "KivOCR/TesseractReader.h"

#include "KivOCR/RecognitionLibrary.h"
#include "Platform/MainQueue.h"
#include "Platform/MemoryRelief.h"
#include "Platform/ThreadPolicy.h"

#include "Platform/Log.h"
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace TesseractReader {

namespace TesseractReaderLocal {

using Clock = std::chrono::steady_clock;

// Work that reads on one engine at a time (the index) keeps this many when it starts; every idle
// engine, this one too, goes after the idle time, which outlasts the pause between two grabs, so a
// grab soon after another still finds them all. A text grab starts its engines again as it begins,
// while the user is still selecting.
constexpr int spareKeep = 1;
std::atomic<std::chrono::milliseconds::rep> idleReleaseMs { 20000 };

Clock::duration idleRelease()
{
    return std::chrono::milliseconds(idleReleaseMs.load());
}

struct EngineEnd {
    void operator()(void* engine) const
    {
        if (const VantleRecognitionModule* module = RecognitionLibrary::module())
            module->endEngine(engine);
    }
};
using EngineHandle = std::unique_ptr<void, EngineEnd>;

struct Engine {
    EngineHandle api;
    QString languages;
    QString folder;
    Clock::time_point lastUse;
    // Read on by the index: its working memory has grown by whole screens.
    bool readForIndex = false;
};

struct Pool {
    std::mutex mutex;
    std::vector<Engine> idle;
    QString folder;
    bool folderChosen = false;
    std::optional<QStringList> installed;
    bool trimScheduled = false;
    // Engines handed out per data folder and languages.
    QHash<QString, int> busy;
    // Engines a warm-up is starting; a reader waits for one of them rather than start its own.
    QHash<QString, int> starting;
    std::condition_variable started;
};

Pool& pool()
{
    // Never destroyed: at the end of the process the system takes the engines' memory back at
    // once, where taking apart a warm engine's tables added tens of milliseconds to every quit.
    static Pool* shared = new Pool;
    return *shared;
}

QString findDataFolder()
{
    QStringList candidates;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty())
        candidates << prefix << prefix + QStringLiteral("/tessdata");
    candidates << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata")
               << QStringLiteral("/usr/share/tesseract-ocr/4.00/tessdata")
               << QStringLiteral("/usr/share/tessdata") << QStringLiteral("/usr/local/share/tessdata");
    for (const QString& folder : candidates) {
        if (!QDir(folder).entryList({ QStringLiteral("*.traineddata") }, QDir::Files).isEmpty())
            return folder;
    }
    return candidates.isEmpty() ? QString() : candidates.first();
}

// Under the pool's lock.
QString dataFolderLocked(Pool& p)
{
    if (!p.folderChosen) {
        p.folder = findDataFolder();
        p.folderChosen = true;
    }
    return p.folder;
}

std::atomic<int> engineStarts { 0 };

EngineHandle startEngine(const QString& folder, const QString& languages)
{
    ++engineStarts;
    const auto began = Clock::now();
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    const QByteArray path = QFile::encodeName(folder);
    const QByteArray codes = languages.toLatin1();
    EngineHandle api(module ? module->startEngine(path.constData(), codes.constData()) : nullptr);
    if (!api)
        qCWarning(lcOCR) << "KivOCR: the recogniser could not start for" << languages;
    else
        qCInfo(lcOCR) << "KivOCR: an engine for" << languages << "started in"
                      << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began).count()
                      << "ms";
    return api;
}

void releaseIdle(int keep, Clock::duration after, bool indexOnly = false);

void scheduleTrim()
{
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        if (p.trimScheduled || p.idle.empty())
            return;
        p.trimScheduled = true;
    }
    MainQueue::after(
        std::chrono::duration_cast<std::chrono::milliseconds>(idleRelease()) + std::chrono::milliseconds(100),
        [] {
            // Taking engines apart and trimming the heap take tens of milliseconds: not on the
            // main thread, where the timer ends.
            GlobalQueue::async([] {
                {
                    std::lock_guard lock(pool().mutex);
                    pool().trimScheduled = false;
                }
                releaseIdle(0, idleRelease());
                // Engines used since the trim was scheduled are idle for less than the idle time:
                // the next check looks at them.
                scheduleTrim();
            });
        });
}

QRect rectOf(const VantleBox& box)
{
    if (!box.valid)
        return {};
    return QRect(QPoint(box.left, box.top), QPoint(box.right - 1, box.bottom - 1));
}

QString engineKey(const QString& folder, const QString& languages)
{
    return folder + QLatin1Char('|') + languages;
}

// An idle engine for the languages, one a warm-up is starting, or else a new one; counted as busy
// until it is checked in.
std::optional<Engine> checkOut(const QString& languages)
{
    Engine engine;
    QString folder;
    {
        Pool& p = pool();
        std::unique_lock lock(p.mutex);
        folder = dataFolderLocked(p);
        const QString key = engineKey(folder, languages);
        while (true) {
            // The engine put back last: taken in turn, every engine of a burst would stay in use
            // and none would ever be idle long enough to be released.
            const auto idle = std::find_if(p.idle.rbegin(), p.idle.rend(),
                [&](const Engine& e) { return e.languages == languages && e.folder == folder; });
            if (idle != p.idle.rend()) {
                engine = std::move(*idle);
                p.idle.erase(std::next(idle).base());
                break;
            }
            // An engine that is already starting is ready sooner than a new one.
            if (p.starting.value(key) <= 0)
                break;
            p.started.wait(lock);
            if (dataFolderLocked(p) != folder)
                break;
        }
        ++p.busy[key];
    }
    if (!engine.api) {
        engine.api = startEngine(folder, languages);
        engine.languages = languages;
        engine.folder = folder;
    }
    if (!engine.api) {
        std::lock_guard lock(pool().mutex);
        --pool().busy[engineKey(folder, languages)];
        return std::nullopt;
    }
    return engine;
}

// Puts an engine back for the next reader (one of a data folder no longer in use is dropped): a
// busy one a reader had, or one a warm-up started.
void checkIn(Engine engine, bool wasStarting = false)
{
    engine.lastUse = Clock::now();
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        --(wasStarting ? p.starting : p.busy)[engineKey(engine.folder, engine.languages)];
        if (engine.folder == dataFolderLocked(p))
            p.idle.push_back(std::move(engine));
    }
    pool().started.notify_all();
    scheduleTrim();
}

void addGlyph(void* context, const VantleGlyph* glyph)
{
    QList<Line>& lines = *static_cast<QList<Line>*>(context);
    if (lines.isEmpty() || glyph->startsLine)
        lines.append({ rectOf(glyph->line), {} });
    if (lines.last().words.isEmpty() || glyph->startsWord)
        lines.last().words.append({ rectOf(glyph->word), glyph->wordConfidence, {} });
    lines.last().words.last().glyphs.append({ QString::fromUtf8(glyph->text), rectOf(glyph->box) });
}

// The module's number for a layout.
int layoutCode(Layout layout)
{
    switch (layout) {
    case Layout::page:
        return 0;
    case Layout::singleLine:
        return 1;
    case Layout::block:
        return 2;
    case Layout::sparse:
        return 3;
    }
    return 0;
}

bool stopAsked(void* stop)
{
    return (*static_cast<const Stop*>(stop))();
}

// None when `stop` ended the reading.
std::optional<QList<Line>> recognizeOn(void* api, const QImage& image, Layout layout, const Stop& stop = {})
{
    QList<Line> lines;
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    if (!module)
        return lines;
    if (!module->recognize(api, image.constBits(), image.width(), image.height(),
            static_cast<int>(image.bytesPerLine()), layoutCode(layout), &addGlyph, &lines,
            stop ? &stopAsked : nullptr, const_cast<Stop*>(&stop))) {
        if (stop && stop())
            return std::nullopt;
        lines.clear();
    }
    return lines;
}

// No engine is idle, in use or starting: the dictionaries the engines shared can go too.
bool noEngineLeft()
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    const auto none = [](const QHash<QString, int>& counts) {
        return std::all_of(counts.begin(), counts.end(), [](int count) { return count <= 0; });
    };
    return p.idle.empty() && none(p.busy) && none(p.starting);
}

// Releases the idle engines beyond `keep` that were idle for `after` at least, or with
// `indexOnly` every idle engine the index has read on.
void releaseIdle(int keep, Clock::duration after, bool indexOnly)
{
    std::vector<Engine> released;
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        if (indexOnly) {
            const auto kept = std::stable_partition(
                p.idle.begin(), p.idle.end(), [](const Engine& e) { return !e.readForIndex; });
            std::move(kept, p.idle.end(), std::back_inserter(released));
            p.idle.erase(kept, p.idle.end());
        } else {
            // The idle list is in the order engines were put back; the most recently used stay.
            const auto now = Clock::now();
            const auto surplus
                = std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(p.idle.size()) - keep);
            const auto end = std::find_if(p.idle.begin(), p.idle.begin() + surplus,
                [&](const Engine& e) { return now - e.lastUse < after; });
            std::move(p.idle.begin(), end, std::back_inserter(released));
            p.idle.erase(p.idle.begin(), end);
        }
    }
    if (released.empty())
        return;
    released.clear();
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    if (module && noEngineLeft())
        module->releaseSharedData();
    MemoryRelief::release();
}

// Starts an engine, reads the sample on it (the first reading loads what the start left for
// later) and puts it back as ready; one counted as starting beforehand.
void startReady(const QString& folder, const QString& languages, const QImage& sample)
{
    Engine engine;
    engine.api = startEngine(folder, languages);
    engine.languages = languages;
    engine.folder = folder;
    if (engine.api && !sample.isNull() && sample.width() > 0 && sample.height() > 0)
        recognizeOn(engine.api.get(), sample, Layout::page);
    if (engine.api) {
        checkIn(std::move(engine), true);
        return;
    }
    {
        std::lock_guard lock(pool().mutex);
        --pool().starting[engineKey(folder, languages)];
    }
    pool().started.notify_all();
}

} // namespace TesseractReaderLocal

using namespace TesseractReaderLocal;

bool hasLetterOrDigit(const Word& word)
{
    return std::any_of(word.glyphs.begin(), word.glyphs.end(), [](const Glyph& glyph) {
        return std::any_of(
            glyph.text.begin(), glyph.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
    });
}

QStringList installedLanguages()
{
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    if (!p.installed) {
        QStringList codes;
        const QString folder = dataFolderLocked(p);
        for (const QFileInfo& file :
            QDir(folder).entryInfoList({ QStringLiteral("*.traineddata") }, QDir::Files))
            codes << file.completeBaseName();
        p.installed = codes;
    }
    return *p.installed;
}

QString dataFolder()
{
    std::lock_guard lock(pool().mutex);
    return dataFolderLocked(pool());
}

void setDataFolder(const QString& folder)
{
    Pool& p = pool();
    {
        std::lock_guard lock(p.mutex);
        p.folder = folder;
        p.folderChosen = true;
        p.installed.reset();
        p.idle.clear();
    }
    // Readers waiting for an engine of the old folder start one of the new.
    p.started.notify_all();
}

int startedEngineCount()
{
    return engineStarts.load();
}

int startingEngineCount()
{
    std::lock_guard lock(pool().mutex);
    int count = 0;
    for (const int starting : std::as_const(pool().starting))
        count += starting;
    return count;
}

int idleEngineCount()
{
    std::lock_guard lock(pool().mutex);
    return static_cast<int>(pool().idle.size());
}

void setIdleRelease(std::chrono::milliseconds after)
{
    idleReleaseMs = after.count();
    // A trim already waiting counts the old time: the next engine put back schedules one anew.
    std::lock_guard lock(pool().mutex);
    pool().trimScheduled = false;
}

void releaseSpareEngines()
{
    releaseIdle(spareKeep, Clock::duration::zero());
}

void releaseIndexEngines()
{
    // The engines a text grab or a warm-up started keep their idle time.
    releaseIdle(0, Clock::duration::zero(), true);
}

std::optional<QList<Line>> read(const QImage& grey, const QString& languages, Layout layout, const Stop& stop)
{
    if (grey.isNull() || grey.width() < 1 || grey.height() < 1 || languages.isEmpty() || (stop && stop()))
        return std::nullopt;
    const QImage image
        = grey.format() == QImage::Format_Grayscale8 ? grey : grey.convertToFormat(QImage::Format_Grayscale8);
    std::optional<Engine> engine = checkOut(languages);
    if (!engine)
        return std::nullopt;
    std::optional<QList<Line>> lines = recognizeOn(engine->api.get(), image, layout, stop);
    if (ThreadPolicy::isBackground())
        engine->readForIndex = true;
    checkIn(std::move(*engine));
    return lines;
}

void prestart(const QString& languages, int count, const QImage& sample)
{
    if (languages.isEmpty() || count < 1)
        return;
    const QImage image = sample.format() == QImage::Format_Grayscale8
        ? sample
        : sample.convertToFormat(QImage::Format_Grayscale8);
    QString folder;
    int missing = 0;
    {
        Pool& p = pool();
        std::lock_guard lock(p.mutex);
        folder = dataFolderLocked(p);
        const QString key = engineKey(folder, languages);
        int ready = p.busy.value(key) + p.starting.value(key);
        for (const Engine& engine : p.idle)
            ready += engine.languages == languages && engine.folder == folder ? 1 : 0;
        missing = count - ready;
        if (missing > 0)
            p.starting[key] += missing;
    }
    std::vector<std::thread> workers;
    for (int i = 0; i < missing; ++i) {
        workers.emplace_back([&] { startReady(folder, languages, image); });
    }
    for (std::thread& worker : workers)
        worker.join();
}

void startAndEnd(const QString& languages, const QImage& sample)
{
    if (languages.isEmpty())
        return;
    EngineHandle engine = startEngine(dataFolder(), languages);
    if (!engine)
        return;
    const QImage image = sample.format() == QImage::Format_Grayscale8
        ? sample
        : sample.convertToFormat(QImage::Format_Grayscale8);
    if (!image.isNull() && image.width() > 0 && image.height() > 0)
        recognizeOn(engine.get(), image, Layout::page);
    // Kept, the engine and its dictionaries were some 30 MB of an idle program; started again
    // from data files the system has cached, an engine is ready in a few hundred milliseconds,
    // while the user is still selecting.
    engine.reset();
    const VantleRecognitionModule* module = RecognitionLibrary::module();
    if (module && noEngineLeft())
        module->releaseSharedData();
    MemoryRelief::release();
}

} // namespace TesseractReader
