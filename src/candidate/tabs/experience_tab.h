/*
 * Declares the career tab. It has one DataSource over the experience rows, a grid with a sequence
 * spinner, begin and end month editors, text editors for the employer and both duties, and a
 * lookup combo box for the professional title, despite that member's TE prefix.
 */
#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class DBGrid;
class DBLookupComboBox;
class DBPopupEdit;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "主要经历": the candidate's career, at most ten rows.
class ExperienceTab : public BaseTab {
    Q_OBJECT
public:
    explicit ExperienceTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    data::DataSource* DSExperience;
    widgets::DBGrid* DBGridExperience;
    widgets::DBSpinEdit* SESeq;
    widgets::DBPopupEdit* PEBeginMonth;
    widgets::DBPopupEdit* PEEndMonth;
    widgets::DBTextEdit* TECompany;
    widgets::DBTextEdit* TEAdministrationDuty;
    widgets::DBTextEdit* TETechDuty;
    widgets::DBLookupComboBox* TEProfTitle;
};

} // namespace qvr
