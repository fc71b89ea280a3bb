#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBComboBox;
class DBDateEdit;
class DBLookupComboBox;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// A new candidate: the facts every candidate must have, checked and stored with the
// installation's own data, then handed to the editor.
class CandidateAddPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidateAddPage(QWidget* parent = nullptr);
    void setUp() override;

    void ActionSaveExecute();
    void ActionSaveUpdate(widgets::Action& action);
    void ActionCancelExecute();
    void DEBirthdayPropertiesInitPopup();

    data::Query* QueryCandAdd;
    data::DataSource* DSCandAdd;
    widgets::DBTextEdit* TEName;
    widgets::DBComboBox* CBGender;
    widgets::DBDateEdit* DEBirthday;
    widgets::DBComboBox* CBIDType;
    widgets::DBTextEdit* TEIDNumber;
    widgets::DBLookupComboBox* LCBDep;
    widgets::Action* ActionSave;
    widgets::Action* ActionCancel;
};

} // namespace qvr
