// `qvr-batch stats` as a real process over an encrypted database with known candidates.
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "support/test_databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using namespace qvr;
using qvr::testing::TempFolder;

// status is -1 when the tool did not exit normally, as after a crash or a signal.
struct BatchRun {
    int status = -1;
    QString errors;
};

// fileSizeLimit > 0 runs the tool as on a disk that takes no file larger than that many
// bytes: a write beyond it comes back short, as on a full disk.
BatchRun runBatchTool(const QStringList& arguments, rlim_t fileSizeLimit = 0)
{
    QProcess process;
    // The modifier runs in the child before the tool starts. With SIGXFSZ ignored, a write past
    // RLIMIT_FSIZE fails instead of killing the process, so the tool sees the short write of a
    // full disk.
    if (fileSizeLimit > 0)
        process.setChildProcessModifier([fileSizeLimit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// A missing or unreadable file reads as empty text, which then fails the comparisons.
QString readText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The lines of one section of 统计.csv, after its title line.
QStringList section(const QString& csv, const QString& title)
{
    const QStringList lines = csv.split(u'\n');
    // The title must match a whole line. The section runs to the next blank line or the end, and a
    // missing title gives an empty list.
    const qsizetype start = lines.indexOf(title);
    if (start < 0)
        return {};
    QStringList result;
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].isEmpty(); ++i)
        result << lines[i];
    return result;
}

class StatisticsBatchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_database = qvr::testing::copyDeliveredDatabase(m_folder);
        auto db = data::Connection::open(m_database, data::databasePassword());
        // Ages at the nomination year 2011: 50 and 51 (the edge of the first band), 75 and 76
        // (the edge of the last), 60 twice; one without a birth date. The deleted candidate
        // and the one of another year must not count.
        struct {
            const char* year;
            const char* sex;
            const char* birth;
            int division;
            const char* unit;
            const char* deleted;
        } const rows[] = {
            {"2011", "女", "1961-01-01", 1, "甲大学", "否"},   {"2011", "男", "1960-12-31", 1, "甲大学", "否"},
            {"2011", "男", "1936-05-05", 2, "乙研究所", "否"}, {"2011", "女", "1935-05-05", 2, "丙公司", "否"},
            {"2011", "男", "1951-03-03", 8, "甲大学", "否"},   {"2011", "男", "1951-07-07", 8, "乙研究所", "否"},
            {"2011", "男", nullptr, 1, "丙公司", "否"},        {"2011", "女", "1961-01-01", 1, "甲大学", "是"},
            {"2009", "女", "1961-01-01", 1, "甲大学", "否"},
        };
        // The first seven rows count. 2 women of 7 is 28.6%, and the ages 50, 51, 75, 76, 60, 60
        // average 372/6 = 62.0. The middle pair 60 and 60 gives the median 60.0, and 甲大学, 乙研究所 and
        // 丙公司 are the 3 units.
        for (const auto& r : rows)
            db->execute(QStringLiteral(
                            "INSERT INTO 候选人 (增选年度, 姓名, 性别, 出生日期, 拟提名学部ID, 提名单位名称, 是否删除)"
                            " VALUES (:year, '某某', :sex, :birth, :division, :unit, :deleted)"),
                        {{"year", r.year},
                         {"sex", QString::fromUtf8(r.sex)},
                         {"birth", r.birth ? QVariant(QString::fromLatin1(r.birth)) : QVariant()},
                         {"division", r.division},
                         {"unit", QString::fromUtf8(r.unit)},
                         {"deleted", QString::fromUtf8(r.deleted)}});
    }

    TempFolder m_folder;
    QString m_database;
};

