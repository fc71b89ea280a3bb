/*
 * Runs the stats batch command. It parses the request, opens the working database, checks the
 * nomination year, builds the headline and charts with CandidateStatistics, then writes 统计.csv
 * and, if asked, PNG pictures and 统计.pdf into the output folder. The application object is made
 * only after parsing, and it is a GUI application only when pictures or a PDF are wanted. The exit
 * status is 0 on success, 1 when the work throws an Error and 2 for a wrong command line.
 */
#include "statistics_command.h"

#include "charts/statistics_report.h"
#include "statistics/candidate_statistics.h"
#include "statistics/statistics_csv.h"

#include "batch_support.h"

#include "data/database_files.h"
#include "data/database_lock.h"
#include "data/engine/engine_error.h"
#include "data/settings_store.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cstdio>
#include <memory>

namespace qvr::statistics {

const char* const kStatisticsHelp
    = "用法：qvr-batch stats --db 数据库 --out 文件夹 [--png] [--pdf]\n"
      "统计提名年份的有效候选人（未删除）：总数、女性、平均年龄和年龄中位数、提名单位数，\n"
      "以及按学部、提名渠道、性别、年龄段、技术职称、工作单位所在省市、提名单位的人数；\n"
      "遴选部门另有按遴选组的人数和得票占投票人数的比例。\n"
      "  --db 文件       要读取的数据库\n"
      "  --out 文件夹    写到这个文件夹：统计.csv（UTF-8，每个图一节：标题行，然后“项目,人数,占比”）\n"
      "  --png           每个图另存一个 PNG 图片（统计-图名.png）\n"
      "  --pdf           另存 统计.pdf（A4，图和表）\n"
      "年龄 = 提名年份 − 出生年份。\n"
      "示例：qvr-batch stats --db qvr2011.mdb --out 统计 --png --pdf\n";

namespace {

using batch::say;

// The parsed request; png and pdf stay false unless their flags are present.
struct StatisticsRequest {
    QString database;
    QString folder;
    bool png = false;
    bool pdf = false;
};

// The command line after "stats"; throws batch::UsageError.
StatisticsRequest parse(const QStringList& arguments)
{
    batch::CommandLine line({QStringLiteral("db"), QStringLiteral("out")},
                            {QStringLiteral("png"), QStringLiteral("pdf")});
    // The first two arguments are skipped; parsing starts at index 2.
    line.parse(arguments, 2);
    line.refusePositionalArguments();
    StatisticsRequest request;
    request.database = line.database();
    request.folder = line.value(QStringLiteral("out"));
    if (request.folder.isEmpty())
        throw batch::UsageError{QStringLiteral("缺少 --out")};
    request.png = line.isSet(QStringLiteral("png"));
    request.pdf = line.isSet(QStringLiteral("pdf"));
    return request;
}

// A selection department sees its committee's groups too; the rule is the desktop program's.
bool isSelectionDepartment(data::Connection& db)
{
    // Both settings are compared after trimming. The extra group and vote-share charts are added
    // only when neither setting reads "1".
    return data::readSetting(db, QStringLiteral("遴选部门类别ID")).trimmed() != QLatin1String("1")
        && data::readSetting(db, QStringLiteral("是否提名单位")).trimmed() != QLatin1String("1");
}

void writeStatistics(const StatisticsRequest& request)
{
    // Held to the end of the work: the database is not replaced under it.
    const data::WorkingDatabase working = data::openWorkingDatabase(request.database, data::databasePassword());
    const auto& db = working.connection;
    const QString year = CandidateStatistics::nominationYear(*db);
    if (year.isEmpty())
        throw data::DataError(QStringLiteral("数据库中没有设置提名年份，无法统计"));
    // The year must be exactly four ASCII digits. "2011" passes, while "11" or " 2011" is refused,
    // so the age (nomination year minus birth year) is worked out from a plain number.
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (!fourDigits.match(year).hasMatch())
        throw data::DataError(
            QStringLiteral("数据库中的提名年份“%1”不是四位数字的年份，无法统计。请在“系统设置”中改正。").arg(year));
    // mkpath also succeeds when the folder already exists, so a second run into the same folder is
    // not refused.
    if (!QDir().mkpath(request.folder))
        throw data::DataError(QStringLiteral("无法创建文件夹 %1").arg(request.folder));

    CandidateStatistics statistics(*db, year);
    const Headline headline = statistics.headline();
    std::vector<Chart> charts = statistics.charts();
    // The two extra charts are appended after the common charts.
    if (isSelectionDepartment(*db)) {
        charts.push_back(statistics.groupChart());
        charts.push_back(statistics.voteShareChart());
    }
    // The headline is printed before any file is written, so it appears even if writing fails
    // later.
    say(headlineText(year, headline));

    const QString csv = QDir(request.folder).filePath(QStringLiteral("统计.csv"));
    writeStatisticsFile(csv, statisticsCsv(headline, charts));
    say(QStringLiteral("已写入 %1").arg(csv));
    if (request.png)
        for (const QString& picture : writeChartPictures(charts, request.folder))
            say(QStringLiteral("已写入 %1").arg(picture));
    if (request.pdf) {
        const QString pdf = QDir(request.folder).filePath(QStringLiteral("统计.pdf"));
        writeStatisticsPdf(year, headline, charts, pdf);
        say(QStringLiteral("已写入 %1").arg(pdf));
    }
}

} // namespace

int runStatisticsCommand(int argc, char* argv[])
{
    // The application object comes later, once the command line says which one.
    QStringList arguments;
    // The whole argv is copied in the local 8-bit encoding, including the program name and the
    // command word.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Help is answered before any application object exists.
    if (batch::asksForHelp(arguments)) {
        std::fputs(kStatisticsHelp, stdout);
        return 0;
    }
    StatisticsRequest request;
    try {
        request = parse(arguments);
    } catch (const batch::UsageError& e) {
        say(e.message);
        std::fputs(kStatisticsHelp, stderr);
        return 2;
    }
    // Pictures need a GUI application; a batch run never has a window, so the offscreen
    // platform serves unless the caller chose another.
    std::unique_ptr<QCoreApplication> application;
    if (request.png || request.pdf) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The arguments were copied and parsed before this point, so options that Qt takes out of
        // argv do not change the request.
        application = std::make_unique<QApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    try {
        writeStatistics(request);
    } catch (const Error& e) {
        // When unusableDatabaseMessage finds a reason in the arguments, its message replaces the
        // error's own.
        const QString unusable = batch::unusableDatabaseMessage(arguments);
        say(unusable.isEmpty() ? e.message() : unusable);
        return 1;
    }
    return 0;
}

} // namespace qvr::statistics
