/*
 * Checks a file uploaded by a nominating unit before the server accepts it, running that check in
 * a resource-limited child process. The child runs runCheckFileCommand(). It finds the department
 * by name, imports the file into a throwaway copy of the delivered database set up as that
 * department, checks what was imported and prints a JSON verdict. The parent reads the verdict
 * through a pipe and kills the child at a wall-clock deadline. It turns a crash, a kill or an
 * unexpected exit status into a refusal.
 */
#include "arrival_check.h"

#include "checks/dossier_checker.h"
#include "checks/finding_report.h"
#include "core/error.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qvr::server {

namespace {

const QString kUnitNameKey = QStringLiteral("提名单位名称");

// Names a department for a refusal message. When the dictionary has no row for that channel and
// ID, for example ID 15, the text is "编号 15".
QString departmentText(data::Connection& db, int channel, int id)
{
    const QString name
        = db.scalar(QStringLiteral("SELECT 名称 FROM 字典省市部委 WHERE ID = :id AND 提名渠道ID = :channel"),
                    {{QStringLiteral("id"), id}, {QStringLiteral("channel"), channel}})
              .toString();
    return name.isEmpty() ? QStringLiteral("编号 %1").arg(id) : name;
}

ArrivalVerdict refused(const QString& message)
{
    ArrivalVerdict verdict;
    verdict.message = message;
    return verdict;
}

} // namespace

Department findDepartment(const QString& name)
{
    const auto delivered = data::Connection::open(data::deliveredDatabasePath(), data::databasePassword());
    data::Statement row(*delivered,
                        QStringLiteral("SELECT 提名渠道ID, ID, 名称 FROM 字典省市部委 WHERE 名称 = :name ORDER BY ID"));
    row.bind({{QStringLiteral("name"), name}});
    if (!row.step())
        throw Error(QStringLiteral("没有名为“%1”的遴选部门").arg(name));
    return Department{row.value(0).toInt(), row.value(1).toInt(), row.value(2).toString()};
}

ArrivalVerdict checkArrival(const QString& file, const Department& department)
{
    const QString password = data::databasePassword();
    // The scratch folder and the database copy inside it are removed when this object goes out of
    // scope, on every return.
    QTemporaryDir scratchFolder; // owner-only; the file's personal data goes there
    if (!scratchFolder.isValid())
        return refused(QStringLiteral("服务器无法建立检查用的临时文件夹"));
    const QString scratchPath = data::ensureLocalDatabase(scratchFolder.path(), data::deliveredDatabasePath());
    auto scratch = data::Connection::open(scratchPath, password);
    auto setSetting = [&](const QString& key, const QString& value) {
        scratch->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"),
                         {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    };
    // These settings make the scratch database act as the server's selection department rather
    // than a nominating unit, so the import treats the file as arriving at that department.
    setSetting(exchange::kKeyChannel, QString::number(department.channel));
    setSetting(exchange::kKeyDepartment, QString::number(department.id));
    setSetting(exchange::kKeyIsUnit, QStringLiteral("0"));

    ArrivalVerdict verdict;
    try {
        exchange::ExchangeReader reader(*scratch, password);
        reader.open(file);
        {
            auto sent = data::Connection::open(file, password);
            if (!exchange::isNominatingUnit(*sent))
                return refused(QStringLiteral("数据文件不是提名单位导出的，不能上报"));
            const int channel = data::readSetting(*sent, exchange::kKeyChannel).toInt();
            const int id = data::readSetting(*sent, exchange::kKeyDepartment).toInt();
            if (channel != department.channel || id != department.id)
                return refused(QStringLiteral("数据文件属于遴选部门“%1”，不属于本服务器的遴选部门“%2”，没有接收")
                                   .arg(departmentText(*scratch, channel, id), department.name));
            verdict.unit = data::readSetting(*sent, kUnitNameKey).trimmed();
            if (verdict.unit.isEmpty())
                return refused(QStringLiteral("数据文件中没有提名单位名称，无法确认是哪个单位上报的"));
        }
        exchange::ImportQuestions questions;
        // No interactive questions are asked: existing candidates are never replaced and no
        // committee is taken over.
        questions.replaceCandidate = [](const exchange::FileCandidate&) { return false; };
        questions.takeOverCommittee = [] { return false; };
        const exchange::ImportResult result = reader.import(reader.allUuids(), questions);
        reader.close();
        // A file with nothing importable is refused even when it opened cleanly.
        if (result.imported == 0)
            return refused(QStringLiteral("数据文件中没有可以导入的候选人"));
        verdict.counts.insert(QStringLiteral("candidates"), result.imported);
        for (const QString& table : exchange::kRelatedTables)
            verdict.counts.insert(
                table,
                scratch->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(data::Connection::quoteIdentifier(table)))
                    .toInt());
        const checks::Findings findings = checks::checkCandidates(*scratch, result.importedIds);
        // The checker's JSON text is parsed back so the findings travel as a JSON array inside the
        // verdict.
        verdict.findings = QJsonDocument::fromJson(checks::findingsAsJson(findings)).array();
    } catch (const Error& e) {
        return refused(QStringLiteral("数据文件没有通过检查：%1").arg(e.message()));
    } catch (const std::exception& e) {
        return refused(QStringLiteral("数据文件没有通过检查：%1").arg(QString::fromUtf8(e.what())));
    }
    verdict.accepted = true;
    return verdict;
}

