#include "candidate_pick_page.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

TCandidatePickPage::TCandidatePickPage(const QString& groupCaption, QWidget* parent) : TBasePage(parent)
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

void TCandidatePickPage::ActionSelectAllExecute()
{
    DBGrid1->selectAllRows();
}

void TCandidatePickPage::ActionSelectNoneExecute()
{
    DBGrid1->clearRowSelection();
}

int TCandidatePickPage::selectedCount() const
{
    const DataSet* ds = DSCandList->dataSet();
    return ds && ds->active() ? DBGrid1->selectedRowCount() : 0;
}

QVariantList TCandidatePickPage::selectedValues(const QString& fieldName) const
{
    QVariantList values;
    const DataSet* ds = DSCandList->dataSet();
    if (!ds || !ds->active())
        return values;
    const Field& field = ds->fieldByName(fieldName);
    for (int row : DBGrid1->selectedRowNumbers())
        values << ds->valueAt(row, field);
    return values;
}

} // namespace qvr
