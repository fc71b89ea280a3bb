/*
 * Holds the helpers every batch command shares: messages to standard error, checks on single
 * arguments, and CommandLine. CommandLine is built with the value options and flags a command
 * accepts, and parse must run before value, isSet, ids or the other readers. parse turns "--id"
 * lists into repeated --id options and turns every parser failure into a UsageError in Chinese.
 * progressLines reports work at tenth boundaries. unusableDatabaseMessage replaces a failure on a
 * damaged database with advice naming its first dated backup.
 */
#include "batch_support.h"

#include "data/backup.h"
#include "data/database_files.h"
#include "exchange/candidate_identity.h"

#include <QFileInfo>

#include <cstdio>
#include <memory>

namespace qvr::batch {

void say(const QString& text)
{
    // Text goes out as UTF-8 with a newline and is flushed at once, so each line appears when it
    // is said.
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

qint64 candidateId(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Both unparsable text and non-positive numbers are refused: "12" passes, while "0", "-3" and
    // "3a" throw.
    if (!ok || id <= 0)
        throw UsageError{QStringLiteral("--id 需要候选人 ID（正整数），而不是“%1”").arg(text)};
    return id;
}

bool asksForHelp(const QStringList& arguments)
{
    // The match is on whole words anywhere in the list, so "--help" placed after other options
    // still counts.
    return arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"));
}

CommandLine::CommandLine(const QStringList& valueOptions, const QStringList& flags)
{
    // "-x" is an option of its own, never the letters x: every flag of the tool is a word.
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const QString& name : valueOptions) {
        // Giving a value name makes the option take a value. The description is left empty because
        // help comes from each command's own text.
        m_parser.addOption(QCommandLineOption(name, QString(), name));
        // Only a command that declares "id" gets the list expansion in parse.
        m_takesIds = m_takesIds || name == QStringLiteral("id");
        m_valueOptions << name;
    }
    // Flags are built with no value name, so they take no value.
    for (const QString& name : flags)
        m_parser.addOption(QCommandLineOption(name));
}

void CommandLine::parse(const QStringList& arguments, int first)
{
    // The parser takes one value a flag: a list after --id becomes one --id each.
    QStringList words{arguments.value(0)};
    for (int i = first; i < arguments.size(); ++i) {
        words << arguments.at(i);
        // For example, "--id 3 5 8 --all" becomes "--id 3 --id 5 --id 8 --all". The first value is
        // taken unconditionally, and then words are taken until the next one beginning with "--".
        if (!m_takesIds || arguments.at(i) != QStringLiteral("--id") || i + 1 >= arguments.size())
            continue;
        words << arguments.at(++i);
        while (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QStringLiteral("--")))
            words << QStringLiteral("--id") << arguments.at(++i);
    }
    // "--" ends the options for the parser; the tool has no use for it.
    if (words.contains(QStringLiteral("--")))
        throw UsageError{QStringLiteral("未知选项“--”")};
    // parse returns true on success, and everything below only builds the error message.
    if (m_parser.parse(words))
        return;
    // The parser's own words are English: the user is told which argument, in Chinese.
    auto optionName = [](const QString& word) {
        // Drops any "=value" and one or two leading dashes: "--out=x" gives "out" and "-db" gives
        // "db".
        return word.section(QLatin1Char('='), 0, 0).mid(word.startsWith(QStringLiteral("--")) ? 2 : 1);
    };
    if (!m_parser.unknownOptionNames().isEmpty()) {
        const QString name = m_parser.unknownOptionNames().first();
        // Scans from index 1 so the option is reported as the user typed it, for example
        // "--outt=a" rather than "outt".
        for (int i = 1; i < words.size(); ++i)
            if (words.at(i).startsWith(QLatin1Char('-')) && optionName(words.at(i)) == name)
                throw UsageError{QStringLiteral("未知选项“%1”").arg(words.at(i))};
        // This is the fallback when no typed word matches, for instance when the parser normalised
        // the name.
        throw UsageError{QStringLiteral("未知选项“%1”").arg(name)};
    }
    const QString& last = words.last();
    // A value option as the last word never received its value, for example "... --out".
    if (last.startsWith(QLatin1Char('-')) && m_valueOptions.contains(optionName(last)))
        throw UsageError{QStringLiteral("%1 缺少取值").arg(last)};
    // A value given to a flag that takes none ("--all=1").
    for (int i = 1; i < words.size(); ++i)
        if (words.at(i).startsWith(QLatin1Char('-')) && words.at(i).contains(QLatin1Char('=')))
            throw UsageError{QStringLiteral("未知选项“%1”").arg(words.at(i))};
    // Any other failure keeps the parser's own text.
    throw UsageError{m_parser.errorText()};
}

