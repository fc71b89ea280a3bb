// Measures the data layer against the bare SQLCipher calls doing the same work, in the
// same run, and prints each figure as a ratio (ours / bare):
//   1. start-up data work: open the delivered database and every start-up query of the
//      data module;
//   2. a full dossier: a candidate with every related table at its row limit, a 300 KB
//      photo and a 200 KB document, loaded into client datasets and written back with one
//      changed row per table.
// Usage: bench_data [rounds]   (median of the rounds; default 15)
#define SQLITE_HAS_CODEC 1
#include "bench_support.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "data/engine/connection.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sqlcipher/sqlite3.h>

using namespace qvr::data;

namespace {

using namespace qvr::bench;
// ---- figure 1 ------------------------------------------------------------------------

double startupOurs(const QString& path)
{
    return timeMs([&] {
        DataModule data;
        if (!data.open(path, databasePassword()).isEmpty())
            qFatal("data module failed to open");
    });
}

double startupBare(const QString& path, const QList<QByteArray>& statements)
{
    return timeMs([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = databasePassword().toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        execBare(db, "SELECT count(*) FROM sqlite_master");
        for (const QByteArray& sql : statements)
            readAll(db, sql);
        sqlite3_close(db);
    });
}

// ---- figure 2 ------------------------------------------------------------------------

double dossierOurs(Connection& db, qint64 id, int round)
{
    return timeMs([&] {
        std::vector<std::unique_ptr<Query>> queries;
        std::vector<std::unique_ptr<Provider>> providers;
        std::vector<std::unique_ptr<ClientDataSet>> sets;
        for (const DossierTable& t : kDossier) {
            auto query = std::make_unique<Query>(&db);
            query->setSql(selectOf(t));
            query->setParam(QStringLiteral("ID"), id);
            if (QString::fromUtf8(t.stem) == QStringLiteral("ExtraInfo"))
                query->setKeyFields({QStringLiteral("候选人ID")});
            auto provider = std::make_unique<Provider>(query.get());
            auto cds = std::make_unique<ClientDataSet>();
            cds->setProvider(provider.get());
            cds->open();
            queries.push_back(std::move(query));
            providers.push_back(std::move(provider));
            sets.push_back(std::move(cds));
        }
        // The editor shows the photo and hands the document to the word processor.
        ClientDataSet& extra = *sets[9];
        volatile qsizetype sink = extra.field(QStringLiteral("照片")).asBytes().size()
            + extra.field(QStringLiteral("主要成就文档")).asBytes().size();
        (void)sink;
        for (size_t i = 0; i < sets.size(); ++i) {
            ClientDataSet& cds = *sets[i];
            cds.first();
            cds.edit();
            const QString column = changedColumn(db, QString::fromUtf8(kDossier[i].table));
            cds.field(column).setValue(changedValue(column, round));
            cds.submit();
        }
        Transaction transaction(db);
        for (auto& cds : sets)
            cds->writeUpdates(0);
        transaction.commit();
        for (auto& cds : sets)
            cds->mergeWrittenChanges();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));

    // Figure 1.
    QList<QByteArray> startupStatements;
    {
        DataModule probe;
        for (Query* query : probe.queries())
            if (query->openAtSetUp)
                startupStatements << query->sql().toUtf8();
    }
    std::vector<double> ours;
    std::vector<double> bare;
    startupBare(path, startupStatements); // warm the file cache
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(startupOurs(path));
        bare.push_back(startupBare(path, startupStatements));
    }
    const double startRatio = median(ours) / median(bare);
    out << QStringLiteral(
               "start-up data work (open + %1 start-up queries): ours %2 ms, bare %3 ms, ratio %4 (target <= 1.5)")
               .arg(startupStatements.size())
               .arg(median(ours), 0, 'f', 2)
               .arg(median(bare), 0, 'f', 2)
               .arg(startRatio, 0, 'f', 2)
        << Qt::endl;

    // Figure 2.
    auto db = Connection::open(path, databasePassword());
    const qint64 id = makeDossier(*db);
    ours.clear();
    bare.clear();
    dossierBare(*db, id, 0);
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(dossierOurs(*db, id, i));
        bare.push_back(dossierBare(*db, id, i));
    }
    const double dossierRatio = median(ours) / median(bare);
    out << QStringLiteral(
               "full dossier load and save (14 tables, 300 KB photo, 200 KB document): ours %1 ms, bare %2 ms, "
               "ratio %3 (target <= 2)")
               .arg(median(ours), 0, 'f', 2)
               .arg(median(bare), 0, 'f', 2)
               .arg(dossierRatio, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
