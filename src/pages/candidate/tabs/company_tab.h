#pragma once

#include "base_tab.h"

#include "data/engine/query.h"

namespace qvr::data {
class DataSource;
class Field;
} // namespace qvr::data

namespace qvr::widgets {
class DBLookupComboBox;
}

namespace qvr {

// Tab "工作单位": the candidate's one employer row. Its authority and district lists follow
// the row's 部门类别ID and 省市ID and are opened the first time the tab is shown.
class CompanyTab : public BaseTab {
    Q_OBJECT
public:
    explicit CompanyTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
    void activate() override;

private:
    void followField(data::Field* field);
    // Province and district belong to employers in China (country 1) only: another
    // country clears them.
    void applyCountry();
    void enableRegionForCountry();

    data::DataSource* m_companySource;
    data::Query* m_authoritiesQuery;
    data::Query* m_districtsQuery;

    widgets::DBLookupComboBox* m_provinceList;
    widgets::DBLookupComboBox* m_districtList;
};

} // namespace qvr
