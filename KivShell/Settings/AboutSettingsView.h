#pragma once

#include "KivShell/Settings/SettingsWindowController.h"

#include <QScrollArea>

class QAbstractButton;

// The About page: icon, name, tagline, the version chip that copies a one-line version report,
// the update row, the maker's links and the footer.
class AboutSettingsView : public QScrollArea {
    Q_OBJECT
public:
    explicit AboutSettingsView(SettingsWindowController::Environment environment, QWidget* parent = nullptr);

    QAbstractButton* versionChip() const { return chip; }
    // The text the chip copies.
    QString copiedText() const;

    // "Version 1.4.0 (112) · Direct"; no parentheses without a build number.
    static QString versionLabel(const QString& version, const QString& build, bool sandboxed);
    // "Vantle 1.4.0 (112) · Direct · Debian GNU/Linux 12 (bookworm)".
    static QString versionReport(
        const QString& version, const QString& build, bool sandboxed, const QString& system);
    // PRETTY_NAME of an os-release text ("Linux" when it has none).
    static QString systemName(const QByteArray& osRelease);
    // The running system's name, from /etc/os-release or /usr/lib/os-release.
    static QString currentSystemName();

private:
    SettingsWindowController::Environment env;
    QAbstractButton* chip = nullptr;
};
