#pragma once

#include "base_page.h"
#include "candidate/nomination_settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace qvr::widgets {
class Action;
class ActionButton;
} // namespace qvr::widgets

namespace qvr {

// The system settings: nominating channel, selection department and the nominating
// unit's data, stored in the settings and written into the existing rows; how many
// automatic backups are kept, a backup to a chosen file and the restore from one.
class SettingsPage : public BasePage {
    Q_OBJECT
public:
    explicit SettingsPage(QWidget* parent = nullptr);
    void setUp() override;

    // Both run in one transaction: a failure leaves settings and data as they were.
    // Stores the settings and writes the department into the committee's rows.
    void save();
    // As save(), and also writes the channel, department (and the unit's data, after a
    // question) into every candidate. The question offers to save the settings only, or to
    // go back to them: then nothing is written and false comes back.
    bool applyToData();
    // Whether the dialog shows values other than those stored (Esc asks before it drops them).
    bool hasUnsavedChanges() override;

private:
    // Lists the departments of the chosen channel; the academicians' channel has none.
    void showDepartmentsOfChannel();
    void enableUnitFields();
    int chosenChannel() const;
    candidate::NominationChoice choice() const;
    // Stores the choice and the kept backup count.
    void saveSettings();
    // What the dialog shows now counts as stored.
    void rememberShownValues();
    void closeDialog(bool accepted);
    void backUpToChosenFile();
    // Checks the chosen file, backs up the database, puts the file in its place and
    // reloads the program's data: every page closes and the home page shows.
    void restoreFromChosenFile();

    QLineEdit* m_yearEdit;
    QComboBox* m_channelList;
    QComboBox* m_departmentList;
    QCheckBox* m_namedUnitCheck;
    QLineEdit* m_unitNameEdit;
    QLineEdit* m_unitHeadEdit;
    QLineEdit* m_materialCheckerEdit;
    QSpinBox* m_keptBackupsEdit;
    widgets::Action* m_saveAction;
    widgets::Action* m_applyToDataAction;
    widgets::Action* m_cancelAction;
    widgets::Action* m_backupAction;
    widgets::Action* m_restoreAction;
    candidate::NominationChoice m_storedChoice;
    int m_storedKeptBackups = 0;
    bool m_appliedToData = false; // the last applyToData() wrote (not sent back to the dialog)
};

} // namespace qvr
