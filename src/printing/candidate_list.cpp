#include "candidate_list.h"

#include "core/error.h"
#include "core/files.h"
#include "core/paths.h"
#include "data/engine/collation.h"
#include "data/engine/statement.h"
#include "data/settings_store.h"
#include "excel_report.h"
#include "print_templates.h"
#include "printable_candidates.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace qvr::printing {

namespace {

constexpr int kFirstRow = 5;

// The columns of the list query.
enum QueryColumn {
    kName,
    kSex,
    kDiscipline,
    kSpecialty,
    kTitle,
    kDivision,
    kSixth,
    kGroup,
    kGroupNumber,
    kVotes,
    kVoters
};

int installationChannel(data::Connection& connection)
{
    const QString text = data::readSetting(connection, QStringLiteral("遴选部门类别ID"));
    bool ok = false;
    const int channel = text.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("系统设置“遴选部门类别ID”的值“%1”不是整数").arg(text));
    return channel;
}

// The chosen IDs go into a temporary table, one bound value each: a list of any length
// (bound markers in one statement are limited) without statement text built from values.
QueryRows listRows(data::Connection& connection, const QList<qint64>& ids, const QString& sixthColumn)
{
    connection.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS 打印名单 (ID INTEGER PRIMARY KEY)"));
    struct DropList {
        data::Connection& connection;
        ~DropList() { connection.execute(QStringLiteral("DROP TABLE IF EXISTS temp.打印名单")); }
    } dropList{connection};
    {
        // Only the connection's own temporary table is written, one statement at a time: a
        // transaction would take the database's write lock and make the list wait for (or
        // give up on) another program's import.
        data::Statement insert(connection, QStringLiteral("INSERT OR IGNORE INTO temp.打印名单 (ID) VALUES (:id)"));
        for (qint64 id : ids) {
            insert.reset();
            insert.bind({{QStringLiteral("id"), id}});
            insert.run();
        }
    }
    // The group by its identity; a group should be there once, and the first one counts if not.
    const auto group = [](const char* column) {
        return QStringLiteral("(SELECT w.%1 FROM 遴选委员会 w WHERE w.遴选委员会UUID = 候选人.遴选委员会UUID\n"
                              "          ORDER BY w.ID LIMIT 1)")
            .arg(QString::fromUtf8(column));
    };
    // 提名院士列表 is fixed-width text, stored padded with blanks: printed as it is, the blanks
    // would make every row of the academicians' list many lines tall.
    const QString sql
        = QStringLiteral(
              "SELECT 候选人.姓名, 候选人.性别, 学科.名称 AS 学科名称, 候选人.专业专长, 职称.名称 AS 技术职称,\n"
              "       学部.名称 AS 拟提名学部, rtrim(候选人.%1, ' ') AS 第六列,\n"
              "       %2 AS 遴选分组, %3 AS 分组序号, 候选人.遴选得票数, %4 AS 投票人数\n"
              "  FROM 候选人\n"
              "  LEFT JOIN 字典学科 学科 ON 学科.ID = 候选人.学科ID\n"
              "  LEFT JOIN 字典职称 职称 ON 职称.ID = 候选人.技术职称ID\n"
              "  LEFT JOIN 字典学部 学部 ON 学部.ID = 候选人.拟提名学部ID\n"
              " WHERE 候选人.ID IN (SELECT ID FROM temp.打印名单)\n"
              " ORDER BY 候选人.姓名")
              .arg(sixthColumn, group("名称"), group("序号"), group("投票人数"));
    QueryRows rows = readRows(connection, sql);
    // The list's heading says "按姓名排序": in pinyin, as readers look names up; SQLite orders
    // by code point (张 before 李). Equal names keep the statement's order.
    std::stable_sort(rows.rows.begin(), rows.rows.end(), [](const QList<QVariant>& a, const QList<QVariant>& b) {
        return data::compareChinese(a[kName].toString(), b[kName].toString()) < 0;
    });
    if (rows.rows.isEmpty())
        throw Error(QStringLiteral("所选的候选人在数据库中不存在"));
    return rows;
}

// The six columns both lists begin with; the specialty joins two of the query's.
QList<QVariant> candidateColumns(const QList<QVariant>& row)
{
    return {valueText(row[kName]),
            valueText(row[kSex]),
            specialtyText(valueText(row[kDiscipline]), valueText(row[kSpecialty])),
            valueText(row[kTitle]),
            valueText(row[kDivision]),
            valueText(row[kSixth])};
}

