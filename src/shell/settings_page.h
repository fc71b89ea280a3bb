#pragma once

#include "base_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace qvr::widgets {
class Action;
class ActionButton;
} // namespace qvr::widgets

namespace qvr {

// The system settings: nominating channel, selection department and the nominating
// unit's data, stored in the settings and written into the existing rows.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    void setUp() override;

    // Both run in one transaction: a failure leaves settings and data as they were.
    // Stores the settings and writes the department into the committee's rows.
    void save();
    // As save(), and also writes the channel, department (and the unit's data, after a
    // question) into every candidate.
    void applyToData();

private:
    // Lists the departments of the chosen channel; the academicians' channel has none.
    void showDepartmentsOfChannel();
    void enableUnitFields();
    int chosenChannel() const;
    void saveSettings();
    void closeDialog(bool accepted);

    QLineEdit* m_yearEdit;
    QComboBox* m_channelList;
    QComboBox* m_departmentList;
    QCheckBox* m_namedUnitCheck;
    QLineEdit* m_unitNameEdit;
    QLineEdit* m_unitHeadEdit;
    QLineEdit* m_materialCheckerEdit;
    widgets::Action* m_saveAction;
    widgets::Action* m_applyToDataAction;
    widgets::Action* m_cancelAction;
};

} // namespace qvr
