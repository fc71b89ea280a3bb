#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "科技奖项": the candidate's most important prizes, at most six rows.
class AwardsTab : public BaseTab {
    Q_OBJECT
public:
    explicit AwardsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_awardsSource;
};

} // namespace qvr
