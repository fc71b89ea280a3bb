#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
class Field;
} // namespace qvr::data

namespace qvr::widgets {
class DBDateEdit;
class DBGrid;
class DBLookupComboBox;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "所属党派": the candidate's party memberships, at most three rows.
class PartyTab : public BaseTab {
    Q_OBJECT
public:
    explicit PartyTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    // The hidden look-back shows the ID of the party named in 党派名称; a name the
    // dictionary knows sets 党派ID, any other keeps the one there.
    void LCBPartyIDPropertiesEditValueChanged();

    data::DataSource* DSParty;
    widgets::DBGrid* DBGridParty;
    widgets::DBSpinEdit* SESeq;
    widgets::DBLookupComboBox* LCBPartyName;
    widgets::DBDateEdit* DEJoinDate;
    widgets::DBTextEdit* TEPartyDuty;
    widgets::DBLookupComboBox* LCBPartyID;

private:
    void fieldChanged(data::Field* field);
};

} // namespace qvr
