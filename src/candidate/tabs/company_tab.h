#pragma once

#include "base_tab.h"

#include "data/engine/query.h"

namespace qvr::data {
class DataSource;
class Field;
} // namespace qvr::data

namespace qvr::widgets {
class DBLookupComboBox;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "工作单位": the candidate's one employer row. Its authority and district lists follow
// the row's 部门类别ID and 省市ID and are opened the first time the tab is shown.
class CompanyTab : public BaseTab {
    Q_OBJECT
public:
    explicit CompanyTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
    void TabActived(QObject* sender) override;

    // Province and district belong to employers in China (country 1) only.
    void LCBCountryPropertiesEditValueChanged();

    data::DataSource* DSCompany;
    data::Query* QueryMinistries;
    data::Query* QueryArea;
    data::DataSource* DSMinistries;
    data::DataSource* DSArea;

    widgets::DBTextEdit* TEFullName;
    widgets::DBTextEdit* TEShortName;
    widgets::DBLookupComboBox* LCBCountry;
    widgets::DBLookupComboBox* LCBProvince;
    widgets::DBLookupComboBox* LCBArea;
    widgets::DBLookupComboBox* LCBCompanyType;
    widgets::DBLookupComboBox* LCBIndustryType;
    widgets::DBLookupComboBox* LCBMinistriesType;
    widgets::DBLookupComboBox* LCBMinistries;

private:
    void fieldChanged(data::Field* field);
    void enableRegionForCountry();
};

} // namespace qvr
