/*
 * Answers what each editor tool draws, which key selects it, how it is named, explained and
 * pictured, and which style controls it takes. Keys, titles, hints and symbol names sit in arrays
 * indexed by the tool's integer value, so their order must follow the enum exactly. The lookups
 * from a kind or a typed letter run the forward functions over the list of tools until one
 * matches, so there is no second table to maintain. Titles and hints choose their language on each
 * call, and hints then have their shortcut placeholders filled in. Nothing here keeps changing
 * state; the last used tool is read from the user defaults.
 */
#include "KivEditor/EditorTool.h"

#include "KivKit/Hotkeys/KeyCombo.h"
#include "KivKit/Language/Lang.h"
#include "Platform/UserDefaults.h"

namespace EditorToolLocal {

// A modifier written the way every shortcut of the program is ("Ctrl", "Shift", "Alt").
QString keys(Qt::KeyboardModifiers modifiers, const QString& key = QString())
{
    const QString text = KeyCombo::shortcutText(modifiers, key);
    // Without a key the text can end in the joining plus, so "Shift+" becomes "Shift". With a key
    // a final plus stays, since it may be the key itself.
    return key.isEmpty() && text.endsWith(u'+') ? text.chopped(1) : text;
}

// One text in both interface languages, held as UTF-8 literals.
struct Texts {
    const char* en;
    const char* vi;
};

// Hint texts with placeholders for the shortcut words: %alt, %shift, %ctrl and the combinations.
QString withKeys(QString text)
{
    // The verb is part of the placeholder because it is joined to the modifier and differs by
    // language: "drag" in English, "kéo" in Vietnamese.
    text.replace(QStringLiteral("%altdrag"), keys(Qt::AltModifier, QStringLiteral("drag")));
    text.replace(QStringLiteral("%altkeo"), keys(Qt::AltModifier, QStringLiteral("kéo")));
    text.replace(QStringLiteral("%ctrlclick"), keys(Qt::ControlModifier, QStringLiteral("click")));
    text.replace(
        QStringLiteral("%merge"), keys(Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("R")));
    // Has to run before the plain %shift below, which would otherwise match the start of %shifttab
    // and leave "Shifttab". A new placeholder that begins with another one must likewise be
    // replaced first.
    text.replace(QStringLiteral("%shifttab"), keys(Qt::ShiftModifier, QStringLiteral("Tab")));
    text.replace(QStringLiteral("%shift"), keys(Qt::ShiftModifier));
    return text;
}

} // namespace EditorToolLocal

using namespace EditorToolLocal;

