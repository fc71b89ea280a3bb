/*
 * Builds the employer tab: editors bound to the candidate's Company row, grouped under captions,
 * plus two lists whose queries take DSCompany as master source, one of authorities filtered by
 * 部门类别ID and one of districts filtered by 省市ID. Each changed field of the row reaches
 * fieldChanged, which re-runs the country rule when 国家ID changes and reloads an open list when its
 * parameter column changes. Row and state changes, and setUp, call enableRegionForCountry, so the
 * province and district editors are enabled only while 国家ID is 1. The two lists are opened only by
 * TabActived.
 */
#include "company_tab.h"

#include "list_tab_parts.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/data_module.h"
#include "widgets/db_editors.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

namespace {

bool inChina(const data::DataSet* company)
{
    // No dataset, a closed dataset, or an empty one that is not inserting a row all count as
    // outside China, so the province and district editors stay disabled when there is no row to
    // hold them.
    if (!company || !company->active() || (company->isEmpty() && !company->isEditing()))
        return false;
    // A null 国家ID also counts as outside China; only a set value of exactly 1 returns true.
    return !company->fieldByName(QStringLiteral("国家ID")).isNull()
           && company->fieldByName(QStringLiteral("国家ID")).asInteger() == 1;
}

// Reloads an open list whose parameter is the changed column, so that it follows the row
// while the row is still being edited.
void follow(data::Query& list, const data::Field& changed, const char* parameter)
{
    // Example: an edit of 省市ID reloads QueryArea only if it is already open, and the reload runs
    // its SQL again with the master row's current value. A closed list stays closed, so nothing is
    // queried before the tab is first shown.
    if (list.active() && changed.fieldName() == QString::fromUtf8(parameter)) {
        list.close();
        list.open();
    }
}

} // namespace

CompanyTab::CompanyTab(QWidget* parent) : BaseTab(parent)
{
    DSCompany = makeStemSource(*this, QStringLiteral("Company"));

    QueryMinistries = new data::Query(DataModule::shared().connection(), this);
    QueryMinistries->setObjectName(QStringLiteral("QueryMinistries"));
    // The :部门类别ID parameter is taken from the master source DSCompany, so this list follows the
    // row's authority category.
    QueryMinistries->setSql(QStringLiteral("SELECT ID, 编码, 名称\nFROM 视图省市部委\nWHERE 单位部门ID=:部门类别ID"));
    QueryMinistries->setMasterSource(DSCompany);
    QueryArea = new data::Query(DataModule::shared().connection(), this);
    QueryArea->setObjectName(QStringLiteral("QueryArea"));
    // The :省市ID parameter comes from DSCompany in the same way, so the districts follow the row's
    // province.
    QueryArea->setSql(QStringLiteral("SELECT *\nFROM 字典省市地区\nWHERE 属地ID=:省市ID"));
    QueryArea->setMasterSource(DSCompany);
    DSMinistries = new data::DataSource(QueryMinistries, this);
    DSMinistries->setObjectName(QStringLiteral("DSMinistries"));
    DSArea = new data::DataSource(QueryArea, this);
    DSArea->setObjectName(QStringLiteral("DSArea"));

    auto* layout = new QVBoxLayout(this);
    // An empty caption gives a bare host widget. Any other caption puts the host inside a titled
    // group box. Either way, the returned form binds that host's editors to DSCompany.
    const auto addGroup = [&](const QString& caption) {
        QWidget* host = nullptr;
        if (caption.isEmpty()) {
            host = new QWidget(this);
            layout->addWidget(host);
        } else {
            auto* group = new QGroupBox(caption, this);
            auto* groupLayout = new QVBoxLayout(group);
            host = new QWidget(group);
            groupLayout->addWidget(host);
            layout->addWidget(group);
        }
        return EditorForm(host, DSCompany);
    };

    EditorForm top = addGroup(QString());
    TEFullName = top.text("TEFullName", "全称", "全称");
    TEShortName = top.text("TEShortName", "简称", "简称");

    EditorForm place = addGroup(QStringLiteral("单位信息"));
    LCBCountry = place.lookup("LCBCountry", "国家", "国家ID", &DataModule::shared().countriesSource());
    LCBProvince = place.lookup("LCBProvince", "省市自治区", "省市ID", &DataModule::shared().provincesSource());
    // The district is stored by name in the 地区 column, chosen from DSArea, rather than as an ID.
    LCBArea = place.nameLookup("LCBArea", "地区", "地区", DSArea);
    place.text("TEAddress", "通讯地址", "通讯地址");
    place.text("TEPostcode", "邮政编码", "邮编");
    place.text("TEPhone", "固定电话", "电话");
    place.text("TEFax", "传真", "传真");

    EditorForm kind = addGroup(QStringLiteral("单位分类"));
    LCBCompanyType = kind.lookup("LCBCompanyType", "单位性质", "单位性质ID", &DataModule::shared().employerTypesSource());
    LCBIndustryType = kind.lookup("LCBIndustryType", "单位产业性质", "产业性质ID", &DataModule::shared().industryTypesSource());
    LCBMinistriesType = kind.lookup("LCBMinistriesType", "部门类别", "部门类别ID", &DataModule::shared().authorityTypesSource());
    LCBMinistries = kind.lookup("LCBMinistries", "单位所属部门", "所属部门ID", DSMinistries);

    EditorForm person = addGroup(QStringLiteral("个人信息"));
    person.text("TEAdministrationDuty", "行政职务", "行政职务");
    person.text("TETechDuty", "技术职务", "技术职务");
    layout->addStretch();

    // fieldChanged receives each changed field of the Company row, including unposted edits.
    connect(DSCompany, &data::DataSource::fieldChanged, this, &CompanyTab::fieldChanged);
    // Whatever brings another state of the row (a cancel, a reload) brings its own rule.
    connect(DSCompany, &data::DataSource::rowsChanged, this, &CompanyTab::enableRegionForCountry);
    connect(DSCompany, &data::DataSource::stateChanged, this, &CompanyTab::enableRegionForCountry);
}

void CompanyTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("工作单位");
    // Applies the province and district rule once the datasets are attached, so the editors match
    // the current row before any row or state signal arrives.
    enableRegionForCountry();
}

void CompanyTab::TabActived(QObject*)
{
    // Opens both lists when the tab is activated. From then on, follow keeps them in step with the
    // row.
    QueryMinistries->open();
    QueryArea->open();
}

void CompanyTab::fieldChanged(data::Field* field)
{
    if (!field)
        return;
    if (field->fieldName() == QStringLiteral("国家ID"))
        LCBCountryPropertiesEditValueChanged();
    follow(*QueryMinistries, *field, "部门类别ID");
    follow(*QueryArea, *field, "省市ID");
}

void CompanyTab::LCBCountryPropertiesEditValueChanged()
{
    data::DataSet* company = DSCompany->dataSet();
    enableRegionForCountry();
    // With no dataset, or a country of 1, nothing is cleared. Only a country outside China empties
    // the province and district.
    if (!company || inChina(company))
        return;
    // Puts a browsing row into edit so the two clears become part of the row's pending change.
    if (!company->isEditing())
        company->edit();
    company->fieldByName(QStringLiteral("省市ID")).clear();
    company->fieldByName(QStringLiteral("地区")).clear();
}

void CompanyTab::enableRegionForCountry()
{
    const bool china = inChina(DSCompany->dataSet());
    setEditorEnabled(LCBProvince, china);
    setEditorEnabled(LCBArea, china);
}

} // namespace qvr
