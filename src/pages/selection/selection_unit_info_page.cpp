/*
 * Shows and edits the selection department's contact record, next to the department's name looked
 * up from the settings table. Two queries feed the page: the contact query is bound through its
 * data source to eight editable text fields, and the department query to one read-only field. The
 * save and cancel actions submit or revert the contact query, and they are enabled only while that
 * query is editing. Their state is re-checked each time the query's state changes. Closing with
 * pending edits goes through settleUnsavedWork, which can save, discard or keep the page open.
 */
#include "selection_unit_info_page.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/message_box.h"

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
    m_contactQuery = new Query(DataModule::shared().connection(), this);
    m_contactQuery->openAtSetUp = true;
    m_contactQuery->setSql(QStringLiteral("SELECT * \nFROM 遴选单位信息"));
    // The stamp is hooked to the query rather than to saveContact, so the year and department are
    // set on whichever path ends in a submit, the close prompt included.
    m_contactQuery->beforeSubmit = [this](DataSet&) { stampYearAndDepartment(); };
    m_contactSource = new data::DataSource(m_contactQuery, this);

    m_departmentQuery = new Query(DataModule::shared().connection(), this);
    m_departmentQuery->openAtSetUp = true;
    // The setting is text and the view's key a number: compare both as text.
    m_departmentQuery->setSql(
        QStringLiteral("SELECT 视图省市部委.名称\n"
                       "FROM 下发系统设置\n"
                       "LEFT JOIN 视图省市部委 ON CAST(视图省市部委.ID AS TEXT) = CAST(下发系统设置.值 AS TEXT)\n"
                       "WHERE 下发系统设置.字段 = :key"));
    // The parameter picks the settings row that holds the department ID. If the view has no
    // matching ID, the LEFT JOIN still yields that row, with a null name.
    m_departmentQuery->setParam(QStringLiteral("key"), QStringLiteral("遴选部门ID"));
    m_departmentSource = new data::DataSource(m_departmentQuery, this);
    // The department source never starts an edit on its own; its one editor is read-only.
    m_departmentSource->setAutoEdit(false);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("遴选单位信息"), this);
    auto* grid = new QGridLayout(group);
    m_departmentEdit = new DBTextEdit(group);
    m_departmentEdit->setObjectName(QStringLiteral("departmentEdit"));
    m_departmentEdit->setReadOnly(true);
    m_departmentEdit->setDataBinding(m_departmentSource, QStringLiteral("名称"));
    grid->addWidget(new QLabel(QStringLiteral("遴选部门"), group), 0, 0);
    grid->addWidget(m_departmentEdit, 0, 1, 1, 3);

    // Label and column name are the same for every contact field.
    const struct {
        const char* column;
        DBTextEdit** edit;
        const char* editName;
    } rows[][2] = {{{"联系人", &m_contactEdit, "contactEdit"}, {"单位名称", &m_unitNameEdit, "unitNameEdit"}},
                   {{"固定电话", &m_phoneEdit, "phoneEdit"}, {"手机", &m_mobileEdit, "mobileEdit"}},
                   {{"电子邮箱", &m_emailEdit, "emailEdit"}, {"传真", &m_faxEdit, "faxEdit"}},
                   {{"邮政编码", &m_postcodeEdit, "postcodeEdit"}, {"通讯地址", &m_addressEdit, "addressEdit"}}};
    // Row 0 holds the department, so the contact pairs start at row 1. For example, the third pair
    // puts 电子邮箱 at columns 0–1 and 传真 at columns 2–3 of row 3. After the loop, row is 5, where the
    // buttons go.
    int row = 1;
    for (const auto& pair : rows) {
        int column = 0;
        for (const auto& cell : pair) {
            // The column names are Chinese and need UTF-8, while the object names are plain ASCII
            // and go through fromLatin1.
            const QString name = QString::fromUtf8(cell.column);
            *cell.edit = new DBTextEdit(group);
            (*cell.edit)->setObjectName(QString::fromLatin1(cell.editName));
            (*cell.edit)->setDataBinding(m_contactSource, name);
            grid->addWidget(new QLabel(name, group), row, column);
            grid->addWidget(*cell.edit, row, column + 1);
            column += 2;
        }
        ++row;
    }

    m_saveAction = new Action(QStringLiteral("确定"), 0, this);
    m_cancelAction = new Action(QStringLiteral("取消"), 1, this);
    m_saveAction->whenTriggered([this] { saveContact(); });
    m_cancelAction->whenTriggered([this] { cancelContactEdit(); });
    for (Action* action : {m_saveAction, m_cancelAction}) {
        // Both actions share one rule: they are usable only while the contact record has an edit
        // in progress.
        action->enabledWhen([this] { return m_contactQuery->isEditing(); });
        action->watch(m_contactQuery, &DataSet::stateChanged);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* saveButton = new ActionButton(m_saveAction, group);
    auto* cancelButton = new ActionButton(m_cancelAction, group);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancelButton);
    grid->addLayout(buttons, row, 0, 1, 4);
    // The page's Save and Cancel keys fire the same actions as the buttons.
    bindKey(PageKey::Save, m_saveAction);
    bindKey(PageKey::Cancel, m_cancelAction);

    layout->addWidget(group);
    layout->addStretch();
}

void SelectionUnitInfoPage::setUp()
{
    // Both queries are flagged openAtSetUp in the constructor, so both open here, after the base
    // setup has run.
    BasePage::setUp();
    for (Query* query : {m_contactQuery, m_departmentQuery})
        if (query->openAtSetUp)
            query->open();
}

void SelectionUnitInfoPage::stampYearAndDepartment()
{
    m_contactQuery->field(QStringLiteral("增选年度"))
        .setValue(DataModule::shared().setting(QStringLiteral("提名年份")));
    m_contactQuery->field(QStringLiteral("遴选部门ID"))
        .setValue(DataModule::shared().setting(QStringLiteral("遴选部门ID")));
}

void SelectionUnitInfoPage::saveContact()
{
    m_contactQuery->submit();
}

void SelectionUnitInfoPage::cancelContactEdit()
{
    m_contactQuery->revert();
}

bool SelectionUnitInfoPage::hasUnsavedChanges()
{
    // Posts what is typed in the editors into the record first, so that an edit not yet posted
    // still shows up in isEditing.
    m_contactQuery->updateRecord();
    return m_contactQuery->isEditing();
}

bool SelectionUnitInfoPage::canClose()
{
    // Closes without asking when nothing is pending. The save callback reports success only if the
    // submit left the query out of edit state. A submit that fails keeps the query editing, so the
    // page stays open.
    return !hasUnsavedChanges()
        || settleUnsavedWork(
            QStringLiteral("遴选单位信息尚未保存，要继续吗？"),
            [this] {
                saveContact();
                return !m_contactQuery->isEditing();
            },
            [this] { cancelContactEdit(); });
}

} // namespace qvr
