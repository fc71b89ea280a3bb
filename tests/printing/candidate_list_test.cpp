/*
 * Checks the candidate list spreadsheet that printCandidateList writes from a list of candidate
 * IDs, by opening the saved workbook and reading back its cells, borders and row heights. Each
 * test sets the channel through setChannel, adds candidates with addCandidate and then prints. The
 * channel picks the file name and what the last column holds, as the cases for "1" and "2" show. A
 * channel that is not a number must throw before any file exists. The last test drives ExcelReport
 * directly: it builds sheets from a template or from nothing, fills at an offset, deletes the
 * other sheets and saves twice onto one path.
 */
#include "printing_fixture.h"

#include "core/error.h"
#include "office/workbook.h"
#include "printing/candidate_list.h"
#include "printing/excel_report.h"

#include <QFileInfo>
#include <algorithm>

using namespace qvr;
using namespace qvr::testing;

namespace {

// Adds only a way to change the settings value that, as these tests show, picks the list's file
// name and its last column.
class CandidateList : public PrintingTest {
protected:
    void setChannel(const QString& channel)
    {
        // An UPDATE, not an insert, so the row keyed '遴选部门类别ID' must already exist for the channel
        // to change. The value is bound as a parameter, so non-numeric text such as "院士" reaches
        // the table unchanged.
        db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :v WHERE 字段 = '遴选部门类别ID'"),
                    {{QStringLiteral("v"), channel}});
    }
};