void CommandLine::refusePositionalArguments() const
{
    if (!positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("未知选项“%1”").arg(positionalArguments().first())};
}

QList<qint64> CommandLine::ids() const
{
    // A candidate named twice is still one candidate.
    QList<qint64> ids;
    // Each value is validated by candidateId, which throws on the first bad one. Repeats keep
    // their first position: "--id 5 3 5" gives [5, 3].
    for (const QString& text : m_parser.values(QStringLiteral("id")))
        if (const qint64 id = candidateId(text); !ids.contains(id))
            ids << id;
    return ids;
}

std::optional<bool> CommandLine::yesNo(const QString& name) const
{
    // nullopt only means the option is absent. "--replace=maybe" or "--replace YES" throws.
    if (!isSet(name))
        return std::nullopt;
    const QString answer = value(name);
    if (answer == QStringLiteral("yes"))
        return true;
    if (answer == QStringLiteral("no"))
        return false;
    throw UsageError{QStringLiteral("--%1 只能是 yes 或 no").arg(name)};
}

QString CommandLine::database() const
{
    const QString path = value(QStringLiteral("db"));
    // This also catches "--db=" given with an empty value.
    if (path.isEmpty())
        throw UsageError{QStringLiteral("缺少 --db")};
    return path;
}

QList<qint64> CommandLine::allOrIds() const
{
    const QList<qint64> chosen = ids();
    // Throws both when neither is given (false == false) and when both are given (true == true).
    // An empty result therefore always means --all.
    if (isSet(QStringLiteral("all")) == !chosen.isEmpty())
        throw UsageError{QStringLiteral("需要 --all 或 --id（二者选一）")};
    return chosen;
}

exchange::ProgressCallback progressLines(const QString& what)
{
    // The shared counter lets copies of the callback agree on the last tenth reported. Starting it
    // at -1 makes the first call always print.
    auto lastTenth = std::make_shared<int>(-1);
    return [what, lastTenth](int done, int total) {
        // With total 200, done 19 gives tenth 1 and done 20 gives tenth 1, so only the first
        // prints. A zero total counts as finished, tenth 10.
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth != *lastTenth) {
            *lastTenth = tenth;
            say(QStringLiteral("%1：%2/%3").arg(what).arg(done).arg(total));
        }
        // The callback returns true on every call.
        return true;
    };
}

QString unusableDatabaseMessage(const QStringList& arguments)
{
    QString path;
    // The last --db wins, written either as "--db x" or as "--db=x".
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == QStringLiteral("--db"))
            path = arguments.value(i + 1);
        else if (arguments.at(i).startsWith(QStringLiteral("--db=")))
            path = arguments.at(i).mid(5);
    }
    // With no path or no such file, the result is empty and the caller keeps its own error text.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    QString damage;
    try {
        damage = data::checkDatabase(path, data::databasePassword());
    } catch (const data::BackupError&) {
        return QString(); // another program holds it: the failure says so itself
    }
    // A database that passes the check adds nothing to the failure.
    if (damage.isEmpty())
        return QString();
    // The first dated backup is the one offered in the restore command line. value(0) is empty
    // when there are none, and that selects the text telling the user to contact the
    // administrator.
    const QString newest = data::datedBackups(path).value(0);
    return QStringLiteral("数据库 %1 不能使用：%2。\n%3")
        .arg(path, damage,
             newest.isEmpty() ? QStringLiteral("备份文件夹中没有它的备份，请与系统管理员联系。")
                              : QStringLiteral("可以关闭本系统的程序后用最近的备份恢复：qvr-batch restore --db %1 %2")
                                    .arg(path, newest));
}

void reportRepairedIdentities(data::Connection& db)
{
    // A zero count says nothing. Otherwise the number of mended candidates is reported.
    if (const int repaired = exchange::repairSharedCandidateUuids(db))
        say(exchange::repairedIdentitiesMessage(repaired));
}

} // namespace qvr::batch
