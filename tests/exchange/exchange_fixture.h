#pragma once

#include "data/engine/connection.h"
#include "exchange/exchange_reader.h"
#include "support/test_databases.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace qvr::testing {

// One installation: a private copy of the delivered database, opened with the database
// password as the program opens it.
struct Installation {
    Installation();
    // A selection department of channel 2, or a nominating unit of it.
    void beDepartment(int department);
    void beUnit(int department);
    void setSetting(const QString& key, const QString& value);

    // A candidate with every column filled (distinct values per column, so that a shifted
    // column shows) and rows in every related table, two in the education list.
    qint64 addCandidate(const QString& name, const QString& idNumber, const QString& deleted = QStringLiteral("否"));
    // A committee group with `members` members; returns its UUID.
    QString addGroup(const QString& name, int members);
    void addUnitInfo(const QString& name);

    QString uuidOf(qint64 candidateId);
    qint64 liveIdOf(const QString& idNumber);
    int count(const QString& sql, const QVariantMap& params = {});

    TempFolder folder;
    QString path;
    std::unique_ptr<data::Connection> db;
};

// Writes the candidates into an exchange file in the installation's folder; returns its path.
QString exportFile(Installation& from, const QList<qint64>& ids, const QString& name = QStringLiteral("out.mdb"));

// Answers an import's questions and remembers which were asked.
struct Answers {
    bool committee = false;
    bool replace = false;
    int committeeAsked = 0;
    QStringList replaceAsked;

    exchange::ImportQuestions questions();
};

// Imports every candidate of the file.
exchange::ImportResult importAll(Installation& to, const QString& file, Answers& answers);

// One run of the batch tool: its exit status (-1 when it crashed) and what it wrote to
// standard error. The password never appears, and nothing goes to standard output.
struct BatchRun {
    int status = -1;
    QString errors;
};
BatchRun runBatch(const QStringList& arguments);

// Every table of the database, row by row, blobs as hex: equal dumps mean equal databases.
QStringList dumpDatabase(data::Connection& db);

// A candidate's dossier as values, without the columns that differ between databases by
// design (keys, candidate links, UUIDs and the stamped channel and department).
QMap<QString, QStringList> dossier(data::Connection& db, qint64 candidateId);

// Rows of a table as text, in rowid order, with the named columns left out.
QStringList tableRows(data::Connection& db, const QString& table, const QStringList& leaveOut = {},
                      const QString& where = QString(), const QVariantMap& params = {});

} // namespace qvr::testing
