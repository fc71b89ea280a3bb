#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class DBComboBox;
class DBGrid;
class DBLookupComboBox;
class DBPopupEdit;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "主要学历": the candidate's education, at most six rows, and the education columns of
// the candidate row above the list.
class EducationTab : public BaseTab {
    Q_OBJECT
public:
    explicit EducationTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    data::DataSource* DSCandidate;
    widgets::DBLookupComboBox* LCBFirstSchoolLevel;
    widgets::DBLookupComboBox* LCBFirstDegree;
    widgets::DBLookupComboBox* LCBTopSchoolLevel;
    widgets::DBLookupComboBox* LCBTopDegree;
    widgets::DBComboBox* CBPostDoctor;

    data::DataSource* DSSchoolRecord;
    widgets::DBGrid* DBGridSchoolRecord;
    widgets::DBSpinEdit* SESeq;
    widgets::DBPopupEdit* PEBeginMonth;
    widgets::DBPopupEdit* PEEndMonth;
    widgets::DBTextEdit* TESchool;
    widgets::DBTextEdit* TESpeciality;
    widgets::DBLookupComboBox* LCBSchoolLevel;
    widgets::DBLookupComboBox* LCBDegree;
};

} // namespace qvr
