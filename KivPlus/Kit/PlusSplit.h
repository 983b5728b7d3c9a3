#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The body the tool windows share under their header: the main view, taking all the width the
// side panel leaves; a 1-pt rule in the line colour (painted in the scheme it draws in, so it
// follows a switch of appearance); and the side panel in a frameless vertical scroller.
namespace PlusSplit {

// Adds that row to `column`, taking the height left; `owner` parents the rule and the scroller.
// The side panel's content goes into the returned scroller with setWidget, which it resizes to
// its width (no horizontal scrolling).
QScrollArea* addBody(QVBoxLayout& column, QWidget& owner, QWidget* main, int sideWidth);

} // namespace PlusSplit
