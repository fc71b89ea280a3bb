/*
 * Builds the papers-and-books tab on the shared list-tab frame: a grid with three columns above an
 * editor form, with the frame's source, grid and sequence spinner kept in members. The constructor
 * lays out and binds the editors, and setUp must run afterwards, since only it gives the tab its
 * caption, its data set and its row limit.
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
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("Paper"),
                                      QStringLiteral("论文和论著（限填有代表性的论文和著作十篇/册）"),
                                      {column("序号", 40), column("发表年份", 95), column("著作名称", 300)},
                                      makeListButtons());
    DSPaper = frame.source;
    DBGridPaper = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    CBYear = form.choice("CBYear", "发表年份", "发表年份", {}, true);
    CBYear->tag = 1; // filled with the years by the tab framework
    TEName = form.text("TEName", "论文专著名称", "著作名称");
    TEJournal = form.text("TEJournal", "发表刊物或出版社", "发表刊物");
    CBRank = form.choice("CBRank", "本人排名", "排名", chineseOrdinals(10));
    TEPartners = form.text("TEPartners", "主要合作者", "主要合作者");
    MEContribution = form.memo("MEContribution", "个人主要贡献（限100字）", "主要贡献");
    MERemarks = form.memo("MERemarks", "有关专著的说明（限100字）", "有关情况");
}

void PublicationsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("论文专著");
    FTabDataSet = DSPaper->dataSet();
    // Ten rows, matching the ten papers or books that the section title allows.
    FMaxRecord = 10;
}

} // namespace qvr
