/*
 * Builds the page that lists candidates not marked deleted. A query over 候选人, with the proposed
 * division shown by name, feeds a grid, and three actions add, edit and delete. Add and edit hand
 * over to main-window pages by name; edit passes the current row's ID. Delete only flags the row
 * and reopens the query. Edit and delete are enabled only while the list has rows and focus is on
 * the grid or on their own buttons.
 */
#include "candidate_list_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "shell/main_window.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

void addDivisionLookup(Query& query)
{
    // The lookup matches the row's 拟提名学部ID against ID in the shared valid-divisions query and
    // shows that row's 名称.
    query.addLookupField(QStringLiteral("拟提名学部"),
                         {QStringLiteral("拟提名学部ID"), &DataModule::shared().validDivisionsQuery(), QStringLiteral("ID"),
                          QStringLiteral("名称")},
                         50);
}

CandidateListPage::CandidateListPage(QWidget* parent) : BasePage(parent)
{
    QueryCandList = new Query(DataModule::shared().connection(), this);
    // Deleted candidates stay in the table with 是否删除 set to '是' and are filtered out here.
    QueryCandList->setSql(QStringLiteral("SELECT *\nFROM 候选人\nWHERE 是否删除='否'"));
    addDivisionLookup(*QueryCandList);
    DSCandList = new data::DataSource(QueryCandList, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("候选人列表"), this);
    auto* groupLayout = new QVBoxLayout(group);
    DBGrid1 = new DBGrid(group);
    DBGrid1->setDataSource(DSCandList);
    groupLayout->addWidget(DBGrid1);
    layout->addWidget(group, 1);

    ActionAdd = new Action(QStringLiteral("新增"), 2, this);
    ActionEdit = new Action(QStringLiteral("编辑"), 10, this);
    ActionDelete = new Action(QStringLiteral("删除"), 3, this);
    ActionAdd->onExecute = [this] { ActionAddExecute(); };
    ActionEdit->onExecute = [this] { ActionEditExecute(); };
    ActionDelete->onExecute = [this] { ActionDeleteExecute(); };
    ActionEdit->onUpdate = [this](Action& a) { ActionEditUpdate(a); };
    // Delete uses the same enabling rule as edit.
    ActionDelete->onUpdate = [this](Action& a) { ActionEditUpdate(a); };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(ActionAdd, this));
    BtnEdit = new ActionButton(ActionEdit, this);
    BtnDelete = new ActionButton(ActionDelete, this);
    buttons->addWidget(BtnEdit);
    buttons->addWidget(BtnDelete);
    layout->addLayout(buttons);
    // Double-clicking any cell opens the current row, as the edit action does.
    DBGrid1->onDoubleClick = [this](int, int) { ActionEditExecute(); };
}

void CandidateListPage::setUp()
{
    BasePage::setUp();
    QueryCandList->open();
    DBGrid1->setColumns(columnsInCharacters(*this, {{"姓名", 10}, {"性别", 0}, {"出生日期", 10}, {"证件类型", 0},
                                                     {"证件号码", 18}, {"拟提名学部", 28}}));
}

void CandidateListPage::ActionAddExecute()
{
    // With no main window the action does nothing.
    if (MainWindow::instance())
        MainWindow::instance()->openPage(QStringLiteral("新增候选人"), 0, false);
}

void CandidateListPage::ActionEditExecute()
{
    // An empty list has no current row to read an ID from.
    if (QueryCandList->isEmpty())
        return;
    // The ID is narrowed to int to serve as the page tag.
    const int id = int(QueryCandList->fieldByName(QStringLiteral("ID")).asInteger());
    if (MainWindow::instance())
        MainWindow::instance()->openPage(QStringLiteral("编辑候选人"), id, false);
}

void CandidateListPage::ActionDeleteExecute()
{
    if (askYesNo(QStringLiteral("是否确认删除此候选人？"), MessageIcon::Warning)) {
        // The row is flagged rather than removed: 是否删除 becomes '是', and closing and reopening
        // re-runs the statement, whose filter then leaves the row out of the grid.
        QueryCandList->edit();
        QueryCandList->fieldByName(QStringLiteral("是否删除")).setValue(QStringLiteral("是"));
        QueryCandList->post();
        QueryCandList->close();
        QueryCandList->open();
    }
    // Focus goes back to the grid whether or not the deletion was confirmed, so the rule in
    // ActionEditUpdate keeps edit and delete enabled.
    DBGrid1->setFocus();
}

void CandidateListPage::ActionEditUpdate(Action& action)
{
    // The buttons count as well as the grid: a click moves focus onto a button, and without this
    // the action would disable itself at that moment.
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus == DBGrid1 || focus == BtnEdit || focus == BtnDelete;
    action.setEnabled(QueryCandList->active() && !QueryCandList->isEmpty() && focused);
}

} // namespace qvr
