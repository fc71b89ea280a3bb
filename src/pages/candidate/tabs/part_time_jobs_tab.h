#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "主要兼职": posts in academic bodies, at most six rows.
class PartTimeJobsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PartTimeJobsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_partTimeJobsSource;
};

} // namespace qvr
