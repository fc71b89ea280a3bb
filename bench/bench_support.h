#pragma once

// Pieces shared by the benchmarks: timing, the bare SQLCipher calls they are measured
// against, and a full dossier to load and save.
#include "data/engine/connection.h"

#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <vector>

struct sqlite3;

namespace qvr::bench {

double median(std::vector<double> values);

// A private copy of the delivered database in the folder, readable by the owner only.
QString copyDeliveredDatabase(const QTemporaryDir& folder, const QString& delivered);

template <typename Work> double timeMs(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reads every column of every row the way a bare caller would (one integer parameter).
void readAll(sqlite3* db, const QByteArray& sql, long long parameter = 0);
void execBare(sqlite3* db, const QByteArray& sql);

struct DossierTable {
    const char* stem;
    const char* table;
    int rows;
    const char* order;
};
// The editor's fourteen tables, with the row limits of its lists.
extern const DossierTable kDossier[14];
QString selectOf(const DossierTable& t);

// A candidate with every related table at its row limit, a 300 KB photo and a 200 KB
// document; returns its ID.
qint64 makeDossier(data::Connection& db);
// The same with its own UUID and identity number, for databases of many candidates.
qint64 makeDossier(data::Connection& db, const QString& uuid, const QString& idNumber);
// Many candidates as a unit enters them, without their long records: the candidate row filled
// (its own name, UUID and identity number), a work unit and a first education row. For lists of
// thousands; returns their IDs in the order made.
std::vector<qint64> addLightCandidates(data::Connection& db, int count);
// The column changed in each table's first row, and its value in one round.
QString changedColumn(data::Connection& db, const QString& table);
QVariant changedValue(const QString& column, int round);
// The bare reads of the fourteen tables and one changed row per table, in one transaction.
double dossierBare(data::Connection& db, qint64 id, int round);

} // namespace qvr::bench
