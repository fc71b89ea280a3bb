/*
 * Sweeps injected disk faults over one FaultCase to check that the case's data survive them. A
 * clean run first records the compared state before and after the action. Then every kind of
 * faultable call is failed at its first, second, third and later call, once with an I/O error and
 * once with a full disk, and power is cut at each write in turn, each sweep stopping at the first
 * run whose armed point is never reached. Every run works in a fresh temporary folder and is
 * judged on its message, on the next start, on leftover temporaries and on whether the data match
 * the before or the after state. dumpsOfThisRun is shared state: the next-start check fills it and
 * databaseText reads it back.
 */
#include "fault_sweep.h"
#include "quick_keys.h"

#include "core/error.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlcipher/sqlite3.h>

namespace qvr::testing {

namespace {

constexpr int kReportedProblems = 12;
constexpr int kMostPoints = 20000;

// The dumps the next start's look at each database took, so that the state reads them again
// without another open.
QHash<QString, QString> dumpsOfThisRun;

// The error each kind of call reports when the disk fails it, as the default VFS does.
int ioErrorOf(FaultCall call)
{
    // Maps each call kind to the extended SQLite I/O code for that operation; a value outside the
    // four cases falls back to plain SQLITE_IOERR.
    switch (call) {
    case FaultCall::Write:
        return SQLITE_IOERR_WRITE;
    case FaultCall::Sync:
        return SQLITE_IOERR_FSYNC;
    case FaultCall::Truncate:
        return SQLITE_IOERR_TRUNCATE;
    case FaultCall::FileSize:
        return SQLITE_IOERR_FSTAT;
    }
    return SQLITE_IOERR;
}

QString valueText(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    // Blobs are shown by size and SHA-1 rather than content, so that dumps stay short but still
    // differ whenever the bytes differ.
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("<%1 bytes %2>")
            .arg(value.toByteArray().size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha1).toHex()));
    return value.toString();
}

