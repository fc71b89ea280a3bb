/*
 * Lays out the social-offices tab on the list-tab frame and ties the visibility of the province
 * lookup, fed from GlobalData's province source, to the row's 类别. An edit of 类别 goes through
 * fieldChanged to cxDBComboBox3PropertiesEditValueChanged, which hides the lookup for 全国 and
 * clears 省市ID. A scroll, a row change or a state change goes to showProvinceForCurrentRow, which
 * adjusts visibility only. Create must run after the constructor, since it sets the five-row limit
 * and the initial visibility.
 */
#include "tab_society_job.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/global_data.h"
#include "widgets/db_editors.h"

#include <QVBoxLayout>

namespace qvr {

using data::GlobalData;

namespace {

// Compared only after trimming, so surrounding blanks in the stored level still count as 全国.
const QString kNational = QStringLiteral("全国");

} // namespace

TTabSocietyJob::TTabSocietyJob(QWidget* parent) : TBaseTab(parent)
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
    LCBProvince = form.lookup("LCBProvince", "省市自治区", "省市ID", &GlobalData->DSProvince);
    TEPost = form.text("TEPost", "身份及职务", "身份及职务");

    connect(DSSocietyJob, &data::DataSource::fieldChanged, this, &TTabSocietyJob::fieldChanged);
    // Moving to another row shows the province editor as that row's level asks.
    connect(DSSocietyJob, &data::DataSource::scrolled, this, &TTabSocietyJob::showProvinceForCurrentRow);
    connect(DSSocietyJob, &data::DataSource::rowsChanged, this, &TTabSocietyJob::showProvinceForCurrentRow);
    connect(DSSocietyJob, &data::DataSource::stateChanged, this, &TTabSocietyJob::showProvinceForCurrentRow);
}

void TTabSocietyJob::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("社会职务");
    FTabDataSet = DSSocietyJob->dataSet();
    FMaxRecord = 5;
    showProvinceForCurrentRow();
}

void TTabSocietyJob::fieldChanged(data::Field* field)
{
    if (field && field->fieldName() == QStringLiteral("类别"))
        cxDBComboBox3PropertiesEditValueChanged();
}

void TTabSocietyJob::cxDBComboBox3PropertiesEditValueChanged()
{
    data::DataSet* offices = DSSocietyJob->dataSet();
    // Only while a row is being edited: browsing never clears a stored province.
    if (!offices || !offices->isEditing())
        return;
    const bool national = offices->fieldByName(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(LCBProvince, !national);
    if (national)
        offices->fieldByName(QStringLiteral("省市ID")).clear();
}

void TTabSocietyJob::showProvinceForCurrentRow()
{
    const data::DataSet* offices = DSSocietyJob->dataSet();
    // With no active data set or no rows, the level counts as not national and the lookup is
    // shown.
    const bool national = offices && offices->active() && !offices->isEmpty()
                          && offices->fieldByName(QStringLiteral("类别")).asString().trimmed() == kNational;
    setEditorShown(LCBProvince, !national);
}

} // namespace qvr
