// Checking dossiers against reading the same rows bare: N full dossiers, checked by the
// dossier checker, and the rows it looks at read with plain SQLCipher calls (statements
// prepared once, every column of every row touched). Also the time per candidate at 250,
// 500 and 1000 candidates, which stays flat when the checks are linear.
//   bench_checks [N ...]   (default 250 500 1000)
#include "bench_support.h"

#include "checks/dossier_checker.h"
#include "core/identity_text.h"
#include "data/database_files.h"
#include "data/engine/transaction.h"

#include <QCoreApplication>
#include <QTextStream>
#include <algorithm>
#include <sqlcipher/sqlite3.h>

using namespace qvr;
using namespace qvr::bench;

namespace {

// The rows the checker reads: the candidate, its employer and contact rows, the record
// sections the documents print and the achievements document (not the photo).
const char* const kCheckedRows[] = {
    "SELECT * FROM 候选人 WHERE ID = ?",
    "SELECT * FROM 候选人工作单位 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人联系信息 WHERE 候选人ID = ? ORDER BY ID",
    "SELECT * FROM 候选人主要学历 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人主要经历 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人主要兼职 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人科技奖项 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人发明专利 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人论文专著 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT * FROM 候选人主要成果 WHERE 候选人ID = ? ORDER BY 序号, ID",
    "SELECT 主要成就文档 FROM 候选人补充信息 WHERE 候选人ID = ?",
};

// Prepares each statement once, outside the timed part, then times only the stepping of every
// statement for every id in turn; the returned milliseconds leave out prepare and finalize, and
// any failed prepare ends the run.
double readBare(sqlite3* db, const QList<qint64>& ids)
{
    std::vector<sqlite3_stmt*> statements;
    for (const char* sql : kCheckedRows) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(db));
        statements.push_back(stmt);
    }
    // The sizes summed into a volatile keep every column read from being dropped as unused.
    volatile size_t sink = 0;
    const double ms = timeMs([&] {
        for (qint64 id : ids) {
            for (sqlite3_stmt* stmt : statements) {
                // A statement that ran to its end for the previous id must be reset before it can
                // run again; the new bind replaces the old id.
                sqlite3_reset(stmt);
                sqlite3_bind_int64(stmt, 1, id);
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                        // Blob columns are fetched as blobs and every other column as text, so
                        // numbers are converted too, as a full read of the row would.
                        if (sqlite3_column_type(stmt, i) == SQLITE_BLOB)
                            sink
                                = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_blob(stmt, i) ? 1 : 0);
                        else
                            sink
                                = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_text(stmt, i) ? 1 : 0);
                    }
                }
            }
        }
    });
    for (sqlite3_stmt* stmt : statements)
        sqlite3_finalize(stmt);
    return ms;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {250, 500, 1000};
    // Sorted so that sizes.last() is the largest, which decides how many dossiers are made, and
    // sizes.first() the smallest, the baseline for time per candidate.
    std::sort(sizes.begin(), sizes.end());
    constexpr int kRounds = 3;

    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));
    auto db = data::Connection::open(path, data::databasePassword());
    QList<qint64> ids;
    {
        data::Transaction transaction(*db);
        // Dossiers are made once, for the largest size only; the identity number is "1101" and the
        // counter padded to 14 digits, e.g. made = 7 gives "1101" followed by 00000000000007.
        for (int made = 0; made < sizes.last(); ++made)
            ids << makeDossier(*db, data::newIdentityText(),
                               QStringLiteral("1101%1").arg(made, 14, 10, QLatin1Char('0')));
        transaction.commit();
    }
    out << QStringLiteral("%1 full dossiers made").arg(ids.size()) << Qt::endl;

    double perCandidateFirst = 0;
    for (const int n : sizes) {
        // Each size takes the first n ids, so a smaller set is a prefix of a larger one.
        const QList<qint64> chosen = ids.mid(0, n);
        std::vector<double> checked, bare;
        size_t findings = 0;
        for (int round = 0; round < kRounds; ++round) {
            // Bare reads and the checker alternate within each round on the same connection
            // handle.
            bare.push_back(readBare(db->handle(), chosen));
            checked.push_back(timeMs([&] {
                // The checker is built inside the timed part, so its set-up counts against it.
                checks::DossierChecker checker(*db);
                findings = checker.check(chosen).size();
            }));
        }
        const double ours = median(checked);
        const double plain = median(bare);
        // With the smallest size as baseline: 250 candidates in 500 ms give 2 ms each; 1000 in
        // 2200 ms give 2.2 ms, printed as 1.10, a flat line staying near 1.
        const double perCandidate = ours / n;
        if (perCandidateFirst == 0)
            perCandidateFirst = perCandidate;
        out << QStringLiteral(
                   "N=%1: checked %2 ms (%3 ms/candidate, %4 findings), bare reads %5 ms, ratio %6 (target <= 1.5); "
                   "time per candidate against N=%7: %8")
                   .arg(n)
                   .arg(ours, 0, 'f', 1)
                   .arg(perCandidate, 0, 'f', 3)
                   .arg(findings)
                   .arg(plain, 0, 'f', 1)
                   .arg(ours / plain, 0, 'f', 2)
                   .arg(sizes.first())
                   .arg(perCandidate / perCandidateFirst, 0, 'f', 2)
            << Qt::endl;
    }
    return 0;
}
