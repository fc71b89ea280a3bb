/*
 * Checks the Word document wrapper against a running LibreOffice: placeholder replacement,
 * insertion after bookmarks, deletion of the table row holding a bookmark, insertion of another
 * document, saving as .doc and PDF, refusal of load-time macros, statistics and undo. Most tests
 * open a copy of one small form and compare text(), in which paragraphs and table cells come out
 * separated by newlines. The last test checks that a bad program setting makes start throw.
 */
#include "macro_document.h"
#include "office/office_process.h"
#include "office/word_document.h"
#include "office_test_support.h"

#include <QFile>
#include <QFileInfo>

using qvr::office::OfficeError;
using qvr::office::OfficeProcess;
using qvr::office::WordDocument;

namespace {

// A nomination form in miniature: placeholders in the body and in a table,
// bookmarks in the body and in table rows.
const QString kForm = QStringLiteral(
    "<text:p>候选人：$基本$姓名$，单位：$基本$单位$</text:p>"
    "<text:p>简历：<text:bookmark text:name=\"简历\"/></text:p>"
    "<table:table table:name=\"表1\"><table:table-column table:number-columns-repeated=\"2\"/>"
    "<table:table-row><table:table-cell><text:p>姓名</text:p></table:table-cell>"
    "<table:table-cell><text:p>$基本$姓名$</text:p></table:table-cell></table:table-row>"
    "<table:table-row><table:table-cell><text:p>奖项一<text:bookmark text:name=\"奖项一\"/></text:p></table:table-cell>"
    "<table:table-cell><text:p>$基本$单位$</text:p></table:table-cell></table:table-row>"
    "<table:table-row><table:table-cell><text:p>奖项二</text:p></table:table-cell>"
    "<table:table-cell><text:p>末行<text:bookmark text:name=\"末行\"/></text:p></table:table-cell></table:table-row>"
    "</table:table>"
    "<text:p>附件：<text:bookmark text:name=\"附件\"/>完</text:p>");

class OfficeWord : public qvr::office::test::OfficeTest {
protected:
    QString form() { return writeFodt(QStringLiteral("form.fodt"), kForm); }
};

TEST_F(OfficeWord, ReplaceCoversBodyAndTablesAndCutsLongReplacements)
{
    // Three hundred characters, past the cut-off: only the first 254 are expected, and the check
    // against the first 255 proves that nothing beyond them was kept.
    const QString longUnit = QString(300, QChar(u'单'));
    struct Case {
        QString find;
        QString replacement;
        int count;
        QString expected;
    } cases[] = {
        {QStringLiteral("$基本$姓名$"), QStringLiteral("王小明"), 2, QStringLiteral("王小明")},
        {QStringLiteral("$基本$单位$"), longUnit, 2, longUnit.left(254)},
        {QStringLiteral("$基本$没有$"), QStringLiteral("x"), 0, QString()},
    };
    WordDocument doc = WordDocument::open(form());
    // Each placeholder appears twice in the form, once in the body and once in a table cell, so a
    // count of 2 shows that tables are searched too; an absent placeholder counts 0.
    for (const Case& c : cases)
        EXPECT_EQ(doc.replaceAll(c.find, c.replacement), c.count) << c.find.toStdString();

    const QString text = doc.text();
    EXPECT_FALSE(text.contains(QLatin1Char('$')));
    EXPECT_TRUE(text.contains(QStringLiteral("候选人：王小明，单位：") + longUnit.left(254) + QStringLiteral("\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("姓名\n王小明\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("奖项一\n") + longUnit.left(254) + QStringLiteral("\n")));
    EXPECT_FALSE(text.contains(longUnit.left(255)));
}

TEST_F(OfficeWord, InsertAfterBookmarkKeepsLongTextWhole)
{
    QString resume;
    // Grows the text one numbered piece at a time until it reaches 2000 characters, then cuts it
    // to exactly 2000, so the check can demand the whole of it in one place.
    for (int i = 0; resume.size() < 2000; ++i)
        resume += QStringLiteral("第%1段经历abc。").arg(i);
    resume = resume.left(2000);
    WordDocument doc = WordDocument::open(form());
    doc.insertAfterBookmark(QStringLiteral("简历"), resume);
    // This bookmark ends a table cell's paragraph; the newline in the inserted text shows up as a
    // break inside that cell, after the cell's own text.
    doc.insertAfterBookmark(QStringLiteral("末行"), QStringLiteral("第一行\n第二行"));
    const QString text = doc.text();
    EXPECT_TRUE(text.contains(QStringLiteral("\n简历：") + resume + QStringLiteral("\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("奖项二\n末行第一行\n第二行")));
    EXPECT_THROW(doc.insertAfterBookmark(QStringLiteral("没有"), QStringLiteral("x")), OfficeError);
}

TEST_F(OfficeWord, DeleteBookmarkRowRemovesThatRowOnly)
{
    // The second case names a bookmark in the second cell of a row whose first cell holds the
    // other award label, so the whole row must go, not just that cell.
    struct Case {
        QString bookmark;
        QString gone;
    } cases[]
        = {{QStringLiteral("奖项一"), QStringLiteral("奖项一")}, {QStringLiteral("末行"), QStringLiteral("奖项二")}};
    // Written once; each case reopens it from disk, so the first deletion does not carry into the
    // second.
    const QString file = form();
    for (const Case& c : cases) {
        WordDocument doc = WordDocument::open(file);
        doc.deleteBookmarkRow(c.bookmark);
        const QString text = doc.text();
        EXPECT_FALSE(text.contains(c.gone)) << c.bookmark.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("奖项")), 1) << c.bookmark.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("姓名\n$基本$姓名$")));
    }
    WordDocument doc = WordDocument::open(file);
    // This bookmark is in a body paragraph, outside any table, so there is no row to delete and
    // the call throws.
    EXPECT_THROW(doc.deleteBookmarkRow(QStringLiteral("简历")), OfficeError);
}

TEST_F(OfficeWord, FilledDocumentSavesAsDocAndReloadsWithTextsInPlace)
{
    const QString part = path(QStringLiteral("part.doc"));
    {
        WordDocument achievements = WordDocument::create();
        achievements.appendText(QStringLiteral("主要成就甲\n主要成就乙"));
        achievements.saveAs(part);
    }
    WordDocument doc = WordDocument::open(form());
    doc.replaceAll(QStringLiteral("$基本$姓名$"), QStringLiteral("李华"));
    doc.replaceAll(QStringLiteral("$基本$单位$"), QStringLiteral("物理所"));
    doc.insertAfterBookmark(QStringLiteral("简历"), QStringLiteral("1990 年毕业"));
    doc.deleteBookmarkRow(QStringLiteral("末行"));
    // The bookmark lies between the label and the closing word of one paragraph; the reloaded text
    // shows the inserted document's paragraphs placed between them.
    doc.insertDocumentAtBookmark(QStringLiteral("附件"), part);
    const QString saved = path(QStringLiteral("提名书.doc"));
    doc.saveAs(saved);
    doc.exportPdf(path(QStringLiteral("提名书.pdf")));
    doc.close();
    EXPECT_FALSE(doc.isOpen());

    QFile pdf(path(QStringLiteral("提名书.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));

    WordDocument back = WordDocument::open(saved);
    const QString text = back.text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("候选人：李华，单位：物理所\n简历：1990 年毕业\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("姓名\n李华\n奖项一\n物理所\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("奖项二")));
    EXPECT_TRUE(text.contains(QStringLiteral("附件：\n主要成就甲\n主要成就乙\n完"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("完")));
    EXPECT_TRUE(back.hasBookmark(QStringLiteral("简历")));
}

TEST_F(OfficeWord, MacroOnLoadNeverRuns)
{
    const QString marker = path(QStringLiteral("macro-ran.txt"));
    // The test takes the marker file's existence as proof that a script ran.
    const QString scripts = qvr::office::test::macroScripts(marker);
    const QString file
        = writeFodt(QStringLiteral("macro.fodt"), QStringLiteral("<text:p>带宏的模板</text:p>"), scripts);
    WordDocument doc = WordDocument::open(file);
    EXPECT_EQ(doc.text(), QStringLiteral("带宏的模板"));
    doc.saveAs(path(QStringLiteral("macro.doc")));
    doc.close();
    // Reopening the saved .doc checks that the converted copy runs no script either.
    WordDocument::open(path(QStringLiteral("macro.doc"))).close();
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("macro.doc"))));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(OfficeWord, StatisticsPagesAndUndoFollowAppendedText)
{
    WordDocument doc = WordDocument::create();
    doc.appendText(QStringLiteral("中文 字符 abc def"));
    // Ten: two CJK pairs of 2 and two Latin groups of 3 once the three spaces are dropped.
    EXPECT_EQ(doc.characterCountWithoutSpaces(), 10);
    EXPECT_EQ(doc.pageCount(), 1);
    doc.appendText(QString(80, QLatin1Char('\n')) + QStringLiteral("第二页"));
    EXPECT_EQ(doc.pageCount(), 2);
    // One undo takes back enough of the second append to return to a single page.
    doc.undo();
    EXPECT_EQ(doc.pageCount(), 1);
    doc.show(); // headless: nothing to show, and no failure
}

TEST(OfficeProcessStart, MissingOrBrokenProgramGivesOfficeError)
{
    const QByteArray previous = qgetenv("QVR_SOFFICE");
    // A missing path, an existing file that is no program, and a program that exits at once with
    // failure: each must throw and leave the process not running.
    for (const char* program : {"/nonexistent/libreoffice/soffice", "/etc/hostname", "/bin/false"}) {
        qputenv("QVR_SOFFICE", program);
        OfficeProcess process;
        EXPECT_THROW(process.start(), OfficeError) << program;
        EXPECT_FALSE(process.isRunning());
    }
    // Restores the variable so later tests in the same binary start the office normally; an
    // earlier empty value is treated as unset.
    if (previous.isEmpty())
        qunsetenv("QVR_SOFFICE");
    else
        qputenv("QVR_SOFFICE", previous);
}

} // namespace