TEST_F(CandidateList, ChosenCandidatesSortedByNameFromRowFiveFramed)
{
    setChannel(QStringLiteral("2"));
    // Given out of pinyin order, so the sorted rows show that the printer orders them rather than
    // keeping the order of the IDs.
    const QStringList names{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丁")};
    QList<qint64> ids;
    // All four get discipline 1 and the same specialty, and each gets a unit named after itself,
    // so each unit cell identifies its row.
    for (const QString& name : names)
        ids << addCandidate(name, 2,
                            {{QStringLiteral("学科ID"), 1},
                             {QStringLiteral("专业专长"), QStringLiteral("燃烧")},
                             {QStringLiteral("提名单位名称"), name + QStringLiteral("学会")}});
    // A candidate without discipline, title or division is still listed.
    ids.removeLast();
    // The last ID (丁) is dropped before 戊 is added with no extras. So 丁 must not appear, and the
    // expected order 丙, 甲, 戊, 乙 fills rows 5 to 8.
    ids << addCandidate(QStringLiteral("戊"), 2);
    // IDs without a candidate are passed over; a long list is no problem for the query.
    for (int i = 0; i < 1500; ++i)
        ids << 100000 + i;
    // In pinyin: bing, jia, wu, yi.
    const QStringList sorted{QStringLiteral("丙"), QStringLiteral("甲"), QStringLiteral("戊"), QStringLiteral("乙")};

    const QString path = printing::printCandidateList(*db, ids, outputFolder, false);
    EXPECT_EQ(path, outputFolder + QStringLiteral("/提名名单单位.xls"));
    office::Workbook book = office::Workbook::open(path);
    // Row 1 is checked only for being non-empty: writing the data must not clear the template's
    // heading.
    EXPECT_FALSE(book.cell(1, 1, 1).toString().isEmpty()) << "the template's title stays";
    for (int i = 0; i < sorted.size(); ++i)
        EXPECT_EQ(book.cell(1, 5 + i, 1).toString(), sorted[i]);
    // Four names fill rows 5 to 8. An empty row 9 shows that the 1500 IDs without a candidate
    // added no rows.
    EXPECT_TRUE(book.cell(1, 9, 1).toString().isEmpty());
    // The row follows from the position in the expected order: 甲 is at index 1, so row 6.
    const int rowFirst = 5 + int(sorted.indexOf(QStringLiteral("甲")));
    // Column 3 joins the discipline's dictionary name with the specialty in parentheses.
    EXPECT_EQ(book.cell(1, rowFirst, 3).toString(),
              dictionaryName(QStringLiteral("字典学科"), 1) + QStringLiteral("(燃烧)"));
    EXPECT_EQ(book.cell(1, rowFirst, 6).toString(), QStringLiteral("甲学会"));
    // The candidate added with no extras must leave column 3 empty, with no parentheses of its
    // own.
    const int rowBare = 5 + int(sorted.indexOf(QStringLiteral("戊")));
    EXPECT_TRUE(book.cell(1, rowBare, 3).toString().isEmpty());

    // Thick outside, thin inside.
    const office::CellBorders topLeft = book.borders(1, 5, 1);
    // Row 5 column 1 is the top-left corner of the data block and row 6 column 2 lies inside it.
    // Row 8 column 6 is the bottom-right corner of four rows by six columns.
    const office::CellBorders inner = book.borders(1, 6, 2);
    // Weights are compared with each other, not with fixed values, so any thicker outer line
    // passes. The check that inner.top is above zero keeps the inside lines from vanishing.
    EXPECT_GT(topLeft.top, inner.top);
    EXPECT_GT(topLeft.left, inner.left);
    EXPECT_GT(inner.top, 0);
    EXPECT_GT(book.borders(1, 8, 6).bottom, inner.bottom);
    EXPECT_GT(book.borders(1, 8, 6).right, inner.right);
}

// The list as LibreOffice itself reads it back: every column of every row, with values that
// differ from row to row and column to column so that a swap shows.
TEST_F(CandidateList, EveryColumnOfEveryRowHoldsItsOwnValue)
{
    // One row per candidate with a distinct value in every column. A zero ID or an empty string
    // marks a value the candidate lacks.
    const struct {
        const char* name;
        const char* sex;
        int discipline;
        const char* specialty;
        int title;
        int division;
        const char* unit;
        const char* academicians;
    } people[] = {
        // In pinyin: 欧阳明 ouyang, 司马青 sima, 白露 bai.
        {"欧阳明", "女", 1, "精密加工", 2, 3, "中国机械工程学会", "宓栖梧 柏闻澈"},
        {"司马青", "男", 2, "", 1, 2, "中国电子学会", "郗砚川"},
        {"白露", "女", 0, "", 0, 0, "", ""},
    };
    QList<qint64> ids;
    for (const auto& p : people) {
        // Text fields always go in, even when empty. Dictionary IDs go in only when non-zero, so
        // the third candidate has no discipline, title or division at all.
        data::Params more{{QStringLiteral("性别"), QString::fromUtf8(p.sex)},
                          {QStringLiteral("专业专长"), QString::fromUtf8(p.specialty)},
                          {QStringLiteral("提名单位名称"), QString::fromUtf8(p.unit)},
                          {QStringLiteral("提名院士列表"), QString::fromUtf8(p.academicians)}};
        if (p.discipline)
            more.insert(QStringLiteral("学科ID"), p.discipline);
        if (p.title)
            more.insert(QStringLiteral("技术职称ID"), p.title);
        if (p.division)
            more.insert(QStringLiteral("拟提名学部ID"), p.division);
        ids << addCandidate(QString::fromUtf8(p.name), 2, more);
    }
    // The CSV data rows joined with '|' into one string, plus the heights of sheet rows 5 to 7.
    struct Printed {
        std::string rows;
        QList<int> heights;
    };
    // Prints the list for one channel over the same IDs and reads it back two ways: as text
    // through the office's CSV export, and as a workbook for the row heights.
    const auto printList = [&](const QString& channel) {
        setChannel(channel);
        const QString path = printing::printCandidateList(*db, ids, outputFolder, false);
        const QString csv
            = convertedText(path, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv"));
        // After empty lines are skipped, dropping the first four leaves the data rows that start
        // at sheet row 5. Comparing them as one string makes any column swap show.
        Printed printed{csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(4).join(u'|').toStdString(), {}};
        office::Workbook book = office::Workbook::open(path);
        for (int row = 5; row <= 7; ++row)
            printed.heights << book.rowHeight(1, row);
        return printed;
    };
    // A discipline without a specialty stands alone; a candidate without dictionary values
    // keeps the empty cells in their places.
    const Printed units = printList(QStringLiteral("2"));
    // Rows come out in pinyin order (bai, ouyang, sima). The candidate without dictionary values
    // still produces every comma.
    EXPECT_EQ(units.rows,
              "白露,女,,,,|"
              "欧阳明,女,机械工程(精密加工),副教授,化工、冶金与材料工程学部,中国机械工程学会|"
              "司马青,男,机械制造及其自动化,教授,信息与电子工程学部,中国电子学会");
    // The academicians' names without the blanks their fixed-width column is stored with, and
    // rows no taller for those blanks than the unit list's.
    const Printed academicians = printList(QStringLiteral("1"));
    // The same rows as the unit list, except that the last column now holds the academicians'
    // names instead of the nominating unit.
    EXPECT_EQ(academicians.rows,
              "白露,女,,,,|"
              "欧阳明,女,机械工程(精密加工),副教授,化工、冶金与材料工程学部,宓栖梧 柏闻澈|"
              "司马青,男,机械制造及其自动化,教授,信息与电子工程学部,郗砚川");
    // Equal heights show that the stored blanks add no wrapped lines.
    EXPECT_EQ(academicians.heights, units.heights);
}

TEST_F(CandidateList, OneAcademicianNomineeGetsTheFrameOnlyAndReplacesTheOldList)
{
    setChannel(QStringLiteral("1"));
    const qint64 id
        = addCandidate(QStringLiteral("甲"), 1, {{QStringLiteral("提名院士列表"), QStringLiteral("院士一 院士二")}});
    // Printing twice with a rename in between shows that the second run writes to the same path,
    // with no number added, and that it reads the changed name again.
    const QString first = printing::printCandidateList(*db, {id}, outputFolder, false);
    db->execute(QStringLiteral("UPDATE 候选人 SET 姓名 = '乙' WHERE ID = :id"), {{QStringLiteral("id"), id}});
    const QString second = printing::printCandidateList(*db, {id}, outputFolder, false);
    EXPECT_EQ(first, second);
    EXPECT_EQ(QFileInfo(second).fileName(), QStringLiteral("提名名单院士.xls"));

    office::Workbook book = office::Workbook::open(second);
    EXPECT_EQ(book.cell(1, 5, 1).toString(), QStringLiteral("乙"));
    EXPECT_EQ(book.cell(1, 5, 6).toString(), QStringLiteral("院士一 院士二"));
    // With a single data row, column 3 is a middle cell: the frame gives it top and bottom lines
    // but no vertical lines.
    const office::CellBorders middle = book.borders(1, 5, 3);
    EXPECT_GT(middle.top, 0);
    EXPECT_GT(middle.bottom, 0);
    EXPECT_EQ(middle.left, 0);
    EXPECT_EQ(middle.right, 0);
}

// A value that wraps in its column makes its row as tall as its lines, in the saved file. The
// division "化工、冶金与材料工程学部" just fits its column on screen but takes two lines on paper,
// where the office's own fitting leaves one.
TEST_F(CandidateList, RowsGrowToShowTheirWrappedText)
{
    setChannel(QStringLiteral("2"));
    // Looked up by name because the test depends on the width of this very text; the next
    // assertion stops the test if the dictionary lacks it.
    const int wideDivision
        = db->scalar(QStringLiteral("SELECT ID FROM 字典学部 WHERE 名称 = '化工、冶金与材料工程学部'")).toInt();
    ASSERT_GT(wideDivision, 0);
    // The shortest name, with ties broken by the lowest ID, so the rows holding it should stay one
    // line high.
    const int shortDivision
        = db->scalar(QStringLiteral("SELECT ID FROM 字典学部 ORDER BY length(名称), ID LIMIT 1")).toInt();
    // In pinyin: 丙 bing, 甲 jia, 乙 yi.
    const QList<qint64> ids{addCandidate(QStringLiteral("甲"), 2, {{QStringLiteral("拟提名学部ID"), wideDivision}}),
                            addCandidate(QStringLiteral("乙"), 2, {{QStringLiteral("拟提名学部ID"), shortDivision}}),
                            addCandidate(QStringLiteral("丙"), 2,
                                         {{QStringLiteral("拟提名学部ID"), shortDivision},
                                          {QStringLiteral("提名单位名称"), QString(40, QChar(u'长'))}})};
    const QString path = printing::printCandidateList(*db, ids, outputFolder, false);

    office::Workbook book = office::Workbook::open(path);
    // In pinyin order 丙, 甲 and 乙 fill rows 5, 6 and 7, so row 6 must hold the wide division.
    ASSERT_EQ(book.cell(1, 6, 5).toString(), QStringLiteral("化工、冶金与材料工程学部"));
    // Rows of one, two and three lines of the list's font, measured below the list.
    book.copyFormats(1, office::CellRange{7, 1, 7, 6}, office::CellRange{20, 1, 20, 6});
    // Reference heights: row 20 takes row 7's formats, gets texts of one, two and three lines, and
    // the office's own fitting measures each one.
    QList<int> lines;
    for (const QString& text : {QStringLiteral("甲"), QStringLiteral("甲\n乙"), QStringLiteral("甲\n乙\n丙")}) {
        book.setCell(1, 20, 1, text);
        book.fitRowHeights(1, 20, 20);
        lines << book.rowHeight(1, 20);
    }
    const int tolerance = 20; // 0.2 mm
    // Each bound allows the 20-unit tolerance. 丙 in row 5 must reach the three-line height, 甲 in
    // row 6 the two-line height, and 乙 in row 7 must stay within one line.
    EXPECT_GE(book.rowHeight(1, 5), lines[2] - tolerance) << "forty characters of the unit take three lines";
    EXPECT_GE(book.rowHeight(1, 6), lines[1] - tolerance) << "the division takes two lines";
    EXPECT_LE(book.rowHeight(1, 7), lines[0] + tolerance) << "a short row stays one line high";
}

TEST_F(CandidateList, ChannelThatIsNotANumberFailsBeforeAnyFile)
{
    // "院士" does not parse as a number, so printing must raise qvr::Error, and neither list file
    // may exist afterwards.
    setChannel(QStringLiteral("院士"));
    const qint64 id = addCandidate(QStringLiteral("甲"), 1);
    EXPECT_THROW(printing::printCandidateList(*db, {id}, outputFolder, false), qvr::Error);
    EXPECT_FALSE(QFileInfo::exists(outputFolder + QStringLiteral("/提名名单院士.xls")));
    EXPECT_FALSE(QFileInfo::exists(outputFolder + QStringLiteral("/提名名单单位.xls")));
}

TEST_F(CandidateList, ReportSheetsGatherAtTheFrontAndOnlyTheyRemainAfterTheOthersAreDeleted)
{
    // Two fields and two rows. With a title row and a header row above them, the data fill rows 3
    // and 4.
    printing::QueryRows rows;
    rows.fields = QStringList{QStringLiteral("名称"), QStringLiteral("数量")};
    rows.rows = {{QStringLiteral("甲"), 1}, {QStringLiteral("乙"), 2}};
    printing::ExcelReport report;
    // The default first sheet is renamed so the next two calls can copy it as their template.
    report.workbook().renameSheet(1, QStringLiteral("样式"));
    // addSheetFromTemplate returns the new sheet's index, counted from 1.
    EXPECT_EQ(
        report.addSheetFromTemplate(QStringLiteral("样式"), QStringLiteral("第一"), QStringLiteral("标题一"), rows), 1);
    EXPECT_EQ(
        report.addSheetFromTemplate(QStringLiteral("样式"), QStringLiteral("第二"), QStringLiteral("标题二"), rows), 2);
    // addSheet puts its sheet at the front and returns 1. That pushes the two copies to positions
    // 2 and 3, as the next checks show.
    EXPECT_EQ(report.addSheet(QStringLiteral("第三"), QStringLiteral("标题三"), rows, 26), 1);
    office::Workbook& book = report.workbook();
    EXPECT_EQ(book.sheetName(2), QStringLiteral("第一"));
    EXPECT_EQ(book.sheetName(3), QStringLiteral("第二"));
    EXPECT_EQ(book.cell(2, 1, 1).toString(), QStringLiteral("标题一"));
    EXPECT_EQ(book.cell(2, 4, 1).toString(), QStringLiteral("乙"));
    EXPECT_EQ(book.cell(1, 2, 2).toString(), QStringLiteral("数量"));
    // The last argument to addSheet, 26, gives the span of the merged title: columns 1 to 26 of
    // row 1.
    EXPECT_TRUE(book.isMerged(1, office::CellRange{1, 1, 1, 26}));
    // The return value 3 equals the index of "第二". The first data row lands at row 5, column 2,
    // with no header row above it.
    EXPECT_EQ(report.fillSheet(QStringLiteral("第二"), rows, {5, 2}), 3);
    EXPECT_EQ(book.cell(3, 5, 2).toString(), QStringLiteral("甲"));

    // Three sheets remain: the ones the report added. The renamed template sheet does not.
    report.deleteOtherSheets();
    EXPECT_EQ(book.sheetCount(), 3);
    const QString saved = folder.path(QStringLiteral("report.xls"));
    report.saveAs(saved);
    report.saveAs(saved); // onto an existing file
    // fileName reports the path of the last save.
    EXPECT_EQ(report.fileName(), saved);
    EXPECT_EQ(office::Workbook::open(saved).sheetCount(), 3);
}

} // namespace
