/*
 * Shows a ResizeSheetState and passes the user's input on to it. Each handler changes the state
 * and then calls `refresh`, which rewrites the widgets from it, so the widgets hold no values of
 * their own that matter. `confirm` takes the size from the state, hands it to the apply callback
 * and closes the dialog. `present` opens the sheet with `applyResize`, the step that changes the
 * document.
 */
#include "KivEditor/EditorChrome/ResizeSheetView.h"

#include "KivEditor/EditorWindow/EditorCanvasAccess.h"
#include "KivEditor/EditorWindow/EditorIcons.h"
#include "KivEditor/EditorWindow/EditorWindow.h"
#include "KivEditor/EditorWindow/EditorWindowController.h"
#include "KivKit/Language/Lang.h"
#include "KivKit/UI/KivToggle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <cmath>

ResizeSheetView::ResizeSheetView(ResizeSheetState state, std::function<void(QSizeF)> apply, QWidget* parent)
    : SheetDialog(Lang::pick(QStringLiteral("Resize"), QStringLiteral("Đổi kích thước")), parent)
    , sheet(std::move(state))
    , applySize(std::move(apply))
{
    head = new SheetHeader(EditorIcons::resize(18),
        Lang::pick(QStringLiteral("Resize image"), QStringLiteral("Đổi kích thước ảnh")), this);
    body->addWidget(head);

    auto* fields = new QHBoxLayout;
    fields->setSpacing(8);
    widthInput = new UnitField(Lang::pick(QStringLiteral("Width"), QStringLiteral("Rộng")), this);
    heightInput = new UnitField(Lang::pick(QStringLiteral("Height"), QStringLiteral("Cao")), this);
    fields->addWidget(widthInput, 1, Qt::AlignBottom);
    fields->addWidget(heightInput, 1, Qt::AlignBottom);
    body->addLayout(fields);
    // The state filters the typed text, and the refresh puts the filtered result back in the field
    // along with the other side's new value.
    connect(widthInput, &UnitField::edited, this, [this](const QString& text) {
        sheet.editWidth(text);
        refresh();
    });
    connect(heightInput, &UnitField::edited, this, [this](const QString& text) {
        sheet.editHeight(text);
        refresh();
    });

    lockSwitch
        = toggle(Lang::pick(QStringLiteral("Lock aspect ratio"), QStringLiteral("Giữ tỉ lệ")), sheet.lock());
    body->addWidget(lockSwitch);
    connect(lockSwitch, &QAbstractButton::toggled, this, [this](bool on) {
        sheet.setLock(on);
        refresh();
    });

    body->addWidget(unitRow(sheet.unitPx(), [this](bool px) {
        sheet.setUnit(px);
        refresh();
    }));

    // The chips are stored in the order of the state's list, because `refresh` matches chip and
    // factor by index. The same holds for the width chips below.
    for (double k : ResizeSheetState::percentChips()) {
        auto* chip = new PresetChip(ResizeSheetState::percentTitle(k), this);
        // The factor is captured by value, since the loop variable is gone when the click comes.
        connect(chip, &QAbstractButton::clicked, this, [this, k] {
            sheet.applyPercent(k);
            refresh();
        });
        percent << chip;
    }
    for (double x : ResizeSheetState::widthChips()) {
        auto* chip = new PresetChip(sheet.widthTitle(x), this);
        connect(chip, &QAbstractButton::clicked, this, [this, x] {
            sheet.applyWidth(x);
            refresh();
        });
        widths << chip;
    }
    body->addWidget(presets({ percent, widths }));
    body->addWidget(
        note(Lang::pick(QStringLiteral("Annotations scale along and stay editable. Max %1 pt per side."),
            QStringLiteral("Chú thích co giãn theo và vẫn sửa được. Tối đa %1 pt mỗi chiều."))
                 .arg(Lang::number(6000))));
    // The first fill of the fields, units and subtitle. It has to follow the creation of the
    // header, fields and chips, as it touches them all.
    refresh();
    widthInput->lineEdit()->setFocus();
    // Comes after the fill, so the whole width is selected and the first key typed replaces it.
    widthInput->lineEdit()->selectAll();
}

void ResizeSheetView::refresh()
{
    head->setSubtitle(sheet.subtitle());
    widthInput->setText(sheet.width());
    heightInput->setText(sheet.height());
    widthInput->setUnit(sheet.unitWord());
    heightInput->setUnit(sheet.unitWord());
    for (int i = 0; i < percent.size(); ++i)
        percent[i]->setOn(sheet.isPercentLit(ResizeSheetState::percentChips()[i]));
    // A width chip keeps its number when the unit changes but not its title: "800 pt" becomes "800
    // px". The layout is told only when the title differs, so ordinary typing doesn't disturb it.
    for (int i = 0; i < widths.size(); ++i) {
        const QString title = sheet.widthTitle(ResizeSheetState::widthChips()[i]);
        if (widths[i]->text() != title) {
            widths[i]->setText(title);
            widths[i]->updateGeometry();
        }
    }
    setApplyEnabled(sheet.isValid());
}

void ResizeSheetView::confirm()
{
    // The state checks the fields again here, so a confirm with an invalid size leaves the dialog
    // open and applies nothing.
    const std::optional<QSizeF> size = sheet.commit();
    if (!size)
        return;
    if (applySize)
        applySize(*size);
    accept();
}

ResizeSheetView* ResizeSheetView::present(EditorWindowController& editor)
{
    return presentOn<ResizeSheetView, ResizeSheetState>(editor, &applyResize);
}

// Resizes the document in place, then works out from its version and size whether the edit took
// effect.
void ResizeSheetView::applyResize(EditorWindowController& editor, QSizeF pixels)
{
    const EditorDocumentPtr document = editor.editorDocument();
    // Size and version are read before the resize, because afterwards the document no longer holds
    // the old ones.
    const QSize before = document->base().size();
    const int version = document->version();
    document->resizeImage(pixels.width(), pixels.height());
    // The committed size is unrounded, so it is brought to whole pixels before the comparison:
    // 360.5 becomes 361.
    const QSize wanted(int(std::lround(pixels.width())), int(std::lround(pixels.height())));
    // An unchanged version counts as a failure only if a different size was asked for. Confirming
    // 1440 × 900 on an image of that size may leave the version alone without being reported as an
    // error.
    finishImageEdit(editor, document->version() == version && wanted != before,
        Lang::pick(
            QStringLiteral("Couldn't resize the image"), QStringLiteral("Không đổi được kích thước ảnh")));
}
