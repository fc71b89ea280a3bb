/*
 * Builds the prize list tab: a wrapping note, a grid of prize rows with four columns, and a form
 * of editors for the current row, all produced by buildListTab on the "Prize" dataset stem. setUp
 * then names the tab and sets its list dataset and row limit.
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
    auto* note = new QLabel(QStringLiteral("包括国家三大奖，省部级一、二等奖等（同一成果及相关科技奖项只填写一项最高奖项）"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("Prize"), QStringLiteral("重要科技奖项（六项以内）"),
                                      {column("序号", 40), column("获奖年份", 80), column("奖项名称", 300), column("获奖等级")},
                                      makeListButtons());
    // The frame's source, grid and sequence editor are kept as members so setUp and the tab's
    // users can reach them.
    DSPrize = frame.source;
    DBGridPrize = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    CBYear = form.choice("CBYear", "获奖年份", "获奖年份", {}, true);
    CBYear->tag = 1; // filled with the years by the tab framework
    TEName = form.text("TEName", "奖项名称", "奖项名称");
    CBCategory = form.choice("CBCategory", "获奖类别", "获奖类别", {"国家自然科学奖", "国家技术发明奖", "国家科技进步奖", "省部级"}, true);
    CBGrade = form.choice("CBGrade", "获奖等级", "获奖等级", {"特等奖", "一等奖", "二等奖", "三等奖"}, true);
    TECertificate = form.text("TECertificate", "证书号码", "证书号码");
    CBRank = form.choice("CBRank", "本人排名", "排名", chineseOrdinals(50));
    TEPartners = form.text("TEPartners", "主要合作者", "主要合作者");
    MEContribution = form.memo("MEContribution", "个人主要贡献（限100字）", "主要贡献");
    MERemarks = form.memo("MERemarks", "其它说明（限100字）", "有关情况");
}

void AwardsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    // Runs first, as the base requires; the assignments after it replace base defaults, for
    // example FMaxRecord goes from 10 to 6.
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("科技奖项");
    FTabDataSet = DSPrize->dataSet();
    FMaxRecord = 6;
}

} // namespace qvr
