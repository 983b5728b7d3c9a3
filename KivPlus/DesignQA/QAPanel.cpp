/*
 * Builds the controls once and then keeps them in step with the model. Data runs in a circle: a
 * control's signal calls a model operation, the model's changed signal runs refresh(), and
 * refresh() writes values and titles back and makes the region rows anew. The panel keeps no copy
 * of the settings, so a change made elsewhere shows in the same way. The model is not owned: its
 * pointer turns null when the model is destroyed, which is why the handlers and refresh() test it
 * first.
 */
#include "KivPlus/DesignQA/QAPanel.h"

#include "KivKit/Language/Lang.h"
#include "KivKit/UI/EditorTokens.h"
#include "KivKit/UI/Theme.h"
#include "KivPlus/DesignQA/DesignQAModel.h"
#include "KivPlus/DesignQA/QARegionRow.h"
#include "KivPlus/Kit/PlusButton.h"
#include "KivPlus/Kit/PlusFill.h"
#include "KivPlus/Kit/PlusGroup.h"
#include "KivPlus/Kit/PlusLabel.h"
#include "KivPlus/Kit/PlusTabs.h"
#include "KivPlus/Kit/PlusTrack.h"
#include "KivPlus/Shared/PlusLang.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

namespace QAPanelLocal {

using PlusLang::pick;

// Cuts toward zero instead of rounding: 5.9 reads 5 and -2.5 reads -2.
QString whole(double value)
{
    return QString::number(static_cast<long long>(value));
}

// The value is already in percent, so nothing is multiplied here; the same holds for the
// threshold.
QString opacityTitle(double value)
{
    return pick("Design · ", "Thiết kế · ") + whole(value) + QStringLiteral(" %");
}

QString thresholdTitle(double value)
{
    return pick("Threshold · ", "Ngưỡng · ") + whole(value) + QStringLiteral(" %");
}

QString stepTitle(double value)
{
    return pick("Step · ", "Bước · ") + whole(value) + QStringLiteral(" pt");
}

PlusButton* chip(const QString& title, QWidget* parent, double height = 24)
{
    return new PlusButton(title, PlusChipStyle { false, height }, parent);
}

} // namespace QAPanelLocal

// Takes shot pixels and shows points, cut toward zero: dx = 5 at scale 2 is 2.5 and reads 2.
QString QAPanel::alignmentTitle(int dx, int dy, double scale)
{
    using QAPanelLocal::whole;
    return QAPanelLocal::pick("Alignment · Δx ", "Căn · Δx ") + whole(dx / scale) + QStringLiteral(" · Δy ")
        + whole(dy / scale) + QStringLiteral(" px");
}

// Zero has a sentence of its own; other counts go through the shared wording, which is given an
// English singular and plural but one Vietnamese form.
QString QAPanel::regionsTitle(std::size_t count)
{
    if (count == 0)
        return QAPanelLocal::pick("No regions differ", "Không có vùng lệch");
    return Lang::count(static_cast<qint64>(count), QStringLiteral("region"), QStringLiteral("regions"),
        QStringLiteral("vùng lệch"));
}

QString QAPanel::columnsTitle(double value)
{
    // Tests the same cut value that whole() would print, so 0.4 reads as off and not as 0.
    if (static_cast<long long>(value) == 0)
        return QAPanelLocal::pick("Columns · off", "Số cột · tắt");
    return QAPanelLocal::pick("Columns · ", "Số cột · ") + QAPanelLocal::whole(value);
}

