/*
 * Builds the 社会职务 tab: up to five rows of offices, each with months, body, level, province and
 * post. The province lookup is visible only when the row's 类别 is not 全国. Two paths keep it that
 * way. A change to 类别 while editing runs applyLevel, which hides the lookup and clears 省市ID. A
 * move to another row, a change in rows or state, and setUp all run showProvinceForCurrentRow,
 * which only shows or hides it.
 */
#include "social_posts_tab.h"

#include "list_tab_parts.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "widgets/db_editors.h"

#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

namespace {

// The same text is offered as a level item and tested in both checks, so the item and the test
// cannot differ.
const QString kNational = QStringLiteral("全国");

} // namespace

SocialPostsTab::SocialPostsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("SocietyJob"), QString(),
                                      {column("序号", 40), column("开始年月"), column("结束年月"), column("单位"),
                                       column("类别"), column("身份及职务")},
                                      makeListButtons());
    m_officesSource = frame.source;
    EditorForm& form = frame.form;
    form.month(*this, "beginMonthEdit", "开始年月", "开始年月", false, 0);
    form.month(*this, "endMonthEdit", "结束年月", "结束年月", true, 0);
    form.choice("bodyBox", "单位", "单位", {"人大", "政协"});
    form.choice("levelBox", "类别", "类别", {kNational, "省市自治区"});
    m_provinceList = form.lookup("provinceList", "省市自治区", "省市ID", &DataModule::shared().provincesSource());
    form.text("postEdit", "身份及职务", "身份及职务");

    // Only 类别 changes are acted on, through applyLevel.
    connect(m_officesSource, &data::DataSource::fieldChanged, this, &SocialPostsTab::followField);
    // Moving to another row shows the province editor as that row's level asks.
    connect(m_officesSource, &data::DataSource::currentRowChanged, this, &SocialPostsTab::showProvinceForCurrentRow);
    // Row and state changes re-check the level too, so the editor follows reloads and changes of
    // edit state.
    connect(m_officesSource, &data::DataSource::rowsChanged, this, &SocialPostsTab::showProvinceForCurrentRow);
    connect(m_officesSource, &data::DataSource::stateChanged, this, &SocialPostsTab::showProvinceForCurrentRow);
}

void SocialPostsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("社会职务"));
    setListDataSet(m_officesSource->dataSet());
    setMaxRows(5);
    // The check runs once for the dataset just set, without waiting for a signal.
    showProvinceForCurrentRow();
}

void SocialPostsTab::followField(data::Field* field)
{
    if (field && field->fieldName() == QStringLiteral("类别"))
        applyLevel();
}

// Acts only while a row is being edited, because clearing 省市ID writes to it. The level is trimmed
// before the comparison, so " 全国 " also counts as national.
void SocialPostsTab::applyLevel()
{
    data::DataSet* offices = m_officesSource->dataSet();
    if (!offices || !offices->isEditing())
        return;
    const bool national = offices->field(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(m_provinceList, !national);
    if (national)
        offices->field(QStringLiteral("省市ID")).clear();
}

// With no dataset, an inactive one or no rows, national is false and the province editor is shown.
// Nothing is written here.
void SocialPostsTab::showProvinceForCurrentRow()
{
    const data::DataSet* offices = m_officesSource->dataSet();
    const bool national = offices && offices->active() && !offices->isEmpty()
        && offices->field(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(m_provinceList, !national);
}

} // namespace qvr
