#pragma once

#include "KivKit/Settings/SettingsEnums.h"

#include <QByteArray>
#include <QLatin1String>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class UserDefaults;

// clang-format off
// Every persistent setting: X(Type, getter, setter, key, default), in declaration order.
// Types: bool, qint64, QString, QStringList, QByteArray or an option enumeration of SettingsEnums.h.
#define VANTLE_APP_SETTINGS(X)                                                                                   \
    X(EditorAppearance, editorAppearance, setEditorAppearance, "general.editorAppearance", EditorAppearance::light) \
    X(bool, launchAtLogin, setLaunchAtLogin, "general.launchAtLogin", false)                                     \
    X(AfterCapture, afterCapture, setAfterCapture, "general.afterCapture", AfterCapture::editor)                 \
    X(EscBehavior, escBehavior, setEscBehavior, "general.escBehavior", EscBehavior::copyAndClose)                \
    X(bool, closeAfterExport, setCloseAfterExport, "general.closeAfterExport", true)                             \
    X(bool, editorAlwaysOnTop, setEditorAlwaysOnTop, "general.editorAlwaysOnTop", false)                         \
    X(SelectionStyle, selectionStyle, setSelectionStyle, "general.selectionStyle", SelectionStyle::advanced)     \
    X(bool, captureOnRelease, setCaptureOnRelease, "general.captureOnRelease", true)                             \
    X(qint64, scrollLimitPx, setScrollLimitPx, "general.scrollLimitPx", 20000)                                   \
    X(bool, shutterSound, setShutterSound, "general.shutterSound", false)                                        \
    X(bool, showKeyHints, setShowKeyHints, "general.showKeyHints", true)                                         \
    X(qint64, timerSeconds, setTimerSeconds, "general.timerSeconds", 3)                                          \
    X(bool, captureWindowShadow, setCaptureWindowShadow, "general.windowShadow", true)                           \
    X(bool, snapEdges, setSnapEdges, "general.snapEdges", true)                                                  \
    X(bool, showWelcome, setShowWelcome, "general.showWelcome", true)                                            \
    X(bool, showHome, setShowHome, "general.showHome", true)                                                     \
    X(bool, seenCaptureHint, setSeenCaptureHint, "hint.captureOverlaySeen", false)                               \
    X(bool, seenEditorEscHint, setSeenEditorEscHint, "hint.editorEscSeen", false)                                \
    X(QString, saveFolderPath, setSaveFolderPath, "save.folder", QString())                                      \
    X(bool, askNameOnSave, setAskNameOnSave, "save.askName", false)                                              \
    X(QString, nameTemplate, setNameTemplate, "save.nameTemplate",                                               \
      QStringLiteral("Shot {yyyy}-{MM}-{dd} {HH}.{mm}.{ss}"))                                                   \
    X(ImageFormatChoice, imageFormat, setImageFormat, "save.format", ImageFormatChoice::png)                     \
    X(qint64, jpegQuality, setJpegQuality, "save.jpegQuality", 90)                                               \
    X(bool, downscaleRetina, setDownscaleRetina, "save.downscaleRetina", false)                                  \
    X(qint64, fileCounter, setFileCounter, "save.counter", 1)                                                    \
    X(ColorCopyFormat, colorCopyFormat, setColorCopyFormat, "color.copyFormat", ColorCopyFormat::hex)            \
    X(bool, measureInPixels, setMeasureInPixels, "measure.usePixels", false)                                     \
    X(QStringList, ocrLanguages, setOcrLanguages, "ocr.languages",                                               \
      (QStringList { QStringLiteral("vi-VT"), QStringLiteral("en-US") }))                                        \
    X(bool, ocrJoinLines, setOcrJoinLines, "ocr.joinLines", true)                                                \
    X(bool, ocrKeepLayout, setOcrKeepLayout, "ocr.keepLayout", false)                                            \
    X(bool, ocrFixVietnamese, setOcrFixVietnamese, "ocr.fixVietnamese", true)                                    \
    X(OCRResultMode, ocrLastMode, setOcrLastMode, "ocr.lastMode", OCRResultMode::text)                           \
    X(QString, translateTarget, setTranslateTarget, "ocr.translateTarget", QStringLiteral("vi"))                 \
    X(QString, tableFormat, setTableFormat, "ocr.tableFormat", QStringLiteral("tsv"))                            \
    X(QString, s3Endpoint, setS3Endpoint, "s3.endpoint", QString())                                              \
    X(QString, s3Bucket, setS3Bucket, "s3.bucket", QString())                                                    \
    X(QString, s3Region, setS3Region, "s3.region", QStringLiteral("us-east-1"))                                  \
    X(QString, s3AccessKey, setS3AccessKey, "s3.accessKey", QString())                                           \
    X(QString, s3Prefix, setS3Prefix, "s3.prefix", QString())                                                    \
    X(QString, s3PublicBase, setS3PublicBase, "s3.publicBase", QString())                                        \
    X(bool, s3PathStyle, setS3PathStyle, "s3.pathStyle", true)                                                   \
    X(bool, analyticsEnabled, setAnalyticsEnabled, "privacy.analytics", false)                                   \
    X(bool, checkUpdates, setCheckUpdates, "privacy.checkUpdates", true)                                         \
    X(bool, backgroundOCR, setBackgroundOCR, "privacy.backgroundOCR", true)                                      \
    X(qint64, historyRetentionDays, setHistoryRetentionDays, "privacy.historyDays", 0)                           \
    X(bool, scanSensitiveBeforeUpload, setScanSensitiveBeforeUpload, "privacy.scanBeforeUpload", true)           \
    X(RedactStyle, redactStyle, setRedactStyle, "privacy.redactStyle", RedactStyle::pixelate)                    \
    X(bool, watermarkEnabled, setWatermarkEnabled, "watermark.enabled", false)                                   \
    X(WatermarkApply, watermarkApply, setWatermarkApply, "watermark.apply", WatermarkApply::onShare)             \
    X(QString, watermarkActivePreset, setWatermarkActivePreset, "watermark.activePreset", QString())             \
    X(bool, attachContext, setAttachContext, "bug.attachContext", true)                                          \
    X(QByteArray, saveFolderBookmark, setSaveFolderBookmark, "save.folderBookmark", QByteArray())
