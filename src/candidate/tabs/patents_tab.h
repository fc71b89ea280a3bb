/*
 * Declares the patents tab: a BaseTab that overrides setUp and exposes, as public pointers, its
 * data source, a grid, a sequence spinner and data-bound combo, text and memo editors for each
 * patent row the tab lists.
 */
#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class DBComboBox;
class DBGrid;
class DBMemo;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "发明专利": the candidate's patents, at most six rows.
class PatentsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PatentsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    data::DataSource* DSPatent;
    widgets::DBGrid* DBGridPatent;
    widgets::DBSpinEdit* SESeq;
    widgets::DBComboBox* CBYear;
    widgets::DBTextEdit* TEName;
    widgets::DBComboBox* CBType;
    widgets::DBTextEdit* TENumber;
    widgets::DBComboBox* CBRank;
    widgets::DBTextEdit* TEInventor;
    widgets::DBTextEdit* TEPartners;
    widgets::DBMemo* MEContribution;
    widgets::DBMemo* MEUse;
};

} // namespace qvr