// `observed` must be alive during construction, as the first values are read from it directly.
// `chooseFile` is called without a test, so it must hold a callable.
QAPanel::QAPanel(DesignQAModel& observed, std::function<void()> chooseFile, QWidget* parent)
    : PlusFill(Ed::surfaceAlt(), parent)
    , model(&observed)
{
    using namespace QAPanelLocal;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(16);

    auto* design = new PlusGroup(pick("Design", "Bản thiết kế"), 6, this);
    auto* designRow = new QHBoxLayout;
    designRow->setSpacing(6);
    designLabel = new PlusLabel(QString(), Theme::nsUIFont(13, Theme::Weight::regular), Ed::text(), this);
    designLabel->setMinimumWidth(40);
    // Ignoring the text's own width keeps a long file name from widening the panel; the minimum
    // above still leaves some room for it.
    designLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* paste = chip(pick("Paste", "Dán"), this);
    auto* choose = chip(pick("Choose…", "Chọn…"), this);
    connect(paste, &QAbstractButton::clicked, this, [this] {
        if (model)
            model->useClipboard();
    });
    // Captured by value, because the parameter is gone by the time the button is clicked.
    connect(choose, &QAbstractButton::clicked, this, [chooseFile] { chooseFile(); });
    designRow->addWidget(designLabel, 1);
    designRow->addSpacing(4);
    designRow->addWidget(paste);
    designRow->addWidget(choose);
    design->addLayout(designRow);
    column->addWidget(design);

    // Each tab carries its QAMode as an int, which the handler below casts back, so the entries
    // may be reordered freely but must keep their own enum value.
    tabs = new PlusTabs({ { static_cast<int>(QAMode::overlay), pick("Overlay", "Chồng") },
                            { static_cast<int>(QAMode::diff), pick("Diff", "Khác biệt") },
                            { static_cast<int>(QAMode::swipe), pick("Swipe A/B", "Gạt A/B") } },
        static_cast<int>(observed.mode()), this);
    tabs->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(tabs, &PlusChoice::selectionChanged, this, [this](const QVariant& value) {
        if (model)
            model->setMode(static_cast<QAMode>(value.toInt()));
    });
    column->addWidget(tabs);

    opacity = new PlusTrack(opacityTitle(observed.opacity()), observed.opacity(), 10, 90, 1, this);
    connect(opacity, &PlusTrack::valueChanged, this, [this](double value) {
        if (model)
            model->setOpacity(value);
    });
    column->addWidget(opacity);
    threshold = new PlusTrack(thresholdTitle(observed.threshold()), observed.threshold(), 2, 30, 1, this);
    connect(threshold, &PlusTrack::valueChanged, this, [this](double value) {
        if (model)
            model->setThreshold(value);
    });
    column->addWidget(threshold);

    // Starts without a title; the refresh() at the end of the constructor fills it in, as it does
    // for the regions group.
    alignment = new PlusGroup(QString(), 6, this);
    // One parent for the four arrows and the auto-align button, so a single setEnabled() in
    // refresh() switches all five.
    nudgeRow = new QWidget(this);
    auto* nudges = new QHBoxLayout(nudgeRow);
    nudges->setContentsMargins(0, 0, 0, 0);
    nudges->setSpacing(4);
    // `x` and `y` are the step handed to the model, with y growing downward, so up is -1. The
    // strings are UTF-8 literals.
    struct Nudge {
        const char* glyph;
        const char* en;
        const char* vi;
        int x, y;
    };
    const Nudge steps[]
        = { { "←", "Left 1 px", "Trái 1 px", -1, 0 }, { "→", "Right 1 px", "Phải 1 px", 1, 0 },
              { "↑", "Up 1 px", "Lên 1 px", 0, -1 }, { "↓", "Down 1 px", "Xuống 1 px", 0, 1 } };
    for (const Nudge& nudge : steps) {
        auto* button = chip(QString::fromUtf8(nudge.glyph), nudgeRow);
        button->setToolTip(pick(nudge.en, nudge.vi));
        button->setAccessibleName(pick(nudge.en, nudge.vi));
        // The step is copied into the handler, since `steps` is a local array that ends with the
        // constructor.
        connect(button, &QAbstractButton::clicked, this, [this, x = nudge.x, y = nudge.y] {
            if (model)
                model->nudge(x, y);
        });
        nudges->addWidget(button);
    }
    nudges->addStretch(1);
    auto* realign = chip(pick("Auto-align", "Tự căn"), nudgeRow);
    connect(realign, &QAbstractButton::clicked, this, [this] {
        if (model)
            model->realign();
    });
    nudges->addWidget(realign);
    alignment->addWidget(nudgeRow);
    column->addWidget(alignment);

    regionsGroup = new PlusGroup(QString(), 6, this);
    // Holds nothing but region rows, so rebuildRows() can empty its layout without touching other
    // controls.
    auto* rowsBox = new QWidget(this);
    rows = new QVBoxLayout(rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    regionsGroup->addWidget(rowsBox);
    column->addWidget(regionsGroup);

    auto* rule = new PlusFill(Ed::line(), this);
    rule->setFixedHeight(1);
    column->addWidget(rule);

    auto* grid = new PlusGroup(pick("Spacing grid", "Lưới khoảng cách"), 10, this);
    step = new PlusTrack(stepTitle(observed.gridStep()), observed.gridStep(), 4, 32, 4, this);
    connect(step, &PlusTrack::valueChanged, this, [this](double value) {
        if (model)
            model->setGridStep(value);
    });
    columns = new PlusTrack(columnsTitle(observed.columns()), observed.columns(), 0, 12, 1, this);
    connect(columns, &PlusTrack::valueChanged, this, [this](double value) {
        if (model)
            model->setColumns(value);
    });
    auto* addGrid = chip(pick("Add grid layer", "Thêm lớp lưới"), this, 26);
    connect(addGrid, &QAbstractButton::clicked, this, [this] {
        if (model)
            model->addGridLayer();
    });
    grid->addWidget(step);
    grid->addWidget(columns);
    grid->addWidget(addGrid, Qt::AlignLeft);
    column->addWidget(grid);
    // Takes up the spare height, so the groups stay together at the top.
    column->addStretch(1);

    // Connected last, because refresh() touches every control made above. The direct call then
    // fills in what the constructor left empty, without waiting for a first change.
    connect(&observed, &DesignQAModel::changed, this, &QAPanel::refresh);
    refresh();
}

void QAPanel::refresh()
{
    using namespace QAPanelLocal;
    if (!model)
        return;
    const bool hasDesign = !model->design().isNull();
    const QString name = hasDesign ? model->designName() : pick("None yet", "Chưa có");
    // Shortened in the middle, so a file name keeps its extension.
    const int room = std::max(40, designLabel->width());
    designLabel->setText(QFontMetrics(designLabel->font()).elidedText(name, Qt::ElideMiddle, room));
    // The full name, since the label may show a shortened one.
    designLabel->setToolTip(name);
    tabs->setSelection(static_cast<int>(model->mode()));
    opacity->setValue(model->opacity());
    opacity->setTitle(opacityTitle(model->opacity()));
    threshold->setValue(model->threshold());
    threshold->setTitle(thresholdTitle(model->threshold()));
    alignment->setTitle(alignmentTitle(model->dx(), model->dy(), model->scale()));
    // Nudging and auto-aligning need a design to move, so without one the whole row is disabled.
    nudgeRow->setEnabled(hasDesign);
    regionsGroup->setTitle(regionsTitle(model->regions().size()));
    step->setValue(model->gridStep());
    step->setTitle(stepTitle(model->gridStep()));
    columns->setValue(model->columns());
    columns->setTitle(columnsTitle(model->columns()));
    rebuildRows();
}

// Replaces all rows instead of updating them, as a row takes its region and selection only at
// construction.
void QAPanel::rebuildRows()
{
    // takeAt() hands over ownership of the item and returns null once the layout is empty, which
    // ends the loop. Deleting the item does not delete its widget, so that is done separately.
    while (std::unique_ptr<QLayoutItem> item { rows->takeAt(0) }) {
        if (QWidget* row = item->widget()) {
            // deleteLater() acts only when control is back in the event loop; until then a visible
            // old row would lie among the new ones.
            row->hide();
            row->deleteLater();
        }
    }
    for (const QAEngine::Region& region : model->regions()) {
        // The handler keeps the id and not the region, because the model's list may have changed
        // by the time of a click.
        const int id = region.id;
        auto* row = new QARegionRow(
            region, model->scale(), model->selected() == id, rows->parentWidget(), [this, id] {
                if (!model)
                    return;
                // Deferred: the row that was clicked is rebuilt by the change.
                QMetaObject::invokeMethod(
                    this,
                    [this, id] {
                        // Tested again, as the model may be destroyed between the click and this
                        // call. The selection is also read now: with 3 selected, a click on 3
                        // clears it and a click on 4 selects 4.
                        if (model)
                            model->setSelected(
                                model->selected() == id ? std::nullopt : std::optional<int>(id));
                    },
                    Qt::QueuedConnection);
            });
        rows->addWidget(row);
        // A child created under a visible parent starts hidden.
        row->show();
    }
}
