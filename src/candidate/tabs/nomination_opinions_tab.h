#pragma once

#include "base_tab.h"

class QGroupBox;

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class Action;
class DBGrid;
class DBMemo;
} // namespace qvr::widgets

namespace qvr {

// Tab "提名意见" of the candidate editor: the unit's opinions for a candidate nominated by a
// unit, the nominating academicians and their opinion for one nominated by academicians.
class NominationOpinionsTab : public BaseTab {
    Q_OBJECT
public:
    explicit NominationOpinionsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
    // Also true while a new or changed academician row with a chosen academician is unposted.
    bool GetValueModified() const override;

    void ActionAddExecute();
    void ActionDeleteExecute();

    data::DataSource* DSExtraInfo;
    data::DataSource* DSAcadList;
    data::DataSource* DSCandidate;

    QGroupBox* dxLayoutControl1Group1; // "单位提名意见"
    widgets::DBMemo* MemoUnitCheck;
    widgets::DBMemo* MemoUnitOpinion;
    QGroupBox* dxLayoutControl1Group2; // "院士提名意见"
    widgets::DBGrid* DBGrid1;
    widgets::Action* ActionAdd;
    widgets::Action* ActionDelete;
    widgets::DBMemo* MemoAcadOpinion;
};

} // namespace qvr
