/*
 * Lets an outside hook veto current-row changes on a grid. In single-row mode it also turns any
 * selection reaching beyond the current row into a whole-row selection of that row.
 * setCurrentIndex asks enterRow only when the row really changes. select then keeps the highlight
 * on whichever row the hook left current, including the old row after a refusal.
 */
#include "record_selection_model.h"

#include <algorithm>

namespace qvr::widgets {

RecordSelectionModel::RecordSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent)
{
}

void RecordSelectionModel::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    // Invalid indexes, column moves within the same row and an unset hook pass straight through
    // without asking.
    if (!index.isValid() || index.row() == currentIndex().row() || !enterRow) {
        QItemSelectionModel::setCurrentIndex(index, command);
        return;
    }
    // Moving the record may post the row being left and reload the model: keep the
    // position, not the index.
    const int row = index.row();
    const int column = index.column();
    // On a refusal nothing is set, so the current index stays on the row being left.
    if (!enterRow(row))
        return;
    QItemSelectionModel::setCurrentIndex(model()->index(row, column), command);
}

void RecordSelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex current = currentIndex();
    // Only selecting commands with a non-empty selection are checked; deselecting and empty
    // selections go to the base unchanged.
    if (m_singleRow && current.isValid() && (command & QItemSelectionModel::Select) && !selection.isEmpty()) {
        const bool elsewhere = std::any_of(selection.begin(), selection.end(), [&](const QItemSelectionRange& range) {
            return range.top() != current.row() || range.bottom() != current.row();
        });
        if (elsewhere) {
            QItemSelectionModel::select(QItemSelection(current, current),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
    QItemSelectionModel::select(selection, command);
}

} // namespace qvr::widgets
