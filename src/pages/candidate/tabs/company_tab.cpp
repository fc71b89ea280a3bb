/*
 * Builds the employer tab: one source for the employer row, two list queries that take their
 * parameters from that row, and grouped editors bound to the row. The authority list is filtered
 * by :部门类别ID and the district list by :省市ID, and both queries name the company source as their
 * master. Every edited column goes through followField, which applies the country rule and reloads
 * any list whose parameter column changed. A row change, a state change and setUp each run
 * enableRegionForCountry again. The two queries stay closed until activate opens them, and follow
 * only reloads a list that is already open.
 */
#include "company_tab.h"

#include "list_tab_parts.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "widgets/db_editors.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

using data::DataModule;

namespace {

// Returns false when there is no dataset, when it is closed, or when it is empty and not being
// edited, because then there is no row to read. An empty dataset that is being edited still has
// its edited row checked.
bool inChina(const data::DataSet* company)
{
    if (!company || !company->active() || (company->isEmpty() && !company->isEditing()))
        return false;
    // A null country counts as not China, whatever asInteger would give for it.
    return !company->field(QStringLiteral("国家ID")).isNull()
        && company->field(QStringLiteral("国家ID")).asInteger() == 1;
}

// Reloads an open list whose parameter is the changed column, so that it follows the row
// while the row is still being edited.
void follow(data::Query& list, const data::Field& changed, const char* parameter)
{
    // Only the column name is compared. A list that is still closed stays closed, so nothing loads
    // before activate. Closing and then opening re-runs the SQL with the value now in the master
    // row.
    if (list.active() && changed.fieldName() == QString::fromUtf8(parameter)) {
        list.close();
        list.open();
    }
}

} // namespace

CompanyTab::CompanyTab(QWidget* parent) : BaseTab(parent)
{
    m_companySource = makeStemSource(*this, QStringLiteral("Company"));

    // Both queries use the company source as their master, so :部门类别ID and :省市ID are read from the
    // current employer row.
    m_authoritiesQuery = new data::Query(DataModule::shared().connection(), this);
    m_authoritiesQuery->setObjectName(QStringLiteral("authoritiesQuery"));
    m_authoritiesQuery->setSql(
        QStringLiteral("SELECT ID, 编码, 名称\nFROM 视图省市部委\nWHERE 单位部门ID=:部门类别ID"));
    m_authoritiesQuery->setMasterSource(m_companySource);
    m_districtsQuery = new data::Query(DataModule::shared().connection(), this);
    m_districtsQuery->setObjectName(QStringLiteral("districtsQuery"));
    m_districtsQuery->setSql(QStringLiteral("SELECT *\nFROM 字典省市地区\nWHERE 属地ID=:省市ID"));
    m_districtsQuery->setMasterSource(m_companySource);
    auto* authoritiesSource = new data::DataSource(m_authoritiesQuery, this);
    authoritiesSource->setObjectName(QStringLiteral("authoritiesSource"));
    auto* districtsSource = new data::DataSource(m_districtsQuery, this);
    districtsSource->setObjectName(QStringLiteral("districtsSource"));

    auto* layout = new QVBoxLayout(this);
    // With an empty caption the host goes straight into the layout; otherwise it is wrapped in a
    // captioned group box. Each group gets its own EditorForm, but all of them are bound to
    // m_companySource, so they edit the same row.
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
        return EditorForm(host, m_companySource);
    };

    EditorForm top = addGroup(QString());
    top.text("fullNameEdit", "全称", "全称");
    top.text("shortNameEdit", "简称", "简称");

    DataModule& module = DataModule::shared();
    EditorForm place = addGroup(QStringLiteral("单位信息"));
    place.lookup("countryList", "国家", "国家ID", &module.countriesSource());
    m_provinceList = place.lookup("provinceList", "省市自治区", "省市ID", &module.provincesSource());
    // The district is stored by its 名称 rather than by an ID. Its list comes from districtsQuery,
    // so it offers only the districts of the chosen province.
    m_districtList = place.nameLookup("districtList", "地区", "地区", districtsSource);
    place.text("addressEdit", "通讯地址", "通讯地址");
    place.text("postcodeEdit", "邮政编码", "邮编");
    place.text("phoneEdit", "固定电话", "电话");
    place.text("faxEdit", "传真", "传真");

    EditorForm kind = addGroup(QStringLiteral("单位分类"));
    kind.lookup("employerTypeList", "单位性质", "单位性质ID", &module.employerTypesSource());
    kind.lookup("industryTypeList", "单位产业性质", "产业性质ID", &module.industryTypesSource());
    kind.lookup("authorityTypeList", "部门类别", "部门类别ID", &module.authorityTypesSource());
    // This list comes from authoritiesQuery, so it offers only the authorities of the chosen 部门类别.
    kind.lookup("authorityList", "单位所属部门", "所属部门ID", authoritiesSource);

    EditorForm person = addGroup(QStringLiteral("个人信息"));
    person.text("administrativePostEdit", "行政职务", "行政职务");
    person.text("technicalPostEdit", "技术职务", "技术职务");
    layout->addStretch();

    connect(m_companySource, &data::DataSource::fieldChanged, this, &CompanyTab::followField);
    // Whatever brings another state of the row (a cancel, a reload) brings its own rule.
    connect(m_companySource, &data::DataSource::rowsChanged, this, &CompanyTab::enableRegionForCountry);
    connect(m_companySource, &data::DataSource::stateChanged, this, &CompanyTab::enableRegionForCountry);
}

void CompanyTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("工作单位"));
    // This runs after BaseTab::setUp has attached the datasets, so the province and district
    // editors match the first row loaded.
    enableRegionForCountry();
}

void CompanyTab::activate()
{
    m_authoritiesQuery->open();
    m_districtsQuery->open();
}

void CompanyTab::followField(data::Field* field)
{
    if (!field)
        return;
    // The country rule runs before the list reloads. Each follow call checks its own parameter, so
    // one column change reloads at most one list.
    if (field->fieldName() == QStringLiteral("国家ID"))
        applyCountry();
    follow(*m_authoritiesQuery, *field, "部门类别ID");
    follow(*m_districtsQuery, *field, "省市ID");
}

// Updates the editors first, then returns if there is no dataset or the country is China.
// Otherwise it puts the row into edit mode if it is not already there and blanks 省市ID and 地区. For
// example, changing 国家ID from 1 to another value, or to null, disables both editors and clears
// both columns.
void CompanyTab::applyCountry()
{
    data::DataSet* company = m_companySource->dataSet();
    enableRegionForCountry();
    if (!company || inChina(company))
        return;
    if (!company->isEditing())
        company->edit();
    company->field(QStringLiteral("省市ID")).clear();
    company->field(QStringLiteral("地区")).clear();
}

void CompanyTab::enableRegionForCountry()
{
    // Only enables or disables the editors and their caption labels; the row's data is not
    // touched.
    const bool china = inChina(m_companySource->dataSet());
    setEditorEnabled(m_provinceList, china);
    setEditorEnabled(m_districtList, china);
}

} // namespace qvr
