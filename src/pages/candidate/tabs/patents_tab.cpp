/*
 * Builds the 发明专利 tab: an explanatory note, a grid of the Patent rows, and a form of year, name,
 * type, number, rank, inventor, partners and two memos. setUp caps the list at six rows.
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
    auto* note
        = new QLabel(QStringLiteral("填写本人在发明专利和实施中的主要贡献。如无实施证明材料则视为专利未实施。"), this);
    // Wrapping keeps the long note from widening the tab.
    note->setWordWrap(true);
    layout->addWidget(note);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("Patent"), QStringLiteral("发明专利（六项以内）"),
                                      {column("序号", 40), column("年份", 60), column("名称", 300)}, makeListButtons());
    m_patentsSource = frame.source;
    EditorForm& form = frame.form;
    // Patents run out after a few decades: the last sixty years are enough.
    const int thisYear = QDate::currentDate().year();
    // For a current year Y the items run from Y down to Y − 60, which is 61 entries. The box is
    // editable, so an older year can still be typed in.
    form.choice("yearBox", "批准年份", "年份", yearsDownTo(thisYear, thisYear - 60), true);
    form.text("nameEdit", "专利名称", "名称");
    // Not editable: only these three types can be stored.
    form.choice("typeBox", "专利类型", "专利类型", {"发明专利", "实用新型专利", "外观设计专利"});
    form.text("numberEdit", "专利号", "专利号");
    // Ranks 第一 to 第十 are the only choices.
    form.choice("rankBox", "本人排名", "排名", chineseOrdinals(10));
    form.text("inventorEdit", "第一发明（设计）人", "发明人");
    form.text("partnersEdit", "主要合作者", "主要合作者");
    // The memos keep the default limit of 100 characters, which matches their captions.
    form.memo("contributionMemo", "个人主要贡献（限100字）", "主要贡献");
    form.memo("useMemo", "专利主要作用（限100字）", "主要作用");
}

void PatentsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("发明专利"));
    setListDataSet(m_patentsSource->dataSet());
    setMaxRows(6);
}

} // namespace qvr