// Every table in rowid order, large values by their hash: equal texts mean equal data.
QString dumpText(data::Connection& db)
{
    QStringList tables;
    {
        // Sorting tables by name keeps the dump order stable across runs. The query also lists the
        // engine's own tables of type 'table'.
        data::Statement names(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (names.step())
            tables << names.value(0).toString();
    }
    QStringList lines;
    for (const QString& table : tables) {
        lines << QStringLiteral("== ") + table;
        data::Statement rows(
            db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(data::Connection::quoteIdentifier(table)));
        while (rows.step()) {
            QStringList values;
            for (int i = 0; i < rows.columnCount(); ++i)
                values << valueText(rows.value(i));
            // A row of 1, NULL and a 3-byte blob becomes "1|<null>|<3 bytes …hash…>", under a "==
            // table" heading line.
            lines << values.join(QLatin1Char('|'));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// Temporaries of the program, anywhere in the folder: hidden files and ".tmp" files.
// (Journals are the engine's, and the next start's check below judges them.)
QStringList leftovers(const QString& folder)
{
    QStringList found;
    QDirIterator files(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = QFileInfo(path).fileName();
        // The lock file beside the database stays by design: it is the lock, not a temporary.
        if (name.endsWith(QStringLiteral(".mdb.lock")))
            continue;
        if (name.startsWith(QLatin1Char('.')) || name.contains(QStringLiteral(".tmp")))
            found << QDir(folder).relativeFilePath(path);
    }
    return found;
}

// What the next start finds: each database opens without a question, passes the checks,
// and carries no journal.
QStringList nextStartProblems(const FaultCase& faultCase, const QString& folder)
{
    QStringList problems;
    const QStringList databases = faultCase.databases(folder);
    // Databases get the full startup check. Both databases and other written files get the
    // journal, integrity and dump checks. Paths that do not exist after the run are skipped.
    for (const QString& path : databases + faultCase.writtenFiles(folder)) {
        if (!QFileInfo::exists(path))
            continue;
        const QString name = QFileInfo(path).fileName();
        if (databases.contains(path)) {
            bool asked = false;
            // The question callback records that it was asked and declines. A start that needs to
            // ask is therefore reported even when its outcome is Sound.
            const data::StartupCheck start = data::checkDatabaseAtStart(
                path, data::databasePassword(), data::deliveredDatabasePath(), [&](const QString&) {
                    asked = true;
                    return false;
                });
            if (start.outcome != data::StartupCheck::Outcome::Sound || asked)
                problems << QStringLiteral("next start of %1: %2").arg(name, start.message);
        }
        // A journal the program still sees after the start makes it refuse a restore and
        // a copy: someone would have to remove it by hand.
        if (const QString journal = data::leftoverJournal(path); !journal.isEmpty()) {
            QFile content(journal);
            content.open(QIODevice::ReadOnly);
            // The report gives the journal's size and its first 16 bytes in hex, to tell an empty
            // journal from a live one.
            problems << QStringLiteral("journal after the next start: %1 (%2 bytes, %3)")
                            .arg(QFileInfo(journal).fileName())
                            .arg(content.size())
                            .arg(QString::fromLatin1(content.read(16).toHex()));
        }
        try {
            auto db = data::Connection::open(path, data::databasePassword());
            {
                data::Statement check(*db, QStringLiteral("PRAGMA integrity_check"));
                // The check passes only if the first row is exactly "ok"; an empty result counts
                // as a failure too.
                if (!check.step() || check.value(0).toString() != QStringLiteral("ok"))
                    problems << QStringLiteral("integrity_check of %1: %2").arg(name, check.value(0).toString());
            }
            // Caching the dump here lets databaseText answer for this path without opening it
            // again.
            dumpsOfThisRun.insert(path, dumpText(*db));
        } catch (const Error& e) {
            problems << QStringLiteral("%1 does not open: %2").arg(name, e.message());
        }
    }
    return problems;
}

// One problem as it is reported: its text with the numbers of runs and points taken out,
// how often it came and the first run that showed it.
struct ProblemKind {
    // Counts every occurrence of the key, including repeats within one run.
    int runs = 0;
    QString firstRun;
    QString firstText;
};

// Where two states part: the first line that differs, from each side.
QString firstDifference(const QString& expected, const QString& found)
{
    const QStringList a = expected.split(QLatin1Char('\n'));
    const QStringList b = found.split(QLatin1Char('\n'));
    QString table;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = a.value(i);
        const QString right = b.value(i);
        if (left.startsWith(QStringLiteral("== ")))
            table = left;
        if (left != right)
            return QStringLiteral("%1 line %2: %3 / found %4").arg(table).arg(i).arg(left.left(160), right.left(160));
    }
    return QString();
}

// Holds the before and after states from the clean run, plus the problem tallies that build up
// over the sweep.
struct Sweeper {
    FaultCase& faultCase;
    QString before;
    QString after;
    int problemRuns = 0;
    std::map<QString, ProblemKind> kinds;

    // One run with the shim armed; returns whether the armed fault was reached.
    bool run(const QString& what, const std::function<void()>& arm, bool powerCut, uint32_t seed)
    {
        FaultVfs& vfs = FaultVfs::install();
        QElapsedTimer timer;
        timer.start();
        // Each run gets a fresh folder and a cleared dump cache, so nothing from an earlier run is
        // compared.
        QTemporaryDir folder;
        dumpsOfThisRun.clear();
        faultCase.prepare(folder.path());
        const qint64 prepared = timer.elapsed();
        arm();
        QString message;
        try {
            message = faultCase.act();
        } catch (const Error& e) {
            message = QStringLiteral("(not caught) ") + e.message();
        }
        // Read right after the action, before the shim is reset or restored below.
        const bool triggered = vfs.triggered();
        const qint64 acted = timer.elapsed();
        QStringList problems;
        // After a power cut the case is finished and the disk is restored from the cut using the
        // seed. Otherwise the shim is reset first, and the case may carry on against the expected
        // after state before finishing.
        if (powerCut) {
            faultCase.finish();
            vfs.restoreAfterPowerCut(seed);
        } else {
            vfs.reset();
            problems << faultCase.carryOn(message, after);
            faultCase.finish();
        }
        // A failure message from a run whose armed fault was never reached.
        if (!triggered && !message.isEmpty())
            problems << QStringLiteral("failed without a fault: ") + message;
        if (!message.isEmpty() && !readsAsChinese(message))
            problems << QStringLiteral("message not in Chinese: ") + message;
        const qint64 carried = timer.elapsed();
        problems << nextStartProblems(faultCase, folder.path());
        const qint64 started = timer.elapsed();
        for (const QString& file : leftovers(folder.path()))
            problems << QStringLiteral("left behind: ") + file;
        const QString state = faultCase.state(folder.path());
        // With QVR_FAULTS_TRACE set, each run prints hit or miss and the cumulative milliseconds
        // after prepare, act, carry-on, next start, and at the end.
        if (qEnvironmentVariableIsSet("QVR_FAULTS_TRACE"))
            std::fprintf(stderr, "%s %s (%lld %lld %lld %lld %lld ms): %s\n", triggered ? "hit" : "miss",
                         qPrintable(what), prepared, acted, carried, started, timer.elapsed(), qPrintable(message));
        // A silent success must leave exactly the after state. A reported failure may leave either
        // the before or the after state, but nothing in between.
        if (message.isEmpty() ? state != after : state != before && state != after)
            problems << (message.isEmpty()
                             ? QStringLiteral("succeeded, but the data are not those after it")
                             : QStringLiteral("the data are neither as before nor as after (told: %1)").arg(message))
                    + QStringLiteral("\n    against before: ") + firstDifference(before, state)
                    + QStringLiteral("\n    against after: ") + firstDifference(after, state);
        if (!problems.isEmpty())
            ++problemRuns;
        // Masking digits, parenthesised text and slash paths with "#" folds the same fault at
        // different points into one kind. For example, "(512 bytes, 0a0b)" becomes "#".
        static const QRegularExpression details(QStringLiteral("[0-9]+|\\(.*\\)|/[^ :]*"));
        static const QRegularExpression kind(QStringLiteral("^\\S+"));
        for (const QString& problem : problems) {
            // The key is prefixed with the first word of the run label, so "power cut at write #3"
            // files under "power:".
            QString key = kind.match(what).captured() + QStringLiteral(": ") + problem;
            key.replace(details, QStringLiteral("#"));
            ProblemKind& seen = kinds[key];
            if (seen.runs++ == 0) {
                seen.firstRun = what;
                seen.firstText = problem;
            }
        }
        return triggered;
    }
};

} // namespace

QString SweepCount::text() const
{
    QStringList parts;
    for (const FaultCall call : kFaultCalls)
        parts << QStringLiteral("%1 %2").arg(QString::fromLatin1(faultCallName(call))).arg(points[size_t(call)]);
    return QStringLiteral("%1 fault points (each with an I/O error and a full disk), %2 power cuts, %3 runs")
        .arg(parts.join(QStringLiteral(", ")))
        .arg(powerCuts)
        .arg(runs);
}

SweepCount sweepFaults(FaultCase& faultCase, bool mixedCuts)
{
    FaultVfs& vfs = FaultVfs::install();
    const QuickKeys quickKeys(faultCase.fixtures());
    // The before and after states stay empty until the clean run below fills them.
    Sweeper sweeper{faultCase, {}, {}, 0, {}};
    SweepCount count;
    {
        QTemporaryDir folder;
        vfs.reset();
        dumpsOfThisRun.clear();
        faultCase.prepare(folder.path());
        sweeper.before = faultCase.state(folder.path());
        const QString message = faultCase.act();
        faultCase.finish();
        dumpsOfThisRun.clear();
        EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        sweeper.after = faultCase.state(folder.path());
        // If the action changed nothing that is compared, the before/after test at the end of each
        // run could not tell outcomes apart.
        EXPECT_NE(sweeper.before, sweeper.after) << "the action changes nothing that is compared";
        ++count.runs;
    }
    for (const FaultCall call : kFaultCalls) {
        for (const bool full : {false, true}) {
            const int code = full ? SQLITE_FULL : ioErrorOf(call);
            int n = 1;
            // Stops at the first unreached point. If an action makes three such calls, runs 1 to 3
            // hit and run 4 misses, so 3 points are recorded. The missing run is still checked and
            // counted.
            for (; n < kMostPoints; ++n) {
                ++count.runs;
                const QString what = QStringLiteral("%1 #%2 fails with %3")
                                         .arg(QString::fromLatin1(faultCallName(call)))
                                         .arg(n)
                                         .arg(QString::fromUtf8(sqlite3_errstr(code)));
                if (!sweeper.run(
                        what, [&] { vfs.failAt(call, n, code, full); }, false, 0))
                    break;
            }
            // The larger of the error and full-disk counts is kept; if the cap is hit, the count
            // is kMostPoints − 1.
            count.points[size_t(call)] = std::max(count.points[size_t(call)], n - 1);
        }
    }
    for (int n = 1; n < kMostPoints; ++n) {
        ++count.runs;
        const bool reached = sweeper.run(
            QStringLiteral("power cut at write #%1").arg(n), [&] { vfs.cutPowerAt(n); }, true, 0);
        if (!reached)
            break;
        count.powerCuts = n;
        // On odd cut points, a second run passes the point number as the restore seed, as its
        // label describes.
        if (mixedCuts && n % 2 == 1) {
            ++count.runs;
            sweeper.run(
                QStringLiteral("power cut at write #%1, some unsynced writes kept").arg(n), [&] { vfs.cutPowerAt(n); },
                true, uint32_t(n));
        }
    }
    vfs.reset();
    int reported = 0;
    // std::map orders the kinds by key, not by frequency. Only the first twelve are reported; the
    // rest are only counted below.
    for (const auto& [key, seen] : sweeper.kinds) {
        if (++reported > kReportedProblems)
            break;
        ADD_FAILURE() << faultCase.name().toStdString() << ": in " << seen.runs << " runs, first at "
                      << seen.firstRun.toStdString() << ":\n  " << seen.firstText.toStdString();
    }
    if (sweeper.kinds.size() > size_t(kReportedProblems))
        ADD_FAILURE() << faultCase.name().toStdString() << ": " << sweeper.kinds.size() - size_t(kReportedProblems)
                      << " more kinds of problems in " << sweeper.problemRuns << " runs with problems";
    std::printf("[ faults   ] %s: %s\n", faultCase.name().toUtf8().constData(), count.text().toUtf8().constData());
    std::fflush(stdout);
    return count;
}

QString databaseText(const QString& path)
{
    if (!QFileInfo::exists(path))
        return QStringLiteral("(none)");
    // Returns the dump taken by this run's next-start check when one exists. Otherwise the
    // database is opened and dumped, and any open error propagates.
    if (const auto seen = dumpsOfThisRun.constFind(path); seen != dumpsOfThisRun.constEnd())
        return *seen;
    auto db = data::Connection::open(path, data::databasePassword());
    return dumpText(*db);
}

QString withNamedIdentities(const QString& text)
{
    static const QRegularExpression identity(
        QStringLiteral("\\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}"));
    const QRegularExpression now(
        QStringLiteral("%1[ T]\\d\\d:\\d\\d:\\d\\d(\\.\\d+)?").arg(QDate::currentDate().toString(Qt::ISODate)));
    QString named = text;
    // Only timestamps carrying today's date are replaced, with or without fractional seconds.
    named.replace(now, QStringLiteral("<写入时间>"));
    QHash<QString, int> order;
    QString result;
    qsizetype last = 0;
    for (auto match = identity.globalMatch(named); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // A UUID not yet seen gets the next number. "{A}…{B}…{A}" becomes
        // "<UUID1>…<UUID2>…<UUID1>", so repeated identities stay recognisable while their values
        // drop out.
        const int n = int(order.value(found.captured(), int(order.size()) + 1));
        order.insert(found.captured(), n);
        result += QStringView(named).mid(last, found.capturedStart() - last);
        result += QStringLiteral("<UUID%1>").arg(n);
        last = found.capturedEnd();
    }
    result += QStringView(named).mid(last);
    return result;
}

} // namespace qvr::testing
