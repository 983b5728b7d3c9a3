/*
 * Builds the vector pictures for the editor's buttons and menus and finds them by symbol name.
 * Three small helpers turn path data and rectangles into pieces, and each drawing function hands
 * its pieces, symbol name and requested size on as one SVGIcon. menuImage asks the kit first and
 * then sharedDrawing, which tries the chrome icons, the tools' icons and a table of menu drawings
 * in that order. hasMenuImage goes through the same two stages, so its answer agrees with
 * menuImage. The lookup tables are built on first use and only read after that.
 */
#include "KivEditor/EditorWindow/EditorIcons.h"

#include "KivEditor/EditorTool.h"

#include <QHash>

#include <optional>

namespace EditorIconsLocal {

// The path data is plain ASCII, so the Latin-1 conversion loses nothing. The constructor's default
// flags apply here; pieces that need other flags call SVGPiece directly, as some in menuDrawings
// do.
SVGPiece path(const char* d)
{
    return SVGPiece(QString::fromLatin1(d));
}

// The first two numbers are the top left corner and the next two the extent: box(3, 3, 18, 18, 2)
// reaches from 3 to 21 on both axes and leaves a margin of 3 on the 24-unit grid.
SVGPiece box(double x, double y, double w, double h, double radius)
{
    return SVGPiece::roundedRect(x, y, w, h, radius, false);
}

// Takes the list by value and moves it on, so the braced lists of the callers are not copied
// again.
SVGIcon make(const char* symbol, QList<SVGPiece> pieces, double size)
{
    return SVGIcon::symbol(QString::fromLatin1(symbol), std::move(pieces), size);
}

} // namespace EditorIconsLocal

