/*
 * Builds a page with a multi-select candidate grid and select-all and select-none buttons, plus a
 * variant fed by a query of candidates not marked deleted. The base creates its data source empty;
 * the variant attaches its query in the constructor but opens it only in setUp. Until then the
 * data set is inactive, so the selection count reads 0 and selected values come back empty.
 */
#include "candidate_pick_page.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

data::Query* newLiveCandidateQuery(QObject* parent)
{
    auto* query = new Query(DataModule::shared().connection(), parent);
    // The same condition liveCandidateIds uses, though without its ID ordering.
    query->setSql(QStringLiteral("SELECT *\n  FROM 候选人\n WHERE 是否删除='否'"));
    // Adds 拟提名学部 as the division's 名称, matched from 拟提名学部ID to ID in the shared divisions query.
    query->addLookupField(QStringLiteral("拟提名学部"),
                          {QStringLiteral("拟提名学部ID"), &DataModule::shared().allDivisionsQuery(), QStringLiteral("ID"),
                           QStringLiteral("名称")},
                          50);
    return query;
}

CandidatePickPage::CandidatePickPage(const QString& groupCaption, QWidget* parent) : BasePage(parent)
{
    DSCandList = new data::DataSource(nullptr, this);
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(groupCaption, this);
    m_groupLayout = new QVBoxLayout(group);
    DBGrid1 = new DBGrid(group);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setDataSource(DSCandList);
    m_groupLayout->addWidget(DBGrid1, 1);
    layout->addWidget(group, 1);

    ActionSelectAll = new Action(QStringLiteral("全选"), -1, this);
    ActionSelectNone = new Action(QStringLiteral("不选"), -1, this);
    ActionSelectAll->onExecute = [this] { ActionSelectAllExecute(); };
    ActionSelectNone->onExecute = [this] { ActionSelectNoneExecute(); };
    // Enabled only while rows are shown and not all are selected; an inactive data set keeps it
    // off.
    ActionSelectAll->onUpdate = [this](Action& a) {
        const DataSet* ds = DSCandList->dataSet();
        a.setEnabled(ds && ds->active() && selectedCount() < ds->recordCount());
    };
    ActionSelectNone->onUpdate = [this](Action& a) { a.setEnabled(selectedCount() > 0); };
    m_buttons = new QHBoxLayout;
    m_buttons->addStretch();
    m_buttons->addWidget(new ActionButton(ActionSelectAll, this));
    m_buttons->addWidget(new ActionButton(ActionSelectNone, this));
    layout->addLayout(m_buttons);
}

LiveCandidatePickPage::LiveCandidatePickPage(const QString& groupCaption, QWidget* parent)
    : CandidatePickPage(groupCaption, parent)
    , QueryCandList(newLiveCandidateQuery(this))
{
    DSCandList->setDataSet(QueryCandList);
}

void LiveCandidatePickPage::setUp()
{
    BasePage::setUp();
    QueryCandList->open();
    DBGrid1->setColumns(
        columnsInCharacters(*this, {{"姓名", 20}, {"证件类型", 10}, {"证件号码", 18}, {"性别", 4}, {"拟提名学部", 24}}, true));
}

void CandidatePickPage::ActionSelectAllExecute()
{
    DBGrid1->selectAllRows();
}

void CandidatePickPage::ActionSelectNoneExecute()
{
    DBGrid1->clearRowSelection();
}

int CandidatePickPage::selectedCount() const
{
    const DataSet* ds = DSCandList->dataSet();
    return ds && ds->active() ? DBGrid1->selectedRowCount() : 0;
}

QVariantList CandidatePickPage::selectedValues(const QString& fieldName) const
{
    QVariantList values;
    const DataSet* ds = DSCandList->dataSet();
    if (!ds || !ds->active())
        return values;
    // Values follow the order of selectedRowNumbers; an absent or inactive data set returns before
    // fieldByName is reached.
    const Field& field = ds->fieldByName(fieldName);
    for (int row : DBGrid1->selectedRowNumbers())
        values << ds->valueAt(row, field);
    return values;
}

} // namespace qvr