QByteArray verdictToJson(const ArrivalVerdict& verdict)
{
    QJsonObject object{{QStringLiteral("accepted"), verdict.accepted}, {QStringLiteral("message"), verdict.message}};
    if (verdict.accepted) {
        object.insert(QStringLiteral("unit"), verdict.unit);
        object.insert(QStringLiteral("counts"), verdict.counts);
        object.insert(QStringLiteral("findings"), verdict.findings);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

ArrivalVerdict verdictFromJson(const QByteArray& json)
{
    // Unparsable output gives an empty object, which reads as a refusal with no message;
    // checkInChild() fills that message in.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    ArrivalVerdict verdict;
    verdict.accepted = object.value(QStringLiteral("accepted")).toBool();
    verdict.message = object.value(QStringLiteral("message")).toString();
    verdict.unit = object.value(QStringLiteral("unit")).toString();
    verdict.counts = object.value(QStringLiteral("counts")).toObject();
    verdict.findings = object.value(QStringLiteral("findings"));
    return verdict;
}

ArrivalVerdict checkInChild(const QString& program, const QString& file, const QString& departmentName,
                            const CheckLimits& limits)
{
    const QByteArray programBytes = QFile::encodeName(program);
    const QByteArray fileBytes = QFile::encodeName(file);
    const QByteArray departmentBytes = departmentName.toUtf8();
    // The arguments are prepared before fork so the child only has to exec them.
    const char* argv[] = {programBytes.constData(),    "check-file",          "--department",
                          departmentBytes.constData(), fileBytes.constData(), nullptr};
    int out[2];
    // Both pipe ends are close-on-exec. The copy that dup2 places on standard output is not, so it
    // alone survives into the checked program.
    if (::pipe2(out, O_CLOEXEC) != 0)
        return refused(QStringLiteral("服务器无法启动文件检查"));
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(out[0]);
        ::close(out[1]);
        return refused(QStringLiteral("服务器无法启动文件检查"));
    }
    if (child == 0) {
        // Only calls that are safe between fork and exec.
        ::dup2(out[1], STDOUT_FILENO);
        // The server's sockets stay the server's: a connection closes when the server closes it.
        ::close_range(3, ~0U, 0);
        // The soft and hard limits are equal, so the checked program cannot raise them. Going past
        // the CPU limit ends it with a signal.
        const rlimit memory{rlim_t(limits.memoryBytes), rlim_t(limits.memoryBytes)};
        const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds)};
        const rlimit noCore{0, 0};
        if (kCheckMemoryIsLimited)
            ::setrlimit(RLIMIT_AS, &memory);
        ::setrlimit(RLIMIT_CPU, &cpu);
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execv(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    ::close(out[1]);
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    // The wall-clock deadline is twice the CPU limit, in milliseconds: 600 CPU seconds give
    // 1,200,000 ms.
    const qint64 deadline = qint64(limits.cpuSeconds) * 2000;
    bool killed = false;
    char buffer[65536];
    for (;;) {
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            ::kill(child, SIGKILL);
            killed = true;
            break;
        }
        pollfd wait{out[0], POLLIN, 0};
        // Waits at most one second at a time, so the deadline is checked at least once a second.
        const int ready = ::poll(&wait, 1, int(std::min<qint64>(left, 1000)));
        if (ready < 0 && errno != EINTR)
            break;
        // A timeout or an interrupted poll just loops back to the deadline check.
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(out[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        // Past 64 MiB the output is still read but no longer kept, so the child never blocks on a
        // full pipe. One more buffer may be appended before the size check stops it.
        if (output.size() < (64 << 20))
            output.append(buffer, got);
    }
    ::close(out[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) { }
    // Signals cover both the deadline's SIGKILL and the CPU limit being exceeded.
    if (killed || WIFSIGNALED(status))
        return refused(QStringLiteral("数据文件的检查超出了服务器的时间或内存限制，没有接收"));
    // Exit 3 is a written refusal and is read like 0. Any other status refuses without reading,
    // for example 127 when exec failed.
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3))
        return refused(QStringLiteral("服务器未能完成数据文件的检查，没有接收"));
    ArrivalVerdict verdict = verdictFromJson(output);
    if (!verdict.accepted && verdict.message.isEmpty())
        verdict.message = QStringLiteral("服务器未能完成数据文件的检查，没有接收");
    return verdict;
}

int runCheckFileCommand(const QStringList& arguments)
{
    // qvr-server check-file --department NAME FILE
    if (arguments.size() != 5 || arguments.at(2) != QStringLiteral("--department")) {
        std::fputs("用法：qvr-server check-file --department 遴选部门 文件\n", stderr);
        return 2;
    }
    ArrivalVerdict verdict;
    try {
        // An unknown department throws from findDepartment() and becomes a refusal here.
        // checkArrival() turns its own failures into refusals.
        verdict = checkArrival(arguments.at(4), findDepartment(arguments.at(3)));
    } catch (const Error& e) {
        verdict = refused(e.message());
    }
    const QByteArray json = verdictToJson(verdict);
    std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
    std::fflush(stdout);
    // These exit codes match what checkInChild() reads: 0 for accepted, 3 for refused.
    return verdict.accepted ? 0 : 3;
}

} // namespace qvr::server
