/*
 * Builds the career tab with buildListTab over the "Experience" source: a seven-column grid and an
 * editor form beneath it. setUp hands the list's dataset to the base tab and caps the list at ten
 * rows.
 */
#include "experience_tab.h"

#include "list_tab_parts.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"

#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

ExperienceTab::ExperienceTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame
        = buildListTab(*this, *layout, QStringLiteral("Experience"), QStringLiteral("主要经历（十项以内）"),
                       {column("序号", 40), column("开始年月"), column("结束年月"), column("单位", 180, "单位名称"),
                        column("行政职务", 70), column("技术职务", 70), column("技术职称", 70)},
                       makeListButtons());
    m_experienceSource = frame.source;
    EditorForm& form = frame.form;
    form.month(*this, "beginMonthEdit", "开始年月", "开始年月", false, 180);
    // Unlike the begin month, the end month offers "至今". Its leave-check passes true to
    // yearMonthProblem.
    form.month(*this, "endMonthEdit", "结束年月", "结束年月", true, 180);
    form.text("employerEdit", "单位名称", "单位");
    form.text("administrativePostEdit", "行政职务", "行政职务");
    form.text("technicalPostEdit", "技术职务", "技术职务");
    // Bound to the key: the grid's 技术职称 column follows it.
    form.lookup("professionalTitleList", "技术职称", "职称ID", &DataModule::shared().profTitlesSource());
}

void ExperienceTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("主要经历"));
    // The dataset is read after BaseTab::setUp, because the source is created without one.
    setListDataSet(m_experienceSource->dataSet());
    setMaxRows(10);
}

} // namespace qvr
