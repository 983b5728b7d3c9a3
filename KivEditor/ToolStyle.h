#pragma once

#include "KivEditor/AnnotationKind.h"
#include "KivEditor/EditorTool.h"
#include "KivEditor/RGBA.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>

class UserDefaults;

// The remembered drawing style of one tool. Lengths are in points of the shot; they become image
// pixels (× the shot's scale) only when put on an annotation.
struct ToolStyle {
    RGBA color = RGBA::defaultColor();
    double width = 4;
    StrokeKind stroke = StrokeKind::normal;
    double fill = 0;
    bool shadow = true;
    bool outline = false;
    double corner = 4;
    double fontSize = 15;
    double block = 10;
    double dim = 0.6;
    double factor = 2.5;
    bool solid = false;
    double smooth = 0.3;

    bool operator==(const ToolStyle&) const = default;

    // The tool's starting style; the redaction tools follow the current redaction-style setting.
    static ToolStyle defaults(EditorTool tool);

    // All thirteen keys.
    QJsonObject toJson() const;
    // Every key is optional and a missing one takes the generic value; a present key of the wrong
    // type, an unknown stroke or an incomplete colour makes the whole value unreadable.
    static std::optional<ToolStyle> fromJson(const QByteArray& data);

    static QString storeKey(EditorTool tool);
    // Stores the style as the tool's remembered one.
    void save(EditorTool tool, UserDefaults& store) const;
    // The remembered style, or the tool's defaults when none is stored or it does not read.
    static ToolStyle stored(EditorTool tool, const UserDefaults& store);
};
