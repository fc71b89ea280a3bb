/*
 * Builds the settings dialog page for the nominating choice, the submission server and backups,
 * and writes the choices through the shared data module. setUp() fills the widgets from storage
 * and remembers what it showed; hasUnsavedChanges() compares the widgets with those remembered
 * values. Saving checks the server settings first, then writes inside inOneTransaction(), so
 * settings and candidate rows change together or not at all; afterwards the remembered values are
 * reset and the navigator reapplies the role. The connection test keeps its one client in m_probe.
 * Restore stages and checks a file, closes every page and the data module, installs the file and
 * reopens the database.
 */
#include "settings_page.h"

#include "navigator.h"
#include "role_rule.h"

#include "candidate/nomination_settings.h"
#include "data/backup.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/installation_name.h"
#include "data/server_settings.h"
#include "net/server_access.h"
#include "net/submission_client.h"
#include "widgets/action.h"
#include "widgets/background_work.h"
#include "widgets/backup_progress.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSslCertificate>
#include <QTabBar>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;
using data::Query;

// Only builds and wires the widgets; nothing is read from storage here, since setUp() fills every
// field.
SettingsPage::SettingsPage(QWidget* parent) : BasePage(parent)
{
    setMinimumWidth(480);
    auto* layout = new QVBoxLayout(this);
    // Two columns, so that the dialog fits a 1366×768 screen.
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    layout->addLayout(columns);

    auto* nomination = new QGroupBox(QStringLiteral("提名设置"), this);
    auto* nominationLayout = new QGridLayout(nomination);
    m_yearEdit = new QLineEdit(nomination);
    m_yearEdit->setObjectName(QStringLiteral("yearEdit"));
    // The year is only shown: choice() leaves it out, so nothing on this page stores it.
    m_yearEdit->setReadOnly(true);
    m_yearEdit->setFixedWidth(60);
    m_channelList = new QComboBox(nomination);
    m_channelList->setObjectName(QStringLiteral("channelList"));
    m_channelList->setMinimumWidth(120);
    m_departmentList = new QComboBox(nomination);
    m_departmentList->setObjectName(QStringLiteral("departmentList"));
    m_namedUnitCheck = new QCheckBox(QStringLiteral("是否为具体提名单位"), nomination);
    m_namedUnitCheck->setObjectName(QStringLiteral("namedUnitCheck"));
    nominationLayout->addWidget(new QLabel(QStringLiteral("提名年度"), nomination), 0, 0);
    nominationLayout->addWidget(m_yearEdit, 0, 1);
    nominationLayout->addWidget(new QLabel(QStringLiteral("提名途径"), nomination), 0, 2);
    nominationLayout->addWidget(m_channelList, 0, 3);
    nominationLayout->addWidget(new QLabel(QStringLiteral("遴选部门"), nomination), 1, 0);
    nominationLayout->addWidget(m_departmentList, 1, 1, 1, 3);
    nominationLayout->setRowMinimumHeight(2, 20);
    nominationLayout->addWidget(m_namedUnitCheck, 3, 0, 1, 4);
    left->addWidget(nomination);

    auto* unit = new QGroupBox(QStringLiteral("具体提名单位（请提名单位负责人填写以下信息：）"), this);
    auto* unitLayout = new QFormLayout(unit);
    m_unitNameEdit = new QLineEdit(unit);
    m_unitNameEdit->setObjectName(QStringLiteral("unitNameEdit"));
    m_unitNameEdit->setFixedWidth(300);
    m_unitHeadEdit = new QLineEdit(unit);
    m_unitHeadEdit->setObjectName(QStringLiteral("unitHeadEdit"));
    m_unitHeadEdit->setMinimumWidth(121);
    m_materialCheckerEdit = new QLineEdit(unit);
    m_materialCheckerEdit->setObjectName(QStringLiteral("materialCheckerEdit"));
    m_materialCheckerEdit->setMinimumWidth(121);
    unitLayout->addRow(QStringLiteral("单位名称"), m_unitNameEdit);
    unitLayout->addRow(QStringLiteral("单位负责人"), m_unitHeadEdit);
    unitLayout->addRow(QStringLiteral("资料审查负责人"), m_materialCheckerEdit);
    left->addWidget(unit);
    left->addStretch();

    auto* server = new QGroupBox(QStringLiteral("报送服务器（网上报送和接收数据文件）"), this);
    auto* serverLayout = new QGridLayout(server);
    m_serverAddressEdit = new QLineEdit(server);
    m_serverAddressEdit->setObjectName(QStringLiteral("serverAddressEdit"));
    m_serverAddressEdit->setPlaceholderText(QStringLiteral("https://服务器:端口"));
    m_serverAddressEdit->setMinimumWidth(320);
    m_credentialEdit = new QLineEdit(server);
    m_credentialEdit->setObjectName(QStringLiteral("credentialEdit"));
    // The stored credential is never put into this box; showStoredCredential() leaves it empty and
    // shows only a masked form in the status label.
    m_credentialEdit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
    m_credentialEdit->setPlaceholderText(QStringLiteral("粘贴新凭据以替换；留空则保留已保存的凭据"));
    m_credentialEdit->setAccessibleName(QStringLiteral("凭据"));
    m_credentialStatusLabel = new QLabel(server);
    m_credentialStatusLabel->setObjectName(QStringLiteral("credentialStatusLabel"));
    m_certificateEdit = new QLineEdit(server);
    m_certificateEdit->setObjectName(QStringLiteral("certificateEdit"));
    m_certificateEdit->setPlaceholderText(QStringLiteral("服务器使用自签名证书时填写，否则留空"));
    auto* chooseCertificateButton = new QPushButton(QStringLiteral("选择..."), server);
    chooseCertificateButton->setObjectName(QStringLiteral("chooseCertificateButton"));
    connect(chooseCertificateButton, &QPushButton::clicked, this,
            [this] { widgets::runGuarded([this] { chooseCertificate(); }); });
    m_testConnectionAction = new widgets::Action(QStringLiteral("测试连接"), -1, this);
    m_testConnectionAction->whenTriggered([this] { testConnection(); });
    // The test button stays disabled while m_probe holds a client, so only one test runs at a
    // time; the done handler in testConnection() clears m_probe and reevaluates.
    m_testConnectionAction->enabledWhen([this] { return !m_probe; });
    auto* testButton = new widgets::ActionButton(m_testConnectionAction, server);
    testButton->setObjectName(QStringLiteral("testConnectionButton"));
    m_connectionResultLabel = new QLabel(server);
    m_connectionResultLabel->setObjectName(QStringLiteral("connectionResultLabel"));
    m_connectionResultLabel->setWordWrap(true);
    m_connectionResultLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    serverLayout->addWidget(new QLabel(QStringLiteral("服务器地址"), server), 0, 0);
    serverLayout->addWidget(m_serverAddressEdit, 0, 1, 1, 2);
    serverLayout->addWidget(new QLabel(QStringLiteral("凭据"), server), 1, 0);
    serverLayout->addWidget(m_credentialEdit, 1, 1, 1, 2);
    serverLayout->addWidget(m_credentialStatusLabel, 2, 1, 1, 2);
    serverLayout->addWidget(new QLabel(QStringLiteral("信任的证书"), server), 3, 0);
    serverLayout->addWidget(m_certificateEdit, 3, 1);
    serverLayout->addWidget(chooseCertificateButton, 3, 2);
    serverLayout->addWidget(testButton, 4, 0);
    serverLayout->addWidget(m_connectionResultLabel, 4, 1, 1, 2);
    serverLayout->setColumnStretch(1, 1);
    right->addWidget(server);

    auto* backup = new QGroupBox(QStringLiteral("数据备份"), this);
    auto* backupLayout = new QVBoxLayout(backup);
    auto* keptRow = new QHBoxLayout;
    auto* buttonRow = new QHBoxLayout;
    m_keptBackupsEdit = new QSpinBox(backup);
    m_keptBackupsEdit->setObjectName(QStringLiteral("keptBackupsEdit"));
    // A stored count outside 1 to 999 is clamped by the spin box when shown, and the clamped value
    // is what rememberShownValues() records.
    m_keptBackupsEdit->setRange(1, 999);
    backup->setToolTip(QStringLiteral("每天第一次启动时和每次导入前，数据库自动备份到它旁边的“备份”文件夹中。"));
    m_backupAction = new widgets::Action(QStringLiteral("备份数据库..."), -1, this);
    m_backupAction->whenTriggered([this] { backUpToChosenFile(); });
    m_restoreAction = new widgets::Action(QStringLiteral("从备份恢复..."), -1, this);
    m_restoreAction->whenTriggered([this] { restoreFromChosenFile(); });
    auto* backupButton = new widgets::ActionButton(m_backupAction, backup);
    backupButton->setObjectName(QStringLiteral("backupButton"));
    auto* restoreButton = new widgets::ActionButton(m_restoreAction, backup);
    restoreButton->setObjectName(QStringLiteral("restoreButton"));
    keptRow->addWidget(new QLabel(QStringLiteral("自动备份保留"), backup));
    keptRow->addWidget(m_keptBackupsEdit);
    keptRow->addWidget(new QLabel(QStringLiteral("份"), backup));
    keptRow->addStretch();
    buttonRow->addStretch();
    buttonRow->addWidget(backupButton);
    buttonRow->addWidget(restoreButton);
    backupLayout->addLayout(keptRow);
    backupLayout->addLayout(buttonRow);
    right->addWidget(backup);
    right->addStretch();

    m_saveAction = new widgets::Action(QStringLiteral("保存"), 0, this);
    m_applyToDataAction = new widgets::Action(QStringLiteral("应用到已有数据"), 10, this);
    m_cancelAction = new widgets::Action(QStringLiteral("取消"), 1, this);
    m_saveAction->whenTriggered([this] { save(); });
    // The lambda keeps applyToData()'s result in m_appliedToData, because the handler passes no
    // value back; saveAndApply reads the flag after execute().
    m_applyToDataAction->whenTriggered([this] { m_appliedToData = applyToData(); });
    m_cancelAction->whenTriggered([] {});
    // "保存" stores and applies to the existing data, then closes with an OK result; the
    // dialog stays when the user goes back to it or the writing failed.
    auto* saveAndApply = new widgets::Action(QStringLiteral("保存"), 0, this);
    saveAndApply->whenTriggered([this] {
        // Reset first, so that a run ending in an exception or in Abort cannot leave an earlier
        // true behind and close the dialog.
        m_appliedToData = false;
        // The dialog closes only when applyToData() returned true; the "back to editing" answer
        // returns false and keeps it open.
        if (m_applyToDataAction->execute() && m_appliedToData)
            closeDialog(true);
    });
    auto* cancel = new widgets::Action(QStringLiteral("取消"), 1, this);
    cancel->whenTriggered([this] {
        m_cancelAction->execute();
        closeDialog(false);
    });
    auto* saveButton = new widgets::ActionButton(saveAndApply, this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* cancelButton = new widgets::ActionButton(cancel, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);
    bindKey(PageKey::Save, saveAndApply);
    bindKey(PageKey::Cancel, cancel);

    // A new channel reloads the department list, which also re-enables or disables the unit
    // fields.
    connect(m_channelList, &QComboBox::currentIndexChanged, this,
            [this] { widgets::runGuarded([this] { showDepartmentsOfChannel(); }); });
    connect(m_namedUnitCheck, &QCheckBox::toggled, this, [this] { enableUnitFields(); });
}

void SettingsPage::setUp()
{
    BasePage::setUp();
    // Both values are read as integers, so a stored value that is not a number stops setUp() with
    // a DataError before these widgets are filled.
    const int channel = settingAsInteger(QStringLiteral("遴选部门类别ID"));
    const int namedUnit = settingAsInteger(QStringLiteral("是否提名单位"));
    // Any positive value counts as a named unit.
    m_namedUnitCheck->setChecked(namedUnit > 0);
    enableUnitFields();
    m_yearEdit->setText(DataModule::shared().setting(QStringLiteral("提名年份")));

    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(QStringLiteral("SELECT * FROM 字典提名渠道 ORDER BY 编码"));
    temp.open();
    int selected = -1;
    {
        // Signals are blocked while the list is refilled, so no addItem triggers
        // showDepartmentsOfChannel(); that method reuses this same scratch query, so it runs once,
        // after the query is closed.
        const QSignalBlocker blocker(m_channelList);
        m_channelList->clear();
        for (; !temp.atEnd(); temp.next()) {
            const int id = int(temp.field(QStringLiteral("ID")).asInteger());
            m_channelList->addItem(temp.field(QStringLiteral("名称")).asString(), id);
            if (id == channel)
                selected = m_channelList->count() - 1;
        }
        // Picks the stored channel, else the first item, else -1 for an empty list. Example:
        // stored ID 3 with rows of IDs 1, 2, 3 selects index 2; stored ID 9 selects index 0.
        m_channelList->setCurrentIndex(selected >= 0 ? selected : (m_channelList->count() > 0 ? 0 : -1));
    }
    temp.close();
    showDepartmentsOfChannel();

    m_unitNameEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位名称")));
    m_unitHeadEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位负责人")));
    m_materialCheckerEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位材料审查负责人")));
    m_keptBackupsEdit->setValue(data::keptBackupCount(*DataModule::shared().connection()));
    m_storedServer = data::readServerSettings(*DataModule::shared().connection());
    m_serverAddressEdit->setText(m_storedServer.address);
    m_certificateEdit->setText(m_storedServer.trustedCertificate);
    showStoredCredential();
    // Recorded after every widget is filled, so a freshly set-up page reports no unsaved changes.
    rememberShownValues();
}

// An empty box means "keep the stored credential" in shownServerSettings(), so clearing it here
// keeps the stored one in force.
void SettingsPage::showStoredCredential()
{
    m_credentialEdit->clear();
    m_credentialStatusLabel->setText(data::maskedCredential(m_storedServer.credential));
}

// Every field is trimmed. Example: a box holding only spaces counts as empty and yields the stored
// credential.
data::ServerSettings SettingsPage::shownServerSettings() const
{
    const QString typed = m_credentialEdit->text().trimmed();
    return {m_serverAddressEdit->text().trimmed(), typed.isEmpty() ? m_storedServer.credential : typed,
            m_certificateEdit->text().trimmed()};
}

// Checks run in order and the first problem wins. An empty address skips the URL checks. Only a
// newly typed credential is checked, so a stored one is not rechecked. A certificate path fails
// when loading it as PEM gives no certificate.
QString SettingsPage::serverSettingsProblem() const
{
    const data::ServerSettings shown = shownServerSettings();
    if (!shown.address.isEmpty()) {
        const QUrl address(shown.address, QUrl::StrictMode);
        if (!address.isValid() || address.host().isEmpty())
            return QStringLiteral("服务器地址“%1”不是有效的网址，应形如 https://服务器:端口").arg(shown.address);
        if (const QString problem = net::addressProblem(address); !problem.isEmpty())
            return problem;
    }
    const QString typed = m_credentialEdit->text().trimmed();
    if (!typed.isEmpty() && !data::looksLikeCredential(typed))
        return QStringLiteral("凭据格式不对：应以 qvr- 开头，共 47 个字符。请从服务器管理员给的凭据中完整复制。");
    if (!shown.trustedCertificate.isEmpty() && QSslCertificate::fromPath(shown.trustedCertificate, QSsl::Pem).isEmpty())
        return QStringLiteral("证书文件 %1 不存在或不是 PEM 格式的证书").arg(shown.trustedCertificate);
    return {};
}

void SettingsPage::refuseWrongServerSettings() const
{
    // The message is shown before Abort is thrown, so save() and applyToData() stop before any
    // transaction opens.
    if (const QString problem = serverSettingsProblem(); !problem.isEmpty()) {
        widgets::showMessage(problem, widgets::MessageIcon::Warning);
        throw data::Abort();
    }
}

void SettingsPage::chooseCertificate()
{
    const QString path = widgets::chooseOpenFile(
        QStringLiteral("选择服务器的证书"), QStringLiteral("证书文件 (*.pem *.crt)|*.pem;*.crt|全部文件 (*.*)|*.*"),
        QStringLiteral(".pem"), widgets::personalStartFolder());
    // An empty path, the chooser cancelled, keeps the current value.
    if (!path.isEmpty())
        m_certificateEdit->setText(path);
}

void SettingsPage::testConnection()
{
    // The same checks as saving, but the problem goes to the label instead of a message box.
    if (const QString problem = serverSettingsProblem(); !problem.isEmpty()) {
        m_connectionResultLabel->setText(problem);
        return;
    }
    const data::ServerSettings shown = shownServerSettings();
    // A test needs a configured server; the address check above accepts an empty address, so this
    // catches it.
    if (!shown.configured()) {
        m_connectionResultLabel->setText(QStringLiteral("请先填写服务器地址和凭据"));
        return;
    }
    m_probe = new net::SubmissionClient({QUrl(shown.address), shown.credential, shown.trustedCertificate}, this);
    m_connectionResultLabel->setText(QStringLiteral("正在连接服务器……"));
    // Shared by both outcomes. deleteLater() is used because done runs inside a signal sent by the
    // client itself. Clearing m_probe makes enabledWhen see no test, and reevaluate() then enables
    // the button again.
    auto done = [this](const QString& text) {
        m_connectionResultLabel->setText(text);
        m_probe->deleteLater();
        m_probe.clear();
        m_testConnectionAction->reevaluate();
    };
    connect(m_probe, &net::SubmissionClient::identified, this, [done](const net::Identity& who) {
        // Only the role "operator" is reported as a selection department's operator; any other
        // role is reported as a nominating unit.
        done(who.role == QStringLiteral("operator")
                 ? QStringLiteral("连接成功：服务器把本机当作遴选部门“%1”的操作员“%2”。").arg(who.department, who.name)
                 : QStringLiteral("连接成功：服务器把本机当作提名单位“%1”，数据报送到“%2”。")
                       .arg(who.name, who.department));
    });
    connect(m_probe, &net::SubmissionClient::failed, this,
            [done](const net::ServerError& error) { done(QStringLiteral("连接失败：%1").arg(error.message)); });
    // Reevaluated after m_probe is set, so the button is disabled before the request goes out.
    m_testConnectionAction->reevaluate();
    m_probe->whoami();
}

namespace {

bool serverSettingsChanged(const data::ServerSettings& a, const data::ServerSettings& b)
{
    // Compares field by field; the credential compared is the resolved one, so an empty credential
    // box equals the stored credential.
    return a.address != b.address || a.credential != b.credential || a.trustedCertificate != b.trustedCertificate;
}

} // namespace

void SettingsPage::rememberShownValues()
{
    // m_storedServer is taken from the boxes before showStoredCredential() empties the credential
    // box: a typed credential becomes the stored one and then shows masked.
    m_storedChoice = choice();
    m_storedKeptBackups = m_keptBackupsEdit->value();
    m_storedServer = shownServerSettings();
    showStoredCredential();
}

bool SettingsPage::hasUnsavedChanges()
{
    const candidate::NominationChoice shown = choice();
    // The unit texts are compared even while their boxes are disabled, so text left in a disabled
    // box still counts.
    return shown.channel != m_storedChoice.channel || shown.department != m_storedChoice.department
        || shown.namedUnit != m_storedChoice.namedUnit || shown.unitName != m_storedChoice.unitName
        || shown.unitHead != m_storedChoice.unitHead || shown.materialChecker != m_storedChoice.materialChecker
        || m_keptBackupsEdit->value() != m_storedKeptBackups
        || serverSettingsChanged(shownServerSettings(), m_storedServer);
}

int SettingsPage::chosenChannel() const
{
    // 0 when no channel is chosen.
    return m_channelList->currentIndex() >= 0 ? m_channelList->currentData().toInt() : 0;
}

void SettingsPage::showDepartmentsOfChannel()
{
    m_departmentList->clear();
    const int channel = chosenChannel();
    // Channel ID 1 has no departments, so the list, the named-unit check and the unit fields are
    // all disabled for it.
    const bool departments = channel != 1;
    m_namedUnitCheck->setEnabled(departments);
    m_departmentList->setEnabled(departments);
    // Mirrors enableUnitFields(); it is repeated here because setEnabled on the check does not
    // emit toggled.
    for (QLineEdit* box : {m_unitNameEdit, m_unitHeadEdit, m_materialCheckerEdit})
        box->setEnabled(departments && m_namedUnitCheck->isChecked());
    if (!departments)
        return;
    // The stored department is read on each call, so switching back to a channel reselects the
    // stored department when that channel lists it.
    const int department = settingAsInteger(QStringLiteral("遴选部门ID"));
    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    // The channel is an int, so only a number goes into the SQL text.
    temp.setSql(QStringLiteral("SELECT * FROM 视图省市部委  WHERE 提名渠道ID=%1 ORDER BY 编码").arg(channel));
    temp.open();
    for (; !temp.atEnd(); temp.next()) {
        const int id = int(temp.field(QStringLiteral("ID")).asInteger());
        m_departmentList->addItem(temp.field(QStringLiteral("名称")).asString(), id);
        if (id == department)
            m_departmentList->setCurrentIndex(m_departmentList->count() - 1);
    }
    temp.close();
    // Falls back to the first department when the stored one is not listed; the list stays empty
    // and unselected when the channel has none.
    if (m_departmentList->currentIndex() < 0 && m_departmentList->count() > 0)
        m_departmentList->setCurrentIndex(0);
}

void SettingsPage::enableUnitFields()
{
    // The check must also be enabled, so for channel 1 a ticked check still leaves the boxes
    // disabled.
    const bool on = m_namedUnitCheck->isChecked() && m_namedUnitCheck->isEnabled();
    for (QLineEdit* box : {m_unitNameEdit, m_unitHeadEdit, m_materialCheckerEdit})
        box->setEnabled(on);
}

candidate::NominationChoice SettingsPage::choice() const
{
    candidate::NominationChoice choice;
    choice.channel = chosenChannel();
    // 0 when no department is selected, as under channel 1.
    choice.department = m_departmentList->currentIndex() >= 0 ? m_departmentList->currentData().toInt() : 0;
    choice.namedUnit = m_namedUnitCheck->isChecked();
    choice.unitName = m_unitNameEdit->text();
    choice.unitHead = m_unitHeadEdit->text();
    choice.materialChecker = m_materialCheckerEdit->text();
    return choice;
}

void SettingsPage::saveSettings()
{
    // Stores the whole choice on every call, whether or not it changed.
    candidate::NominationSettings(DataModule::shared()).store(choice());
    // The row is added only when the count is changed from the default.
    data::Connection& connection = *DataModule::shared().connection();
    // The count and the server settings are each written only when they differ, and the settings
    // query is refreshed after each write so later reads see the new rows.
    if (m_keptBackupsEdit->value() != data::keptBackupCount(connection)) {
        data::storeKeptBackupCount(connection, m_keptBackupsEdit->value());
        DataModule::shared().settingsQuery().refresh();
    }
    // The server settings are compared with those last remembered, not read again from the
    // database.
    if (const data::ServerSettings shown = shownServerSettings(); serverSettingsChanged(shown, m_storedServer)) {
        data::storeServerSettings(connection, shown);
        DataModule::shared().settingsQuery().refresh();
    }
}

namespace {

// Runs the writes of one command in one transaction. On failure the settings store is
// reloaded, so that it shows what the database holds, and the error goes on to the caller.
void inOneTransaction(const std::function<void()>& writes)
{
    data::Transaction transaction(*DataModule::shared().connection());
    try {
        writes();
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        DataModule::shared().reloadSettings();
        // The original exception, Abort included, goes to the caller unchanged after the store is
        // reloaded.
        throw;
    }
}

} // namespace

void SettingsPage::save()
{
    // Checked before the transaction, so invalid server settings write nothing.
    refuseWrongServerSettings();
    inOneTransaction([this] { saveSettings(); });
    // Runs only after the commit: a failed save throws past it, and the page keeps showing unsaved
    // changes.
    rememberShownValues();
    // The channel and named-unit settings decide which navigation items are enabled, so the
    // navigation is refreshed after they change.
    if (navigator())
        navigator()->applyRoleToNavigation();
}

bool SettingsPage::applyToData()
{
    refuseWrongServerSettings();
    const candidate::NominationChoice chosen = choice();
    // Asks only when a named unit is chosen; without one, the settings and candidates are written
    // without a question.
    if (chosen.hasNamedUnit()) {
        const widgets::MessageResult answer = widgets::askYesNoCancel(
            QStringLiteral("您确定提名途径及具体提名单位信息应用到所有候选人？"), widgets::MessageIcon::Warning,
            QStringLiteral("应用到所有候选人"), QStringLiteral("只保存设置"), QStringLiteral("返回修改"));
        if (answer == widgets::MessageResult::Cancel)
            return false;
        // "Only save the settings" runs save() and still returns true, so the dialog closes.
        if (answer == widgets::MessageResult::No) {
            save();
            return true;
        }
    }
    // chosen is captured by reference, which holds because inOneTransaction() runs the lambda
    // before it returns.
    inOneTransaction([this, &chosen] {
        saveSettings();
        // Runs after saveSettings() inside the same transaction, so candidates never get a choice
        // whose settings were rolled back.
        candidate::NominationSettings(DataModule::shared()).applyToCandidates(chosen);
    });
    rememberShownValues();
    if (navigator())
        navigator()->applyRoleToNavigation();
    return true;
}

namespace {

const QString kDatabaseFilter = QStringLiteral("数据库文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*");

// Every page of the main window: those of the tabs and those covered by another in a tab.
QList<BasePage*> openPages()
{
    // An empty list when there is no navigator.
    return navigator() ? navigator()->openPages() : QList<BasePage*>();
}

// Pages hold queries on the program's connection, so they go before it is closed.
void closeEveryPage()
{
    if (navigator())
        navigator()->closeAllPages();
}

void showHomePage()
{
    if (Navigator* window = navigator()) {
        // Also reapplies the role, since the restored database may hold another channel.
        window->openPage(QStringLiteral("TOP"), 0, true);
        window->applyRoleToNavigation();
    }
}

// The folder of the dated backups when it is there, else the personal folder: not the
// folder that holds the working database, where a restore could pick the database itself.
QString backupStartFolder(const data::Connection& working)
{
    const QString backups = data::backupFolder(QFileInfo(working.path()).absoluteFilePath());
    return QFileInfo(backups).isDir() ? backups : widgets::personalStartFolder();
}

} // namespace

void SettingsPage::backUpToChosenFile()
{
    // Beside the dated backups, named for the installation and the day.
    data::Connection& working = *DataModule::shared().connection();
    const QString path = widgets::chooseSaveFile(
        QStringLiteral("备份数据库"), kDatabaseFilter, QStringLiteral(".mdb"), backupStartFolder(working),
        data::datedFileName(data::installationName(working), QStringLiteral("数据备份")) + QStringLiteral(".mdb"));
    // An empty path means the chooser was cancelled.
    if (path.isEmpty())
        return;
    try {
        widgets::writeBackupShowingProgress(this, working.path(), data::databasePassword(), path);
    } catch (const data::BackupError& e) {
        widgets::showMessage(QStringLiteral("备份数据库失败：%1").arg(e.message()), widgets::MessageIcon::Error);
        return;
    }
    widgets::showMessage(QStringLiteral("数据库已备份到 %1").arg(path), widgets::MessageIcon::Information);
}

void SettingsPage::restoreFromChosenFile()
{
    data::Connection& working = *DataModule::shared().connection();
    const QString path = widgets::chooseOpenFile(QStringLiteral("从备份恢复数据库"), kDatabaseFilter,
                                                 QStringLiteral(".mdb"), backupStartFolder(working));
    if (path.isEmpty())
        return;
    const QString databasePath = QFileInfo(working.path()).absoluteFilePath();
    const QString password = data::databasePassword();
    // Told before anything is asked or closed: another program keeps the database.
    if (const QString blocked = data::restoreBlockedBy(databasePath); !blocked.isEmpty()) {
        widgets::showMessage(blocked, widgets::MessageIcon::Error);
        return;
    }
    QString staged;
    try {
        // The copy and its integrity check take a while on a large file: the window repaints.
        widgets::runInBackground(this, QStringLiteral("正在检查备份文件…"), [&](const widgets::WorkProgress&) {
            // The file must hold the schema this program makes: the delivered database's.
            std::unique_ptr<data::Connection> delivered;
            try {
                // A failure to open the delivered database becomes a BackupError, so the catch
                // below reports it like any other check failure.
                delivered = data::Connection::open(data::deliveredDatabasePath(), password);
            } catch (const data::EngineError& e) {
                throw data::BackupError(QStringLiteral("无法检查备份文件：%1。数据库没有改变。").arg(e.message()));
            }
            // The staged copy is kept in staged, to be installed or discarded below.
            staged = data::stageRestore(databasePath, path, password, delivered.get());
        });
    } catch (const data::BackupError& e) {
        widgets::showMessage(e.message(), widgets::MessageIcon::Error);
        return;
    }
    const QString question = QStringLiteral("备份文件 %1 通过了检查。\n要用它替换当前的数据库吗？\n\n"
                                            "当前的数据库会先备份到“备份”文件夹。恢复后所有页面都会关闭，"
                                            "程序回到首页，显示恢复后的数据。")
                                 .arg(path);
    bool pagesMayClose = widgets::askYesNo(question, widgets::MessageIcon::Warning);
    // Every open page is asked in turn, and only while the answer is still yes: once the user says
    // no or one page refuses, the rest are not asked.
    for (BasePage* page : openPages()) {
        if (pagesMayClose && !page->canClose())
            pagesMayClose = false;
    }
    if (!pagesMayClose) {
        // The staged copy is dropped and the database stays open and unchanged.
        data::discardRestore(staged);
        return;
    }
    // The program lets its own lock go; the restore takes it whole, keeps the database as
    // it is and replaces it, or changes nothing.
    closeEveryPage();
    // Closed after the pages, whose queries use this connection.
    DataModule::shared().close();
    QString previous;
    QString failure;
    try {
        widgets::runInBackground(this, QStringLiteral("正在恢复数据…"), [&](const widgets::WorkProgress&) {
            previous = data::installRestore(staged, databasePath, password);
        });
    } catch (const data::BackupError& e) {
        // The failure is kept and reported after the database is reopened, so the program has a
        // database again either way.
        failure = e.message();
    }
    // Reopens whether or not the install succeeded; any open errors are shown after the result
    // message.
    const QStringList openErrors = DataModule::shared().open(databasePath, password);
    showHomePage();
    if (failure.isEmpty())
        widgets::showMessage(
            QStringLiteral("数据库已从 %1 恢复。\n恢复前的数据库已备份为 %2。\n所有页面已关闭，请重新打开要用的页面。")
                .arg(path, previous),
            widgets::MessageIcon::Information);
    else
        widgets::showMessage(QStringLiteral("恢复失败：%1").arg(failure), widgets::MessageIcon::Error);
    for (const QString& message : openErrors)
        widgets::showMessage(message, widgets::MessageIcon::Error);
    // The settings shown here are those of the database that was replaced.
    closeDialog(false);
}

void SettingsPage::closeDialog(bool accepted)
{
    // Does nothing unless the page's window is a QDialog.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        accepted ? dialog->accept() : dialog->reject();
}

} // namespace qvr
