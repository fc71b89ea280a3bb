/*
 * Records each candidate's votes and selection opinion, group by group. m_groupsQuery lists the
 * groups of the current grouping mode; m_candidatesQuery lists the live candidates of the current
 * group; m_opinionQuery reads the current candidate's row of 候选人补充信息. Votes and opinion are
 * written together only by saveVotesAndOpinion, which sets m_saving; any other post of a candidate
 * row puts the votes back. Leaving a row in either grid, or closing the page, first asks about
 * anything typed but not saved.
 */
#include "selection_opinion_page.h"
#include "selection/grouping_mode.h"
#include "selection/selection_opinions.h"

#include "candidate/candidate_queries.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/query.h"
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
    m_groupsQuery = new Query(DataModule::shared().connection(), this);
    m_groupsQuery->openAtSetUp = true;
    m_groupsSource = new data::DataSource(m_groupsQuery, this);
    m_groupsSource->setAutoEdit(false);

    m_candidatesQuery = new Query(DataModule::shared().connection(), this);
    m_candidatesQuery->openAtSetUp = true;
    // Candidates are listed by their 遴选委员会UUID, taken from the current group through
    // m_groupsSource.
    m_candidatesQuery->setSql(QStringLiteral("SELECT ID, 姓名, 性别 ,拟提名学部ID,遴选委员会UUID, 遴选得票数\n"
                                             "FROM 候选人\n"
                                             "WHERE 是否删除=:live and 遴选委员会UUID=:UUID"));
    m_candidatesQuery->setParam(QStringLiteral("live"), QStringLiteral("否"));
    m_candidatesQuery->setMasterSource(m_groupsSource);
    addDivisionLookup(*m_candidatesQuery);
    m_candidatesSource = new data::DataSource(m_candidatesQuery, this);
    // Candidates are only listed here, never added (a votes box typed into while the
    // group has nobody would otherwise start a new candidate row).
    m_candidatesQuery->beforeInsert = [](DataSet&) { throw Abort(); };
    // Votes reach the database only through the save, after the range check: a post
    // caused by moving to another row leaves them as they were.
    m_candidatesQuery->beforeSubmit = [this](DataSet& ds) {
        // Only the save sets m_saving, so only the save lets a changed vote count through.
        if (m_saving)
            return;
        Field& votes = ds.field(QStringLiteral("遴选得票数"));
        // Any other post restores the vote read from the database; for example, a typed 12 over a
        // stored 7 goes out as 7.
        votes.setValue(votes.oldValue());
    };

    m_opinionQuery = new Query(DataModule::shared().connection(), this);
    m_opinionQuery->setSql(QStringLiteral("select 候选人ID,遴选部门意见 \nfrom 候选人补充信息\nwhere 候选人ID=:ID"));
    // 候选人ID is the key used to identify this query's row when it is written.
    m_opinionQuery->setKeyFields({QStringLiteral("候选人ID")});
    m_opinionQuery->setMasterSource(m_candidatesSource);
    m_opinionSource = new data::DataSource(m_opinionQuery, this);
    // A candidate without its companion row gets one on the first save of an opinion.
    m_opinionQuery->beforeInsert = [this](DataSet&) {
        // A companion row can be started only while a candidate is current, since its key comes
        // from that candidate.
        if (m_candidatesQuery->isEmpty())
            throw Abort();
    };
    m_opinionQuery->beforeSubmit = [this](DataSet& ds) {
        // A new companion row gets its 候选人ID from the current candidate just before it is posted.
        if (ds.state() == DataSetState::Insert)
            ds.field(QStringLiteral("候选人ID")).setValue(m_candidatesQuery->field(QStringLiteral("ID")).value());
    };

    auto* layout = new QVBoxLayout(this);

    auto* groupCommittee = new QGroupBox(QStringLiteral("选择 遴选委员会分组"), this);
    auto* committeeLayout = new QVBoxLayout(groupCommittee);
    m_groupGrid = new DBGrid(groupCommittee);
    m_groupGrid->setDataSource(m_groupsSource);
    m_groupGrid->setSortable(true);
    committeeLayout->addWidget(m_groupGrid);
    layout->addWidget(groupCommittee, 1);

    auto* groupCandidates = new QGroupBox(QStringLiteral("选择 候选人"), this);
    auto* candidatesLayout = new QVBoxLayout(groupCandidates);
    m_candidateGrid = new DBGrid(groupCandidates);
    m_candidateGrid->setDataSource(m_candidatesSource);
    m_candidateGrid->setSortable(true);
    QObject::connect(m_candidateGrid, &widgets::DBGrid::currentRowEntered, this,
                     [this](int, int) { showOpinionOfCurrentCandidate(); });
    // Another candidate or group takes the votes and opinion box: what was typed is settled first.
    // Once a candidate's opinion is open, the box follows whichever candidate becomes
    // current (another group chosen, a key pressed), so its caption names the row it edits.
    QObject::connect(m_candidatesQuery, &data::DataSet::currentRowChanged, this, [this] {
        // Nothing happens while the opinion box is hidden. When no candidate is left, the box is
        // hidden.
        if (!m_opinionBox || m_opinionBox->isHidden())
            return;
        if (!m_candidatesQuery->active() || m_candidatesQuery->isEmpty())
            m_opinionBox->hide();
        // The same candidate read again (a refresh after a failed save) keeps what was typed.
        else if (m_candidatesQuery->field(QStringLiteral("ID")).asInteger()
                 != m_opinionQuery->param(QStringLiteral("ID")).toLongLong())
            showOpinionOfCurrentCandidate();
    });
    // Both grids ask settleVotesAndOpinion before moving to another row, so unsaved votes or
    // opinion can block the move.
    m_groupGrid->canLeaveRow = [this] { return settleVotesAndOpinion(); };
    m_candidateGrid->canLeaveRow = [this] { return settleVotesAndOpinion(); };
    candidatesLayout->addWidget(m_candidateGrid);
    layout->addWidget(groupCandidates, 2);

    m_opinionBox = new QGroupBox(QStringLiteral("遴选意见（限600字）"), this);
    m_opinionBox->setObjectName(QStringLiteral("opinionBox"));
    auto* opinionLayout = new QVBoxLayout(m_opinionBox);
    m_opinionEdit = new DBMemo(m_opinionBox);
    m_opinionEdit->setObjectName(QStringLiteral("opinionEdit"));
    // The editor is limited to 600 characters, matching the caption's limit.
    m_opinionEdit->setMaxLength(600);
    m_opinionEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_opinionEdit->setDataBinding(m_opinionSource, QStringLiteral("遴选部门意见"));
    opinionLayout->addWidget(m_opinionEdit, 1);
    auto* votesRow = new QHBoxLayout;
    votesRow->addWidget(new QLabel(QStringLiteral("遴选得票数"), m_opinionBox));
    m_votesEdit = new DBTextEdit(m_opinionBox);
    m_votesEdit->setObjectName(QStringLiteral("votesEdit"));
    m_votesEdit->setDataBinding(m_candidatesSource, QStringLiteral("遴选得票数"));
    votesRow->addWidget(m_votesEdit);
    votesRow->addStretch();
    m_saveAction = new Action(QStringLiteral("保存"), 0, this);
    m_saveAction->whenTriggered([this] { saveVotesAndOpinion(); });
    auto* saveButton = new ActionButton(m_saveAction, m_opinionBox);
    votesRow->addWidget(saveButton);
    bindKey(PageKey::Save, m_saveAction, m_opinionBox);
    opinionLayout->addLayout(votesRow);
    // Hidden until a candidate is chosen, the box keeps its place: the lists above do not
    // move under the pointer when it shows.
    QSizePolicy keepsPlace = m_opinionBox->sizePolicy();
    keepsPlace.setRetainSizeWhenHidden(true);
    m_opinionBox->setSizePolicy(keepsPlace);
    layout->addWidget(m_opinionBox, 2);
}

