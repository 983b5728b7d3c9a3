#pragma once

#include "KivShell/Settings/SettingsPage.h"

#include <QList>

class QAbstractButton;
class QLabel;

// The Automation page: the vantle:// links (a click copies one) and the button that writes a
// launcher script per link into the data folder and shows that folder.
class AutomationSettingsView : public SettingsPage {
    Q_OBJECT
public:
    explicit AutomationSettingsView(QWidget* parent = nullptr);

    // The row of a link, and the link copied last (empty before any).
    QAbstractButton* linkRow(const QString& link) const;
    QString copied() const { return copiedLink; }
    // The line under the export button: what the last export did.
    QLabel* exportStatus() const { return status; }

    // Writes the scripts and shows their folder, or says what could not be written.
    void installScriptCommands();

    // The featured links in order, then the others.
    static const QStringList& featuredLinks();

private:
    void copy(const QString& link);

    QList<QAbstractButton*> rows;
    QString copiedLink;
    QLabel* status = nullptr;
};
