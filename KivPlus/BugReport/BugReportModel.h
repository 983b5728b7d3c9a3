#pragma once

#include "KivKit/Formats/RawEnum.h"
#include "KivKit/Shot/Shot.h"
#include "KivKit/Shot/ShotContext.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class EditorWindowController;

enum class BugTemplate { plain, jira, github };
template <> struct RawCases<BugTemplate> {
    static constexpr std::array<std::pair<BugTemplate, const char*>, 3> table { {
        { BugTemplate::plain, "plain" },
        { BugTemplate::jira, "jira" },
        { BugTemplate::github, "github" },
    } };
};

// A bug report of one editor's shot: the annotated image taken once, the note, the expected and
// actual results and the machine context, with the texts built from them (rows, Markdown,
// "context.json") and the bundle, clipboard and folder operations. Main thread, except save().
class BugReportModel : public QObject {
    Q_OBJECT
public:
    // Renders the editor's document for saving, once.
    explicit BugReportModel(EditorWindowController& editor, QObject* parent = nullptr);
    // A report of a shot (tests, and the editor's render).
    explicit BugReportModel(ShotPtr shot, QObject* parent = nullptr);

    const ShotPtr& shot() const { return reportShot; }
    QString note() const { return noteText; }
    void setNote(const QString& note);
    BugTemplate bugTemplate() const { return chosenTemplate; }
    // Stored at once under "KivPlus.bug.template".
    void setTemplate(BugTemplate value);
    QString expected() const { return expectedText; }
    void setExpected(const QString& text);
    QString actual() const { return actualText; }
    void setActual(const QString& text);
    std::optional<QString> url() const { return browserURL; }

    using Row = QPair<QString, QString>;
    ShotContext context() const;
    QList<Row> rows() const;
    QString title() const;
    QString timeText() const;
    QString markdown() const;
    std::optional<QByteArray> contextJSON() const;

    // "Bug Safari 2025-03-07 14.05.09" ("Loi …" in Vietnamese).
    QString folderName() const;
    // The application part of a folder name: the ten characters a file name cannot safely hold
    // and control characters become "-"; "Vantle" without a name.
    static QString safeAppName(const std::optional<QString>& appName);

    // What a save writes, taken on the main thread so that typing during a save cannot race it.
    struct Bundle {
        QString folderName;
        QImage image;
        double scale = 1;
        QString markdown;
        std::optional<QByteArray> json;
    };
    Bundle bundle() const;
    // Writes the bundle into `base`; the bundle folder, or none. Any thread.
    static std::optional<QString> save(const Bundle& bundle, const QString& base);

    void copyMarkdown() const;
    void copyWithImage();
    // Reads the front browser window's address on a worker; it becomes url(), or a toast says none
    // was found.
    void readBrowserURL();
    // What reads a browser's address (browsers whose names are given first); blocking, called on a
    // worker. The desktop's accessibility bus until set, and again when set to none.
    using BrowserReader = std::function<std::optional<QString>(const QStringList& preferred)>;
    static void setBrowserReader(BrowserReader read);
    // The clipboard's HTML form: the title, the rows as a table, the image as a data address.
    static QString clipboardHtml(const QString& title, const QList<Row>& rows, const QByteArray& png);

    static BugTemplate storedTemplate();

signals:
    void changed();

private:
    QPointer<EditorWindowController> editor;
    ShotPtr reportShot;
    QString noteText;
    BugTemplate chosenTemplate = BugTemplate::plain;
    QString expectedText;
    std::optional<QString> browserURL;
    QString actualText;
};
