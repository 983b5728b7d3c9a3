#pragma once

class QWidget;

// The look the kit's text inputs share: a rounded 8-pt frame on the editor's background, outlined
// in its line colour, around an inner text editor whose text, placeholder and (transparent) base
// follow the same appearance.
namespace PlusFieldFrame {

// Paints the frame over all of `field` and brings `edit`'s colours in step with `field`'s
// appearance; from `field`'s paint event, which runs again whenever the appearance changes.
void paint(QWidget& field, QWidget& edit);

} // namespace PlusFieldFrame
