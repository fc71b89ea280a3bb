/*
 * Shows one read-only row per distinct combination of unit name, head and material reviewer among
 * live candidates, with the number of candidates in each. The grid and three read-only text boxes
 * share one data source, so the boxes show the fields of the grid's current row. The constructor
 * builds the statement and widgets. setUp opens the query and sets the column widths.
 */
#include "nominating_unit_list_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

NominatingUnitListPage::NominatingUnitListPage(QWidget* parent) : BasePage(parent)
{
    QueryDepList = new Query(DataModule::shared().connection(), this);
    // Tag 1 marks the query for setUp to open.
    QueryDepList->tag = 1;
    // An empty column counts as blank, whether it holds Null or empty text, so that
    // candidates without unit data make one row.
    QueryDepList->setSql(QStringLiteral(
        "SELECT IFNULL(提名单位名称, :blank) AS 提名单位名称,\n"
        "       IFNULL(提名单位负责人, :blank) AS 提名单位负责人,\n"
        "       IFNULL(提名单位材料审查负责人, :blank) AS 提名单位材料审查负责人,\n"
        "       count(*) as 候选人人数\n"
        "FROM  候选人\n"
        "WHERE 是否删除= :live\n"
        "GROUP BY 1, 2, 3"));
    QueryDepList->setParam(QStringLiteral("blank"), QString(QLatin1String("")));
    // Only candidates whose 是否删除 equals 否 are counted.
    QueryDepList->setParam(QStringLiteral("live"), QStringLiteral("否"));
    DSDepList = new data::DataSource(QueryDepList, this);
    // With auto-edit off, typing cannot put a row of this grouped result into edit.
    DSDepList->setAutoEdit(false);

    auto* layout = new QVBoxLayout(this);
    auto* listGroup = new QGroupBox(QStringLiteral("提名单位列表"), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    DBGrid1 = new DBGrid(listGroup);
    DBGrid1->setDataSource(DSDepList);
    listLayout->addWidget(DBGrid1);
    layout->addWidget(listGroup, 1);

    auto* infoGroup = new QGroupBox(QStringLiteral("提名单位信息"), this);
    auto* infoLayout = new QGridLayout(infoGroup);
    // Labels are listed apart from field names because they differ: the third label reads 资料 while
    // its field uses 材料.
    const struct {
        const char* label;
        const char* field;
        DBTextEdit** edit;
    } edits[] = {{"提名单位名称", "提名单位名称", &cxDBTextEdit1},
                 {"提名单位负责人", "提名单位负责人", &cxDBTextEdit2},
                 {"提名单位资料审查负责人", "提名单位材料审查负责人", &cxDBTextEdit3}};
    int row = 0;
    for (const auto& e : edits) {
        *e.edit = new DBTextEdit(infoGroup);
        (*e.edit)->setReadOnly(true);
        (*e.edit)->setDataBinding(DSDepList, QString::fromUtf8(e.field));
        infoLayout->addWidget(new QLabel(QString::fromUtf8(e.label), infoGroup), row, 0);
        infoLayout->addWidget(*e.edit, row, 1);
        ++row;
    }
    layout->addWidget(infoGroup);
}

void NominatingUnitListPage::setUp()
{
    BasePage::setUp();
    // Opens the query only while its tag is still 1, as the constructor sets it.
    if (QueryDepList->tag == 1)
        QueryDepList->open();
    // Widths are given in characters: 20 for the unit name, 10 for each person, 6 for the count.
    DBGrid1->setColumns(columnsInCharacters(
        *this, {{"提名单位名称", 20}, {"提名单位负责人", 10}, {"提名单位材料审查负责人", 10}, {"候选人人数", 6}}, true));
}

} // namespace qvr
