/*
 * Builds the SQL behind the seven repeated sections of the personal information document. Each
 * section pairs a name and a slot count with one SELECT over one of the candidate's tables and the
 * field names its placeholders use. The helpers only compose SQL text: presentParts joins the
 * non-blank columns with their labels and units, sentence ends that join with "。", span joins the
 * start and end year-months, and ofCandidate adds the FROM, the :id filter and the order. The list
 * is made once, on the first call to dossierSections, and shared after that.
 */
#include "dossier_queries.h"

namespace qvr::printing {

namespace {

// One piece of a joined text: a column, printed with a label before it and a word after it.
struct Part {
    // An SQL expression pasted into the query as it is, such as "t.排名"; label and unit go inside
    // single-quoted SQL literals, so they cannot hold a single quote.
    QString column;
    QString label = QString();
    QString unit = QString();
};

// The parts whose column is not blank, joined by the separator, with no separator at either
// end: an empty side leaves neither "/" nor "，" behind (SQL text).
QString presentParts(const QString& separator, const QList<Part>& parts)
{
    // Each piece is a CASE that yields separator + label + value + unit, or '' when the column is
    // NULL or only blanks. The pieces are concatenated with ||, and substr starts one past the
    // separator's length, which drops the first present piece's separator. Example with "/" over
    // 行政职务 blank and 职称.名称 "教授": the pieces give '' || '/教授', and substr(..., 2) gives '教授'; with
    // both blank the result is ''. The value itself is printed untrimmed.
    QStringList pieces;
    for (const Part& part : parts)
        pieces << QStringLiteral("CASE WHEN trim(coalesce(%1, '')) <> '' THEN '%2%3' || %1 || '%4' ELSE '' END")
                      .arg(part.column, separator, part.label, part.unit);
    // Every piece there starts with the separator: the first one's is dropped.
    return QStringLiteral("substr(%1, %2)").arg(pieces.join(QStringLiteral(" || "))).arg(separator.size() + 1);
}

// A sentence of the present parts, ended by "。"; nothing when no part is there.
QString sentence(const QList<Part>& parts)
{
    // nullif turns an empty join into NULL, so appending '。' stays NULL and coalesce turns it back
    // into ''. For example, 名称 "X" and 年份 "2020" with every other column blank give "X，2020年。".
    return QStringLiteral("coalesce(nullif(%1, '') || '。', '')").arg(presentParts(QStringLiteral("，"), parts));
}

// Start and end year-months joined by "-", such as "2001.09-2005.07"; with only a start there is
// no dash.
QString span()
{
    return presentParts(QStringLiteral("-"), {{QStringLiteral("t.开始年月")}, {QStringLiteral("t.结束年月")}})
        + QStringLiteral(" AS 起止年月");
}

// joins must begin with a space, since they follow the alias t directly. Ordering by ID after 序号
// keeps rows that share a 序号 in a fixed order.
QString ofCandidate(const QString& table, const QString& joins = QString())
{
    return QStringLiteral("  FROM %1 t%2\n WHERE t.候选人ID = :id\n ORDER BY t.序号, t.ID").arg(table, joins);
}

// Each entry is, in order, the section name, its slot count, its query and its field names. The
// order of this list is the fill order that dossierSections hands out.
QList<DossierSection> makeSections()
{
    // Used as the unit after a year column, so 2019 prints as "2019年".
    const QString year = QStringLiteral("年");
    const QString prize = sentence({{QStringLiteral("t.奖项名称")},
                                    {QStringLiteral("t.获奖类别")},
                                    {QStringLiteral("t.获奖等级")},
                                    {QStringLiteral("t.排名"), QStringLiteral("排名：")},
                                    {QStringLiteral("t.获奖年份"), QString(), year},
                                    {QStringLiteral("t.证书号码"), QStringLiteral("证书号码：")},
                                    {QStringLiteral("t.主要合作者"), QStringLiteral("主要合作者：")}});
    const QString patent = sentence({{QStringLiteral("t.名称")},
                                     {QStringLiteral("t.年份"), QString(), year},
                                     {QStringLiteral("t.专利类型"), QStringLiteral("专利类型：")},
                                     {QStringLiteral("t.专利号"), QStringLiteral("专利号：")},
                                     {QStringLiteral("t.发明人"), QStringLiteral("发明（设计）人：")},
                                     {QStringLiteral("t.排名"), QStringLiteral("排名：")},
                                     {QStringLiteral("t.主要合作者"), QStringLiteral("主要合作者：")}});
    const QString paper = sentence({{QStringLiteral("t.著作名称")},
                                    {QStringLiteral("t.发表年份"), QString(), year},
                                    {QStringLiteral("t.排名"), QStringLiteral("排名：")},
                                    {QStringLiteral("t.主要合作者"), QStringLiteral("主要合作者：")},
                                    {QStringLiteral("t.发表刊物"), QStringLiteral("发表刊物：")}});

    // Field names shared by the award, patent and paper sections, whose queries all select 基本信息
    // and 作用贡献.
    const QStringList contribution{QStringLiteral("序号"), QStringLiteral("基本信息"), QStringLiteral("作用贡献")};
    return {
        {QStringLiteral("学"),
         6,
         QStringLiteral("SELECT %1, t.学校, t.专业, 学位.名称 AS 学位\n").arg(span())
             + ofCandidate(QStringLiteral("候选人主要学历"),
                           QStringLiteral(" LEFT JOIN 字典学位 学位 ON 学位.ID = t.学位ID")),
         {QStringLiteral("起止年月"), QStringLiteral("学校"), QStringLiteral("专业"), QStringLiteral("学位")}},
        {QStringLiteral("经"),
         10,
         QStringLiteral("SELECT %1, t.单位 AS 工作单位,\n"
                        "       %2 AS 职务职称\n")
                 .arg(
                     span(),
                     presentParts(QStringLiteral("/"), {{QStringLiteral("t.行政职务")}, {QStringLiteral("职称.名称")}}))
             + ofCandidate(QStringLiteral("候选人主要经历"),
                           QStringLiteral(" LEFT JOIN 字典职称 职称 ON 职称.ID = t.职称ID")),
         {QStringLiteral("起止年月"), QStringLiteral("工作单位"), QStringLiteral("职务职称")}},
        {QStringLiteral("兼"),
         6,
         QStringLiteral("SELECT %1, t.单位名称 AS 团体名称, t.职务 AS 兼职职称\n").arg(span())
             + ofCandidate(QStringLiteral("候选人主要兼职")),
         {QStringLiteral("起止年月"), QStringLiteral("团体名称"), QStringLiteral("兼职职称")}},
        {QStringLiteral("科"), 6,
         QStringLiteral("SELECT %1 AS 基本信息, t.主要贡献 AS 作用贡献\n").arg(prize)
             + ofCandidate(QStringLiteral("候选人科技奖项")),
         contribution},
        {QStringLiteral("专"), 6,
         QStringLiteral("SELECT %1 AS 基本信息, t.主要贡献 AS 作用贡献\n").arg(patent)
             + ofCandidate(QStringLiteral("候选人发明专利")),
         contribution},
        {QStringLiteral("论"), 10,
         QStringLiteral("SELECT %1 AS 基本信息, t.主要贡献 AS 作用贡献\n").arg(paper)
             + ofCandidate(QStringLiteral("候选人论文专著")),
         contribution},
        {QStringLiteral("成"),
         5,
         QStringLiteral("SELECT t.成果简介 AS 简介, t.个人主要贡献 AS 作用贡献\n")
             + ofCandidate(QStringLiteral("候选人主要成果")),
         {QStringLiteral("序号"), QStringLiteral("简介"), QStringLiteral("作用贡献")}},
    };
}

} // namespace

const QList<DossierSection>& dossierSections()
{
    // A function-local static: it is built once, with thread-safe initialisation, and the returned
    // reference stays valid for the rest of the program.
    static const QList<DossierSection> sections = makeSections();
    return sections;
}

} // namespace qvr::printing
