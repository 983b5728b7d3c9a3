#include "KivShell/Support/AppInfo.h"

#include "KivKit/Language/Lang.h"

#include <QCoreApplication>
#include <QVariant>

// The program sets its version on the application object at start-up; the build number, when a
// build has one, is the application object's "buildNumber" property.

QString shellVersionString()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

QString shellBuildString()
{
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return {};
    const QVariant build = app->property("buildNumber");
    return build.typeId() == QMetaType::QString ? build.toString() : QString();
}

QString shellCopyrightString()
{
    return Lang::pick(
        QStringLiteral("© Olvenna. All rights reserved."), QStringLiteral("© Olvenna. Bảo lưu mọi quyền."));
}
