#pragma once

class QWidget;

namespace qvr::widgets {

// Puts the focusable widgets inside a container into the Tab order of its layout: top to
// bottom and left to right, a grid row by row, a box in its direction, and the editors of a
// group box or panel where the group stands. The order widgets were created in no longer
// matters. A widget that takes the focus itself (with any inner parts it has) is one stop;
// a widget without a layout of its own is not looked into.
void orderTabsByLayout(QWidget* container);

} // namespace qvr::widgets
