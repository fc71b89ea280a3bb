/*
 * Declares the prize tab, whose public members are the data source and widgets the constructor
 * takes from the list-tab frame.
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

// Tab "科技奖项": the candidate's most important prizes, at most six rows.
class AwardsTab : public BaseTab {
    Q_OBJECT
public:
    explicit AwardsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    // Set in the constructor; setUp takes its dataset as the tab's list dataset.
    data::DataSource* DSPrize;
    widgets::DBGrid* DBGridPrize;
    widgets::DBSpinEdit* SESeq;
    widgets::DBComboBox* CBYear;
    widgets::DBTextEdit* TEName;
    widgets::DBComboBox* CBCategory;
    widgets::DBComboBox* CBGrade;
    widgets::DBTextEdit* TECertificate;
    widgets::DBComboBox* CBRank;
    widgets::DBTextEdit* TEPartners;
    widgets::DBMemo* MEContribution;
    widgets::DBMemo* MERemarks;
};

} // namespace qvr
