// Any bytes as what a bug report is made of (a JSON object: the shot's context as the capture
// recorded it, the note, the expected and actual results): its "context.json" is JSON that holds
// exactly the report's context, and the bundle's folder name is one name, not a path.
#include "FuzzSupport.h"

#include "KivKit/Shot/Shot.h"
#include "KivKit/Shot/ShotContext.h"
#include "KivPlus/BugReport/BugReportModel.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::startApplication<QGuiApplication>();
    const QJsonDocument document = QJsonDocument::fromJson(FuzzSupport::bytes(data, size));
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    const std::optional<ShotContext> context = ShotContext::fromJson(object.value(QStringLiteral("context")));
    if (!context)
        return 0;
    auto shot = std::make_shared<Shot>(QImage(4, 3, QImage::Format_RGB32), 2.0,
        QDateTime(QDate(2026, 3, 7), QTime(14, 5, 9), Qt::UTC), *context);
    BugReportModel model(shot);
    model.setNote(object.value(QStringLiteral("note")).toString());
    model.setExpected(object.value(QStringLiteral("expected")).toString());
    model.setActual(object.value(QStringLiteral("actual")).toString());
    model.setTemplate(
        object.value(QStringLiteral("github")).toBool() ? BugTemplate::github : BugTemplate::plain);

    const std::optional<QByteArray> written = model.contextJSON();
    if (!written)
        return 0;
    QJsonParseError error {};
    const QJsonDocument read = QJsonDocument::fromJson(*written, &error);
    if (error.error != QJsonParseError::NoError || !read.isObject())
        std::abort();
    // Under the file's own names, each value as the report holds it, and nothing else of the context.
    const ShotContext c = model.context();
    const std::pair<const char*, const std::optional<QString>*> fields[] = { { "app", &c.appName },
        { "appVersion", &c.appVersion }, { "bundleID", &c.bundleID }, { "windowTitle", &c.windowTitle },
        { "url", &c.url }, { "osVersion", &c.osVersion }, { "machineModel", &c.machineModel },
        { "screenResolution", &c.screenResolution }, { "note", &c.note } };
    const QJsonObject file = read.object();
    for (const auto& [key, value] : fields) {
        const QJsonValue stored = file.value(QLatin1String(key));
        if (value->has_value() ? (!stored.isString() || stored.toString() != **value) : !stored.isUndefined())
            std::abort();
    }
    const QString folder = model.folderName();
    if (folder.isEmpty() || folder.contains(u'/') || folder.contains(QChar(0)))
        std::abort();
    if (model.markdown().isEmpty() || model.rows().isEmpty())
        std::abort();
    return 0;
}
