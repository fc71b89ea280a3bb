/*
 * Builds a page for editing the selection department's contact record. The editable query is bound
 * to eight text editors and is the only one written. A second, read-only query shows the
 * department's name, looked up from the stored department-ID setting. Before each post the record
 * is stamped with the nomination year and department ID from settings. OK posts the edit and
 * Cancel discards it, and both are enabled only while the record is being edited. setUp() opens
 * the queries.
 */
#include "selection_unit_info_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

SelectionUnitInfoPage::SelectionUnitInfoPage(QWidget* parent) : BasePage(parent)
{
    QueryCommInfo = new Query(DataModule::shared().connection(), this);
    // A tag of 1 marks the query for opening in setUp().
    QueryCommInfo->tag = 1;
    QueryCommInfo->setSql(QStringLiteral("SELECT * \nFROM 遴选单位信息"));
    QueryCommInfo->beforePost = [this](DataSet&) { QueryCommInfoBeforePost(); };
    DSCommInfo = new data::DataSource(QueryCommInfo, this);

    QueryDep = new Query(DataModule::shared().connection(), this);
    QueryDep->tag = 1;
    // The setting is text and the view's key a number: compare both as text.
    QueryDep->setSql(QStringLiteral("SELECT 视图省市部委.名称\n"
                                    "FROM 下发系统设置\n"
                                    "LEFT JOIN 视图省市部委 ON CAST(视图省市部委.ID AS TEXT) = CAST(下发系统设置.值 AS TEXT)\n"
                                    "WHERE 下发系统设置.字段 = :key"));
    // Only the settings row for the department ID takes part in the join.
    QueryDep->setParam(QStringLiteral("key"), QStringLiteral("遴选部门ID"));
    DSDep = new data::DataSource(QueryDep, this);
    DSDep->setAutoEdit(false);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("遴选单位信息"), this);
    auto* grid = new QGridLayout(group);
    cxDBTextEdit8 = new DBTextEdit(group);
    cxDBTextEdit8->setReadOnly(true);
    cxDBTextEdit8->setDataBinding(DSDep, QStringLiteral("名称"));
    grid->addWidget(new QLabel(QStringLiteral("遴选部门"), group), 0, 0);
    grid->addWidget(cxDBTextEdit8, 0, 1, 1, 3);

    // Label and column name are the same for every contact field.
    const struct {
        const char* column;
        DBTextEdit** edit;
    } rows[][2] = {{{"联系人", &TEContact}, {"单位名称", &TEUnitName}},
                   {{"固定电话", &TEPhone}, {"手机", &TEMobile}},
                   {{"电子邮箱", &TEEmail}, {"传真", &TEFax}},
                   {{"邮政编码", &TEPostcode}, {"通讯地址", &TEAddress}}};
    // Row 0 holds the department. Each pair fills one grid row, with labels at columns 0 and 2 and
    // editors at 1 and 3. The four pairs use rows 1 to 4, so the buttons land on row 5.
    int row = 1;
    for (const auto& pair : rows) {
        int column = 0;
        for (const auto& cell : pair) {
            const QString name = QString::fromUtf8(cell.column);
            *cell.edit = new DBTextEdit(group);
            (*cell.edit)->setDataBinding(DSCommInfo, name);
            grid->addWidget(new QLabel(name, group), row, column);
            grid->addWidget(*cell.edit, row, column + 1);
            column += 2;
        }
        ++row;
    }

    ActionOK = new Action(QStringLiteral("确定"), 0, this);
    ActionCancel = new Action(QStringLiteral("取消"), 1, this);
    ActionOK->onExecute = [this] { ActionOKExecute(); };
    ActionCancel->onExecute = [this] { ActionCancelExecute(); };
    ActionOK->onUpdate = [this](Action& a) { ActionOKUpdate(a); };
    // Cancel shares OK's update handler, so the two are enabled and disabled together.
    ActionCancel->onUpdate = [this](Action& a) { ActionOKUpdate(a); };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    BtnSave = new ActionButton(ActionOK, group);
    BtnCancel = new ActionButton(ActionCancel, group);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    grid->addLayout(buttons, row, 0, 1, 4);

    layout->addWidget(group);
    layout->addStretch();
}

void SelectionUnitInfoPage::setUp()
{
    BasePage::setUp();
    for (Query* query : {QueryCommInfo, QueryDep})
        if (query->tag == 1)
            query->open();
}

void SelectionUnitInfoPage::QueryCommInfoBeforePost()
{
    // Both values are read from settings at every post, so the saved record always carries the
    // current year and department.
    QueryCommInfo->fieldByName(QStringLiteral("增选年度")).setValue(DataModule::shared().setting(QStringLiteral("提名年份")));
    QueryCommInfo->fieldByName(QStringLiteral("遴选部门ID")).setValue(DataModule::shared().setting(QStringLiteral("遴选部门ID")));
}

void SelectionUnitInfoPage::ActionOKExecute()
{
    QueryCommInfo->post();
}

void SelectionUnitInfoPage::ActionCancelExecute()
{
    QueryCommInfo->cancel();
}

void SelectionUnitInfoPage::ActionOKUpdate(Action& action)
{
    // Outside edit mode there is nothing to post or cancel.
    action.setEnabled(QueryCommInfo->isEditing());
}

} // namespace qvr
