#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
class Field;
} // namespace qvr::data

namespace qvr::widgets {
class DBComboBox;
class DBGrid;
class DBLookupComboBox;
class DBPopupEdit;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "社会职务": offices in the people's congresses and political consultative
// conferences, at most five rows.
class SocialPostsTab : public BaseTab {
    Q_OBJECT
public:
    explicit SocialPostsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    // A national office has no province: choosing "全国" hides and clears it.
    void cxDBComboBox3PropertiesEditValueChanged();

    data::DataSource* DSSocietyJob;
    widgets::DBGrid* DBGridSocietyJob;
    widgets::DBSpinEdit* SESeq;
    widgets::DBPopupEdit* PEBeginMonth;
    widgets::DBPopupEdit* PEEndMonth;
    widgets::DBComboBox* CBBody;
    widgets::DBComboBox* CBLevel;
    widgets::DBLookupComboBox* LCBProvince;
    widgets::DBTextEdit* TEPost;

private:
    void fieldChanged(data::Field* field);
    void showProvinceForCurrentRow();
};

} // namespace qvr