// A department reads its list group by group, the most votes first: groups in their order,
// candidates without a group or without votes last, names in pinyin within.
void sortBySelection(QList<QList<QVariant>>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const QList<QVariant>& a, const QList<QVariant>& b) {
        const bool groupedA = !a[kGroup].isNull();
        const bool groupedB = !b[kGroup].isNull();
        if (groupedA != groupedB)
            return groupedA;
        if (a[kGroupNumber].toInt() != b[kGroupNumber].toInt())
            return a[kGroupNumber].toInt() < b[kGroupNumber].toInt();
        if (const int byName = data::compareChinese(a[kGroup].toString(), b[kGroup].toString()); byName != 0)
            return byName < 0;
        if (a[kVotes].isNull() != b[kVotes].isNull())
            return !a[kVotes].isNull();
        return a[kVotes].toInt() > b[kVotes].toInt();
    });
}

// The votes as a share of the group's voters; nothing without votes or voters.
QVariant voteShare(const QVariant& votes, const QVariant& voters)
{
    if (votes.isNull() || voters.isNull() || voters.toInt() <= 0)
        return QString();
    return votes.toDouble() / voters.toDouble();
}

// A row of the list and the lines its text takes on paper.
struct WrappedRow {
    int row;
    int lines;
};

// The rows whose text may take more than one line of its column. The estimate is generous (a
// wide character is a full em, brackets and stops a third of one, any other character 0.6 of
// one) and leaves room for the cell's margins and for paper, where the office sets text a little
// wider than on screen and breaks a name that just fits on screen. Only rows that surely fit
// keep the template's height: fitting a thousand rows costs as much again as writing them.
QList<WrappedRow> wrappedRows(office::Workbook& book, const QList<QList<QVariant>>& rows)
{
    constexpr double kHundredthMmPerPoint = 2540.0 / 72.0;
    constexpr int kMarginsOnPaper = 250;
    const double em = book.fontSize(1, kFirstRow, 1) * kHundredthMmPerPoint;
    const auto advance = [em](QChar ch) {
        if (ch.unicode() >= 0x2E80)
            return em;
        return QStringLiteral("()[].,;:'| ").contains(ch) ? em / 3 : em * 0.6;
    };
    const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
    QList<int> widths;
    for (int c = 1; c <= columns; ++c)
        widths << std::max(1, book.columnWidth(1, c) - kMarginsOnPaper);

    QList<WrappedRow> wrapped;
    for (int r = 0; r < rows.size(); ++r) {
        int lines = 1;
        for (int c = 0; c < columns; ++c) {
            // Numbers show in their cell's format, on one line.
            if (rows[r][c].typeId() != QMetaType::QString)
                continue;
            double width = 0;
            for (const QChar ch : rows[r][c].toString())
                width += advance(ch);
            lines = std::max(lines, int(std::ceil(width / widths[c])));
        }
        if (lines > 1)
            wrapped << WrappedRow{kFirstRow + r, lines};
    }
    return wrapped;
}

// The height of a list row of one line and what each further line adds, measured on the
// template's own row before the list is written.
std::pair<int, int> lineHeights(office::Workbook& book)
{
    book.setCell(1, kFirstRow, 1, QStringLiteral("甲\n乙"));
    book.fitRowHeights(1, kFirstRow, kFirstRow);
    const int twoLines = book.rowHeight(1, kFirstRow);
    book.setCell(1, kFirstRow, 1, QString());
    book.fitRowHeights(1, kFirstRow, kFirstRow);
    const int oneLine = book.rowHeight(1, kFirstRow);
    return {oneLine, twoLines - oneLine};
}

// Wrapped rows as tall as their lines: the office fits them (it knows where words break), and
// a row it leaves shorter than the estimate on paper is set to that.
void fitWrappedRows(office::Workbook& book, const QList<WrappedRow>& wrapped, std::pair<int, int> heights)
{
    const auto [oneLine, furtherLine] = heights;
    QList<office::Workbook::LeastHeight> least;
    least.reserve(wrapped.size());
    for (const WrappedRow& w : wrapped)
        least.push_back({w.row, oneLine + (w.lines - 1) * furtherLine});
    book.fitRowHeightsAtLeast(1, least);
}

} // namespace

