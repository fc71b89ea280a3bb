/*
 * Lists the candidates whose 是否删除 is '否' and exports the selected ones to an exchange file. The
 * constructor builds the candidate query, with the nominating department's name looked up, and an
 * export action that is enabled only while something is selected. Create opens the query and lays
 * out the grid. ActionSaveExecute asks for a path, gathers the selected IDs and hands them to
 * ExchangeWriter under a progress window, turning its errors into messages.
 */
#include "send_page.h"

#include "exchange_writer.h"

#include "candidate/candidate_list_page.h"
#include "data/database_files.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/global_data.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"
#include "widgets/progress.h"

#include <QHBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

TPageSend::TPageSend(QWidget* parent)
    : TCandidatePickPage(QStringLiteral("候选人列表（按住Ctrl键可进行多选操作）"), parent)
{
    QueryCandList = new Query(GlobalData->connection(), this);
    QueryCandList->setSql(QStringLiteral("SELECT *\n  FROM 候选人\n WHERE 是否删除='否'"));
    // The shown department name comes from matching 拟提名学部ID against ID in the department query and
    // taking its 名称.
    QueryCandList->addLookupField(QStringLiteral("拟提名学部"),
                                  {QStringLiteral("拟提名学部ID"), &GlobalData->QueryAllDepartment, QStringLiteral("ID"),
                                   QStringLiteral("名称")},
                                  50);
    DSCandList->setDataSet(QueryCandList);
    ActionSave = new Action(QStringLiteral("导出"), -1, this);
    ActionSave->onExecute = [this] { ActionSaveExecute(); };
    // Re-evaluated on update, so export stays disabled with nothing selected and the writer is
    // never handed an empty ID list from here.
    ActionSave->onUpdate = [this](Action& a) { a.setEnabled(selectedCount() > 0); };
    m_buttons->addWidget(new ActionButton(ActionSave, this));
}

void TPageSend::Create()
{
    TBasePage::Create();
    // The query is opened only here, after the base page's setup, not in the constructor.
    QueryCandList->open();
    // Widths are in characters, for name, ID type, ID number, sex and the looked-up department.
    DBGrid1->setColumns(
        columnsInCharacters(*this, {{"姓名", 20}, {"证件类型", 10}, {"证件号码", 18}, {"性别", 4}, {"拟提名学部", 24}}, true));
}

void TPageSend::ActionSaveExecute()
{
    const QString path = chooseSaveFile(QStringLiteral("导出数据到文件"),
                                        QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*"), QStringLiteral(".mdb"));
    // An empty path means the dialog was dismissed, so nothing is written.
    if (path.isEmpty())
        return;
    QList<qint64> ids;
    for (const QVariant& id : selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    ProgressWindow progress(this, QStringLiteral("正在导出数据……"), int(ids.size()));
    try {
        // The writer lives only for this call; it reads the shared connection and keys the new
        // file with the database password.
        exchange::ExchangeWriter(*GlobalData->connection(), databasePassword()).write(path, ids, progress.callback());
    } catch (const exchange::ExchangeCancelled&) {
        // Cancelling from the progress window ends silently, with no message.
        return;
    } catch (const exchange::ExchangeError& e) {
        // The writer's messages are already meant for display, so they are shown unchanged.
        showMessage(e.message(), MessageIcon::Error);
        return;
    }
    showMessage(QStringLiteral("数据导出成功"), MessageIcon::Information);
}

} // namespace qvr
