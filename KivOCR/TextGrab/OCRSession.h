#pragma once

#include "KivKit/Runtime/KitClock.h"
#include "KivKit/Settings/SettingsEnums.h"
#include "KivKit/Shot/RecognizedLine.h"
#include "KivOCR/InfoExtractor/InfoItem.h"
#include "KivOCR/TextGrab/OCRHistoryItem.h"
#include "KivOCR/TextLayout/OCRTable.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct TextGrabServices;

// The result of one text grab: what was recognised, the panel's mode and options, the text built
// from the lines, the information found in it and the translation. It decides what each mode puts
// on the clipboard and remembers the user's choices in the settings. Main thread.
class OCRSession : public QObject {
    Q_OBJECT
public:
    using Regions = QList<QList<RecognizedLine>>;
    struct Preview {
        QString main;
        std::optional<QString> tableSummary;
        bool operator==(const Preview&) const = default;
    };
    struct Composed {
        QString text;
        Preview preview;
    };
    enum class Option { joinLines, keepLayout, fixVietnamese };
    struct CopyContent {
        QString text;
        OCRHistoryKind kind = OCRHistoryKind::text;
    };

    // `services`: null uses TextGrabServices::shared().
    explicit OCRSession(TextGrabServices* services = nullptr, QObject* parent = nullptr);

    // --- What was recognised (fixed once the result is built) ---
    Regions regions;
    QList<QImage> images;
    double scale = 1.0;
    bool keepImage = false;
    QStringList qrPayloads;
    bool isQR = false;
    double elapsed = 0;
    QStringList languages;
    std::optional<OCRTable> detectedTable;

    // --- Published state (every change emits changed()) ---
    OCRResultMode mode = OCRResultMode::text;
    bool joinLines = true;
    bool keepLayout = false;
    bool fixVietnamese = true;
    QString tableFormat = QStringLiteral("tsv");
    QString targetLanguage;
    std::optional<QString> translation;
    std::optional<QString> translationError;
    std::optional<QString> flash;
    QString text;
    QList<InfoItem> info;
    bool infoPending = false;
    Preview preview;

    std::function<void()> onInteraction = [] {};
    std::function<void(const QString& text, OCRHistoryKind kind)> onCopied
        = [](const QString&, OCRHistoryKind) {};

    // --- Operations ---
    std::optional<CopyContent> copyContent() const;
    // Puts the current mode's content on the clipboard (with the first image's PNG when the grab
    // keeps its image); with announce calls onCopied. The copied text, or none.
    std::optional<QString> copy(bool announce);
    void setMode(OCRResultMode newMode);
    void nextMode();
    void toggle(Option option);
    void setTableFormat(const QString& format);
    void setTranslation(const QString& translated);
    void setTranslationError(const std::optional<QString>& message);
    // Sets the target language and drops the translation made for the old one.
    void setTargetLanguage(const QString& language);
    void setInfo(QList<InfoItem> items);
    void showFlash(const QString& message);
    void rebuild();
    OCRTable displayTable() const;
    // The table as copied in `format` (see OCRTable::exportText with a header row).
    QString tableText(const QString& format) const;
    int lineCount() const;
    int tableCount() const { return detectedTable ? 1 : 0; }
    // Copies `text` as one thing the user chose in a pane (an information item, a QR payload):
    // onCopied with the kind, and the "Copied" flash.
    void copyItem(const QString& itemText, OCRHistoryKind kind);

    // Gives the keyboard back to the window the grab started from and pastes the clipboard there.
    static void pasteIntoFrontApp(TextGrabServices& services);
    static constexpr double pasteDelaySeconds = 0.15;
    static constexpr double flashSeconds = 1.4;

    // --- Assembly (pure) ---
    static Composed composeText(const Regions& regions, const std::optional<OCRTable>& table,
        const QStringList& languages, bool joinLines, bool keepLayout, bool fixVietnamese);
    static std::optional<OCRTable> tableForRegions(const Regions& regions);
    // The cells with the repairs of the text: codes keep their digits, Vietnamese its letters.
    static OCRTable repairedTable(OCRTable table, const QStringList& languages, bool fixVietnamese);
    static OCRTable displayTable(const std::optional<OCRTable>& detected, const Regions& regions);
    // The region texts joined as the result text joins them (blank line with joinLines).
    static QString joinedText(const Regions& regions, bool joinLines, bool keepLayout);
    // The text the history index stores for a shot read whole: its rows in reading order, one a
    // line, repaired as a grab's text is.
    static QString indexText(const QList<RecognizedLine>& lines, const QStringList& languages);

    TextGrabServices& services() const;

signals:
    void changed();

private:
    static void postPasteKeys(TextGrabServices& services, bool reactivated);

    TextGrabServices* ownServices = nullptr;
    KitClock::Task flashTask;
    // Both follow from the regions and the detected table alone, which never change once the
    // result is built; the panel asks for them on every redraw.
    mutable std::optional<OCRTable> shownTable;
    mutable std::optional<int> rowCount;
    // The table's text in each format asked for: every Tab onto the table copies it again.
    mutable QHash<QString, QString> tableTexts;
};
