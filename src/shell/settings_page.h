#pragma once

#include "base_page.h"
#include "candidate/nomination_settings.h"
#include "data/server_settings.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace qvr::net {
class SubmissionClient;
}

namespace qvr::widgets {
class Action;
class ActionButton;
} // namespace qvr::widgets

namespace qvr {

// The system settings: nominating channel, selection department and the nominating
// unit's data, stored in the settings and written into the existing rows; the server that
// exchange files go to or come from; how many automatic backups are kept, a backup to a
// chosen file and the restore from one.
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

    // Asks the server, with the address and credential shown, whom it takes us for; the
    // answer (or why there is none) shows beside the button.
    void testConnection();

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
    // The server settings as shown: an empty credential box keeps the stored credential.
    data::ServerSettings shownServerSettings() const;
    // Why the server settings shown cannot be stored; empty when they can.
    QString serverSettingsProblem() const;
    // Tells the problem and stops the command when the server settings cannot be stored.
    void refuseWrongServerSettings() const;
    void showStoredCredential();
    void chooseCertificate();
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
    QLineEdit* m_serverAddressEdit;
    QLineEdit* m_credentialEdit;
    QLabel* m_credentialStatusLabel;
    QLineEdit* m_certificateEdit;
    QLabel* m_connectionResultLabel;
    widgets::Action* m_testConnectionAction;
    QPointer<net::SubmissionClient> m_probe; // the connection test under way
    widgets::Action* m_saveAction;
    widgets::Action* m_applyToDataAction;
    widgets::Action* m_cancelAction;
    widgets::Action* m_backupAction;
    widgets::Action* m_restoreAction;
    candidate::NominationChoice m_storedChoice;
    int m_storedKeptBackups = 0;
    data::ServerSettings m_storedServer;
    bool m_appliedToData = false; // the last applyToData() wrote (not sent back to the dialog)
};

} // namespace qvr
