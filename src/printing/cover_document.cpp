// The cover of the nomination dossier.
#include "candidate_list.h"
#include "document_fillers.h"
#include "query_rows.h"
#include "word_filling.h"

#include "data/engine/connection.h"

namespace qvr::printing {

// On channel 1 the academicians who nominated the candidate fill a record section; other channels
// fill the nominating unit and the selection department instead, so each set of placeholders is
// filled on one channel only.
void fillCover(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel)
{
    const data::Params id{{QStringLiteral("id"), candidateId}};
    const QueryRows candidate = readRows(
        connection,
        QStringLiteral(
            "SELECT c.姓名, 职称.名称 AS 技术职务, 学科.名称 AS 学科名称, c.专业专长, 学部.名称 AS 拟提名学部,\n"
            "       部门.名称 AS 遴选部门, c.提名单位名称\n"
            "  FROM 候选人 c\n"
            "  LEFT JOIN 字典职称 职称 ON 职称.ID = c.技术职称ID\n"
            "  LEFT JOIN 字典学科 学科 ON 学科.ID = c.学科ID\n"
            "  LEFT JOIN 字典学部 学部 ON 学部.ID = c.拟提名学部ID\n"
            "  LEFT JOIN 视图省市部委 部门 ON 部门.ID = c.遴选部门ID\n"
            " WHERE c.ID = :id"),
        id);
    // Reads the first row of the query by column name, so each name passed here must match an
    // alias or column of the SELECT above.
    auto value = [&](const char* field) { return candidate.text(0, QString::fromUtf8(field)); };
    PlaceholderFill& fill = content.placeholders;

    replacePlaceholder(fill, QStringLiteral("$候选人$姓名$"), value("姓名"));
    replacePlaceholder(fill, QStringLiteral("$候选人$技术职务$"), value("技术职务"));
    // Discipline and specialty print as one text, for example "物理" and "光学" give "物理(光学)".
    replacePlaceholder(fill, QStringLiteral("$候选人$专业专长$"), specialtyText(value("学科名称"), value("专业专长")));
    replacePlaceholder(fill, QStringLiteral("$候选人$拟提名学部$"), value("拟提名学部"));

    if (channel == 1) {
        // The academicians come in the order their links were stored (t.ID), and the column alias
        // 院 is the field name given in the last argument.
        fillRecordSection(fill, connection,
                          QStringLiteral("SELECT 院士.姓名 AS 院\n"
                                         "  FROM 候选人提名院士 t JOIN 院士 ON 院士.ID = t.提名院士ID\n"
                                         " WHERE t.候选人ID = :id\n"
                                         " ORDER BY t.ID"),
                          id, QStringLiteral("候"), 5, {QStringLiteral("院")});
    } else {
        replacePlaceholder(fill, QStringLiteral("$候选人$提名单位$"), value("提名单位名称"));
        replacePlaceholder(fill, QStringLiteral("$候选人$遴选部门$"), value("遴选部门"));
    }
}

} // namespace qvr::printing
