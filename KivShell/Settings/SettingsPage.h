#pragma once

#include <QScrollArea>
#include <QString>

#include <functional>

class QVBoxLayout;

// The frame of every settings page: a scrolling column inset 28 at the sides, 34 at the top and 22
// at the bottom, with the title, the content (18 apart), and the footer; without extras the footer
// stands at the foot of the first screen, with extras a "More options" section follows the
// content and the footer directly.
class SettingsPage : public QScrollArea {
    Q_OBJECT
public:
    SettingsPage(const QString& title, bool hasExtras, QWidget* parent = nullptr);

    void addContent(QWidget* widget);
    void addContent(QLayout* layout);
    void setFooter(QWidget* widget);
    // Ignored on a page without extras.
    void addExtra(QWidget* widget);
    void addExtra(QLayout* layout);

    // Runs `refresh` after every settings change while the page lives, so that the controls show
    // values written elsewhere.
    void followSettings(std::function<void()> refresh);

    bool hasExtras() const { return extrasShown; }
    QWidget* mainBlock() const { return main; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitMainBlock();

    QWidget* main;
    QVBoxLayout* content;
    QVBoxLayout* footer;
    QVBoxLayout* extras = nullptr;
    bool extrasShown;
};
