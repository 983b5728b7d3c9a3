/*
 * Supplies the starting style of each editor tool and moves styles to and from the settings store
 * as compact JSON, under a key derived from the tool. Reading tolerates absent values but rejects
 * mistyped ones, and falls back to the tool's defaults when nothing usable is stored. Writer and
 * reader share their key names: rename one in both places, and values saved under the old name
 * then read as absent.
 */
#include "KivEditor/ToolStyle.h"

#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Theme.h"
#include "Platform/UserDefaults.h"

#include <QJsonDocument>

ToolStyle ToolStyle::defaults(EditorTool tool)
{
    // Starts from the member initialisers; a case overrides just the fields in which its tool
    // differs.
    ToolStyle style;
    // A lambda, so the setting is read just for tools that need it, at the time of the call. A
    // style already saved carries its own solid value and does not follow later changes of the
    // setting.
    const auto redactSolid = [] { return AppSettings::shared().redactStyle() == RedactStyle::solid; };
    switch (tool) {
    case EditorTool::text:
        style.fill = 1;
        break;
    case EditorTool::pen:
        style.width = 3;
        break;
    case EditorTool::highlighter:
        style.color = RGBA::fromColor(Theme::nsSun());
        style.width = 14;
        style.shadow = false;
        break;
    case EditorTool::spotlight:
        style.corner = 8;
        style.shadow = false;
        break;
    case EditorTool::pixelate:
        style.block = 12;
        style.shadow = false;
        style.solid = redactSolid();
        break;
    case EditorTool::erase:
    case EditorTool::textMask:
        style.shadow = false;
        style.solid = redactSolid();
        break;
    default:
        break;
    }
    return style;
}

QJsonObject ToolStyle::toJson() const
{
    // Values equal to a default are written too, so changing a default later leaves saved styles
    // as they were.
    return QJsonObject {
        { QStringLiteral("color"), color.toJson() },
        { QStringLiteral("width"), width },
        { QStringLiteral("stroke"), rawToJson(stroke) },
        { QStringLiteral("fill"), fill },
        { QStringLiteral("shadow"), shadow },
        { QStringLiteral("outline"), outline },
        { QStringLiteral("corner"), corner },
        { QStringLiteral("fontSize"), fontSize },
        { QStringLiteral("block"), block },
        { QStringLiteral("dim"), dim },
        { QStringLiteral("factor"), factor },
        { QStringLiteral("solid"), solid },
        { QStringLiteral("smooth"), smooth },
    };
}

std::optional<ToolStyle> ToolStyle::fromJson(const QByteArray& data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Empty data and a top-level array end here as well as broken syntax.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // The tool is not known here, so an absent key keeps the member's initial value: a highlighter
    // style without "width" does not get the 14 that defaults sets.
    ToolStyle style;
    // Shared by both helpers and never set back to true, so one test after the last field is
    // enough. An absent key leaves it alone; "width": "3" or a null clears it.
    bool ok = true;
    const auto number = [&](const char* key, double& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return;
        if (!value.isDouble())
            ok = false;
        else
            out = value.toDouble();
    };
    const auto flag = [&](const char* key, bool& out) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined())
            return;
        if (!value.isBool())
            ok = false;
        else
            out = value.toBool();
    };
    if (object.contains(QStringLiteral("color"))) {
        // Colour and stroke have parsers of their own that report failure as an empty optional, so
        // they return at once instead of clearing ok.
        const auto color = RGBA::fromJson(object.value(QStringLiteral("color")));
        if (!color)
            return std::nullopt;
        style.color = *color;
    }
    if (object.contains(QStringLiteral("stroke"))) {
        const auto stroke = rawFromJson<StrokeKind>(object.value(QStringLiteral("stroke")));
        if (!stroke)
            return std::nullopt;
        style.stroke = *stroke;
    }
    number("width", style.width);
    number("fill", style.fill);
    flag("shadow", style.shadow);
    flag("outline", style.outline);
    number("corner", style.corner);
    number("fontSize", style.fontSize);
    number("block", style.block);
    number("dim", style.dim);
    number("factor", style.factor);
    flag("solid", style.solid);
    number("smooth", style.smooth);
    // One mistyped value rejects the whole style, so a caller never gets a partly read one.
    if (!ok)
        return std::nullopt;
    return style;
}

QString ToolStyle::storeKey(EditorTool tool)
{
    // Part of the stored format: with another prefix or raw value, styles saved earlier are no
    // longer found.
    return QStringLiteral("KivEditor.style.") + rawValue(tool);
}

void ToolStyle::save(EditorTool tool, UserDefaults& store) const
{
    store.setData(storeKey(tool), QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

ToolStyle ToolStyle::stored(EditorTool tool, const UserDefaults& store)
{
    const auto data = store.dataValue(storeKey(tool));
    if (!data)
        return defaults(tool);
    // Unreadable data gives the defaults and stays in the store until the next save. The argument
    // of value_or is evaluated even when parsing succeeds, so defaults runs either way.
    return fromJson(*data).value_or(defaults(tool));
}
