/*
 * Records vote counts and the department's opinion for each candidate in a chain of three linked
 * queries. The current committee group selects its candidates, and the current candidate selects
 * its companion row in 候选人补充信息. The grid of groups, the grid of candidates and the opinion box
 * follow that chain. The votes box is bound to the candidate row, and the memo to the companion
 * row. Votes typed in reach the database only through the save action. The save checks them
 * against 投票人数 of the current group, then posts the votes and the opinion inside one transaction.
 * The FSaving flag tells the candidate query's post hook whether a post comes from that save.
 */
#include "selection_opinion_page.h"
#include "grouping_mode.h"

#include "candidate/candidate_list_page.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/data_module.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;


SelectionOpinionPage::SelectionOpinionPage(QWidget* parent) : BasePage(parent)
{
    QueryCommittee = new Query(DataModule::shared().connection(), this);
    // Tag 1 marks the queries setUp opens.
    QueryCommittee->tag = 1;
    DSCommittee = new data::DataSource(QueryCommittee, this);
    DSCommittee->setAutoEdit(false);

    QueryCandlist = new Query(DataModule::shared().connection(), this);
    QueryCandlist->tag = 1;
    QueryCandlist->setSql(QStringLiteral("SELECT ID, 姓名, 性别 ,拟提名学部ID,遴选委员会UUID, 遴选得票数\n"
                                         "FROM 候选人\n"
                                         "WHERE 是否删除=:live and 遴选委员会UUID=:UUID"));
    QueryCandlist->setParam(QStringLiteral("live"), QStringLiteral("否"));
    // Candidates follow the current committee row through the :UUID parameter.
    QueryCandlist->setMasterSource(DSCommittee);
    // The grid's 拟提名学部 column is not in the statement; this call provides it.
    addDivisionLookup(*QueryCandlist);
    DSCandlist = new data::DataSource(QueryCandlist, this);
    // Candidates are only listed here, never added (a votes box typed into while the
    // group has nobody would otherwise start a new candidate row).
    QueryCandlist->beforeInsert = [](DataSet&) { throw Abort(); };
    // Votes reach the database only through the save, after the range check: a post
    // caused by moving to another row leaves them as they were.
    QueryCandlist->beforePost = [this](DataSet& ds) {
        // During the save the checked votes pass unchanged.
        if (FSaving)
            return;
        Field& votes = ds.fieldByName(QStringLiteral("遴选得票数"));
        // Any other post restores the stored value. For example, moving away after typing 9 over 5
        // leaves 5.
        votes.setValue(votes.oldValue());
    };

    QueryDetailInfo = new Query(DataModule::shared().connection(), this);
    QueryDetailInfo->setSql(QStringLiteral("select 候选人ID,遴选部门意见 \nfrom 候选人补充信息\nwhere 候选人ID=:ID"));
    // 候选人ID is the key of the companion row.
    QueryDetailInfo->setKeyFields({QStringLiteral("候选人ID")});
    QueryDetailInfo->setMasterSource(DSCandlist);
    DSDetailInfo = new data::DataSource(QueryDetailInfo, this);
    // A candidate without its companion row gets one on the first save of an opinion.
    QueryDetailInfo->beforeInsert = [this](DataSet&) {
        // With no current candidate there is nobody to attach a companion row to, so the insert is
        // refused.
        if (QueryCandlist->isEmpty())
            throw Abort();
    };
    QueryDetailInfo->beforePost = [this](DataSet& ds) {
        // A new companion row takes the current candidate's ID, which ties the opinion to that
        // candidate.
        if (ds.state() == DataSetState::Insert)
            ds.fieldByName(QStringLiteral("候选人ID")).setValue(QueryCandlist->fieldByName(QStringLiteral("ID")).value());
    };

    auto* layout = new QVBoxLayout(this);

    auto* groupCommittee = new QGroupBox(QStringLiteral("选择 遴选委员会分组"), this);
    auto* committeeLayout = new QVBoxLayout(groupCommittee);
    DBGridCommittee = new DBGrid(groupCommittee);
    DBGridCommittee->setDataSource(DSCommittee);
    DBGridCommittee->onCellClick = [this](int, int) { DBGridCommitteeCellClick(); };
    committeeLayout->addWidget(DBGridCommittee);
    layout->addWidget(groupCommittee, 1);

    auto* groupCandidates = new QGroupBox(QStringLiteral("选择 候选人"), this);
    auto* candidatesLayout = new QVBoxLayout(groupCandidates);
    DBGrid1 = new DBGrid(groupCandidates);
    DBGrid1->setDataSource(DSCandlist);
    DBGrid1->onCellClick = [this](int, int) { DBGrid1CellClick(); };
    candidatesLayout->addWidget(DBGrid1);
    layout->addWidget(groupCandidates, 2);

    GroupOpinion = new QGroupBox(QStringLiteral("遴选意见（限600字）"), this);
    auto* opinionLayout = new QVBoxLayout(GroupOpinion);
    cxDBMemo1 = new DBMemo(GroupOpinion);
    // Matches the 600-character limit stated in the box title.
    cxDBMemo1->setMaxLength(600);
    cxDBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    cxDBMemo1->setDataBinding(DSDetailInfo, QStringLiteral("遴选部门意见"));
    opinionLayout->addWidget(cxDBMemo1, 1);
    auto* votesRow = new QHBoxLayout;
    votesRow->addWidget(new QLabel(QStringLiteral("遴选得票数"), GroupOpinion));
    cxDBTextEdit2 = new DBTextEdit(GroupOpinion);
    cxDBTextEdit2->setDataBinding(DSCandlist, QStringLiteral("遴选得票数"));
    votesRow->addWidget(cxDBTextEdit2);
    votesRow->addStretch();
    ActionSave = new Action(QStringLiteral("保存"), 0, this);
    ActionSave->onExecute = [this] { ActionSaveExecute(); };
    cxButton2 = new ActionButton(ActionSave, GroupOpinion);
    votesRow->addWidget(cxButton2);
    opinionLayout->addLayout(votesRow);
    layout->addWidget(GroupOpinion, 2);
}

