#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// The selection department's own contact record.
class SelectionUnitInfoPage : public BasePage {
    Q_OBJECT
public:
    explicit SelectionUnitInfoPage(QWidget* parent = nullptr);
    void setUp() override;
    // Asks 保存 / 不保存 / 取消 when the contact record is changed and not saved.
    bool canClose() override;
    bool hasUnsavedChanges() override;

    // The save and cancel of the contact record.
    widgets::Action* saveAction() const { return m_saveAction; }
    widgets::Action* cancelAction() const { return m_cancelAction; }

private:
    void saveContact();
    void cancelContactEdit();
    // Every save stamps the record with the year and department of that moment.
    void stampYearAndDepartment();

    data::Query* m_contactQuery;
    data::DataSource* m_contactSource;
    data::Query* m_departmentQuery;
    data::DataSource* m_departmentSource;
    widgets::DBTextEdit* m_departmentEdit; // the department, shown only
    widgets::DBTextEdit* m_contactEdit;
    widgets::DBTextEdit* m_unitNameEdit;
    widgets::DBTextEdit* m_phoneEdit;
    widgets::DBTextEdit* m_mobileEdit;
    widgets::DBTextEdit* m_emailEdit;
    widgets::DBTextEdit* m_faxEdit;
    widgets::DBTextEdit* m_postcodeEdit;
    widgets::DBTextEdit* m_addressEdit;
    widgets::Action* m_saveAction;
    widgets::Action* m_cancelAction;
};

} // namespace qvr
