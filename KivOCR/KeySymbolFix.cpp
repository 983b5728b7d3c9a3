/*
 * Repairs keyboard shortcuts whose key symbols were read as ordinary characters. apply() picks
 * short suspicious words from each observation, finds their boxes and joins close neighbours;
 * classify() crops each group out of the grey image, splits it into glyphs and has match() compare
 * them with templates drawn from the default font. Screen glyphs and templates both pass through
 * feature(), which makes them comparable whatever their size. A word is rewritten only when its
 * glyphs form symbols followed by at most one other key; otherwise its text stays. The boxes must
 * be in the pixels of the image.
 */
#include "KivOCR/KeySymbolFix.h"

#include "KivOCR/OCRText.h"
#include "KivOCR/TextEngine.h"

#include <QPainter>

#include <cmath>
#include <limits>

namespace KeySymbolFix {

namespace KeySymbolFixLocal {

const QString keySymbols = QStringLiteral("\u2318\u21E7\u2325\u2303\u23CE\u232B\u238B\u21E5");
const QString templateCharacters
    = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#%&@*^+-()[]/\u0111");
const QString suspectCharacters = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ^#%&@*+\u0111\u0110");
// Trimmed from the ends of words and dropped as glyphs; the brackets also have templates, so a
// bracket beside a shortcut is recognised and skipped rather than counted as a key.
const QString punctuation = QStringLiteral("()[],.:;\"'");

// A word, or several joined, as a half-open range of the text; only suspects may be joined.
struct Candidate {
    int start = 0; // UTF-16
    int end = 0;
    bool suspect = false;
    QRectF box;
};

QImage greyOf(const QImage& image)
{
    return image.format() == QImage::Format_Grayscale8 ? image
                                                       : image.convertToFormat(QImage::Format_Grayscale8);
}

} // namespace KeySymbolFixLocal

using namespace KeySymbolFixLocal;

// Describes the ink inside a half-open window: finds the tight box around the cells above 0.35,
// averages it into 16 by 16 cells and notes its proportions and height. Null when nothing is
// inked.
std::optional<Feature> feature(const std::vector<float>& grid, int gridWidth, int x0, int x1, int y0, int y1)
{
    int minX = x1;
    int maxX = -1;
    int minY = y1;
    int maxY = -1;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (grid[static_cast<size_t>(y) * gridWidth + x] > 0.35f) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return std::nullopt;
    const int bw = maxX - minX + 1;
    const int bh = maxY - minY + 1;
    Feature made;
    made.cells.resize(256);
    for (int i = 0; i < 16; ++i) {
        const int rowFrom = minY + i * bh / 16;
        // At least one row per cell: a glyph 8 rows high would give the first cell rows 0 to 0, so
        // it is widened to 0 to 1 and the division below never meets zero.
        const int rowTo = std::max(minY + (i + 1) * bh / 16, rowFrom + 1);
        for (int j = 0; j < 16; ++j) {
            const int colFrom = minX + j * bw / 16;
            const int colTo = std::max(minX + (j + 1) * bw / 16, colFrom + 1);
            double sum = 0;
            for (int y = rowFrom; y < rowTo; ++y) {
                if (y > maxY)
                    continue;
                for (int x = colFrom; x < colTo; ++x) {
                    if (x <= maxX)
                        sum += grid[static_cast<size_t>(y) * gridWidth + x];
                }
            }
            made.cells[static_cast<size_t>(i) * 16 + j]
                = static_cast<float>(sum / ((rowTo - rowFrom) * (colTo - colFrom)));
        }
    }
    made.aspect = static_cast<float>(bw) / bh;
    made.height = bh;
    return made;
}

std::optional<Feature> glyphFeature(const QString& glyph, const QFont& font)
{
    QImage canvas(160, 128, QImage::Format_Grayscale8);
    canvas.fill(255);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The baseline sits 24 px above the bottom edge.
        painter.drawText(QPointF(30, 128 - 24), glyph);
    }
    std::vector<float> grid(160 * 128);
    for (int y = 0; y < 128; ++y) {
        const uchar* row = canvas.constScanLine(y);
        for (int x = 0; x < 160; ++x)
            grid[static_cast<size_t>(y) * 160 + x] = (255 - row[x]) / 255.0f;
    }
    return feature(grid, 160, 0, 160, 0, 128);
}

const std::vector<Template>& templates()
{
    // Drawn once, on the first call, which needs a running QGuiApplication for its fonts. Three
    // weights give lighter and heavier screen text a near template each.
    static const std::vector<Template> list = [] {
        std::vector<Template> made;
        for (const QFont::Weight weight : { QFont::Normal, QFont::Medium, QFont::DemiBold }) {
            QFont font;
            font.setPixelSize(64);
            font.setWeight(weight);
            for (const QChar symbol : keySymbols) {
                if (const std::optional<Feature> f = glyphFeature(QString(symbol), font))
                    made.push_back({ QString(symbol), true, *f });
            }
            for (const QChar character : templateCharacters) {
                if (const std::optional<Feature> f = glyphFeature(QString(character), font))
                    made.push_back({ QString(character), false, *f });
            }
        }
        return made;
    }();
    return list;
}

