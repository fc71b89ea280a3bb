/*
 * Builds the tab of offices in people's congresses and political consultative conferences on the
 * shared list-tab frame, and keeps the province editor in step with each office's level. There are
 * two paths. An edit of the 类别 field reaches cxDBComboBox3PropertiesEditValueChanged through
 * fieldChanged, which hides the province and clears 省市ID for a national office. Scrolling, a
 * change of rows or a change of state calls showProvinceForCurrentRow, which only shows or hides
 * the editor. setUp must follow construction because it sets the row limit and the first
 * visibility.
 */
#include "social_posts_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/data_module.h"
#include "widgets/db_editors.h"

#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

namespace {

// Both checks compare against this after trimming, so a stored " 全国 " also counts as national.
const QString kNational = QStringLiteral("全国");

} // namespace

SocialPostsTab::SocialPostsTab(QWidget* parent) : BaseTab(parent)
{
    auto* layout = new QVBoxLayout(this);
    ListTabFrame frame = buildListTab(*this, *layout, QStringLiteral("SocietyJob"), QString(),
                                      {column("序号", 40), column("开始年月"), column("结束年月"), column("单位"), column("类别"),
                                       column("身份及职务")},
                                      makeListButtons());
    DSSocietyJob = frame.source;
    DBGridSocietyJob = frame.grid;
    SESeq = frame.SESeq;
    EditorForm& form = frame.form;
    PEBeginMonth = form.month(*this, "PEBeginMonth", "开始年月", "开始年月", 0, 0);
    PEEndMonth = form.month(*this, "PEEndMonth", "结束年月", "结束年月", 1, 0);
    CBBody = form.choice("CBBody", "单位", "单位", {"人大", "政协"});
    CBLevel = form.choice("CBLevel", "类别", "类别", {kNational, "省市自治区"});
    LCBProvince = form.lookup("LCBProvince", "省市自治区", "省市ID", &DataModule::shared().provincesSource());
    TEPost = form.text("TEPost", "身份及职务", "身份及职务");

    connect(DSSocietyJob, &data::DataSource::fieldChanged, this, &SocialPostsTab::fieldChanged);
    // Moving to another row shows the province editor as that row's level asks.
    connect(DSSocietyJob, &data::DataSource::scrolled, this, &SocialPostsTab::showProvinceForCurrentRow);
    connect(DSSocietyJob, &data::DataSource::rowsChanged, this, &SocialPostsTab::showProvinceForCurrentRow);
    connect(DSSocietyJob, &data::DataSource::stateChanged, this, &SocialPostsTab::showProvinceForCurrentRow);
}

void SocialPostsTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("社会职务");
    FTabDataSet = DSSocietyJob->dataSet();
    FMaxRecord = 5;
    showProvinceForCurrentRow();
}

void SocialPostsTab::fieldChanged(data::Field* field)
{
    if (field && field->fieldName() == QStringLiteral("类别"))
        cxDBComboBox3PropertiesEditValueChanged();
}

void SocialPostsTab::cxDBComboBox3PropertiesEditValueChanged()
{
    data::DataSet* offices = DSSocietyJob->dataSet();
    // Outside editing nothing is cleared, so a browsed row keeps its stored province.
    if (!offices || !offices->isEditing())
        return;
    const bool national = offices->fieldByName(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(LCBProvince, !national);
    if (national)
        offices->fieldByName(QStringLiteral("省市ID")).clear();
}

void SocialPostsTab::showProvinceForCurrentRow()
{
    const data::DataSet* offices = DSSocietyJob->dataSet();
    // An inactive or empty data set counts as not national, so the province editor stays shown.
    const bool national = offices && offices->active() && !offices->isEmpty()
                          && offices->fieldByName(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(LCBProvince, !national);
}

} // namespace qvr
