/*
 * Declares the page that edits the selection department's contact record, with its queries, data
 * sources, editors and actions.
 */
#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class ActionButton;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// The selection department's own contact record.
class SelectionUnitInfoPage : public BasePage {
    Q_OBJECT
public:
    explicit SelectionUnitInfoPage(QWidget* parent = nullptr);
    void setUp() override;

    void ActionOKExecute();
    void ActionCancelExecute();
    // Both actions use this to be enabled only during an edit.
    void ActionOKUpdate(widgets::Action& action);
    // Runs as the contact query's before-post hook.
    void QueryCommInfoBeforePost();

    // The editable contact record, bound to the eight contact editors.
    data::Query* QueryCommInfo;
    data::DataSource* DSCommInfo;
    // Read-only lookup of the department's name; it feeds only cxDBTextEdit8.
    data::Query* QueryDep;
    data::DataSource* DSDep;
    widgets::DBTextEdit* cxDBTextEdit8; // the department, shown only
    widgets::DBTextEdit* TEContact;
    widgets::DBTextEdit* TEUnitName;
    widgets::DBTextEdit* TEPhone;
    widgets::DBTextEdit* TEMobile;
    widgets::DBTextEdit* TEEmail;
    widgets::DBTextEdit* TEFax;
    widgets::DBTextEdit* TEPostcode;
    widgets::DBTextEdit* TEAddress;
    widgets::Action* ActionOK;
    widgets::Action* ActionCancel;
    widgets::ActionButton* BtnSave;
    widgets::ActionButton* BtnCancel;
};

} // namespace qvr
