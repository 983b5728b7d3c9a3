#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

// Where a shot came from: the frontmost application and its focused window at capture time, the
// machine, and what the features that know them add (the page address, a free note).
struct ShotContext {
    std::optional<QString> appName;
    std::optional<QString> appVersion;
    std::optional<QString> bundleID;
    std::optional<QString> windowTitle;
    std::optional<QString> url;
    std::optional<QString> osVersion;
    std::optional<QString> machineModel;
    std::optional<QString> screenResolution;
    std::optional<QString> note;

    bool operator==(const ShotContext&) const = default;

    // One member per present field, under the field's name; absent fields are left out.
    QJsonObject toJson() const;
    // Missing and null members give absent fields and unknown members are ignored; a value that is
    // not a string under one of the nine names (or a value that is no object) fails the reading.
    static std::optional<ShotContext> fromJson(const QJsonValue& value);

    // The context now (frontmost application, machine facts). Main thread.
    // Defined with the screen and window access in ShotContextCurrent.cpp.
    static ShotContext current();
    // The main screen's size in device pixels ("2560×1440"), or none without a screen.
    static std::optional<QString> currentScreenResolution();
    // Warms the application-version cache for the frontmost application.
    static void prefetchAppVersion();
    // The title of the focused window of process `pid`, or none; `completion` runs on the main queue.
    static void fetchWindowTitle(qint64 pid, std::function<void(std::optional<QString>)> completion);
};
