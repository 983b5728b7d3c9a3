#pragma once

#include "KivKit/Language/Lang.h"

#include <QFileInfo>
#include <QStyledItemDelegate>

#include <optional>

// The size, type and date columns of Qt's file dialog in our own words. Qt fills them from the
// system (its locale and the file types' English names) whatever the interface language; this
// delegate writes them in Vietnamese while that is the interface language.
class FileListTexts : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    enum class Column { size = 1, type = 2, date = 3 };
    // The text for one column of one file in Vietnamese; none where Qt's own text stays (English).
    static std::optional<QString> text(const QFileInfo& file, Column column, AppLanguage language);

    // Puts the delegate on every file dialog of the application when it is shown. Main thread.
    static void followFileDialogs();

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