namespace EditorIcons {

using EditorIconsLocal::box;
using EditorIconsLocal::make;
using EditorIconsLocal::path;

// The diagonals end at (18, 6) and (6, 18), and each end gets two strokes of 4 units as its
// arrowhead, all inside the frame.
SVGIcon resize(double size)
{
    return make("arrow.up.left.and.arrow.down.right",
        { box(3, 3, 18, 18, 2), path("M14 10l4-4M10 14l-4 4M18 6h-4M18 6v4M6 18h4M6 18v-4") }, size);
}

// The inner box spans 7 to 17 and the corner marks sit at 3 and 21, which leaves a gap of 4 units
// on each side for the canvas to grow into.
SVGIcon expandCanvas(double size)
{
    return make("arrow.up.left.and.down.right.and.arrow.up.right.and.down.left",
        { box(7, 7, 10, 10, 1), path("M3 3h4M3 3v4M21 3h-4M21 3v4M3 21h4M3 21v-4M21 21h-4M21 21v-4") }, size);
}

// The back sheet is an open path from (16, 8) round to (8, 16), the points where it meets the
// front sheet, so none of its lines cross the front one.
SVGIcon copy(double size)
{
    return make("doc.on.doc",
        { box(8, 8, 12, 12, 2), path("M16 8V5a2 2 0 0 0-2-2H5a2 2 0 0 0-2 2v9a2 2 0 0 0 2 2h3") }, size);
}

// The outline with the cut corner, from (16, 4) to (20, 8), is shared with saveElsewhere; change
// both together to keep them a pair.
SVGIcon save(double size)
{
    return make(
        "square.and.arrow.down", { path("M4 4h12l4 4v12H4z"), path("M8 4v5h7V4M7 20v-6h10v6") }, size);
}

SVGIcon pin(double size)
{
    return make("pin", { path("M12 17v5M8 4h8l-1 6 3 3H6l3-3z") }, size);
}

SVGIcon shareLink(double size)
{
    return make("link",
        { path("M10 13a5 5 0 0 0 7.5.5l3-3a5 5 0 0 0-7-7l-1.7 1.7"),
            path("M14 11a5 5 0 0 0-7.5-.5l-3 3a5 5 0 0 0 7 7l1.7-1.7") },
        size);
}

SVGIcon upload(double size)
{
    return make("icloud.and.arrow.up",
        { path("M7 18a4 4 0 0 1-.6-7.95A6 6 0 0 1 18 9a4 4 0 0 1 0 8h-1"), path("M12 12v9M9 15l3-3 3 3") },
        size);
}

SVGIcon rename(double size)
{
    return make("pencil", { path("M4 20h4L19 9l-4-4L4 16z"), path("M13.5 6.5l4 4") }, size);
}

SVGIcon dragOut(double size)
{
    return make("hand.point.up.left",
        { path("M7 3h7l4 4v14H7z"), path("M14 3v4h4"), path("M3 8h1M3 12h1M3 16h1M21 8h1M21 12h1M21 16h1") },
        size);
}

SVGIcon more(double size)
{
    return make("ellipsis",
        { SVGPiece::circle(6, 12, 1.8, true), SVGPiece::circle(12, 12, 1.8, true),
            SVGPiece::circle(18, 12, 1.8, true) },
        size);
}

SVGIcon undo(double size)
{
    return make("arrow.uturn.backward", { path("M8 7H4V3M4.5 7a8 8 0 1 1-1 7") }, size);
}

// The undo drawing mirrored about x = 12: every x becomes 24 - x, so the start at 4.5 moves to
// 19.5, and the arc's sweep flag turns from 1 to 0. A change to one needs the mirrored change in
// the other.
SVGIcon redo(double size)
{
    return make("arrow.uturn.forward", { path("M16 7h4V3M19.5 7a8 8 0 1 0 1 7") }, size);
}

// The same three paths stand in menuDrawings under square.stack.3d.down.forward, so an edit here
// has to be repeated there for the two to stay alike.
SVGIcon mergeIntoImage(double size)
{
    return make("square.3.layers.3d.down.right",
        { path("M12 3l9 5-9 5-9-5z"), path("M3 13l9 5 9-5"), path("M12 11v10M9 18l3 3 3-3") }, size);
}

SVGIcon beautify(double size)
{
    return make("photo.artframe", { box(3, 3, 18, 18, 4), box(7.5, 7.5, 9, 9, 2) }, size);
}

// The compiler joins the adjacent string pieces into one path. The space that ends the first piece
// matters: without it the arc's last flag 0 and the following 2 would run together.
SVGIcon appendCapture(double size)
{
    return make("plus.rectangle.on.rectangle",
        { path("M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M3 16v3a2 2 0 0 0 2 2h3M16 21h3a2 2 0 0 0 "
               "2-2v-3M12 "
               "8v8M8 12h8") },
        size);
}

// The squares span 3 to 16 and 8 to 21, so they overlap between 8 and 16. The
// plus.square.on.square drawing uses the same two boxes and adds a plus inside the second.
SVGIcon pasteOnTop(double size)
{
    return make("square.on.square", { box(3, 3, 13, 13, 2), box(8, 8, 13, 13, 2) }, size);
}

SVGIcon previousShot(double size)
{
    return make(
        "clock.arrow.circlepath", { path("M3 12a9 9 0 1 0 3-6.7M3 4v5h5"), path("M12 8v4l3 2") }, size);
}

SVGIcon rotate(double size)
{
    return make("rotate.right", { path("M20 12a8 8 0 1 1-2.3-5.7M20 3v5h-5") }, size);
}

// The upright line at x = 12 halves a box that spans 3 to 21, and the short strokes, 6 to 9 and 15
// to 18, lie evenly on both sides of it.
SVGIcon beforeAfter(double size)
{
    return make("square.split.2x1",
        { box(3, 5, 18, 14, 2), path("M12 5v14"), path("M6 9h3M15 9h3M6 12h3M15 12h3") }, size);
}

SVGIcon saveElsewhere(double size)
{
    return make("square.and.arrow.down.on.square",
        { path("M4 4h12l4 4v12H4z"), path("M12 10v7M9 14l3 3 3-3") }, size);
}

SVGIcon print(double size)
{
    return make("printer",
        { path("M6 9V3h12v6M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2"),
            box(6, 14, 12, 7, 1) },
        size);
}

} // namespace EditorIcons

