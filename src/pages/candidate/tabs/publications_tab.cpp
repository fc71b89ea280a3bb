/*
 * Builds the 论文专著 tab: a grid of the Paper rows with a form for year, title, journal or publisher,
 * rank, partners and two memos. setUp hands over the list dataset and caps it at ten rows.
 */
#include "publications_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "widgets/db_editors.h"

#include <QVBoxLayout>

namespace qvr {

PublicationsTab::PublicationsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(
        *this, *layout, QStringLiteral("Paper"), QStringLiteral("论文和论著（限填有代表性的论文和著作十篇/册）"),
        {column("序号", 40), column("发表年份", 95), column("著作名称", 300)}, makeListButtons());
    m_publicationsSource = frame.source;
    EditorForm& form = frame.form;
    // No fixed items are given: the year list comes from the box's listsYears setting. Because the
    // box is editable, any typed year is stored as well.
    widgets::DBComboBox* yearBox = form.choice("yearBox", "发表年份", "发表年份", {}, true);
    yearBox->listsYears = true;
    form.text("titleEdit", "论文专著名称", "著作名称");
    form.text("journalEdit", "发表刊物或出版社", "发表刊物");
    // Ranks are limited to 第一 to 第十, chosen from the list only.
    form.choice("rankBox", "本人排名", "排名", chineseOrdinals(10));
    form.text("partnersEdit", "主要合作者", "主要合作者");
    form.memo("contributionMemo", "个人主要贡献（限100字）", "主要贡献");
    form.memo("remarksMemo", "有关专著的说明（限100字）", "有关情况");
}

void PublicationsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("论文专著"));
    setListDataSet(m_publicationsSource->dataSet());
    // At most ten rows, as the group caption says.
    setMaxRows(10);
}

} // namespace qvr