void SelectionOpinionPage::setUp()
{
    BasePage::setUp();
    // The alias gives each committee row a UUID column to match the candidate query's :UUID
    // parameter. Rows are sorted by 序号.
    selectGroupsOfMode(*QueryCommittee, QStringLiteral("Select *,遴选委员会UUID AS UUID\nFROM 遴选委员会"),
                       QStringLiteral("\nOrder by 序号"));
    // QueryDetailInfo is not opened here; it is opened when a candidate is clicked.
    for (Query* query : {QueryCommittee, QueryCandlist})
        if (query->tag == 1)
            query->open();
    // The opinion box stays hidden until a candidate is chosen.
    GroupOpinion->hide();
    DBGridCommittee->setColumns(columnsInCharacters(*this, {{"序号", 4}, {"名称", 20}, {"投票人数", 4}}, true));
    DBGrid1->setColumns(columnsInCharacters(*this, {{"姓名", 10}, {"性别", 2}, {"拟提名学部", 20}, {"遴选得票数", 4}}, true));
}

// Sets FMaxVotes from 投票人数 of the current group, using 0 when that is Null. So a group with 投票人数
// 15 accepts 0 to 15, and one with Null accepts only 0.
void SelectionOpinionPage::refreshMaxVotes()
{
    const Field& id = QueryCommittee->fieldByName(QStringLiteral("ID"));
    // Without a current group the previous limit stays.
    if (!id.isNull()) {
        const Field& voters = QueryCommittee->fieldByName(QStringLiteral("投票人数"));
        FMaxVotes = voters.isNull() ? 0 : int(voters.asInteger());
    }
}

void SelectionOpinionPage::DBGridCommitteeCellClick()
{
    refreshMaxVotes();
}

void SelectionOpinionPage::DBGrid1CellClick()
{
    // Nothing to show when the candidate list is closed or empty.
    if (!QueryCandlist->active() || QueryCandlist->isEmpty())
        return;
    const Field& id = QueryCandlist->fieldByName(QStringLiteral("ID"));
    if (id.isNull())
        return;
    // Closed before the parameter changes, so reopening fetches the clicked candidate's companion
    // row.
    QueryDetailInfo->close();
    QueryDetailInfo->setParam(QStringLiteral("ID"), int(id.asInteger()));
    QueryDetailInfo->open();
    GroupOpinion->show();
    // The title names the candidate whose opinion is shown.
    GroupOpinion->setTitle(QStringLiteral("候选人 %1 遴选意见（限600字）")
                               .arg(QueryCandlist->fieldByName(QStringLiteral("姓名")).asString()));
}

void SelectionOpinionPage::ActionSaveExecute()
{
    // Re-read here so the check uses the current group's limit, not one from an earlier click.
    refreshMaxVotes();
    if (!QueryCandlist->active() || QueryCandlist->isEmpty())
        return;

    bool isNumber = false;
    // The text is trimmed before conversion. For example, " 12 " gives 12, while "12a" or an empty
    // box fails the number check.
    const int votes = cxDBTextEdit2->text().trimmed().toInt(&isNumber);
    // With FMaxVotes 15, 16 or -1 is refused, and so is anything that is not a whole number.
    if (!isNumber || votes < 0 || votes > FMaxVotes) {
        // Drop the refused entry, so that nothing of it lingers in the row.
        QueryCandlist->cancel();
        // After the cancel, the box shows the stored value again, then is set to "0" once the
        // message has been shown.
        cxDBTextEdit2->showFieldValue();
        showMessage(QStringLiteral("遴选得票数应在 0-%1 之间，请重新输入。").arg(FMaxVotes), MessageIcon::Error);
        cxDBTextEdit2->setText(QStringLiteral("0"));
        return;
    }

    // The votes and the opinion are written together or not at all.
    Transaction transaction(*DataModule::shared().connection());
    bool votesWritten = false;
    try {
        // FSaving stays true until this scope ends, even on an exception, so the post hook lets
        // these votes through.
        const QScopedValueRollback saving(FSaving, true);
        cxDBTextEdit2->setText(QString::number(votes)); // what the box still holds is written as checked
        QueryCandlist->edit();
        QueryCandlist->fieldByName(QStringLiteral("遴选得票数")).setValue(votes);
        QueryCandlist->post();
        // From here on, the candidate row holds votes the rollback will undo.
        votesWritten = true;
        // Typing into the memo is what puts the opinion into edit.
        if (QueryDetailInfo->isEditing())
            QueryDetailInfo->post();
        // Reached only after both posts succeed, so the votes and the opinion are committed
        // together.
        transaction.commit();
    } catch (...) {
        // Undoes whatever was posted inside the transaction.
        transaction.rollback();
        if (votesWritten)
            QueryCandlist->refresh(); // the votes posted above are gone again
        // The error is passed on to the caller after the cleanup.
        throw;
    }
}

} // namespace qvr
