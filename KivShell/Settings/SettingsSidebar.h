#pragma once

#include "KivShell/Settings/SettingsTab.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>

class SettingsModel;
class QLabel;

// One sidebar entry: the page's icon and title on a row 32 high; the selected one sits on a
// white (night) card with a faint shadow and shows its icon in the accent colour.
class SettingsSidebarEntry : public QAbstractButton {
    Q_OBJECT
public:
    SettingsSidebarEntry(SettingsTab tab, QWidget* parent = nullptr);
    SettingsTab tab() const { return entryTab; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsTab entryTab;
};

// The window's left column: the seven pages (About at the foot of the list), a rule and the footer
// with the product's version and either the update badge or the maker line.
class SettingsSidebar : public QWidget {
    Q_OBJECT
public:
    // An update the footer offers: the version and where to download it.
    struct Update {
        QString version;
        QString url;
    };

    explicit SettingsSidebar(
        SettingsModel& model, std::optional<Update> update = std::nullopt, QWidget* parent = nullptr);

    SettingsSidebarEntry* entry(SettingsTab tab) const;
    // The footer's second line (the update badge's text or the maker line).
    QString footerLine() const;

    static constexpr int width = 200;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsModel& model;
    QList<SettingsSidebarEntry*> entries;
    QAbstractButton* lineTwo = nullptr;
};
