/*
 * Holds what the user enters for a bug report and turns it, with the shot, into text. context()
 * merges the shot's own details, the browser address, the note and facts about this machine;
 * rows() makes the table from that, markdown() wraps the table in the chosen template, and
 * contextJSON() writes the same context as data. These results are worked out anew on each call,
 * so a view can simply read them again after changed(). The chosen template is kept in the user
 * defaults for the next report.
 */
#include "KivPlus/BugReport/BugReportModel.h"

#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "Platform/MachineInfo.h"
#include "Platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QStringList>
#include <QTimeZone>

namespace BugReportModelLocal {

const QString templateKey = QStringLiteral("KivPlus.bug.template");

// Skips missing and empty parts, so no separator is left over: "Notes" without a version gives
// "Notes", with "2.1" it gives "Notes 2.1".
QString joinPresent(std::initializer_list<std::optional<QString>> parts, const QString& separator)
{
    QStringList present;
    for (const std::optional<QString>& part : parts)
        if (part && !part->isEmpty())
            present << *part;
    return present.join(separator);
}

// Keeps a value inside one table cell, where a line break would end the row and a bare pipe would
// start a new cell. The pair "\r\n" is replaced first so that it becomes one space, not two:
// "a\r\nb|c" becomes "a b\|c".
QString cleanCell(QString value)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('|'), QStringLiteral("\\|"));
    return value;
}

} // namespace BugReportModelLocal

// The picture comes from the rendered shot, the note from the document's own shot. The other
// constructor runs first and deals with a null render.
BugReportModel::BugReportModel(EditorWindowController& editor, QObject* parent)
    : BugReportModel(editor.renderedShot(ExportPurpose::save), parent)
{
    this->editor = &editor;
    noteText = editor.editorDocument()->shot()->context.note.value_or(QString());
}

BugReportModel::BugReportModel(ShotPtr shot, QObject* parent)
    : QObject(parent)
    , reportShot(std::move(shot))
    , chosenTemplate(storedTemplate())
{
    if (!reportShot)
        reportShot = std::make_shared<Shot>(QImage());
}

// A missing value and one that matches no template both give plain.
BugTemplate BugReportModel::storedTemplate()
{
    const std::optional<QString> stored
        = UserDefaults::standard().stringValue(BugReportModelLocal::templateKey);
    return stored ? fromRaw<BugTemplate>(*stored).value_or(BugTemplate::plain) : BugTemplate::plain;
}

// Unchanged text sends no signal, so a field that writes its text back on changed() does not start
// a loop.
void BugReportModel::setNote(const QString& note)
{
    if (noteText == note)
        return;
    noteText = note;
    emit changed();
}

void BugReportModel::setTemplate(BugTemplate value)
{
    chosenTemplate = value;
    emit changed();
    UserDefaults::standard().setString(BugReportModelLocal::templateKey, rawValue(value));
}

// Expected and actual text appear in the output for the jira and github templates. With plain they
// are left out but kept here, so switching the template back shows them again.
void BugReportModel::setExpected(const QString& text)
{
    if (expectedText == text)
        return;
    expectedText = text;
    emit changed();
}

void BugReportModel::setActual(const QString& text)
{
    if (actualText == text)
        return;
    actualText = text;
    emit changed();
}

// Builds a fresh context field by field, so a new ShotContext field stays out of the report until
// it is added here. An address read from the browser wins over the shot's own, and gaps in the
// system, model and screen fields are filled from this machine. The note comes from noteText, so a
// note the user has cleared stays out even if the shot carries one.
ShotContext BugReportModel::context() const
{
    const ShotContext& source = reportShot->context;
    ShotContext out;
    out.appName = source.appName;
    out.appVersion = source.appVersion;
    out.bundleID = source.bundleID;
    out.windowTitle = source.windowTitle;
    out.url = browserURL ? browserURL : source.url;
    // A shot of this machine carries the bare three numbers ("12.0.0"); a report names the system
    // the way people know it. A shot from another system keeps what it says.
    out.osVersion = source.osVersion && *source.osVersion != MachineInfo::osVersion()
        ? source.osVersion
        : std::optional<QString>(MachineInfo::systemVersion());
    if (source.machineModel) {
        out.machineModel = source.machineModel;
    } else if (const QString model = MachineInfo::machineModel(); !model.isEmpty()) {
        out.machineModel = model;
    }
    out.screenResolution
        = source.screenResolution ? source.screenResolution : ShotContext::currentScreenResolution();
    if (!noteText.isEmpty())
        out.note = noteText;
    return out;
}

QString BugReportModel::timeText() const
{
    const QDateTime local = reportShot->date.toLocalTime();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    QString abbreviation = zone.abbreviation(QDateTime::currentDateTime());
    // A zone without an abbreviation is shown by its id, so the brackets are not left empty.
    if (abbreviation.isEmpty())
        abbreviation = QString::fromUtf8(zone.id());
    return QLocale::c().toString(local, QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" (")
        + abbreviation + QLatin1Char(')');
}