// Keeps the nearest symbol and the nearest character apart, since classify() judges one distance
// against the other.
Match match(const Feature& q)
{
    Match best { QStringLiteral("\u2318"), std::numeric_limits<double>::infinity(), QStringLiteral("?"),
        std::numeric_limits<double>::infinity() };
    for (const Template& t : templates()) {
        double sum = 0;
        for (size_t i = 0; i < 256; ++i)
            sum += std::abs(q.cells[i] - t.feature.cells[i]);
        // Mean cell difference plus a penalty for shape: a square glyph against one half as wide
        // adds 0.25 * ln 2, about 0.17. The 0.05 floor limits the penalty for very thin glyphs.
        const double distance = sum / 256.0
            + 0.25 * std::abs(std::log(std::max(q.aspect, 0.05f) / std::max(t.feature.aspect, 0.05f)));
        if (t.isSymbol && distance < best.symbolDistance) {
            best.symbol = t.glyph;
            best.symbolDistance = distance;
        } else if (!t.isSymbol && distance < best.characterDistance) {
            best.character = t.glyph;
            best.characterDistance = distance;
        }
    }
    return best;
}

std::optional<QString> classify(
    const QString& word, const QImage& grey, const QRectF& groupBox, const QRectF& lineBox)
{
    const double L = lineBox.height();
    // The height comes from the line, not the group, and a margin all round keeps the outer glyphs
    // from being clipped.
    const QRectF wanted(
        groupBox.left() - 0.15 * L, lineBox.top() - 0.1 * L, groupBox.width() + 0.3 * L, 1.2 * L);
    const QRect crop = wanted.toAlignedRect().intersected(grey.rect());
    if (crop.width() < 4 || crop.height() < 6 || crop.width() >= 12 * L)
        return std::nullopt;
    const QImage piece = grey.copy(crop);
    if (piece.isNull())
        return std::nullopt;
    const int w = piece.width();
    const int h = piece.height();
    std::vector<int> border;
    for (int x = 0; x < w; ++x) {
        border.push_back(piece.constScanLine(0)[x]);
        border.push_back(piece.constScanLine(h - 1)[x]);
    }
    for (int y = 0; y < h; ++y) {
        border.push_back(piece.constScanLine(y)[0]);
        border.push_back(piece.constScanLine(y)[w - 1]);
    }
    // The median of the edge pixels is the ground, and ink is the distance from it either way, so
    // light text on dark works as well as dark on light.
    std::sort(border.begin(), border.end());
    const int background = border[border.size() / 2];
    int contrast = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            contrast = std::max(contrast, std::abs(piece.constScanLine(y)[x] - background));
    }
    if (contrast <= 50)
        return std::nullopt;
    std::vector<float> grid(static_cast<size_t>(w) * h);
    std::vector<bool> inked(w, false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float ink = std::min(
                std::abs(piece.constScanLine(y)[x] - background) / static_cast<float>(contrast), 1.0f);
            grid[static_cast<size_t>(y) * w + x] = ink;
            if (ink > 0.35f)
                inked[x] = true;
        }
    }
    QList<std::pair<int, int>> runs;
    for (int x = 0; x < w; ++x) {
        if (!inked[x])
            continue;
        const int start = x;
        while (x < w && inked[x])
            ++x;
        runs.append({ start, x });
    }
    runs.removeIf([&](const std::pair<int, int>& run) {
        return (run.first == 0 || run.second == w) && run.second - run.first < 0.25 * L;
    });
    if (runs.isEmpty() || runs.size() > 6)
        return std::nullopt;

    struct Entry {
        QString text;
        bool symbol = false;
    };
    QList<Entry> entries;
    QList<int> caretPositions;
    for (const auto& [from, to] : runs) {
        const std::optional<Feature> f = feature(grid, w, from, to, 0, h);
        if (!f)
            continue;
        const Match m = match(*f);
        if (m.character.size() == 1 && punctuation.contains(m.character.at(0)))
            continue;
        const double sd = m.symbolDistance;
        const double cd = m.characterDistance;
        const double T = f->height >= 16 ? 0.28 : 0.30;
        bool isSymbol = false;
        // U+2303 and U+2325 must beat the best character more clearly than the rest: with
        // distances of 0.12 and 0.18, U+2303 fails (limit 0.108) while a glyph of another symbol
        // 16 px high passes (0.144).
        if (m.symbol == QStringLiteral("\u2303"))
            isSymbol = sd < T && sd < 0.6 * cd;
        else if (m.symbol == QStringLiteral("\u2325"))
            isSymbol = sd < T && sd < 0.7 * cd;
        else
            isSymbol = sd < T && sd < (f->height >= 16 ? 0.8 : 0.9) * cd;
        if (isSymbol) {
            entries.append({ m.symbol, true });
        } else {
            // Too like a caret to decide alone: its place is kept, and it becomes U+2303 below if
            // another glyph proves to be a symbol.
            if (m.symbol == QStringLiteral("\u2303") && m.character == QStringLiteral("^"))
                caretPositions.append(static_cast<int>(entries.size()));
            entries.append({ m.character, false });
        }
    }
    const bool anySymbol
        = std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.symbol; });
    if (!anySymbol)
        return std::nullopt;
    for (const int position : caretPositions)
        entries[position] = { QStringLiteral("\u2303"), true };
    QString stripped;
    for (const QChar c : word) {
        if (!c.isSpace() && !punctuation.contains(c))
            stripped += c;
    }
    const int k = OCRText::characterCount(stripped);
    const int n = static_cast<int>(entries.size());
    // One glyph fewer than the characters read is tolerated, as touching glyphs merge: four
    // characters need at least three glyphs.
    if (n < 2 || n < k - 1)
        return std::nullopt;
    int symbols = 0;
    while (symbols < n && entries.at(symbols).symbol)
        ++symbols;
    // Symbols come first, then at most one key: symbol, letter, symbol has one leading symbol and
    // two entries left, so it is refused.
    if (symbols == 0 || n - symbols > 1)
        return std::nullopt;
    QString replacement;
    for (int i = 0; i < symbols; ++i)
        replacement += entries.at(i).text;
    // The final key is taken from the text as read rather than from the templates: "HV" with the H
    // matched as U+2318 becomes U+2318 and V.
    if (n - symbols == 1)
        replacement += stripped.isEmpty() ? entries.last().text : QString(stripped.back());
    return replacement;
}