// clang-format on

// The application's settings over a typed store. Nothing is cached: every read asks the store, and
// a stored value of another type (or an unknown enumeration text) reads as the default. Every
// write signals objectWillChange, stores the value and then, one main-queue turn later, posts
// "KivSettingsDidChange" with the key as object. Getters and setters may run on any thread;
// settings shown in views are written on the main thread.
class AppSettings : public QObject {
    Q_OBJECT
public:
    // The process's settings over UserDefaults::standard(), created on first use.
    static AppSettings& shared();

    // Settings over `store`; runs the one-time migrations.
    explicit AppSettings(UserDefaults& store, QObject* parent = nullptr);

    UserDefaults& store() const { return defaults; }

#define VANTLE_DECLARE_SETTING(Type, getter, setter, key, def)                                               \
    Type getter() const;                                                                                     \
    void setter(const Type& value);
    VANTLE_APP_SETTINGS(VANTLE_DECLARE_SETTING)
#undef VANTLE_DECLARE_SETTING

    // The store key of each setting, for observers of "KivSettingsDidChange" (Keys::afterCapture, …).
    struct Keys {
#define VANTLE_DECLARE_SETTING_KEY(Type, getter, setter, key, def)                                           \
    static constexpr QLatin1String getter { key };
        VANTLE_APP_SETTINGS(VANTLE_DECLARE_SETTING_KEY)
#undef VANTLE_DECLARE_SETTING_KEY
    };

    // The text-grab panel's view as the user steps through the views: read back at once, written
    // to the file with the next settings write or writeDeferred(), which the panel calls as it
    // closes (and the application at quit). Main thread.
    void rememberOcrLastMode(OCRResultMode mode);
    // Writes what was remembered without a write; false when the file could not be written.
    bool writeDeferred();

    // The folder shots are saved to: the chosen folder (a leading ~ expanded), else Pictures/Vantle.
    // The folder need not exist yet. Main thread.
    QString saveFolderURL() const;
    // Remembers a folder the user chose, with the home folder written as ~. Main thread.
    void setSaveFolder(const QString& folder);
    // The application's data folder (private to the user), created when missing; none when it
    // cannot be created. Any thread.
    static std::optional<QString> appSupportDirectory();

    static inline const QString formatMigrationKey = QStringLiteral("migrated.formatPNG");

signals:
    // Sent on the writer's thread before a write changes the store.
    void objectWillChange();

private:
    void runMigrations();

    UserDefaults& defaults;
};
