/*
 * Builds the education tab in two parts. The top group edits the education columns of the
 * candidate row through a source named after "Candidate". Below it, buildListTab adds the
 * school-record list with its grid, sequence number, buttons and editor form. setUp hands the
 * list's dataset to the base tab and caps the list at six rows.
 */
#include "education_tab.h"

#include "list_tab_parts.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

EducationTab::EducationTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);

    // This source is separate from the school-record source. makeStemSource creates it without a
    // dataset and only gives it a name.
    data::DataSource* candidateSource = makeStemSource(*this, QStringLiteral("Candidate"));
    auto* degrees = new QGroupBox(QStringLiteral("学历学位信息"), this);
    auto* degreesLayout = new QVBoxLayout(degrees);
    auto* degreesHost = new QWidget(degrees);
    degreesLayout->addWidget(degreesHost);
    layout->addWidget(degrees);
    DataModule& module = DataModule::shared();
    EditorForm candidate(degreesHost, candidateSource);
    candidate.lookup("firstEducationLevelList", "第一学历", "第一学历ID", &module.educationLevelsSource());
    candidate.lookup("firstDegreeList", "第一学位", "第一学位ID", &module.degreesSource());
    candidate.note(QStringLiteral("第一学历/学位指参加工作前获得的最高学历/学位"));
    candidate.lookup("topEducationLevelList", "最高学历", "最高学历ID", &module.educationLevelsSource());
    candidate.lookup("topDegreeList", "最高学位", "最高学位ID", &module.degreesSource());
    // The answer is stored as the text 是 or 否, not as a flag.
    candidate.choice("postdoctoralBox", "是否有博士后经历", "是否有博士后经历", {"是", "否"});

    // The grid's 学校 column is titled 院校 to match the form's caption. The widths are 40, default,
    // default, 200 and 100.
    ListTabFrame frame = buildListTab(
        *this, *layout, QStringLiteral("SchoolRecord"), QStringLiteral("主要学历（从大专或大学填起，六项以内）"),
        {column("序号", 40), column("开始年月"), column("结束年月"), column("学校", 200, "院校"), column("专业", 100)},
        makeListButtons());
    m_schoolRecordSource = frame.source;
    EditorForm& form = frame.form;
    // An education has ended: neither month offers "至今".
    form.month(*this, "beginMonthEdit", "开始年月", "开始年月", false, 180);
    form.month(*this, "endMonthEdit", "结束年月", "结束年月", false, 180);
    form.text("schoolEdit", "院校", "学校");
    form.text("specialityEdit", "专业", "专业");
    // Level and degree have no grid columns, so they can only be seen and changed in the form.
    form.lookup("educationLevelList", "学历", "学历ID", &module.educationLevelsSource());
    form.lookup("degreeList", "学位", "学位ID", &module.degreesSource());
}

void EducationTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("主要学历"));
    // The dataset is read here, after BaseTab::setUp, because the source has none before that.
    setListDataSet(m_schoolRecordSource->dataSet());
    setMaxRows(6);
}

} // namespace qvr
