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
    TEYear = new QLineEdit(nomination);
    TEYear->setReadOnly(true);
    TEYear->setFixedWidth(60);
    CBSelectChannel = new QComboBox(nomination);
    CBSelectChannel->setFixedWidth(120);
    CBSelectDept = new QComboBox(nomination);
    chkNamedUnit = new QCheckBox(QStringLiteral("是否为具体提名单位"), nomination);
    nominationLayout->addWidget(new QLabel(QStringLiteral("提名年度"), nomination), 0, 0);
    nominationLayout->addWidget(TEYear, 0, 1);
    nominationLayout->addWidget(new QLabel(QStringLiteral("提名途径"), nomination), 0, 2);
    nominationLayout->addWidget(CBSelectChannel, 0, 3);
    nominationLayout->addWidget(new QLabel(QStringLiteral("遴选部门"), nomination), 1, 0);
    nominationLayout->addWidget(CBSelectDept, 1, 1, 1, 3);
    nominationLayout->setRowMinimumHeight(2, 20);
    nominationLayout->addWidget(chkNamedUnit, 3, 0, 1, 4);
    layout->addWidget(nomination);

    auto* unit = new QGroupBox(QStringLiteral("具体提名单位（请提名单位负责人填写以下信息：）"), this);
    auto* unitLayout = new QFormLayout(unit);
    TENamedUnitName = new QLineEdit(unit);
    TENamedUnitName->setFixedWidth(300);
    TENamedUnitInCharge = new QLineEdit(unit);
    TENamedUnitInCharge->setFixedWidth(121);
    TENamedUnitMaterialInCharge = new QLineEdit(unit);
    TENamedUnitMaterialInCharge->setFixedWidth(121);
    unitLayout->addRow(QStringLiteral("单位名称"), TENamedUnitName);
    unitLayout->addRow(QStringLiteral("单位负责人"), TENamedUnitInCharge);
    unitLayout->addRow(QStringLiteral("资料审查负责人"), TENamedUnitMaterialInCharge);
    layout->addWidget(unit);

    ActionSave = new widgets::Action(QStringLiteral("保存"), 0, this);
    ActionApplyToData = new widgets::Action(QStringLiteral("应用到已有数据"), 10, this);
    ActionCancel = new widgets::Action(QStringLiteral("取消"), 1, this);
    ActionSave->onExecute = [this] { ActionSaveExecute(); };
    ActionApplyToData->onExecute = [this] { ActionApplyToDataExecute(); };
    ActionCancel->onExecute = [] {};
    // "保存" stores and applies to the existing data, then closes with an OK result.
    auto* saveAndApply = new widgets::Action(QStringLiteral("保存"), 0, this);
    saveAndApply->onExecute = [this] {
        closeDialog(true);
        ActionApplyToData->execute();
    };
    auto* cancel = new widgets::Action(QStringLiteral("取消"), 1, this);
    cancel->onExecute = [this] {
        ActionCancel->execute();
        closeDialog(false);
    };
    BtnSave = new widgets::ActionButton(saveAndApply, this);
    BtnCancel = new widgets::ActionButton(cancel, this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    layout->addLayout(buttons);

    connect(CBSelectChannel, &QComboBox::currentIndexChanged, this,
            [this] { widgets::runGuarded([this] { CBSelectChannelPropertiesEditValueChanged(); }); });
    connect(chkNamedUnit, &QCheckBox::toggled, this, [this] { chkNamedUnitClick(); });
}

void SettingsPage::setUp()
{
    BasePage::setUp();
    const int channel = settingAsInteger(QStringLiteral("遴选部门类别ID"));
    const int namedUnit = settingAsInteger(QStringLiteral("是否提名单位"));
    chkNamedUnit->setChecked(namedUnit > 0);
    chkNamedUnitClick();
    TEYear->setText(DataModule::shared().setting(QStringLiteral("提名年份")));

    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(QStringLiteral("SELECT * FROM 字典提名渠道 ORDER BY 编码"));
    temp.open();
    int selected = -1;
    {
        const QSignalBlocker blocker(CBSelectChannel);
        CBSelectChannel->clear();
        for (; !temp.eof(); temp.next()) {
            const int id = int(temp.fieldByName(QStringLiteral("ID")).asInteger());
            CBSelectChannel->addItem(temp.fieldByName(QStringLiteral("名称")).asString(), id);
            if (id == channel)
                selected = CBSelectChannel->count() - 1;
        }
        CBSelectChannel->setCurrentIndex(selected >= 0 ? selected : (CBSelectChannel->count() > 0 ? 0 : -1));
    }
    temp.close();
    CBSelectChannelPropertiesEditValueChanged();

    TENamedUnitName->setText(DataModule::shared().setting(QStringLiteral("提名单位名称")));
    TENamedUnitInCharge->setText(DataModule::shared().setting(QStringLiteral("提名单位负责人")));
    TENamedUnitMaterialInCharge->setText(DataModule::shared().setting(QStringLiteral("提名单位材料审查负责人")));
}

int SettingsPage::chosenChannel() const
{
    return CBSelectChannel->currentIndex() >= 0 ? CBSelectChannel->currentData().toInt() : 0;
}

void SettingsPage::CBSelectChannelPropertiesEditValueChanged()
{
    CBSelectDept->clear();
    const int channel = chosenChannel();
    const bool departments = channel != 1;
    chkNamedUnit->setEnabled(departments);
    CBSelectDept->setEnabled(departments);
    for (QLineEdit* box : {TENamedUnitName, TENamedUnitInCharge, TENamedUnitMaterialInCharge})
        box->setEnabled(departments && chkNamedUnit->isChecked());
    if (!departments)
        return;
    const int department = settingAsInteger(QStringLiteral("遴选部门ID"));
    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(QStringLiteral("SELECT * FROM 视图省市部委  WHERE 提名渠道ID=%1 ORDER BY 编码").arg(channel));
    temp.open();
    for (; !temp.eof(); temp.next()) {
        const int id = int(temp.fieldByName(QStringLiteral("ID")).asInteger());
        CBSelectDept->addItem(temp.fieldByName(QStringLiteral("名称")).asString(), id);
        if (id == department)
            CBSelectDept->setCurrentIndex(CBSelectDept->count() - 1);
    }
    temp.close();
    if (CBSelectDept->currentIndex() < 0 && CBSelectDept->count() > 0)
        CBSelectDept->setCurrentIndex(0);
}

void SettingsPage::chkNamedUnitClick()
{
    const bool on = chkNamedUnit->isChecked() && chkNamedUnit->isEnabled();
    for (QLineEdit* box : {TENamedUnitName, TENamedUnitInCharge, TENamedUnitMaterialInCharge})
        box->setEnabled(on);
}

void SettingsPage::saveSettings()
{
    const int channel = chosenChannel();
    int department = -1;
    QString name, inCharge, checker;
    QString unitFlag = QStringLiteral("0");
    if (channel != 1) {
        department = CBSelectDept->currentIndex() >= 0 ? CBSelectDept->currentData().toInt() : 0;
        name = TENamedUnitName->text();
        inCharge = TENamedUnitInCharge->text();
        checker = TENamedUnitMaterialInCharge->text();
        unitFlag = chkNamedUnit->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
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

void SettingsPage::ActionSaveExecute()
{
    inOneTransaction([this] { saveSettings(); });
    if (MainWindow::instance())
        MainWindow::instance()->applyRoleToNavigation();
}

void SettingsPage::ActionApplyToDataExecute()
{
    const int channel = chosenChannel();
    if (channel != 1 && chkNamedUnit->isChecked()) {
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
