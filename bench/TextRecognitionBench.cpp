// Text recognition of screen regions drawn at run time: a 1000 × 300 region of interface text
// (English and Vietnamese) and a full 1920 × 1080 screen, at the accurate and the fast level,
// with warm engines. Counters: the character error rate of the region (percent) and, for the
// screen, the share of its lines found word for word. The background index reads a screen that is
// half text, half photo as it did before (the accurate reading of a grab) and as it does now (one
// idle thread, pictures left out); counters: processor time per screen and whether the text
// equals that of the text half alone. A full 3840 × 2160 page and screen of small text read in
// the background: processor time, the peak of resident memory the reading adds, the character
// error rate and whether the text equals a grab's.
#include "KivOCR/TextEngine.h"
#include "KivOCR/TextLayout/TextLayout.h"

#include "tests/KivOCR/support/RenderedText.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

namespace {

const QStringList languages { QStringLiteral("vi-VT"), QStringLiteral("en-US") };

double residentMegabytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * 4096.0 / (1024.0 * 1024.0) : 0;
}

double processorSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec
        + usage.ru_stime.tv_usec / 1e6;
}

void region(benchmark::State& state, bool vietnamese, bool fast)
{
    const QStringList lines = vietnamese ? RenderedText::vietnameseLines() : RenderedText::englishLines();
    const QImage image = RenderedText::region(lines, QSize(1000, 300));
    TextEngine::recognizeNow(image, languages, fast); // warm engines
    double rate = 0;
    const double cpu0 = processorSeconds();
    for (auto _ : state) {
        const TextEngine::Lines read = TextEngine::recognizeNow(image, languages, fast);
        rate = read
            ? RenderedText::characterErrorRate(TextLayout::text(*read, false, false), lines.join('\n'))
            : 1.0;
    }
    state.counters["CER%"] = rate * 100;
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["cpu_ms"] = (processorSeconds() - cpu0) * 1000 / std::max<double>(1, state.iterations());
}

void screen(benchmark::State& state, bool fast)
{
    QString text;
    const QImage image = RenderedText::screen(QSize(1920, 1080), &text);
    const QStringList expected = text.split('\n');
    TextEngine::recognizeNow(image, languages, fast);
    double found = 0;
    const double cpu0 = processorSeconds();
    for (auto _ : state) {
        const TextEngine::Lines read = TextEngine::recognizeNow(image, languages, fast);
        QStringList pieces;
        if (read) {
            for (const RecognizedLine& line : *read)
                pieces << line.text.simplified();
        }
        int hits = 0;
        for (const QString& line : expected)
            hits += pieces.contains(line) ? 1 : 0;
        found = static_cast<double>(hits) / expected.size();
    }
    state.counters["lines_found%"] = found * 100;
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["cpu_ms"] = (processorSeconds() - cpu0) * 1000 / std::max<double>(1, state.iterations());
}

void indexHalfPhoto(benchmark::State& state, bool background)
{
    const RenderedText::HalfPhoto screen = RenderedText::halfPhotoScreen();
    const auto text = [](const TextEngine::Lines& lines) {
        return lines ? TextLayout::text(*lines, false, false) : QString();
    };
    const QString alone = text(TextEngine::recognizeNow(screen.textOnly, languages, false));
    const auto read = [&] {
        if (!background)
            return TextEngine::recognizeNow(screen.mixed, languages, false);
        const TextEngine::Observations found
            = TextEngine::performBackgroundObservations(screen.mixed, languages);
        if (!found)
            return TextEngine::Lines();
        QList<RecognizedLine> lines;
        for (const TextObservation& observation : *found)
            lines.append(TextEngine::line(observation));
        return TextEngine::Lines(lines);
    };
    read(); // warm engines
    bool same = false;
    const double cpu0 = processorSeconds();
    for (auto _ : state)
        same = text(read()) == alone;
    state.counters["same_text"] = same ? 1 : 0;
    state.counters["rss_MB"] = residentMegabytes();
    state.counters["cpu_ms"] = (processorSeconds() - cpu0) * 1000 / std::max<double>(1, state.iterations());
}

