#pragma once

#include "shell/base_page.h"

class QHBoxLayout;
class QVBoxLayout;

namespace qvr::data {
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// What the two exchange pages share: a grid of candidates with a multiple selection and
// the actions "全选" and "不选".
class TCandidatePickPage : public TBasePage {
    Q_OBJECT
public:
    explicit TCandidatePickPage(const QString& groupCaption, QWidget* parent = nullptr);

    void ActionSelectAllExecute();
    void ActionSelectNoneExecute();
    // The selected rows' values of a field, in list order.
    QVariantList selectedValues(const QString& fieldName) const;
    int selectedCount() const;

    widgets::DBGrid* DBGrid1;
    data::DataSource* DSCandList;
    widgets::Action* ActionSelectAll;
    widgets::Action* ActionSelectNone;

protected:
    // The group box's layout (for editors above the grid) and the button row.
    QVBoxLayout* m_groupLayout;
    QHBoxLayout* m_buttons;
};

} // namespace qvr
