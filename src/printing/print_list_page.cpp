#include "print_list_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/global_data.h"
#include "printing/candidate_list.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QHBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

TPagePrintList::TPagePrintList(QWidget* parent)
    : TCandidatePickPage(QStringLiteral("候选人列表（按住Ctrl键可进行多选操作）"), parent)
{
    QueryCandList = new Query(GlobalData->connection(), this);
    QueryCandList->setSql(QStringLiteral("SELECT *\n  FROM 候选人\n WHERE 是否删除='否'"));
    QueryCandList->addLookupField(QStringLiteral("拟提名学部"),
                                  {QStringLiteral("拟提名学部ID"), &GlobalData->QueryAllDepartment, QStringLiteral("ID"),
                                   QStringLiteral("名称")},
                                  50);
    DSCandList->setDataSet(QueryCandList);
    ActionPrint = new Action(QStringLiteral("打印"), -1, this);
    ActionPrint->onExecute = [this] { runGuarded([this] { ActionPrintExecute(); }); };
    ActionPrint->onUpdate = [this](Action& a) { a.setEnabled(selectedCount() > 0); };
    m_buttons->addWidget(new ActionButton(ActionPrint, this));
}

void TPagePrintList::Create()
{
    TBasePage::Create();
    QueryCandList->open();
    DBGrid1->setColumns(
        columnsInCharacters(*this, {{"姓名", 20}, {"证件类型", 10}, {"证件号码", 18}, {"性别", 4}, {"拟提名学部", 24}}, true));
}

void TPagePrintList::ActionPrintExecute()
{
    QList<qint64> ids;
    for (const QVariant& id : selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    if (ids.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    m_lastOutput = printing::printCandidateList(*GlobalData->connection(), ids);
}

} // namespace qvr
