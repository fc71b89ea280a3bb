/*
 * Provides the shared base of the candidate-picking pages and the query of live candidates they
 * list. CandidatePickPage keeps a data source that has no dataset until setCandidates gives it
 * one. It shows a sortable, multi-select grid, and its 全选 and 不选 actions re-evaluate on data and
 * selection changes. actOnSelection wires further commands to the same triggers and puts the
 * reason they are off in the label beside the buttons. LiveCandidatePickPage supplies the live
 * query and a search box, and opens the query only in setUp, after the grid's columns are set.
 */
#include "candidate_pick_page.h"

#include "candidate/candidate_queries.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "data/live_candidates.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/grid_search_box.h"
#include "widgets/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

// The SQL is "SELECT *, " plus the work-unit column, then FROM 候选人, then WHERE followed by the
// live-candidate condition. 拟提名学部 is added as a lookup from 拟提名学部ID to the 名称 of the matching ID
// in the divisions query. The query is returned unopened, and the caller opens it.
data::Query* newLiveCandidateQuery(QObject* parent)
{
    auto* query = new Query(DataModule::shared().connection(), parent);
    query->setSql(QStringLiteral("SELECT *, %1\n  FROM 候选人\n WHERE ").arg(workUnitColumn()) + data::kLiveCandidate);
    query->addLookupField(QStringLiteral("拟提名学部"),
                          {QStringLiteral("拟提名学部ID"), &DataModule::shared().allDivisionsQuery(),
                           QStringLiteral("ID"), QStringLiteral("名称")},
                          50);
    return query;
}

CandidatePickPage::CandidatePickPage(const QString& groupCaption, QWidget* parent) : BasePage(parent)
{
    // The source has no dataset until setCandidates gives it one, so every reader below checks for
    // null.
    m_candidatesSource = new data::DataSource(nullptr, this);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(groupCaption, this);
    group->setObjectName(QStringLiteral("candidatesBox"));
    m_groupBox = group;
    m_groupLayout = new QVBoxLayout(group);
    m_candidateGrid = new DBGrid(group);
    m_candidateGrid->setMultiSelect(true);
    m_candidateGrid->setSortable(true);
    m_candidateGrid->setDataSource(m_candidatesSource);
    m_groupLayout->addWidget(m_candidateGrid, 1);
    layout->addWidget(group, 1);

    m_selectAllAction = new Action(QStringLiteral("全选"), -1, this);
    m_deselectAllAction = new Action(QStringLiteral("不选"), -1, this);
    m_selectAllAction->whenTriggered([this] { selectAllCandidates(); });
    m_deselectAllAction->whenTriggered([this] { deselectAllCandidates(); });
    // 全选 is enabled only while some rows are still unselected. For 12 rows with 12 selected it
    // turns off.
    m_selectAllAction->enabledWhen([this] {
        const DataSet* ds = m_candidatesSource->dataSet();
        return ds && ds->active() && selectedCount() < ds->recordCount();
    });
    m_deselectAllAction->enabledWhen([this] { return selectedCount() > 0; });
    // Both actions re-evaluate when the data or the grid's selection changes.
    for (Action* action : {m_selectAllAction, m_deselectAllAction}) {
        action->watchData(m_candidatesSource);
        action->watch(m_candidateGrid->selectionModel(), &QItemSelectionModel::selectionChanged);
    }
    m_buttons = new QHBoxLayout;
    // The reason label sits left of the stretch, so the buttons stay at the right.
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("reasonLabel"));
    m_buttons->addWidget(m_reasonLabel);
    m_buttons->addStretch();
    m_buttons->addWidget(new ActionButton(m_selectAllAction, this));
    m_buttons->addWidget(new ActionButton(m_deselectAllAction, this));
    layout->addLayout(m_buttons);
}

// The query is created in the initializer list, before setCandidates binds it unopened.
LiveCandidatePickPage::LiveCandidatePickPage(const QString& groupCaption, QWidget* parent)
    : CandidatePickPage(groupCaption, parent), m_candidatesQuery(newLiveCandidateQuery(this))
{
    setCandidates(m_candidatesQuery);
    auto* search = new GridSearchBox(candidateGrid(), candidateSearchFields(), m_groupBox);
    search->setObjectName(QStringLiteral("searchBox"));
    search->setPlaceholderText(QStringLiteral("按姓名、证件号码或单位查找"));
    search->countInCaption(m_groupBox);
    // Index 0 puts the search box above the grid inside the group, and countInCaption gives the
    // search box the group box.
    m_groupLayout->insertWidget(0, search);
}

void LiveCandidatePickPage::setUp()
{
    BasePage::setUp();
    // The columns before the rows: a grid without columns of its own would fit all of the
    // query's to thousands of rows first.
    candidateGrid()->setColumns(columnsInCharacters(
        {{"姓名", 20}, {"证件类型", 10}, {"证件号码", 18}, {"性别", 4}, {"拟提名学部", kRemainingWidth}}, true));
    // The query opens only after the columns are set.
    m_candidatesQuery->open();
}

void CandidatePickPage::setCandidates(DataSet* candidates)
{
    m_candidatesSource->setDataSet(candidates);
}

void CandidatePickPage::selectAllCandidates()
{
    m_candidateGrid->selectAllRows();
}

void CandidatePickPage::deselectAllCandidates()
{
    m_candidateGrid->clearRowSelection();
}

int CandidatePickPage::selectedCount() const
{
    const DataSet* ds = m_candidatesSource->dataSet();
    // Returns 0 when there is no dataset or it is inactive, even if the grid still holds a
    // selection.
    return ds && ds->active() ? m_candidateGrid->selectedRowCount() : 0;
}

// A reason from `notReady` comes before the missing-selection one. The label is written on every
// evaluation and emptied while the command is enabled. The command re-evaluates on the same data
// and selection changes as 全选 and 不选.
void CandidatePickPage::actOnSelection(Action* command, std::function<QString()> notReady)
{
    command->enabledWhen([this, notReady] {
        QString reason = notReady ? notReady() : QString();
        if (reason.isEmpty() && selectedCount() == 0)
            reason = QStringLiteral("请先选择候选人");
        m_reasonLabel->setText(reason);
        return reason.isEmpty();
    });
    command->watchData(m_candidatesSource);
    command->watch(m_candidateGrid->selectionModel(), &QItemSelectionModel::selectionChanged);
}

// Returns an empty list when there is no dataset or it is inactive. The field is looked up once,
// then read for each selected row number by valueAt.
QVariantList CandidatePickPage::selectedValues(const QString& fieldName) const
{
    QVariantList values;
    const DataSet* ds = m_candidatesSource->dataSet();
    if (!ds || !ds->active())
        return values;
    const Field& field = ds->field(fieldName);
    for (int row : m_candidateGrid->selectedRowNumbers())
        values << ds->valueAt(row, field);
    return values;
}

} // namespace qvr
