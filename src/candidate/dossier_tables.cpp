/*
 * Holds the fixed list of the fourteen dossier tables, each with the query that loads one
 * candidate's rows, built once on first use and shared by every caller. It also maps a database
 * table name back to its stem.
 */
#include "dossier_tables.h"

namespace qvr {

namespace {

// Numbered lists select every row of the candidate, ordered by 序号; the table name is spliced into
// the SQL text, so the same name serves as both the table and the query target.
DossierTable list(const char* stem, const char* table)
{
    const QString name = QString::fromUtf8(table);
    return {QString::fromUtf8(stem), name,
            QStringLiteral("SELECT * FROM %1\nWHERE 候选人ID=:ID\nORDER BY 序号").arg(name), true};
}

// Tables without a 序号 order are taken with their query exactly as given and marked as not
// numbered.
DossierTable single(const char* stem, const char* table, const char* sql)
{
    return {QString::fromUtf8(stem), QString::fromUtf8(table), QString::fromUtf8(sql), false};
}

} // namespace

const std::vector<DossierTable>& dossierTables()
{
    // AcadList uses a left join, so a row whose 提名院士ID matches no 院士 still loads, with an empty
    // 提名院士姓名.
    static const std::vector<DossierTable> tables{
        list("Party", "候选人所属党派"),
        list("SchoolRecord", "候选人主要学历"),
        list("Experience", "候选人主要经历"),
        list("PartTimeJob", "候选人主要兼职"),
        list("Prize", "候选人科技奖项"),
        list("Patent", "候选人发明专利"),
        list("Paper", "候选人论文专著"),
        list("Fruit", "候选人主要成果"),
        single("Candidate", "候选人", "SELECT * FROM 候选人\nWHERE ID=:ID"),
        single("ExtraInfo", "候选人补充信息", "SELECT * FROM 候选人补充信息 \nWHERE 候选人ID=:ID"),
        single("Company", "候选人工作单位", "SELECT * FROM 候选人工作单位\nWHERE 候选人ID=:ID"),
        single("Contact", "候选人联系信息", "SELECT * FROM 候选人联系信息\nWHERE 候选人ID=:ID"),
        list("SocietyJob", "候选人社会职务"),
        single("AcadList", "候选人提名院士",
               "SELECT 候选人提名院士.* ,院士.姓名 AS 提名院士姓名\nFROM 候选人提名院士\n"
               "LEFT JOIN 院士 ON 候选人提名院士.提名院士ID = 院士.ID\nWHERE 候选人ID=:ID\nORDER BY 创建时间"),
    };
    return tables;
}

// A linear search over the fourteen entries that returns the first match, or an empty QString for
// an unknown table.
QString stemOfDossierTable(const QString& table)
{
    for (const DossierTable& t : dossierTables())
        if (t.table == table)
            return t.stem;
    return {};
}

} // namespace qvr
