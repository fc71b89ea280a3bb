// The print templates shipped in the delivered database: every placeholder the printing code
// replaces is there exactly once as plain text, every bookmark it writes at exists, and the
// lists have the title and headings the candidates are written under.
#include "core/error.h"
#include "core/files.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "office/word_document.h"
#include "office/workbook.h"
#include "printing/print_templates.h"
#include "support/test_databases.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

using qvr::office::CellRange;
using qvr::office::WordDocument;
using qvr::office::Workbook;
using qvr::printing::extractPrintTemplate;

namespace {

// The numbered placeholders of a record section: "$学$学校0$" to "$学$学校5$".
QStringList section(const QString& name, int slotCount, const QStringList& fields)
{
    QStringList placeholders;
    // Slot-major order: every field of slot 0, then every field of slot 1, and so on. The
    // two-argument arg fills %1 and %2, and the chained arg(k) fills %3. A slotCount of 0 gives an
    // empty list.
    for (int k = 0; k < slotCount; ++k) {
        for (const QString& field : fields)
            placeholders << QStringLiteral("$%1$%2%3$").arg(name, field).arg(k);
    }
    return placeholders;
}

QStringList words(const char* text)
{
    // Empty pieces are skipped, so doubled or trailing spaces add no empty entry. The text is read
    // as UTF-8 because callers pass Chinese literals.
    return QString::fromUtf8(text).split(u' ', Qt::SkipEmptyParts);
}

QStringList personalPlaceholders()
{
    QStringList all
        = words("$候$姓名$ $候$性别$ $候$出生日期$ $候$民族$ $候$出生地$ $候$籍贯$ $候$证件类型$ $候$证件号码$ "
                "$候$专业专长$ $候$专业技术职务$ $候$遴选部门$ $侯$Qelmar提名历史$ $侯$Tesvon提名历史$ $候$党派$ "
                "$候$手机$ $候$住宅电话$ $候$传真$ $候$电子信箱$ $候$工作单位$ $候$单位电话$ $候$行政职务$ "
                "$候$单位所属部门$ $候$单位通讯地址$ $候$单位所在地$ $候$单位邮编$ $候$单位$");
    // The numbered sections add 24 + 30 + 18 + 18 + 18 + 30 + 15 = 153 placeholders after the
    // unnumbered ones above.
    all << section(QStringLiteral("学"), 6, words("起止年月 学校 专业 学位"))
        << section(QStringLiteral("经"), 10, words("起止年月 工作单位 职务职称"))
        << section(QStringLiteral("兼"), 6, words("起止年月 团体名称 兼职职称"))
        << section(QStringLiteral("科"), 6, words("序号 基本信息 作用贡献"))
        << section(QStringLiteral("专"), 6, words("序号 基本信息 作用贡献"))
        << section(QStringLiteral("论"), 10, words("序号 基本信息 作用贡献"))
        << section(QStringLiteral("成"), 5, words("序号 简介 作用贡献"));
    return all;
}

QStringList coverPlaceholders()
{
    return words("$候选人$姓名$ $候选人$技术职务$ $候选人$专业专长$ $候选人$拟提名学部$");
}

// Anything in the text shaped like a placeholder, so that a misspelt one is caught too.
QStringList placeholdersIn(const QString& text)
{
    // No length limit on either run, so a misspelt group or field still matches. The expression is
    // static, so it is compiled only once.
    static const QRegularExpression shape(QStringLiteral("\\$[^$\\s]+\\$[^$\\s]+\\$"));
    QStringList found;
    // Every match is kept, duplicates included. globalMatch does not overlap, so "$a$b$$c$d$"
    // yields two placeholders.
    for (const QRegularExpressionMatch& match : shape.globalMatch(text))
        found << match.captured();
    return found;
}

// One database copy and one Temp folder serve the whole suite. They are made in SetUpTestSuite and
// deleted in TearDownTestSuite.
class PrintTemplates : public ::testing::Test {
protected:
    // Templates are extracted into a folder of the test's own, to see what is left behind.
    static void SetUpTestSuite()
    {
        folder = new qvr::testing::TempFolder;
        db = qvr::data::Connection::open(qvr::testing::copyDeliveredDatabase(*folder), qvr::data::databasePassword())
                 .release();
        // The previous Temp value is kept for teardown. The folder is made before Temp names it.
        savedTemp = qgetenv("Temp");
        QDir().mkpath(tempFolder());
        qputenv("Temp", QFile::encodeName(tempFolder()));
    }
    static void TearDownTestSuite()
    {
        qputenv("Temp", savedTemp);
        // The connection is deleted before the folder because the database copy lives inside that
        // folder.
        delete db;
        delete folder;
    }
    static QString tempFolder() { return folder->path(QStringLiteral("temp")); }
    // Lists files only. Each test removes the template paths it extracts, so a non-empty list
    // means some other file was left behind.
    static QStringList leftInTemp() { return QDir(tempFolder()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    static qvr::testing::TempFolder* folder;
    static qvr::data::Connection* db;
    static QByteArray savedTemp;
};

qvr::testing::TempFolder* PrintTemplates::folder = nullptr;
qvr::data::Connection* PrintTemplates::db = nullptr;
QByteArray PrintTemplates::savedTemp;

TEST_F(PrintTemplates, DocumentsCarryEachPlaceholderOnceAndTheirBookmarks)
{
    // An empty placeholder list means the template's text may hold nothing placeholder-shaped at
    // all.
    const struct Case {
        const char* name;
        QStringList placeholders;
        QStringList bookmarks;
    } cases[] = {
        {"提名书个人信息", personalPlaceholders(), words("遴选部门 主要成就")},
        {"提名书院士意见", {}, words("提名院士意见")},
        {"提名书单位意见", {}, words("提名单位材料审查意见 提名单位意见")},
        {"提名书遴选意见",
         words("$遴选$投票人数$ $遴选$得票数$") + section(QStringLiteral("遴选"), 17, words("姓名 职务 工作单位")),
         words("遴选部门意见")},
        {"提名书封皮院士", coverPlaceholders() + section(QStringLiteral("候"), 5, words("院")), {}},
        {"提名书封皮", coverPlaceholders() + words("$候选人$提名单位$ $候选人$遴选部门$"), {}},
        {"提名书主要成就", {}, {}},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        // The extracted file is removed as soon as it is opened. Text and bookmarks are then read
        // from the opened document.
        const QString path = extractPrintTemplate(*db, name, QStringLiteral(".dot"));
        WordDocument document = WordDocument::open(path);
        QFile::remove(path);
        const QString text = document.text();
        // A count of exactly 1 fails both a missing placeholder (0) and a duplicated one (2 or
        // more).
        for (const QString& placeholder : c.placeholders)
            EXPECT_EQ(text.count(placeholder), 1) << placeholder.toStdString();
        QStringList unexpected;
        // The reverse check collects anything placeholder-shaped that the case does not list. This
        // catches a misspelt or extra placeholder that the count check cannot see.
        for (const QString& found : placeholdersIn(text)) {
            if (!c.placeholders.contains(found))
                unexpected << found;
        }
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(u' ').toStdString();
        for (const QString& bookmark : c.bookmarks)
            EXPECT_TRUE(document.hasBookmark(bookmark)) << bookmark.toStdString();
    }
    EXPECT_TRUE(leftInTemp().isEmpty());
}

// The candidate's account is padded to exactly four pages of its template; printed inside the
// dossier, under the dossier's own heading, it must still take four pages and not spill a fifth.
TEST_F(PrintTemplates, FourAchievementPagesFitUnderTheDossierHeading)
{
    const QString page = extractPrintTemplate(*db, QStringLiteral("提名书主要成就"), QStringLiteral(".dot"));
    WordDocument account = WordDocument::open(page);
    QFile::remove(page);
    // No title of its own: in the dossier the heading "九、主要成就和贡献" names it.
    EXPECT_EQ(account.text(), QString());
    // Newlines are added one at a time until a fifth page appears, and the guard stops after 500
    // tries. undo is meant to take back that last newline, and the assertion checks that four
    // pages remain.
    account.appendText(QString(1500, QChar(u'字')));
    for (int guard = 0; account.pageCount() < 5 && guard < 500; ++guard)
        account.appendText(QStringLiteral("\n"));
    account.undo();
    ASSERT_EQ(account.pageCount(), 4);
    const QString accountPath = folder->path(QStringLiteral("account.doc"));
    account.saveAs(accountPath);

    const QString dossierPath = extractPrintTemplate(*db, QStringLiteral("提名书个人信息"), QStringLiteral(".dot"));
    WordDocument dossier = WordDocument::open(dossierPath);
    QFile::remove(dossierPath);
    // The expected gain is 3, not 4, because the first account page is expected to share a page
    // the dossier already counts. A spilled fifth page would make the gain 4.
    const int pages = dossier.pageCount();
    dossier.insertDocumentAtBookmark(QStringLiteral("主要成就"), accountPath);
    EXPECT_EQ(dossier.pageCount(), pages + 3);
}

// Candidates nominated by academicians lose the selection department's row, and only that row.
TEST_F(PrintTemplates, SelectionDepartmentBookmarkSitsInItsOwnRow)
{
    const QString path = extractPrintTemplate(*db, QStringLiteral("提名书个人信息"), QStringLiteral(".dot"));
    WordDocument document = WordDocument::open(path);
    QFile::remove(path);
    // The placeholder in the deleted row must vanish while three other personal placeholders stay,
    // so no wider part of the table went with it.
    document.deleteBookmarkRow(QStringLiteral("遴选部门"));
    const QString text = document.text();
    EXPECT_FALSE(text.contains(QStringLiteral("$候$遴选部门$")));
    for (const char* neighbour : {"$候$专业专长$", "$侯$Qelmar提名历史$", "$候$证件号码$"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(neighbour))) << neighbour;
}

TEST_F(PrintTemplates, ListsHaveTitleHeadingsAndAnUnframedFirstRow)
{
    // The heading count sets how many columns are checked: six for the nomination lists, nine for
    // the selection list.
    const struct Case {
        const char* name;
        const char* title;
        const char* headings;
    } cases[] = {{"提名名单院士", "Qelmar院士候选人提名名单", "姓名 性别 专业专长 技术职称 拟提名学部 提名院士"},
                 {"提名名单单位", "Qelmar院士候选人提名名单", "姓名 性别 专业专长 技术职称 拟提名学部 提名单位"},
                 {"遴选名单", "Qelmar院士候选人遴选名单",
                  "遴选分组 姓名 性别 专业专长 技术职称 拟提名学部 提名单位 遴选得票数 得票率"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = extractPrintTemplate(*db, QString::fromUtf8(c.name), QStringLiteral(".xlt"));
        Workbook book = Workbook::create(path);
        QFile::remove(path);
        const QStringList headings = words(c.headings);
        const int columns = int(headings.size());
        EXPECT_EQ(book.cell(1, 1, 1).toString(), QString::fromUtf8(c.title));
        EXPECT_TRUE(book.isMerged(1, CellRange{1, 1, 1, columns}));
        for (int column = 1; column <= columns; ++column) {
            EXPECT_EQ(book.cell(1, 4, column).toString(), headings[column - 1]);
            EXPECT_TRUE(book.isBold(1, 4, column)) << column;
            // Row 5 lends its formats to every candidate row; the frame is drawn by the program.
            EXPECT_TRUE(book.cell(1, 5, column).toString().isEmpty()) << column;
            const qvr::office::CellBorders borders = book.borders(1, 5, column);
            EXPECT_EQ(borders.left + borders.right + borders.top + borders.bottom, 0) << column;
        }
        // The cell just past the last heading must be empty, so the template carries no extra
        // heading column.
        EXPECT_TRUE(book.cell(1, 4, columns + 1).toString().isEmpty());
    }
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(PrintTemplates, MissingTemplateIsNamedAndLeavesNoFile)
{
    // FAIL is reached only if no exception is thrown. Temp must then hold no partial file.
    try {
        extractPrintTemplate(*db, QStringLiteral("提名书附件"), QStringLiteral(".dot"));
        FAIL() << "no error";
    } catch (const qvr::Error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("提名书附件"))) << e.what();
    }
    EXPECT_TRUE(leftInTemp().isEmpty());
}

TEST_F(PrintTemplates, ATemplateDeliveredAfterTheDatabaseWasMadeComesFromTheDeliveredOne)
{
    // A second, separate copy has the row for 遴选名单 deleted, while the suite's copy keeps it.
    // Extraction from the stripped copy must still give the same file.
    qvr::testing::TempFolder older;
    auto working = qvr::data::Connection::open(qvr::testing::copyDeliveredDatabase(older),
                                               qvr::data::databasePassword());
    working->execute(QStringLiteral("DELETE FROM 打印模板 WHERE 名称 = '遴选名单'"));
    const qvr::files::ScopedFile copy(extractPrintTemplate(*working, QStringLiteral("遴选名单"), QStringLiteral(".xlt")));
    const qvr::files::ScopedFile delivered(extractPrintTemplate(*db, QStringLiteral("遴选名单"), QStringLiteral(".xlt")));
    QFile a(copy.path()), b(delivered.path());
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    // The file is first checked to be non-empty, so two empty files cannot pass as equal. seek(0)
    // rewinds a, which the first readAll left at its end.
    EXPECT_FALSE(a.readAll().isEmpty());
    a.seek(0);
    EXPECT_EQ(a.readAll(), b.readAll());
}

} // namespace