QString specialtyText(const QString& discipline, const QString& specialty)
{
    if (isBlank(specialty))
        return discipline;
    if (isBlank(discipline))
        return specialty;
    return discipline + QStringLiteral("(") + specialty + QStringLiteral(")");
}

namespace {

// The list from row 5 of the template, every row formatted like row 5, framed thick outside and
// thin inside, saved under the template's name in the folder (the personal folder when empty).
QString writeList(data::Connection& connection, const QString& templateName, const QueryRows& list,
                  const QString& folder, bool show)
{
    const int columns = int(list.rows.first().size());
    const files::ScopedFile templateFile(extractPrintTemplate(connection, templateName, QStringLiteral(".xlt")));
    ExcelReport report(templateFile.path());
    office::Workbook& book = report.workbook();
    const QList<WrappedRow> wrapped = wrappedRows(book, list.rows);
    const std::pair<int, int> heights = wrapped.isEmpty() ? std::pair{0, 0} : lineHeights(book);
    const int lastRow = kFirstRow + static_cast<int>(list.rows.size()) - 1;
    const office::CellRange firstRow{kFirstRow, 1, kFirstRow, columns};
    using office::Line;
    if (lastRow == kFirstRow) {
        // One row gets its frame only; lines between cells come with two rows or more.
        book.setBorderLines(1, firstRow,
                            {Line::Thick, Line::Thick, Line::Thick, Line::Thick, Line::Leave, Line::Leave});
    } else {
        // Every row looks like the template's row 5, framed thick outside and lined thin
        // inside. Row 5 takes the lines every row has before it is copied down, then the top
        // and the bottom get their thick edges: far fewer cells touched than lining the
        // whole block, with the same result.
        book.setBorderLines(1, firstRow, {Line::Thin, Line::Thin, Line::Thick, Line::Thick, Line::Leave, Line::Thin});
        // The list is written over every cell of the block next: what the copy leaves there goes.
        book.copyFormats(1, firstRow, office::CellRange{kFirstRow, 1, lastRow, columns}, false);
        book.setBorderLines(1, firstRow,
                            {Line::Thick, Line::Leave, Line::Leave, Line::Leave, Line::Leave, Line::Leave});
        book.setBorderLines(1, office::CellRange{lastRow, 1, lastRow, columns},
                            {Line::Leave, Line::Thick, Line::Leave, Line::Leave, Line::Leave, Line::Leave});
    }
    report.fillSheet(1, list, {kFirstRow, 1});
    fitWrappedRows(book, wrapped, heights);

    const QString target = (folder.isEmpty() ? paths::personalFolder() : folder + QStringLiteral("/")) + templateName
        + QStringLiteral(".xls");
    report.saveAs(target);
    if (show)
        report.show();
    return target;
}

} // namespace

QString printCandidateList(data::Connection& connection, const QList<qint64>& candidateIds, const QString& folder,
                           bool show)
{
    if (candidateIds.isEmpty())
        throw Error(QStringLiteral("没有选择候选人"));
    refuseDeletedCandidates(connection, candidateIds);
    const bool byAcademicians = installationChannel(connection) == 1;
    const QueryRows found = listRows(connection, candidateIds,
                                     byAcademicians ? QStringLiteral("提名院士列表") : QStringLiteral("提名单位名称"));
    QueryRows list;
    for (const QList<QVariant>& row : found.rows)
        list.rows << candidateColumns(row);
    return writeList(connection, byAcademicians ? QStringLiteral("提名名单院士") : QStringLiteral("提名名单单位"), list,
                     folder, show);
}

QString printSelectionList(data::Connection& connection, const QList<qint64>& candidateIds, const QString& folder,
                           bool show)
{
    if (candidateIds.isEmpty())
        throw Error(QStringLiteral("没有选择候选人"));
    refuseDeletedCandidates(connection, candidateIds);
    QueryRows found = listRows(connection, candidateIds, QStringLiteral("提名单位名称"));
    sortBySelection(found.rows);
    QueryRows list;
    for (const QList<QVariant>& row : found.rows) {
        list.rows << (QList<QVariant>{valueText(row[kGroup])} + candidateColumns(row)
                      + QList<QVariant>{row[kVotes].isNull() ? QVariant(QString()) : row[kVotes],
                                        voteShare(row[kVotes], row[kVoters])});
    }
    return writeList(connection, QStringLiteral("遴选名单"), list, folder, show);
}

} // namespace qvr::printing
