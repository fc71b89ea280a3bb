/*
 * Builds the part-time posts tab with buildListTab. The PartTimeJob grid shows sequence, months,
 * body name and post, and the form below it has two month editors and two text editors. setUp
 * hands BaseTab that dataset with a limit of six rows.
 */
#include "part_time_jobs_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"

#include <QVBoxLayout>

namespace qvr {

PartTimeJobsTab::PartTimeJobsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("PartTimeJob"),
                                      QStringLiteral("主要学术团体兼职（六项以内）"),
                                      {column("序号", 40), column("开始年月"), column("结束年月"), column("单位名称", 200),
                                       column("职务", 100)},
                                      makeListButtons());
    DSPartTimeJob = frame.source;
    DBGridPartTimeJob = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    PEBeginMonth = form.month(*this, "PEBeginMonth", "开始年月", "开始年月", 0, 180);
    // The end month gets 1 as its fourth argument, where the begin month here and both months in
    // the education tab get 0.
    PEEndMonth = form.month(*this, "PEEndMonth", "结束年月", "结束年月", 1, 180);
    TECompany = form.text("TECompany", "单位名称", "单位名称");
    TEDuty = form.text("TEDuty", "职务", "职务");
}

void PartTimeJobsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("主要兼职");
    FTabDataSet = DSPartTimeJob->dataSet();
    FMaxRecord = 6;
}

} // namespace qvr
