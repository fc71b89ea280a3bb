/*
 * Builds the 重要成果 tab: a grid of the Fruit rows showing each summary, with two memos of up to 100
 * characters for the current row. setUp caps the list at five rows.
 */
#include "results_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"

#include <QVBoxLayout>

namespace qvr {

ResultsTab::ResultsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame
        = buildListTab(*this, *layout, QStringLiteral("Fruit"),
                       QStringLiteral("重要成果（工程设计、建设、运行、管理方面的重要成果，限填五项以内）"),
                       {column("序号", 40), column("成果简介", 300)}, makeListButtons());
    m_resultsSource = frame.source;
    EditorForm& form = frame.form;
    // Memos take a line each in the form.
    form.memo("summaryMemo", "成果简介（限100字）", "成果简介");
    form.memo("contributionMemo", "本人主要贡献（限100字）", "个人主要贡献");
}

void ResultsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("重要成果"));
    setListDataSet(m_resultsSource->dataSet());
    // At most five rows, matching the group caption.
    setMaxRows(5);
}

} // namespace qvr
