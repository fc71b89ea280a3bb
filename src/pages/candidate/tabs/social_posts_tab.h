#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
class Field;
} // namespace qvr::data

namespace qvr::widgets {
class DBLookupComboBox;
}

namespace qvr {

// Tab "社会职务": offices in the people's congresses and political consultative
// conferences, at most five rows.
class SocialPostsTab : public BaseTab {
    Q_OBJECT
public:
    explicit SocialPostsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    void followField(data::Field* field);
    // A national office has no province: choosing "全国" hides and clears it.
    void applyLevel();
    void showProvinceForCurrentRow();

    data::DataSource* m_officesSource;
    widgets::DBLookupComboBox* m_provinceList;
};

} // namespace qvr
