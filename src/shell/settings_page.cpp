#include "settings_page.h"

#include "main_window.h"
#include "role_rule.h"

#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/data_module.h"
#include "widgets/action.h"
#include "widgets/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;
using data::Query;

SettingsPage::SettingsPage(QWidget* parent) : BasePage(parent)
{
    setFixedWidth(480);
    auto* layout = new QVBoxLayout(this);

    auto* nomination = new QGroupBox(QStringLiteral("提名设置"), this);
    auto* nominationLayout = new QGridLayout(nomination);
    m_yearEdit = new QLineEdit(nomination);
    m_yearEdit->setObjectName(QStringLiteral("yearEdit"));
    m_yearEdit->setReadOnly(true);
    m_yearEdit->setFixedWidth(60);
    m_channelList = new QComboBox(nomination);
    m_channelList->setObjectName(QStringLiteral("channelList"));
    m_channelList->setFixedWidth(120);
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
    layout->addWidget(nomination);

    auto* unit = new QGroupBox(QStringLiteral("具体提名单位（请提名单位负责人填写以下信息：）"), this);
    auto* unitLayout = new QFormLayout(unit);
    m_unitNameEdit = new QLineEdit(unit);
    m_unitNameEdit->setObjectName(QStringLiteral("unitNameEdit"));
    m_unitNameEdit->setFixedWidth(300);
    m_unitHeadEdit = new QLineEdit(unit);
    m_unitHeadEdit->setObjectName(QStringLiteral("unitHeadEdit"));
    m_unitHeadEdit->setFixedWidth(121);
    m_materialCheckerEdit = new QLineEdit(unit);
    m_materialCheckerEdit->setObjectName(QStringLiteral("materialCheckerEdit"));
    m_materialCheckerEdit->setFixedWidth(121);
    unitLayout->addRow(QStringLiteral("单位名称"), m_unitNameEdit);
    unitLayout->addRow(QStringLiteral("单位负责人"), m_unitHeadEdit);
    unitLayout->addRow(QStringLiteral("资料审查负责人"), m_materialCheckerEdit);
    layout->addWidget(unit);

    m_saveAction = new widgets::Action(QStringLiteral("保存"), 0, this);
    m_applyToDataAction = new widgets::Action(QStringLiteral("应用到已有数据"), 10, this);
    m_cancelAction = new widgets::Action(QStringLiteral("取消"), 1, this);
    m_saveAction->onExecute = [this] { save(); };
    m_applyToDataAction->onExecute = [this] { applyToData(); };
    m_cancelAction->onExecute = [] {};
    // "保存" stores and applies to the existing data, then closes with an OK result.
    auto* saveAndApply = new widgets::Action(QStringLiteral("保存"), 0, this);
    saveAndApply->onExecute = [this] {
        closeDialog(true);
        m_applyToDataAction->execute();
    };
    auto* cancel = new widgets::Action(QStringLiteral("取消"), 1, this);
    cancel->onExecute = [this] {
        m_cancelAction->execute();
        closeDialog(false);
    };
    auto* saveButton = new widgets::ActionButton(saveAndApply, this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    auto* cancelButton = new widgets::ActionButton(cancel, this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    layout->addLayout(buttons);

    connect(m_channelList, &QComboBox::currentIndexChanged, this,
            [this] { widgets::runGuarded([this] { showDepartmentsOfChannel(); }); });
    connect(m_namedUnitCheck, &QCheckBox::toggled, this, [this] { enableUnitFields(); });
}

void SettingsPage::setUp()
{
    BasePage::setUp();
    const int channel = settingAsInteger(QStringLiteral("遴选部门类别ID"));
    const int namedUnit = settingAsInteger(QStringLiteral("是否提名单位"));
    m_namedUnitCheck->setChecked(namedUnit > 0);
    enableUnitFields();
    m_yearEdit->setText(DataModule::shared().setting(QStringLiteral("提名年份")));

    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(QStringLiteral("SELECT * FROM 字典提名渠道 ORDER BY 编码"));
    temp.open();
    int selected = -1;
    {
        const QSignalBlocker blocker(m_channelList);
        m_channelList->clear();
        for (; !temp.eof(); temp.next()) {
            const int id = int(temp.fieldByName(QStringLiteral("ID")).asInteger());
            m_channelList->addItem(temp.fieldByName(QStringLiteral("名称")).asString(), id);
            if (id == channel)
                selected = m_channelList->count() - 1;
        }
        m_channelList->setCurrentIndex(selected >= 0 ? selected : (m_channelList->count() > 0 ? 0 : -1));
    }
    temp.close();
    showDepartmentsOfChannel();

    m_unitNameEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位名称")));
    m_unitHeadEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位负责人")));
    m_materialCheckerEdit->setText(DataModule::shared().setting(QStringLiteral("提名单位材料审查负责人")));
}

int SettingsPage::chosenChannel() const
{
    return m_channelList->currentIndex() >= 0 ? m_channelList->currentData().toInt() : 0;
}

void SettingsPage::showDepartmentsOfChannel()
{
    m_departmentList->clear();
    const int channel = chosenChannel();
    const bool departments = channel != 1;
    m_namedUnitCheck->setEnabled(departments);
    m_departmentList->setEnabled(departments);
    for (QLineEdit* box : {m_unitNameEdit, m_unitHeadEdit, m_materialCheckerEdit})
        box->setEnabled(departments && m_namedUnitCheck->isChecked());
    if (!departments)
        return;
    const int department = settingAsInteger(QStringLiteral("遴选部门ID"));
    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(QStringLiteral("SELECT * FROM 视图省市部委  WHERE 提名渠道ID=%1 ORDER BY 编码").arg(channel));
    temp.open();
    for (; !temp.eof(); temp.next()) {
        const int id = int(temp.fieldByName(QStringLiteral("ID")).asInteger());
        m_departmentList->addItem(temp.fieldByName(QStringLiteral("名称")).asString(), id);
        if (id == department)
            m_departmentList->setCurrentIndex(m_departmentList->count() - 1);
    }
    temp.close();
    if (m_departmentList->currentIndex() < 0 && m_departmentList->count() > 0)
        m_departmentList->setCurrentIndex(0);
}

void SettingsPage::enableUnitFields()
{
    const bool on = m_namedUnitCheck->isChecked() && m_namedUnitCheck->isEnabled();
    for (QLineEdit* box : {m_unitNameEdit, m_unitHeadEdit, m_materialCheckerEdit})
        box->setEnabled(on);
}

void SettingsPage::saveSettings()
{
    const int channel = chosenChannel();
    int department = -1;
    QString name, inCharge, checker;
    QString unitFlag = QStringLiteral("0");
    if (channel != 1) {
        department = m_departmentList->currentIndex() >= 0 ? m_departmentList->currentData().toInt() : 0;
        name = m_unitNameEdit->text();
        inCharge = m_unitHeadEdit->text();
        checker = m_materialCheckerEdit->text();
        unitFlag = m_namedUnitCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    DataModule::shared().setSetting(QStringLiteral("遴选部门类别ID"), QString::number(channel));
    DataModule::shared().setSetting(QStringLiteral("遴选部门ID"), QString::number(department));
    const QVariantMap stored{{QStringLiteral("dept"), settingAsInteger(QStringLiteral("遴选部门ID"))}};
    DataModule::shared().connection()->execute(QStringLiteral("UPDATE 遴选委员会 SET 遴选部门ID=:dept"), stored);
    DataModule::shared().connection()->execute(QStringLiteral("UPDATE 遴选单位信息 SET 遴选部门ID=:dept"), stored);
    DataModule::shared().setSetting(QStringLiteral("是否提名单位"), unitFlag);
    DataModule::shared().setSetting(QStringLiteral("提名单位名称"), name);
    DataModule::shared().setSetting(QStringLiteral("提名单位负责人"), inCharge);
    DataModule::shared().setSetting(QStringLiteral("提名单位材料审查负责人"), checker);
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
        DataModule::shared().settingsQuery().refresh();
        throw;
    }
}

} // namespace

void SettingsPage::save()
{
    inOneTransaction([this] { saveSettings(); });
    if (MainWindow::instance())
        MainWindow::instance()->applyRoleToNavigation();
}

void SettingsPage::applyToData()
{
    const int channel = chosenChannel();
    if (channel != 1 && m_namedUnitCheck->isChecked()) {
        if (widgets::askYesNo(QStringLiteral("您确定提名途径及具体提名单位信息应用到所有候选人？"),
                              widgets::MessageIcon::Warning)) {
            inOneTransaction([this] {
                saveSettings();
                DataModule::shared().connection()->execute(
                    QStringLiteral("UPDATE 候选人 SET 提名渠道ID=:channel, 遴选部门ID=:dept, 提名单位名称=:name, "
                                   "提名单位负责人=:inCharge, 提名单位材料审查负责人=:checker"),
                    {{QStringLiteral("channel"), settingAsInteger(QStringLiteral("遴选部门类别ID"))},
                     {QStringLiteral("dept"), settingAsInteger(QStringLiteral("遴选部门ID"))},
                     {QStringLiteral("name"), DataModule::shared().setting(QStringLiteral("提名单位名称"))},
                     {QStringLiteral("inCharge"), DataModule::shared().setting(QStringLiteral("提名单位负责人"))},
                     {QStringLiteral("checker"), DataModule::shared().setting(QStringLiteral("提名单位材料审查负责人"))}});
            });
        }
    } else {
        inOneTransaction([this] {
            saveSettings();
            DataModule::shared().connection()->execute(QStringLiteral("UPDATE 候选人 SET 提名渠道ID=:channel, 遴选部门ID=:dept "),
                                              {{QStringLiteral("channel"), settingAsInteger(QStringLiteral("遴选部门类别ID"))},
                                               {QStringLiteral("dept"), settingAsInteger(QStringLiteral("遴选部门ID"))}});
        });
    }
    if (MainWindow::instance())
        MainWindow::instance()->applyRoleToNavigation();
}

void SettingsPage::closeDialog(bool accepted)
{
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        accepted ? dialog->accept() : dialog->reject();
}

} // namespace qvr
