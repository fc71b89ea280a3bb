/*
 * Builds the patents tab: an explanatory note above a Patent list made by buildListTab. Its form
 * holds year, name, type, number, rank, first inventor, partners, and two memos for contribution
 * and use. setUp hands BaseTab the Patent dataset with a limit of six rows.
 */
#include "patents_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "widgets/db_editors.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

PatentsTab::PatentsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("填写本人在发明专利和实施中的主要贡献。如无实施证明材料则视为专利未实施。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("Patent"), QStringLiteral("发明专利（六项以内）"),
                                      {column("序号", 40), column("年份", 60), column("名称", 300)},
                                      makeListButtons());
    DSPatent = frame.source;
    DBGridPatent = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    // Patents run out after a few decades: the last sixty years are enough.
    const int thisYear = QDate::currentDate().year();
    // The year choices run from the current year down to sixty years earlier. They are computed
    // once, when the tab is built.
    CBYear = form.choice("CBYear", "批准年份", "年份", yearsDownTo(thisYear, thisYear - 60), true);
    TEName = form.text("TEName", "专利名称", "名称");
    CBType = form.choice("CBType", "专利类型", "专利类型", {"发明专利", "实用新型专利", "外观设计专利"});
    TENumber = form.text("TENumber", "专利号", "专利号");
    // The rank is chosen from ten Chinese ordinals.
    CBRank = form.choice("CBRank", "本人排名", "排名", chineseOrdinals(10));
    TEInventor = form.text("TEInventor", "第一发明（设计）人", "发明人");
    TEPartners = form.text("TEPartners", "主要合作者", "主要合作者");
    // The contribution and use memos are stored in the columns 主要贡献 and 主要作用.
    MEContribution = form.memo("MEContribution", "个人主要贡献（限100字）", "主要贡献");
    MEUse = form.memo("MEUse", "专利主要作用（限100字）", "主要作用");
}

void PatentsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("发明专利");
    FTabDataSet = DSPatent->dataSet();
    FMaxRecord = 6;
}

} // namespace qvr