namespace EditorTools {

std::optional<AnnotationKind> kind(EditorTool tool)
{
    switch (tool) {
    // These tools act on the image or the selection without drawing an annotation.
    case EditorTool::select:
    case EditorTool::crop:
    case EditorTool::color:
        return std::nullopt;
    case EditorTool::text:
        return AnnotationKind::text;
    case EditorTool::arrow:
        return AnnotationKind::arrow;
    case EditorTool::line:
        return AnnotationKind::line;
    case EditorTool::pen:
        return AnnotationKind::pen;
    case EditorTool::highlighter:
        return AnnotationKind::highlighter;
    case EditorTool::rect:
        return AnnotationKind::rect;
    case EditorTool::ellipse:
        return AnnotationKind::ellipse;
    case EditorTool::spotlight:
        return AnnotationKind::spotlight;
    case EditorTool::magnifier:
        return AnnotationKind::magnifier;
    case EditorTool::counter:
        return AnnotationKind::counter;
    case EditorTool::pixelate:
        return AnnotationKind::pixelate;
    case EditorTool::erase:
        return AnnotationKind::erase;
    case EditorTool::textMask:
        return AnnotationKind::textMask;
    case EditorTool::measure:
        return AnnotationKind::measure;
    }
    // Reached just for a value outside the enum, as the switch has a case for every tool.
    return std::nullopt;
}

EditorTool fromKind(AnnotationKind annotationKind)
{
    // kind() never returns solid, so the search below could not find it; solid boxes are drawn by
    // the pixelate tool with its solid style on.
    if (annotationKind == AnnotationKind::solid)
        return EditorTool::pixelate;
    for (EditorTool tool : allCases<EditorTool>()) {
        // A tool without a kind gives an empty optional, which never equals a kind, so select,
        // crop and colour are passed over. A kind that no tool draws ends at select.
        if (kind(tool) == annotationKind)
            return tool;
    }
    return EditorTool::select;
}

QString shortcut(EditorTool tool)
{
    // Indexed by enum position: counter is the eleventh tool, index 10, and gets "N". The letters
    // must stay distinct, or the later of two equal ones can't be reached through fromShortcut.
    static const char* letters[]
        = { "V", "T", "A", "L", "P", "H", "R", "O", "S", "M", "N", "B", "E", "X", "C", "D", "Tab" };
    return QLatin1String(letters[static_cast<int>(tool)]);
}

std::optional<EditorTool> fromShortcut(const QString& typed)
{
    // The whole text has to equal the letter: "x" becomes "X" and finds textMask, while an empty
    // or longer text finds nothing.
    const QString upper = typed.toUpper();
    for (EditorTool tool : allCases<EditorTool>()) {
        if (tool != EditorTool::color && shortcut(tool) == upper)
            return tool;
    }
    return std::nullopt;
}

QString title(EditorTool tool)
{
    // A tool inserted into the enum needs its entry at the same position here and in the other
    // arrays; otherwise the tools after it take their neighbours' texts.
    static const Texts titles[] = {
        { "Select / move", "Chọn / di chuyển" },
        { "Callout text", "Chữ có mũi nhọn" },
        { "Arrow", "Mũi tên" },
        { "Line", "Đường thẳng" },
        { "Pen", "Vẽ tay" },
        { "Highlighter", "Dạ quang" },
        { "Rectangle", "Hình chữ nhật" },
        { "Ellipse", "Hình tròn" },
        { "Spotlight", "Spotlight" },
        { "Magnifier", "Kính lúp (phóng chi tiết)" },
        { "Step numbers", "Đánh số bước" },
        { "Pixelate", "Làm mờ pixel" },
        { "Remove object", "Xoá vật khỏi ảnh" },
        { "Hide text", "Che chữ" },
        { "Crop", "Cắt ảnh" },
        { "Measure", "Đo kích thước" },
        { "Color picker", "Chọn màu" },
    };
    const Texts& t = titles[static_cast<int>(tool)];
    // The Vietnamese texts hold characters outside Latin-1, so they have to be decoded as UTF-8.
    return Lang::pick(QString::fromUtf8(t.en), QString::fromUtf8(t.vi));
}

QString hint(EditorTool tool)
{
    // Texts used by more than one tool, or long ones, are declared ahead of the array, which
    // copies their pointers.
    static const Texts select {
        "%altdrag duplicates · Delete removes · arrows nudge 1 px (%shift 10) · %ctrlclick selects a "
        "same-colour area · %merge merges annotations.",
        "%altkeo nhân bản · Delete xoá · phím mũi tên dịch 1 px (%shift 10) · %ctrlclick chọn vùng cùng màu "
        "· %merge gộp "
        "chú thích."
    };
    static const Texts stroke { "The highlighter snaps to detected text lines.",
        "Bút dạ quang tự hít theo dòng chữ phát hiện được." };
    static const Texts shape { "Hold %shift for a square / circle. %altdrag an annotation to duplicate it.",
        "Giữ %shift để vẽ vuông / tròn đều. %altkeo để nhân bản." };
    // Pen and highlighter share one hint, rectangle and ellipse another, so each of those appears
    // twice in a row to keep the positions aligned with the enum.
    static const Texts hints[] = {
        select,
        { "Click where the label should point, type, then drag the tip to re-aim it.",
            "Click vào chỗ cần chỉ, gõ chữ, rồi kéo mũi nhọn để đổi hướng." },
        { "Drag the middle handle to bend the arrow. %shift locks 45°.",
            "Kéo điểm giữa để uốn cong mũi tên. %shift khoá góc 45°." },
        { "Hold %shift to lock 0 / 45 / 90°.", "Giữ %shift khoá 0/45/90°." },
        stroke,
        stroke,
        shape,
        shape,
        { "Keys 1–9 change how dark the rest gets. Draw several spots at once.",
            "Phím 1–9 chỉnh độ tối. Vẽ được nhiều vùng cùng lúc." },
        { "Drag over a detail, then move the lens elsewhere.",
            "Kéo quanh chi tiết, rồi kéo ô phóng ra chỗ khác." },
        { "Click to place 1, 2, 3… Reordering renumbers automatically.",
            "Click để đặt 1, 2, 3… Đổi thứ tự thì số tự đánh lại." },
        { "Pixels are burnt in on export, so they can't be recovered.",
            "Pixel được áp lên ảnh khi xuất nên không khôi phục được." },
        { "Works best for small objects on a plain background.", "Hợp nhất với vật nhỏ trên nền đơn giản." },
        { "Drag over text: only the text lines are covered, the background stays.",
            "Kéo qua vùng có chữ: chỉ che dòng chữ, giữ nền." },
        { "Drag a region, then press Enter. Esc cancels.", "Kéo chọn vùng rồi bấm Enter. Esc để huỷ." },
        { "Drag to measure, or point between two edges and press ↑↓ / ←→.",
            "Kéo để đo, hoặc để chuột giữa hai cạnh rồi bấm ↑↓ / ←→." },
        { "Click or press Tab to copy the colour under the pointer. %shifttab copies the text colour.",
            "Click hoặc Tab để chép màu dưới chuột. %shifttab chép màu chữ." },
    };
    const Texts& t = hints[static_cast<int>(tool)];
    // The language is chosen before the placeholders are filled in, because the two versions use
    // different ones, such as %altdrag and %altkeo.
    return withKeys(Lang::pick(QString::fromUtf8(t.en), QString::fromUtf8(t.vi)));
}

QString symbolName(EditorTool tool)
{
    static const char* names[]
        = { "cursorarrow", "textformat", "arrow.up.right", "line.diagonal", "pencil.tip", "highlighter",
              "rectangle", "circle", "rectangle.center.inset.filled", "plus.magnifyingglass", "1.circle",
              "mosaic", "eraser", "vantle.text-mask", "crop", "ruler", "eyedropper" };
    return QLatin1String(names[static_cast<int>(tool)]);
}

SVGIcon icon(EditorTool tool)
{
    // Path pieces come in two sorts: stroked ones rely on the default flags of SVGPiece, while
    // filled ones set both flags explicitly.
    const auto stroked = [](const char* d) { return SVGPiece(QLatin1String(d)); };
    const auto filled = [](const char* d) { return SVGPiece(QLatin1String(d), true, false); };
    QList<SVGPiece> pieces;
    switch (tool) {
    case EditorTool::select:
        pieces = { stroked("M5 3l7 17 2-7 7-2z") };
        break;
    case EditorTool::text:
        pieces = { stroked("M5 7V4h14v3M12 4v16M9 20h6") };
        break;
    case EditorTool::arrow:
        pieces = { stroked("M5 19L19 5"), stroked("M10 5h9v9") };
        break;
    case EditorTool::line:
        pieces = { stroked("M5 19L19 5") };
        break;
    case EditorTool::pen:
        pieces = { stroked("M4 20l4-1L19 8l-3-3L5 16z"), stroked("M14 6l3 3") };
        break;
    case EditorTool::highlighter:
        pieces = { stroked("M9 15l-3 3H4v-2l3-3M9 15l9-9 3 3-9 9z"), stroked("M4 21h16") };
        break;
    case EditorTool::rect:
        pieces = { stroked("M4 5h16v14H4z") };
        break;
    case EditorTool::ellipse:
        // SVG draws nothing for an arc that ends where it starts, so a closed ellipse takes two:
        // from (12, 5) down 14 to (12, 19), then back up.
        pieces = { stroked("M12 5a8 7 0 1 0 0 14 8 7 0 1 0 0-14") };
        break;
    case EditorTool::spotlight:
        // The path moves to the centre (12, 12), then 4 to the left, so the two arcs of radius 4
        // run from (8, 12) to (16, 12) and back.
        pieces = { stroked("M12 12m-4 0a4 4 0 1 0 8 0 4 4 0 1 0-8 0"), stroked("M3 3h18v18H3z") };
        break;
    case EditorTool::magnifier:
        pieces
            = { stroked("M11 11m-6 0a6 6 0 1 0 12 0 6 6 0 1 0-12 0M16 16l5 5"), stroked("M11 8v6M8 11h6") };
        break;
    case EditorTool::counter:
        pieces = { stroked("M12 12m-8 0a8 8 0 1 0 16 0 8 8 0 1 0-16 0"),
            stroked("M10.5 9.5L12.5 8v8M10.5 16h4") };
        break;
    case EditorTool::pixelate:
        // Eight closed squares of 4 units form a chessboard between 4 and 20 on both axes.
        pieces = { filled(
            "M4 4h4v4H4zM12 4h4v4h-4zM8 8h4v4H8zM16 8h4v4h-4zM4 12h4v4H4zM12 12h4v4h-4zM8 16h4v4H8zM16 "
            "16h4v4h-4z") };
        break;
    case EditorTool::erase:
        pieces = { stroked("M16 3l5 5-11 11H5l-2-2z"), stroked("M13 6l5 5M4 21h16") };
        break;
    case EditorTool::textMask:
        pieces = { stroked("M7 4h10M12 4v5"), filled("M3 11h18v6H3z") };
        break;
    case EditorTool::crop:
        pieces = { stroked("M6 2v14a2 2 0 0 0 2 2h14"), stroked("M2 6h14a2 2 0 0 1 2 2v14") };
        break;
    case EditorTool::measure:
        pieces = { stroked("M3 17L17 3l4 4L7 21z"), stroked("M8 12l2 2M11 9l2 2M14 6l2 2") };
        break;
    case EditorTool::color:
        pieces = { stroked("M3 21l1-4 9-9 3 3-9 9z"), stroked("M13 8l3-3a2 2 0 0 1 3 3l-3 3") };
        break;
    }
    // Added after the switch so that every tool gets it, and placed ahead of the path pieces.
    pieces.prepend(SVGPiece::symbolPiece(symbolName(tool)));
    return SVGIcon(pieces, 24, 20, 1.8);
}

// A tool not listed has no colour control. For the kinds these other tools draw, applyStyleField
// leaves the colour alone as well, apart from a pixelate box turned solid.
bool usesColor(EditorTool tool)
{
    switch (tool) {
    case EditorTool::text:
    case EditorTool::arrow:
    case EditorTool::line:
    case EditorTool::pen:
    case EditorTool::highlighter:
    case EditorTool::rect:
    case EditorTool::ellipse:
    case EditorTool::counter:
        return true;
    default:
        return false;
    }
}

// Counter is included because its width sets the size of the badge. Magnifier and measure are left
// out: newAnnotation gives them fixed widths.
bool usesWidth(EditorTool tool)
{
    return tool == EditorTool::arrow || tool == EditorTool::line || tool == EditorTool::pen
        || tool == EditorTool::highlighter || tool == EditorTool::rect || tool == EditorTool::ellipse
        || tool == EditorTool::counter;
}

// Narrower than usesWidth: highlighter and counter have a width but no choice of stroke.
bool usesStrokeStyle(EditorTool tool)
{
    return tool == EditorTool::arrow || tool == EditorTool::line || tool == EditorTool::pen
        || tool == EditorTool::rect || tool == EditorTool::ellipse;
}

bool usesFill(EditorTool tool)
{
    return tool == EditorTool::rect || tool == EditorTool::ellipse;
}

// Builds on usesStrokeStyle, so a tool added there gains the shadow here, and the outline below,
// without further changes.
bool usesShadow(EditorTool tool)
{
    return usesStrokeStyle(tool) || tool == EditorTool::text || tool == EditorTool::counter
        || tool == EditorTool::magnifier;
}

// newAnnotation asks this before copying the outline, so a stored outline has no effect on other
// tools.
bool usesOutline(EditorTool tool)
{
    return usesStrokeStyle(tool);
}

EditorTool lastUsed()
{
    const auto stored = UserDefaults::standard().stringValue(lastToolKey);
    if (!stored)
        return EditorTool::arrow;
    // The stored text is a case name, not a number, so reordering the enum doesn't change which
    // tool comes back.
    return fromRaw<EditorTool>(*stored).value_or(EditorTool::arrow);
}

} // namespace EditorTools
