#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "发明专利": the candidate's patents, at most six rows.
class PatentsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PatentsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_patentsSource;
};

} // namespace qvr