void SelectionOpinionPage::setUp()
{
    BasePage::setUp();
    // The groups also expose 遴选委员会UUID as UUID, the same name as the candidates query's :UUID
    // parameter; 序号 sets their order.
    selectGroupsOfMode(DataModule::shared(), *m_groupsQuery,
                       QStringLiteral("Select *,遴选委员会UUID AS UUID\nFROM 遴选委员会"),
                       QStringLiteral("\nOrder by 序号"));
    for (Query* query : {m_groupsQuery, m_candidatesQuery})
        if (query->openAtSetUp)
            query->open();
    // The box stays hidden until a candidate row is entered.
    m_opinionBox->hide();
    m_groupGrid->setColumns(columnsInCharacters({{"序号", 4}, {"名称", 20}, {"投票人数", 4}}, true));
    m_candidateGrid->setColumns(
        columnsInCharacters({{"姓名", 10}, {"性别", 2}, {"拟提名学部", 20}, {"遴选得票数", 4}}, true));
}

void SelectionOpinionPage::showOpinionOfCurrentCandidate()
{
    if (!m_candidatesQuery->active() || m_candidatesQuery->isEmpty())
        return;
    const Field& id = m_candidatesQuery->field(QStringLiteral("ID"));
    if (id.isNull())
        return;
    m_opinionQuery->close();
    // The opinion query is re-read for this candidate's ID, and the box's caption then names that
    // candidate.
    m_opinionQuery->setParam(QStringLiteral("ID"), int(id.asInteger()));
    m_opinionQuery->open();
    m_opinionBox->show();
    m_opinionBox->setTitle(QStringLiteral("候选人 %1 遴选意见（限600字）")
                               .arg(m_candidatesQuery->field(QStringLiteral("姓名")).asString()));
}