TEST_F(StatisticsBatchTest, WritesTheCsvThePicturesAndThePdfWithTheRightNumbers)
{
    const QString out = m_folder.path(QStringLiteral("统计结果"));
    const BatchRun run = runBatchTool({QStringLiteral("stats"), QStringLiteral("--db"), m_database,
                                       QStringLiteral("--out"), out, QStringLiteral("--png"), QStringLiteral("--pdf")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();

    const QString csv = readText(QDir(out).filePath(QStringLiteral("统计.csv")));
    EXPECT_EQ(section(csv, QStringLiteral("概况")),
              QStringList({"候选人总数,7", "女性,2,28.6%", "平均年龄,62.0", "年龄中位数,60.0", "提名单位数,3"}));
    // Bands with no candidate still appear, with 0 and 0.0%.
    EXPECT_EQ(section(csv, QStringLiteral("按年龄段（提名年份）")),
              QStringList({"≤50,1,14.3%", "51–55,1,14.3%", "56–60,2,28.6%", "61–65,0,0.0%", "66–70,0,0.0%",
                           "71–75,1,14.3%", ">75,1,14.3%", "未填,1,14.3%"}));
    // Each share is the count over 7 to one decimal: 3/7 gives 42.9% and 2/7 gives 28.6%.
    EXPECT_EQ(section(csv, QStringLiteral("按拟提名学部")),
              QStringList({"机械与运载工程学部,3,42.9%", "信息与电子工程学部,2,28.6%", "医药卫生学部,2,28.6%"}));
    EXPECT_EQ(section(csv, QStringLiteral("按提名单位")),
              QStringList({"甲大学,3,42.9%", "丙公司,2,28.6%", "乙研究所,2,28.6%"}));
    EXPECT_EQ(section(csv, QStringLiteral("按性别")), QStringList({"男,5,71.4%", "女,2,28.6%"}));

    for (const char* title : {"按拟提名学部", "按提名渠道", "按性别", "按年龄段（提名年份）", "按技术职称",
                              "按工作单位所在省市", "按提名单位"}) {
        // There is one picture per chart, named after its title.
        const QImage picture(QDir(out).filePath(QStringLiteral("统计-%1.png").arg(QString::fromUtf8(title))));
        EXPECT_FALSE(picture.isNull()) << title;
        EXPECT_GE(picture.width(), 600) << title;
    }

    const QString pdf = QDir(out).filePath(QStringLiteral("统计.pdf"));
    EXPECT_TRUE(readText(pdf).startsWith(QStringLiteral("%PDF")));
    // Neither the group nor others may read the PDF.
    EXPECT_EQ(QFileInfo(pdf).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QProcess text;
    // pdftotext must be on the path; "-" sends its text to standard output.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    // pdftotext gives CJK compatibility forms for some characters; compare what survives.
    const QString words = QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(words.contains(QStringLiteral("有效候选人 7 人"))) << words.toStdString();
    EXPECT_TRUE(words.contains(QStringLiteral("年龄中位数 60.0 岁"))) << words.toStdString();
}

TEST_F(StatisticsBatchTest, AFullDiskEndsWithAnErrorAndLeavesTheEarlierFilesWhole)
{
    const QString out = m_folder.path(QStringLiteral("统计结果"));
    const QStringList arguments{QStringLiteral("stats"), QStringLiteral("--db"), m_database, QStringLiteral("--out"),
                                out, QStringLiteral("--png"), QStringLiteral("--pdf")};
    // A first, unhindered run leaves a full set of outputs to compare against.
    ASSERT_EQ(runBatchTool(arguments).status, 0);
    auto contents = [&out] {
        QMap<QString, QByteArray> files;
        // Hidden files are listed too, so a dot-named leftover of a failed write would show as an
        // added file.
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden)) {
            QFile file(QDir(out).filePath(name));
            file.open(QIODevice::ReadOnly);
            files[name] = file.readAll();
        }
        return files;
    };
    const QMap<QString, QByteArray> before = contents();

    // Room for the CSV, not for every picture nor for the PDF.
    const BatchRun run = runBatchTool(arguments, 5000);
    EXPECT_EQ(run.status, 1) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("无法写入文件"))) << run.errors.toStdString();
    const QMap<QString, QByteArray> after = contents();
    // No file may be added or removed, and each earlier file must match the first run byte for
    // byte. So a failed write must not truncate or replace the file it was to overwrite.
    EXPECT_EQ(after.keys(), before.keys()) << "a file was added or removed";
    for (auto it = after.begin(); it != after.end(); ++it)
        EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString() << " is not the earlier file";
}

