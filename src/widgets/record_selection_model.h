#pragma once

#include <QItemSelectionModel>
#include <functional>

namespace qvr::widgets {

// The selection of a grid whose current row is a dataset's current record. Before the
// current row changes, `enterRow` moves the record there; when it refuses (the row being
// left cannot be posted), the current row stays. In single-row mode the selection is always
// the whole current row, so a refused click does not leave another row highlighted.
class RecordSelectionModel : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit RecordSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    std::function<bool(int row)> enterRow;
    void setSingleRow(bool singleRow) { m_singleRow = singleRow; }

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;
    using QItemSelectionModel::select;

private:
    bool m_singleRow = true;
};

} // namespace qvr::widgets