// The process's peak resident memory since the last reset, in MB; the reset (Linux) makes the next
// peak that of the work that follows.
double peakMegabytes(bool reset)
{
    if (reset) {
        QFile refs(QStringLiteral("/proc/self/clear_refs"));
        if (refs.open(QIODevice::WriteOnly))
            refs.write("5");
    }
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

// A 4K screen of small text read in the background; `page`: a page of text lines on white, which
// is cut into strips between its lines; else an application's screen with a side bar.
void indexFourK(benchmark::State& state, bool page)
{
    QString shown;
    QImage screen;
    if (page) {
        QStringList lines;
        const QStringList en = RenderedText::englishLines();
        const QStringList vi = RenderedText::vietnameseLines();
        for (int i = 0; i < 66; ++i)
            lines << (i % 3 == 0 ? vi.at(i % vi.size()) : en.at(i % en.size()));
        screen = RenderedText::region(lines, QSize(3840, 2160), 15);
        shown = lines.join(QLatin1Char('\n'));
    } else {
        screen = RenderedText::screen(QSize(3840, 2160), &shown);
    }
    const auto text = [](const TextEngine::Lines& lines) {
        return lines ? TextLayout::text(*lines, false, false) : QString();
    };
    const QString grab = text(TextEngine::recognizeNow(screen, languages, false));
    const auto read = [&] {
        const TextEngine::Observations found = TextEngine::performBackgroundObservations(screen, languages);
        QList<RecognizedLine> lines;
        for (const TextObservation& observation : found.value_or(QList<TextObservation> {}))
            lines.append(TextEngine::line(observation));
        return found ? TextEngine::Lines(lines) : TextEngine::Lines();
    };
    read(); // the engine warm, its first-reading memory taken
    bool same = false;
    double added = 0;
    double errors = 0;
    const double cpu0 = processorSeconds();
    for (auto _ : state) {
        // As the index does after each screen: the heap given back, so that the next reading's
        // memory shows.
        malloc_trim(0);
        const double before = peakMegabytes(true);
        const QString result = text(read());
        added = std::max(added, peakMegabytes(false) - before);
        same = result == grab;
        errors = RenderedText::characterErrorRate(result, shown);
    }
    state.counters["same_text"] = same ? 1 : 0;
    state.counters["error_pct"] = errors * 100;
    state.counters["peak_added_MB"] = added;
    state.counters["cpu_ms"] = (processorSeconds() - cpu0) * 1000 / std::max<double>(1, state.iterations());
}

void IndexFourKPageInTheBackground(benchmark::State& state)
{
    indexFourK(state, true);
}
void IndexFourKScreenInTheBackground(benchmark::State& state)
{
    indexFourK(state, false);
}

void IndexHalfPhotoAsAGrab(benchmark::State& state)
{
    indexHalfPhoto(state, false);
}
void IndexHalfPhotoInTheBackground(benchmark::State& state)
{
    indexHalfPhoto(state, true);
}

void RegionEnglishAccurate(benchmark::State& state)
{
    region(state, false, false);
}
void RegionVietnameseAccurate(benchmark::State& state)
{
    region(state, true, false);
}
void RegionEnglishFast(benchmark::State& state)
{
    region(state, false, true);
}
void RegionVietnameseFast(benchmark::State& state)
{
    region(state, true, true);
}
void ScreenAccurate(benchmark::State& state)
{
    screen(state, false);
}
void ScreenFast(benchmark::State& state)
{
    screen(state, true);
}

} // namespace

BENCHMARK(RegionEnglishAccurate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(RegionVietnameseAccurate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(RegionEnglishFast)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(RegionVietnameseFast)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(ScreenAccurate)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(ScreenFast)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(IndexHalfPhotoAsAGrab)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(IndexHalfPhotoInTheBackground)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(IndexFourKPageInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(IndexFourKScreenInTheBackground)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