// The order here is the order of the table in both the Markdown and the HTML. Rows with an empty
// value are dropped; the time row is added regardless.
QList<BugReportModel::Row> BugReportModel::rows() const
{
    using BugReportModelLocal::joinPresent;
    const ShotContext c = context();
    QList<Row> out;
    const auto add = [&out](const char* key, const QString& value) {
        if (!value.isEmpty())
            out.append({ QLatin1String(key), value });
    };
    add("app", joinPresent({ c.appName, c.appVersion }, QStringLiteral(" ")));
    add("url", c.url.value_or(QString()));
    add("window", c.windowTitle.value_or(QString()));
    // "system" where the row names the operating system.
    add("system", joinPresent({ c.osVersion, c.machineModel, c.screenResolution }, QStringLiteral(" · ")));
    out.append({ QStringLiteral("time"), timeText() });
    add("note", c.note.value_or(QString()));
    return out;
}

// The first line of the note, or a general title when there is none: "Crash on save\nSince today"
// gives "Crash on save". The pattern lists the Unicode line and paragraph separators too, because
// any of these breaks would split the heading in markdown().
QString BugReportModel::title() const
{
    if (noteText.isEmpty())
        return Lang::pick(QStringLiteral("Bug report"), QStringLiteral("Báo lỗi"));
    const qsizetype end
        = noteText.indexOf(QRegularExpression(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}\\x{85}\\v\\f]")));
    return end < 0 ? noteText : noteText.left(end);
}

// Heading, template sections, then the table. Plain has no sections, and the two others differ in
// heading style and wording. The open "1. " is left for the user to fill in.
QString BugReportModel::markdown() const
{
    QString text = QStringLiteral("### ") + title() + QStringLiteral("\n\n");
    const auto pick = [](const char* en, const char* vi) {
        return Lang::pick(QString::fromUtf8(en), QString::fromUtf8(vi));
    };
    if (chosenTemplate == BugTemplate::jira) {
        text += QStringLiteral("*") + pick("Steps to reproduce", "Các bước tái hiện")
            + QStringLiteral("*\n1. \n\n");
        text += QStringLiteral("*") + pick("Expected", "Kết quả mong đợi") + QStringLiteral("*\n")
            + expectedText + QStringLiteral("\n\n");
        text += QStringLiteral("*") + pick("Actual", "Kết quả thực tế") + QStringLiteral("*\n") + actualText
            + QStringLiteral("\n\n");
    } else if (chosenTemplate == BugTemplate::github) {
        text += QStringLiteral("#### ") + pick("Steps to reproduce", "Các bước tái hiện")
            + QStringLiteral("\n1. \n\n");
        text += QStringLiteral("#### ") + pick("Expected behavior", "Kết quả mong đợi") + QStringLiteral("\n")
            + expectedText + QStringLiteral("\n\n");
        text += QStringLiteral("#### ") + pick("Actual behavior", "Kết quả thực tế") + QStringLiteral("\n")
            + actualText + QStringLiteral("\n\n");
    }
    // A Markdown table needs a header row, so an empty one is written.
    text += QStringLiteral("| | |\n|---|---|\n");
    for (const Row& row : rows())
        text += QStringLiteral("| **") + row.first + QStringLiteral("** | ")
            + BugReportModelLocal::cleanCell(row.second) + QStringLiteral(" |\n");
    return text;
}

// Unlike rows(), which drops empty values, this leaves out a key when its value is missing and
// keeps one that is present but empty.
std::optional<QByteArray> BugReportModel::contextJSON() const
{
    const ShotContext c = context();
    QJsonObject object;
    const auto put = [&object](const char* key, const std::optional<QString>& value) {
        if (value)
            object.insert(QLatin1String(key), *value);
    };
    put("app", c.appName);
    put("appVersion", c.appVersion);
    put("bundleID", c.bundleID);
    put("windowTitle", c.windowTitle);
    put("url", c.url);
    put("osVersion", c.osVersion);
    put("machineModel", c.machineModel);
    put("screenResolution", c.screenResolution);
    put("note", c.note);
    // Time is written in UTC with the zone's id beside it, so a reader can work out the local
    // time.
    object.insert(QStringLiteral("time"), reportShot->date.toUTC().toString(Qt::ISODate));
    object.insert(QStringLiteral("timeZone"), QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    object.insert(QStringLiteral("imageSize"),
        QJsonObject { { QStringLiteral("width"), reportShot->image.width() },
            { QStringLiteral("height"), reportShot->image.height() },
            { QStringLiteral("scale"), reportShot->scale } });
    if (chosenTemplate != BugTemplate::plain) {
        object.insert(QStringLiteral("template"), rawValue(chosenTemplate));
        object.insert(QStringLiteral("expected"), expectedText);
        object.insert(QStringLiteral("actual"), actualText);
    }
    // Qt keeps an object's keys sorted, as the file promises.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Makes the app's name fit for a single folder name by turning path separators and other
// characters that file systems refuse into hyphens: "A/B: C" becomes "A-B- C". A missing name gets
// a fixed one.
QString BugReportModel::safeAppName(const std::optional<QString>& appName)
{
    QString name = appName.value_or(QStringLiteral("Vantle"));
    for (const QChar bad : QStringLiteral("/\\:?%*|\"<>"))
        name.replace(bad, QLatin1Char('-'));
    // Control characters too: a zero would end the name early, a line break splits it.
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('-');
    }
    return name;
}

// The time uses dots because safeAppName() does not run over it and a colon is refused in some
// file names. The date is the shot's, not the moment of saving, so saving again with the same
// language and app name leads to the same folder.
QString BugReportModel::folderName() const
{
    return Lang::pick(QStringLiteral("Bug"), QStringLiteral("Loi")) + QLatin1Char(' ')
        + safeAppName(context().appName) + QLatin1Char(' ')
        + QLocale::c().toString(reportShot->date.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss"));
}
