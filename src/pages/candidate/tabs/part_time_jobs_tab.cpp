/*
 * Builds the 主要兼职 tab: a grid of the PartTimeJob rows and a form with two month pickers and two
 * text editors; setUp hands the list dataset to the base tab and caps the list at six rows.
 */
#include "part_time_jobs_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"

#include <QVBoxLayout>

namespace qvr {

PartTimeJobsTab::PartTimeJobsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(
        *this, *layout, QStringLiteral("PartTimeJob"), QStringLiteral("主要学术团体兼职（六项以内）"),
        {column("序号", 40), column("开始年月"), column("结束年月"), column("单位名称", 200), column("职务", 100)},
        makeListButtons());
    m_partTimeJobsSource = frame.source;
    EditorForm& form = frame.form;
    // The start month has no "至今" choice, while the end month offers it for posts still held; both
    // pickers drop down 180 wide.
    form.month(*this, "beginMonthEdit", "开始年月", "开始年月", false, 180);
    form.month(*this, "endMonthEdit", "结束年月", "结束年月", true, 180);
    form.text("organisationEdit", "单位名称", "单位名称");
    form.text("postEdit", "职务", "职务");
}

void PartTimeJobsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("主要兼职"));
    // The list dataset is only reachable after BaseTab::setUp, so the list and its cap are set
    // here rather than in the constructor.
    setListDataSet(m_partTimeJobsSource->dataSet());
    setMaxRows(6);
}

} // namespace qvr
