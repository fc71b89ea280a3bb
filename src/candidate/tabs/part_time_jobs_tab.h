#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class DBGrid;
class DBPopupEdit;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "主要兼职": posts in academic bodies, at most six rows.
class PartTimeJobsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PartTimeJobsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    data::DataSource* DSPartTimeJob;
    widgets::DBGrid* DBGridPartTimeJob;
    widgets::DBSpinEdit* SESeq;
    widgets::DBPopupEdit* PEBeginMonth;
    widgets::DBPopupEdit* PEEndMonth;
    widgets::DBTextEdit* TECompany;
    widgets::DBTextEdit* TEDuty;
};

} // namespace qvr