namespace EditorIconsLocal {

// Drawings for the menu symbols that neither the kit nor the chrome icons draw.
const QHash<QString, QList<SVGPiece>>& menuDrawings()
{
    // Built once, on the first call, and handed out by reference for the rest of the run. A name
    // that sharedDrawing finds in its earlier tables never gets this far. The magnifier lens moves
    // from (11, 11) to x = 5 and comes back there in two half circles, because an SVG arc that
    // ends where it starts draws nothing. The half disc of circle.lefthalf.filled runs from (12,
    // 3) to (12, 21) with sweep flag 0, which takes it round the left side.
    static const QHash<QString, QList<SVGPiece>> table {
        { QStringLiteral("link.badge.plus"),
            { path("M10 13a5 5 0 0 0 7.5.5l3-3a5 5 0 0 0-7-7l-1.7 1.7"),
                path("M14 11a5 5 0 0 0-7.5-.5l-3 3a5 5 0 0 0 7 7"), path("M17 16v6M14 19h6") } },
        { QStringLiteral("photo.stack"),
            { box(6, 3, 15, 13, 2), path("M3 7v12a2 2 0 0 0 2 2h12"), path("M9 13l3-3 3 3 2-2 4 4") } },
        { QStringLiteral("folder"),
            { path("M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z") } },
        { QStringLiteral("doc.on.clipboard"),
            { box(5, 4, 14, 17, 2), box(9, 2, 6, 4, 1), path("M9 11h6M9 15h6") } },
        { QStringLiteral("scissors"),
            { SVGPiece::circle(6, 17, 3, false), SVGPiece::circle(18, 17, 3, false),
                path("M8 15L18 3M16 15L6 3") } },
        { QStringLiteral("rectangle.stack.badge.plus"),
            { box(3, 8, 14, 12, 2), path("M6 5h12a2 2 0 0 1 2 2v7"), path("M19 2v6M16 5h6") } },
        { QStringLiteral("plus.square.on.square"),
            { box(3, 3, 13, 13, 2), box(8, 8, 13, 13, 2), path("M14.5 11.5v6M11.5 14.5h6") } },
        { QStringLiteral("trash"), { path("M4 6h16M9 6V4h6v2M6 6l1 14h10l1-14M10 10v6M14 10v6") } },
        { QStringLiteral("square.3.layers.3d.top.filled"),
            { SVGPiece(QStringLiteral("M12 3l9 5-9 5-9-5z"), true, true),
                path("M3 12l9 5 9-5M3 16l9 5 9-5") } },
        { QStringLiteral("square.3.layers.3d.bottom.filled"),
            { path("M12 3l9 5-9 5-9-5z"), path("M3 12l9 5 9-5"),
                SVGPiece(QStringLiteral("M3 16l9 5 9-5"), true, true) } },
        { QStringLiteral("square.stack.3d.down.forward"),
            { path("M12 3l9 5-9 5-9-5z"), path("M3 13l9 5 9-5"), path("M12 11v10M9 18l3 3 3-3") } },
        { QStringLiteral("rectangle.expand.vertical"),
            { box(4, 8, 16, 8, 2), path("M12 2v4M10 4l2-2 2 2M12 22v-4M10 20l2 2 2-2") } },
        { QStringLiteral("minus.magnifyingglass"),
            { path("M11 11m-6 0a6 6 0 1 0 12 0 6 6 0 1 0-12 0M16 16l5 5"), path("M8 11h6") } },
        { QStringLiteral("arrow.down.right.and.arrow.up.left"),
            { path("M14 10l6-6M14 10V6M14 10h4M10 14l-6 6M10 14v4M10 14H6") } },
        { QStringLiteral("1.magnifyingglass"),
            { path("M11 11m-6 0a6 6 0 1 0 12 0 6 6 0 1 0-12 0M16 16l5 5"), path("M10 9.5l1.5-1.5v6") } },
        { QStringLiteral("viewfinder"),
            { path("M3 8V5a2 2 0 0 1 2-2h3M16 3h3a2 2 0 0 1 2 2v3M3 16v3a2 2 0 0 0 2 2h3M16 21h3a2 2 0 0 0 "
                   "2-2v-3"),
                SVGPiece::circle(12, 12, 2, true) } },
        { QStringLiteral("circle.lefthalf.filled"),
            { SVGPiece::circle(12, 12, 9, false),
                SVGPiece(QStringLiteral("M12 3a9 9 0 0 0 0 18z"), true, false) } },
        { QStringLiteral("sparkles"),
            { path("M10 3l1.5 4.5L16 9l-4.5 1.5L10 15l-1.5-4.5L4 9l4.5-1.5z"),
                path("M18 13l.8 2.2L21 16l-2.2.8L18 19l-.8-2.2L15 16l2.2-.8z") } },
    };
    return table;
}

// Menu symbols drawn by a chrome icon or a tool's icon.
std::optional<SVGIcon> sharedDrawing(const QString& symbol)
{
    // Holds function pointers rather than finished icons, so a picture is only built when its
    // symbol is asked for.
    static const QHash<QString, SVGIcon (*)(double)> icons {
        { QStringLiteral("doc.on.doc"), &EditorIcons::copy },
        { QStringLiteral("link"), &EditorIcons::shareLink },
        { QStringLiteral("pin"), &EditorIcons::pin },
        { QStringLiteral("square.and.arrow.down"), &EditorIcons::save },
        { QStringLiteral("printer"), &EditorIcons::print },
        { QStringLiteral("clock.arrow.circlepath"), &EditorIcons::previousShot },
        { QStringLiteral("arrow.uturn.backward"), &EditorIcons::undo },
        { QStringLiteral("arrow.uturn.forward"), &EditorIcons::redo },
        { QStringLiteral("square.on.square"), &EditorIcons::pasteOnTop },
        { QStringLiteral("rotate.right"), &EditorIcons::rotate },
        { QStringLiteral("arrow.up.left.and.arrow.down.right"), &EditorIcons::resize },
    };
    // 24 is the size of the drawing grid and only a starting value: menuImage puts the wanted size
    // in its place.
    if (const auto found = icons.constFind(symbol); found != icons.constEnd())
        return found.value()(24);
    // These symbols take the picture of the tool itself, so the menu item and the tool show the
    // same drawing.
    static const QHash<QString, EditorTool> tools {
        { QStringLiteral("cursorarrow"), EditorTool::select },
        { QStringLiteral("textformat"), EditorTool::text },
        { QStringLiteral("arrow.up.right"), EditorTool::arrow },
        { QStringLiteral("highlighter"), EditorTool::highlighter },
        { QStringLiteral("rectangle"), EditorTool::rect },
        { QStringLiteral("circle"), EditorTool::ellipse },
        { QStringLiteral("plus.magnifyingglass"), EditorTool::magnifier },
        { QStringLiteral("eraser"), EditorTool::erase },
        { QStringLiteral("crop"), EditorTool::crop },
        { QStringLiteral("ruler"), EditorTool::measure },
        { QStringLiteral("eyedropper"), EditorTool::color },
    };
    if (const auto found = tools.constFind(symbol); found != tools.constEnd())
        return EditorTools::icon(found.value());
    if (const auto found = menuDrawings().constFind(symbol); found != menuDrawings().constEnd())
        return SVGIcon::symbol(symbol, found.value(), 24);
    // An empty result tells the callers that the name is unknown; menuImage turns it into a null
    // icon and hasMenuImage into false.
    return std::nullopt;
}

} // namespace EditorIconsLocal

namespace EditorIcons {

// The kit's drawing wins when both sides know the name, so an entry in the tables here has no
// effect for a symbol the kit already draws.
QIcon menuImage(const QString& symbol, double size)
{
    const QIcon builtIn = SVGIcon::menuImage(symbol, size);
    if (!builtIn.isNull())
        return builtIn;
    std::optional<SVGIcon> drawing = EditorIconsLocal::sharedDrawing(symbol);
    if (!drawing)
        return {};
    // Set before the icon is rendered, since the lookup does not know the wanted size.
    drawing->size = size;
    return drawing->icon(Qt::black, true);
}

// Only whether an image exists counts here, so the size of 16 has no bearing on the answer.
bool hasMenuImage(const QString& symbol)
{
    return !SVGIcon::menuImage(symbol, 16).isNull() || EditorIconsLocal::sharedDrawing(symbol).has_value();
}

} // namespace EditorIcons