void apply(QList<TextObservation>& observations, const QImage& image)
{
    // Caps the groups classified over all observations. It is tested between observations, so one
    // already begun is finished even if it runs past the cap.
    int budget = 80;
    QImage grey;
    for (TextObservation& observation : observations) {
        if (budget <= 0)
            break;
        const QString& text = observation.text;
        QList<Candidate> candidates;
        int i = 0;
        while (i < text.size()) {
            while (i < text.size() && text.at(i).isSpace())
                ++i;
            if (i >= text.size())
                break;
            int start = i;
            while (i < text.size() && !text.at(i).isSpace())
                ++i;
            int end = i;
            // Punctuation stays outside the range and so survives a replacement: "(HV)" gives 1 to
            // 3.
            while (start < end && punctuation.contains(text.at(start)))
                ++start;
            while (end > start && punctuation.contains(text.at(end - 1)))
                --end;
            const QString core = text.mid(start, end - start);
            if (core.isEmpty() || OCRText::characterCount(core) > 5)
                continue;
            bool allSuspect = true;
            bool allLetters = true;
            for (const QChar c : core) {
                allSuspect = allSuspect && suspectCharacters.contains(c);
                allLetters = allLetters && c.isLetter();
            }
            if (allSuspect)
                candidates.append({ start, end, true, {} });
            else if (core.size() <= 2 && allLetters)
                candidates.append({ start, end, false, {} });
        }
        if (candidates.isEmpty())
            continue;
        if (grey.isNull())
            grey = greyOf(image);
        // Ranges count UTF-16 units while rangeBox is given character indices, which differ once a
        // character takes more than one unit.
        const std::vector<int> bounds = OCRText::characterBoundaries(text);
        const auto characterAt = [&](int utf16) {
            return static_cast<int>(std::lower_bound(bounds.begin(), bounds.end(), utf16) - bounds.begin());
        };
        for (Candidate& candidate : candidates)
            candidate.box
                = TextEngine::rangeBox(observation, characterAt(candidate.start), characterAt(candidate.end));
        QList<Candidate> groups;
        for (const Candidate& candidate : candidates) {
            if (!groups.isEmpty()) {
                Candidate& last = groups.last();
                const QString between = text.mid(last.end, candidate.start - last.end);
                const bool blank
                    = std::all_of(between.begin(), between.end(), [](QChar c) { return c.isSpace(); });
                // A shortcut may be spaced out: with boxes 20 px high, suspects less than 16 px
                // apart become one group, and the spaces between them go when it is replaced.
                if (last.suspect && candidate.suspect && blank
                    && candidate.box.left() - last.box.right() < 0.8 * candidate.box.height()) {
                    last.end = candidate.end;
                    last.box = last.box.united(candidate.box);
                    continue;
                }
            }
            groups.append(candidate);
        }
        QString working = text;
        // From right to left, because a replacement may change the length and would shift the
        // ranges after it. The words are cut from the unchanged text, which is overwritten only at
        // the end.
        for (auto it = groups.rbegin(); it != groups.rend(); ++it) {
            --budget;
            const QString word = text.mid(it->start, it->end - it->start);
            if (const std::optional<QString> replacement = classify(word, grey, it->box, observation.rect))
                working.replace(it->start, it->end - it->start, *replacement);
        }
        if (working != observation.text)
            observation.text = working;
    }
}

} // namespace KeySymbolFix
