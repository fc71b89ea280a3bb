/*
 * Builds the education tab in two parts. At the top is a group of candidate-row editors for first
 * and highest education and degree and post-doctoral experience. Below it is a SchoolRecord list
 * made by buildListTab, with a grid, a sequence spinner and an editor form. setUp names the tab
 * and hands BaseTab the SchoolRecord dataset with a limit of six rows.
 */
#include "education_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "data/data_module.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

EducationTab::EducationTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);

    DSCandidate = makeStemSource(*this, QStringLiteral("Candidate"));
    auto* degrees = new QGroupBox(QStringLiteral("学历学位信息"), this);
    auto* degreesLayout = new QVBoxLayout(degrees);
    auto* degreesHost = new QWidget(degrees);
    degreesLayout->addWidget(degreesHost);
    layout->addWidget(degrees);
    // These editors write to the candidate row, not to the SchoolRecord list below, so the row
    // limit does not apply to them.
    EditorForm candidate(degreesHost, DSCandidate);
    LCBFirstSchoolLevel = candidate.lookup("LCBFirstSchoolLevel", "第一学历", "第一学历ID", &DataModule::shared().educationLevelsSource());
    LCBFirstDegree = candidate.lookup("LCBFirstDegree", "第一学位", "第一学位ID", &DataModule::shared().degreesSource());
    candidate.note(QStringLiteral("第一学历/学位指参加工作前获得的最高学历/学位"));
    LCBTopSchoolLevel = candidate.lookup("LCBTopSchoolLevel", "最高学历", "最高学历ID", &DataModule::shared().educationLevelsSource());
    LCBTopDegree = candidate.lookup("LCBTopDegree", "最高学位", "最高学位ID", &DataModule::shared().degreesSource());
    CBPostDoctor = candidate.choice("CBPostDoctor", "是否有博士后经历", "是否有博士后经历", {"是", "否"});

    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("SchoolRecord"),
                                      QStringLiteral("主要学历（从大专或大学填起，六项以内）"),
                                      {column("序号", 40), column("开始年月"), column("结束年月"), column("学校", 200, "院校"),
                                       column("专业", 100)},
                                      makeListButtons());
    DSSchoolRecord = frame.source;
    DBGridSchoolRecord = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    // An education has ended: neither month offers "至今".
    PEBeginMonth = form.month(*this, "PEBeginMonth", "开始年月", "开始年月", 0, 180);
    PEEndMonth = form.month(*this, "PEEndMonth", "结束年月", "结束年月", 0, 180);
    // The column 学校 is labelled 院校 here, matching the grid column that shows 学校 under the header
    // 院校.
    TESchool = form.text("TESchool", "院校", "学校");
    TESpeciality = form.text("TESpeciality", "专业", "专业");
    LCBSchoolLevel = form.lookup("LCBSchoolLevel", "学历", "学历ID", &DataModule::shared().educationLevelsSource());
    LCBDegree = form.lookup("LCBDegree", "学位", "学位ID", &DataModule::shared().degreesSource());
}

void EducationTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("主要学历");
    // The six-row limit applies to the SchoolRecord rows only.
    FTabDataSet = DSSchoolRecord->dataSet();
    FMaxRecord = 6;
}

} // namespace qvr
