#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "主要经历": the candidate's career, at most ten rows.
class ExperienceTab : public BaseTab {
    Q_OBJECT
public:
    explicit ExperienceTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_experienceSource;
};

} // namespace qvr
