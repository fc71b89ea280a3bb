#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "主要学历": the candidate's education, at most six rows, and the education columns of
// the candidate row above the list.
class EducationTab : public BaseTab {
    Q_OBJECT
public:
    explicit EducationTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_schoolRecordSource;
};

} // namespace qvr