TEST_F(StatisticsBatchTest, AWrongCommandLineOrDatabaseLeavesNoFile)
{
    const QString out = m_folder.path(QStringLiteral("out"));
    struct Case {
        QStringList arguments;
        int status;
        QString message;
    } const cases[] = {
        {{"stats", "--db", m_database}, 2, "缺少 --out"},
        {{"stats", "--db", m_database, "--out", out, "--svg"}, 2, "未知选项“--svg”"},
        {{"stats", "--db", m_folder.path("无此文件.mdb"), "--out", out}, 1, ""},
    };
    // Both command-line errors end with status 2 and the missing database with 1. The last
    // expected message is empty, which any error text contains, so only its status and the absent
    // CSV are checked.
    for (const Case& c : cases) {
        const BatchRun run = runBatchTool(c.arguments);
        EXPECT_EQ(run.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("统计.csv"))));
    }

    QProcess help;
    help.start(QStringLiteral(QVR_BATCH_PROGRAM), {QStringLiteral("--help")});
    help.waitForFinished(30000);
    EXPECT_TRUE(QString::fromUtf8(help.readAllStandardOutput()).contains(QStringLiteral("stats")));
    // The same QProcess starts again after the first run has finished. stats --help must name each
    // option and the CSV it writes.
    help.start(QStringLiteral(QVR_BATCH_PROGRAM), {QStringLiteral("stats"), QStringLiteral("--help")});
    help.waitForFinished(30000);
    const QString usage = QString::fromUtf8(help.readAllStandardOutput());
    for (const char* flag : {"--db", "--out", "--png", "--pdf", "统计.csv"})
        EXPECT_TRUE(usage.contains(QString::fromUtf8(flag))) << flag;
}

TEST_F(StatisticsBatchTest, ANominationYearThatIsNoYearIsRefused)
{
    auto db = data::Connection::open(m_database, data::databasePassword());
    // The nomination year lives in the settings table. A value that is not four digits must stop
    // the tool before it writes anything.
    db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = 'abc' WHERE 字段 = '提名年份'"));
    const QString out = m_folder.path(QStringLiteral("out"));
    const BatchRun run
        = runBatchTool({QStringLiteral("stats"), QStringLiteral("--db"), m_database, QStringLiteral("--out"), out});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("提名年份“abc”不是四位数字的年份"))) << run.errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("统计.csv"))));
}

TEST_F(StatisticsBatchTest, LabelsFromTheDossiersNeverRunAsFormulas)
{
    auto db = data::Connection::open(m_database, data::databasePassword());
    // 甲大学's three candidates and 丙公司's two get labels that a spreadsheet would read as formulas.
    db->execute(QStringLiteral("UPDATE 候选人 SET 提名单位名称 = '=1+1' WHERE 提名单位名称 = '甲大学'"));
    db->execute(QStringLiteral("UPDATE 候选人 SET 提名单位名称 = '@SUM(A1)' WHERE 提名单位名称 = '丙公司'"));
    const QString out = m_folder.path(QStringLiteral("out"));
    const BatchRun run
        = runBatchTool({QStringLiteral("stats"), QStringLiteral("--db"), m_database, QStringLiteral("--out"), out});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    const QString csv = readText(QDir(out).filePath(QStringLiteral("统计.csv")));
    // Each such label is written with a leading apostrophe, so it shows as text. The counts stay
    // those of the plain names.
    EXPECT_EQ(section(csv, QStringLiteral("按提名单位")),
              QStringList({"'=1+1,3,42.9%", "'@SUM(A1),2,28.6%", "乙研究所,2,28.6%"}));
}

} // namespace
