#pragma once

#include "KivShell/Settings/SettingsWindowController.h"

#include <QScrollArea>

class QAbstractButton;
class QLabel;
class UpdateChecker;

// The About page: icon, name, tagline, the version chip that copies a one-line version report,
// the update row, the maker's links and the footer.
class AboutSettingsView : public QScrollArea {
    Q_OBJECT
public:
    explicit AboutSettingsView(SettingsWindowController::Environment environment, QWidget* parent = nullptr);

    QAbstractButton* versionChip() const { return chip; }
    // The update section's button ("Check for updates", "Checking…" or "Download v…") and the
    // text beside it (null when the status has none).
    QAbstractButton* updateButton() const { return updateButtonWidget; }
    QLabel* updateText() const { return updateTextLabel; }
    // Website, Help & support, Privacy policy, Contact; and the line naming those this build lacks
    // (null when it has them all).
    QList<QAbstractButton*> linkButtons() const { return linkButtonList; }
    QLabel* missingLinksText() const { return missingLinks; }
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
    UpdateChecker& updates() const;
    void rebuildUpdateRow();

    SettingsWindowController::Environment env;
    QAbstractButton* chip = nullptr;
    QWidget* updateRow = nullptr;
    QAbstractButton* updateButtonWidget = nullptr;
    QLabel* updateTextLabel = nullptr;
    QList<QAbstractButton*> linkButtonList;
    QLabel* missingLinks = nullptr;
};