void SelectionOpinionPage::saveVotesAndOpinion()
{
    if (!m_candidatesQuery->active() || m_candidatesQuery->isEmpty())
        return;
    // The typed text is checked against the current group's 投票人数; the result holds either the
    // accepted votes or a problem text, plus whether the box must be retyped.
    const selection::VotesCheck check
        = selection::checkVotes(m_votesEdit->text(), m_groupsQuery->field(QStringLiteral("投票人数")).value());
    if (!check.votes) {
        // For a retype, the row and box are reset before the message appears, and the box is set
        // to 0 after it closes.
        if (check.retype) {
            // Drop the refused entry, so that nothing of it lingers in the row.
            m_candidatesQuery->revert();
            m_votesEdit->showFieldValue();
        }
        showMessage(check.problem, MessageIcon::Error);
        if (check.retype)
            m_votesEdit->setText(QStringLiteral("0"));
        return;
    }
    // m_saving is true only for the rest of this call and is reset even if the write throws.
    const QScopedValueRollback saving(m_saving, true);
    m_votesEdit->setText(QString::number(*check.votes)); // what the box still holds is written as checked
    // Votes and opinion are written through one call on the shared connection.
    selection::saveVotesAndOpinion(*DataModule::shared().connection(), *m_candidatesQuery, *m_opinionQuery,
                                   *check.votes);
    // Reached only when the write did not throw, so a refused entry or a failed write leaves
    // m_votesWritten false.
    m_votesWritten = true;
}

bool SelectionOpinionPage::hasUnsavedVotesOrOpinion() const
{
    const auto typedInto
        = [](const Query* query) { return query->active() && query->isEditing() && query->modified(); };
    // Text still in either box counts as unsaved even before it reaches a field.
    return m_votesEdit->editModified() || m_opinionEdit->editModified() || typedInto(m_candidatesQuery)
        || typedInto(m_opinionQuery);
}

void SelectionOpinionPage::discardVotesAndOpinion()
{
    // Drops both row edits, then reloads both boxes from their fields so no typed text remains.
    m_candidatesQuery->revert();
    m_opinionQuery->revert();
    m_votesEdit->showFieldValue();
    m_opinionEdit->showFieldValue();
}

bool SelectionOpinionPage::settleVotesAndOpinion()
{
    if (!hasUnsavedVotesOrOpinion())
        return true;
    // The name is empty when no candidate is current.
    const QString name = m_candidatesQuery->active() && !m_candidatesQuery->isEmpty()
        ? m_candidatesQuery->field(QStringLiteral("姓名")).asString()
        : QString();
    return settleUnsavedWork(
        QStringLiteral("候选人 %1 的遴选得票数和遴选意见尚未保存，要继续吗？").arg(name),
        [this] {
            // m_votesWritten is cleared first so the save step reports true only when this save
            // completed.
            m_votesWritten = false;
            saveVotesAndOpinion();
            return m_votesWritten;
        },
        [this] { discardVotesAndOpinion(); });
}

bool SelectionOpinionPage::canClose()
{
    // Closing is allowed under the same rule as leaving a row.
    return settleVotesAndOpinion();
}

} // namespace qvr
