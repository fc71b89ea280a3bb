/*
 * Shows a read-only summary of the live candidates grouped by nominating unit, head and
 * material-check head, with a count for each combination. The grid and three text boxes are bound
 * to the same DataSource, so the boxes show the row current in the grid. Auto-edit is off and
 * every box is read-only, so nothing on the page writes back.
 */
#include "nominating_unit_list_page.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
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
    m_unitsQuery = new Query(DataModule::shared().connection(), this);
    m_unitsQuery->setObjectName(QStringLiteral("unitsQuery"));
    m_unitsQuery->openAtSetUp = true;
    // An empty column counts as blank, whether it holds Null or empty text, so that
    // candidates without unit data make one row.
    m_unitsQuery->setSql(QStringLiteral("SELECT IFNULL(提名单位名称, :blank) AS 提名单位名称,\n"
                                        "       IFNULL(提名单位负责人, :blank) AS 提名单位负责人,\n"
                                        "       IFNULL(提名单位材料审查负责人, :blank) AS 提名单位材料审查负责人,\n"
                                        "       count(*) as 候选人人数\n"
                                        "FROM  候选人\n"
                                        "WHERE 是否删除= :live\n"
                                        "GROUP BY 1, 2, 3"));
    // The :blank parameter replaces Null, so Null and empty text group as one value.
    m_unitsQuery->setParam(QStringLiteral("blank"), QString(QLatin1String("")));
    m_unitsQuery->setParam(QStringLiteral("live"), QStringLiteral("否"));
    m_unitsSource = new data::DataSource(m_unitsQuery, this);
    // With auto-edit off, typing in a bound box does not start an edit of the row.
    m_unitsSource->setAutoEdit(false);

    auto* layout = new QVBoxLayout(this);
    auto* listGroup = new QGroupBox(QStringLiteral("提名单位列表"), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    m_unitGrid = new DBGrid(listGroup);
    m_unitGrid->setDataSource(m_unitsSource);
    listLayout->addWidget(m_unitGrid);
    layout->addWidget(listGroup, 1);

    auto* infoGroup = new QGroupBox(QStringLiteral("提名单位信息"), this);
    auto* infoLayout = new QGridLayout(infoGroup);
    const struct {
        const char* label;
        const char* field;
        DBTextEdit** edit;
        const char* editName;
    } edits[] = {{"提名单位名称", "提名单位名称", &m_unitNameEdit, "unitNameEdit"},
                 {"提名单位负责人", "提名单位负责人", &m_unitHeadEdit, "unitHeadEdit"},
                 {"提名单位资料审查负责人", "提名单位材料审查负责人", &m_materialCheckerEdit, "materialCheckerEdit"}};
    int row = 0;
    // Creates each read-only box, names it and binds it to its column, then places its label in
    // column 0 and the box in column 1 of the next grid row.
    for (const auto& e : edits) {
        *e.edit = new DBTextEdit(infoGroup);
        (*e.edit)->setObjectName(QString::fromLatin1(e.editName));
        (*e.edit)->setReadOnly(true);
        (*e.edit)->setDataBinding(m_unitsSource, QString::fromUtf8(e.field));
        infoLayout->addWidget(new QLabel(QString::fromUtf8(e.label), infoGroup), row, 0);
        infoLayout->addWidget(*e.edit, row, 1);
        ++row;
    }
    layout->addWidget(infoGroup);
}

void NominatingUnitListPage::setUp()
{
    BasePage::setUp();
    // The query is opened before the grid gets its columns.
    if (m_unitsQuery->openAtSetUp)
        m_unitsQuery->open();
    m_unitGrid->setColumns(columnsInCharacters(
        {{"提名单位名称", 20}, {"提名单位负责人", 10}, {"提名单位材料审查负责人", 10}, {"候选人人数", 6}}, true));
}

} // namespace qvr
