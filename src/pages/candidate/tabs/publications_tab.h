#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr {

// Tab "论文专著": representative papers and books, at most ten rows.
class PublicationsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PublicationsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    data::DataSource* m_publicationsSource;
};

} // namespace qvr
