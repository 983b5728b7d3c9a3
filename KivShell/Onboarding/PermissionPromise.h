#pragma once

#include "KivShell/Onboarding/WelcomeGlyph.h"

#include <QWidget>

class QLabel;

// One reassurance of the permission step: a picture in a faint accent circle, then the text.
class PermissionPromise : public QWidget {
    Q_OBJECT
public:
    PermissionPromise(WelcomeGlyph::Kind icon, const QString& text, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* label;
};
