#pragma once

// What every command of the batch tool shares: how it talks to the user, how it reads its
// command line and how a wrong one is told.

#include "exchange/exchange_file.h"

#include <QCommandLineParser>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qvr::data {
class Connection;
}

namespace qvr::batch {

// One line to standard error, at once: progress and messages never mix with the results
// some commands write to standard output.
void say(const QString& text);

// A command line the tool cannot follow; the exit status is 2.
struct UsageError {
    QString message;
};

// What to say instead of a failure when the database named by --db cannot serve (damaged,
// or not this system's database): what is wrong and how to restore it. Empty when the
// database passes the check, or when there is none.
QString unusableDatabaseMessage(const QStringList& arguments);

// The value of an --id flag.
qint64 candidateId(const QString& text);

// Whether the command line asks for help ("--help" or "-h" anywhere).
bool asksForHelp(const QStringList& arguments);

// A command's flags read with QCommandLineParser, every mistake told as UsageError in the
// tool's own words. The command's arguments start at `first`; --id takes a list
// ("--id 3 5 8" as well as "--id 3 --id 5") when the command declares it.
class CommandLine {
public:
    CommandLine(const QStringList& valueOptions, const QStringList& flags);
    // Throws UsageError for an unknown option or a flag without its value.
    void parse(const QStringList& arguments, int first);

    QString value(const QString& name) const { return m_parser.value(name); }
    bool isSet(const QString& name) const { return m_parser.isSet(name); }
    // The arguments that are no option, in order.
    QStringList positionalArguments() const { return m_parser.positionalArguments(); }
    // Throws UsageError naming the first of them when there is any.
    void refusePositionalArguments() const;
    // The --id values, each checked.
    QList<qint64> ids() const;
    // The value of a yes|no flag; nullopt when it is not given.
    std::optional<bool> yesNo(const QString& name) const;
    // The database named by --db; throws UsageError when there is none.
    QString database() const;
    // The candidates of --all or --id (one of them, not both): an empty list means --all.
    QList<qint64> allOrIds() const;

private:
    QCommandLineParser m_parser;
    QStringList m_valueOptions;
    bool m_takesIds = false;
};

// Progress lines, at most one per tenth of the work.
exchange::ProgressCallback progressLines(const QString& what);

// A database that holds candidates sharing one identity is mended before any work on it.
void reportRepairedIdentities(data::Connection& db);

// A command of the tool: its help, and how its command line becomes work. Reading the
// command line throws UsageError; the work throws qvr::Error.
struct Command {
    const char* name;
    const char* help;
    std::function<std::function<void()>(const QStringList& arguments)> prepare;
};

} // namespace qvr::batch
