#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "重要成果": main engineering achievements, at most five rows.
class ResultsTab : public BaseTab {
    Q_OBJECT
public:
    explicit ResultsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_resultsSource;
};

} // namespace qvr
