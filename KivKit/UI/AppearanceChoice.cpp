/*
 * Hands the editor appearance setting to Appearance as the chosen scheme, on each call of follow
 * and again on every settings notification.
 */
#include "KivKit/UI/AppearanceChoice.h"

#include "KivKit/Notifications.h"
#include "KivKit/Settings/AppSettings.h"
#include "KivKit/UI/Appearance.h"
#include "KivKit/UI/EditorTokens.h"
#include "Platform/NotificationCenter.h"

#include <QCoreApplication>

namespace AppearanceChoice {

namespace AppearanceChoiceLocal {

void apply()
{
    Appearance::shared().setChosenScheme(nsAppearance(AppSettings::shared().editorAppearance()));
}

} // namespace AppearanceChoiceLocal

void follow()
{
    AppearanceChoiceLocal::apply();
    static QObject* context = nullptr;
    // A later call applies the setting again but adds no second observer, so one change is handled
    // once.
    if (context)
        return;
    context = new QObject(QCoreApplication::instance());
    NotificationCenter::defaultCenter().observe(
        KivSettingsDidChange, context, [](const QVariant&) { AppearanceChoiceLocal::apply(); });
}

} // namespace AppearanceChoice
