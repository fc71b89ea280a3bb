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

    void CBSelectChannelPropertiesEditValueChanged();
    void chkNamedUnitClick();
    // Both run in one transaction: a failure leaves settings and data as they were.
    void ActionSaveExecute();
    void ActionApplyToDataExecute();

    QLineEdit* TEYear;
    QComboBox* CBSelectChannel;
    QComboBox* CBSelectDept;
    QCheckBox* chkNamedUnit;
    QLineEdit* TENamedUnitName;
    QLineEdit* TENamedUnitInCharge;
    QLineEdit* TENamedUnitMaterialInCharge;
    widgets::Action* ActionSave;
    widgets::Action* ActionApplyToData;
    widgets::Action* ActionCancel;
    widgets::ActionButton* BtnSave;
    widgets::ActionButton* BtnCancel;

private:
    int chosenChannel() const;
    void saveSettings();
    void closeDialog(bool accepted);
};

} // namespace qvr
