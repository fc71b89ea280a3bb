/*
 * Builds a Tab focus chain by walking a container's layout tree depth first. Grid items are
 * visited row by row and then by column, and box layouts in their visual direction. Nested
 * layouts, and child widgets that have their own layout, are descended into. A widget that accepts
 * Tab focus, or has a focus proxy, becomes one stop and is not looked into. The stops are then
 * chained in pairs with setTabOrder.
 */
#include "tab_order.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

namespace qvr::widgets {

namespace {

bool takesTabFocus(const QWidget* widget)
{
    // A focus proxy counts even when the widget's own policy lacks Tab focus, because the focus
    // passes on to the proxy.
    return (widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy();
}

void collectFromLayout(QLayout* layout, std::vector<QWidget*>& stops);

void collectFromItem(QLayoutItem* item, std::vector<QWidget*>& stops)
{
    // A focusable widget ends the descent, so its children keep whatever order they had; a widget
    // with neither focus nor a layout adds nothing.
    if (QWidget* widget = item->widget()) {
        if (takesTabFocus(widget))
            stops.push_back(widget);
        else if (widget->layout())
            collectFromLayout(widget->layout(), stops);
    } else if (QLayout* inner = item->layout()) {
        collectFromLayout(inner, stops);
    }
}

void collectFromLayout(QLayout* layout, std::vector<QWidget*>& stops)
{
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        struct Cell {
            int row;
            int column;
            int index;
        };
        std::vector<Cell> cells;
        for (int i = 0; i < grid->count(); ++i) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
            cells.push_back({row, column, i});
        }
        // Items are ordered by their top-left cell, and spans are ignored, so an item spanning
        // rows 0 to 2 sorts as row 0. The stable sort keeps the layout's insertion order for items
        // that share a start cell.
        std::stable_sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
            return a.row != b.row ? a.row < b.row : a.column < b.column;
        });
        for (const Cell& cell : cells)
            collectFromItem(grid->itemAt(cell.index), stops);
        return;
    }
    std::vector<QLayoutItem*> items;
    items.reserve(size_t(layout->count()));
    for (int i = 0; i < layout->count(); ++i)
        items.push_back(layout->itemAt(i));
    // Reversed boxes hold their items in the opposite of their visual order, so the list is
    // flipped to run left to right or top to bottom.
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(items.begin(), items.end());
    for (QLayoutItem* item : items)
        collectFromItem(item, stops);
}

} // namespace

void orderTabsByLayout(QWidget* container)
{
    if (!container || !container->layout())
        return;
    std::vector<QWidget*> stops;
    collectFromLayout(container->layout(), stops);
    // For example, stops A, B and C give setTabOrder(A, B) and then setTabOrder(B, C). With fewer
    // than two stops, nothing is set.
    for (size_t i = 1; i < stops.size(); ++i)
        QWidget::setTabOrder(stops[i - 1], stops[i]);
}

} // namespace qvr::widgets
