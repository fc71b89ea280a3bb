#pragma once

// What every command of the batch tool shares: how it talks to the user and how a wrong
// command line is told.

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdio>

namespace qvr::batch {

// One line to standard error, at once: progress and messages never mix with the results
// some commands write to standard output.
inline void say(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// A command line the tool cannot follow; the exit status is 2.
struct UsageError {
    QString message;
};

// The value of an --id flag.
inline qint64 candidateId(const QString& text)
{
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    if (!ok || id <= 0)
        throw UsageError{QStringLiteral("--id 需要候选人 ID（正整数），而不是“%1”").arg(text)};
    return id;
}

// The values of an --id flag at arguments[i]: "--id 3 5 8" as well as "--id 3 --id 5".
// Leaves i on the last value read.
inline QList<qint64> candidateIds(const QStringList& arguments, int& i)
{
    if (i + 1 >= arguments.size())
        throw UsageError{QStringLiteral("%1 缺少取值").arg(arguments.at(i))};
    QList<qint64> ids{candidateId(arguments.at(++i))};
    while (i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QStringLiteral("--")))
        ids << candidateId(arguments.at(++i));
    return ids;
}

} // namespace qvr::batch
