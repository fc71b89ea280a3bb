/*
 * Builds the 科技奖项 list tab: a wrapped note above a list whose columns are 序号, 获奖年份, 奖项名称 and 获奖等级,
 * the four list buttons, and a form of editors for one prize. buildListTab wires the list and form
 * to the Prize stem, and setUp then points the base tab's row commands at that dataset with a
 * limit of six rows.
 */
#include "awards_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "widgets/db_editors.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

AwardsTab::AwardsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(
        QStringLiteral("包括国家三大奖，省部级一、二等奖等（同一成果及相关科技奖项只填写一项最高奖项）"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    ListTabFrame frame = buildListTab(
        *this, *layout, QStringLiteral("Prize"), QStringLiteral("重要科技奖项（六项以内）"),
        {column("序号", 40), column("获奖年份", 80), column("奖项名称", 300), column("获奖等级")}, makeListButtons());
    m_awardsSource = frame.source;
    EditorForm& form = frame.form;
    widgets::DBComboBox* yearBox = form.choice("yearBox", "获奖年份", "获奖年份", {}, true);
    // BaseTab::setUp fills this box, newest year first, from the nomination year down to 1949.
    yearBox->listsYears = true;
    form.text("nameEdit", "奖项名称", "奖项名称");
    form.choice("categoryBox", "获奖类别", "获奖类别", {"国家自然科学奖", "国家技术发明奖", "国家科技进步奖", "省部级"},
                true);
    form.choice("gradeBox", "获奖等级", "获奖等级", {"特等奖", "一等奖", "二等奖", "三等奖"}, true);
    form.text("certificateEdit", "证书号码", "证书号码");
    form.choice("rankBox", "本人排名", "排名", chineseOrdinals(50));
    form.text("partnersEdit", "主要合作者", "主要合作者");
    form.memo("contributionMemo", "个人主要贡献（限100字）", "主要贡献");
    form.memo("remarksMemo", "其它说明（限100字）", "有关情况");
}

void AwardsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("科技奖项"));
    setListDataSet(m_awardsSource->dataSet());
    // With a limit of 6, 增加 is disabled once the posted rows plus any unposted new row reach 6.
    setMaxRows(6);
}

} // namespace qvr
