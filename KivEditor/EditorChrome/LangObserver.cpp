/*
 * Turns each language-change notification into a version one higher, then emits versionChanged;
 * the count rises first, so a slot that calls version() already reads the new number.
 */
#include "KivEditor/EditorChrome/LangObserver.h"

#include "KivKit/Notifications.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>

LangObserver& LangObserver::shared()
{
    static LangObserver* instance = new LangObserver();
    return *instance;
}

LangObserver::LangObserver()
{
    QPointer<LangObserver> self(this);
    NotificationCenter::defaultCenter().observe(KivLanguageDidChange, this, [self](const QVariant&) {
        if (!self)
            return;
        ++self->versionValue;
        emit self->versionChanged(self->versionValue);
    });
}
