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

// Tab "所属党派": the candidate's party memberships, at most three rows.
class PartyTab : public BaseTab {
    Q_OBJECT
public:
    explicit PartyTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

private:
    void followField(data::Field* field);
    // The hidden look-back shows the ID of the party named in 党派名称; a name the
    // dictionary knows sets 党派ID, any other keeps the one there.
    void takePartyId();

    data::DataSource* m_partySource;
    widgets::DBLookupComboBox* m_partyIdLookBack;
};

} // namespace qvr
