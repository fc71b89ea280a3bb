#pragma once

#include "exchange_file.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qvr::data {
class Connection;
}

namespace qvr::exchange {

// One candidate row of an exchange file, as the read-data page lists it.
struct FileCandidate {
    qint64 id = 0; // the sender's ID; means nothing locally
    QString name;
    QString gender;
    QString idType;
    QString idNumber;
    QDateTime birthDate; // invalid when empty
    int departmentId = 0; // 拟提名学部ID; 0 when empty
    QString uuid; // empty: the candidate cannot be imported
    QString committeeUuid;
    bool live = true; // false: the file marks the candidate deleted, and it is not imported
};

// The caller's answers; both are asked before anything changes. A missing answer is No.
struct ImportQuestions {
    // Take over the file's committee and contact record? Asked only when offersCommittee().
    std::function<bool()> takeOverCommittee;
    // Replace the live local candidate with the same identity number (kept: No)?
    // Show replaceQuestion(candidate.name, candidate.idNumber).
    std::function<bool(const FileCandidate& candidate)> replaceCandidate;
};

struct ImportResult {
    int imported = 0; // live candidates copied in
    int replaced = 0; // of those, how many replaced local candidates
    int kept = 0; // not imported: the local candidate was kept
    int withoutUuid = 0; // selected rows without a 候选人UUID: never imported
    int notLive = 0; // selected rows the file marks deleted: never imported
    int renewedUuids = 0; // imported under a new 候选人UUID, the file's being held here already
    bool committeeTaken = false;
    bool unitInfoKept = false; // the committee came without a contact record: the local one stays
    // Related rows of the file whose 候选人UUID is no candidate's of the file, by table.
    QMap<QString, int> strayRows;
    QList<qint64> importedIds; // the local IDs of the candidates copied in
};

// What an import did, for the user, a line each: how many came in, of them how many were
// new and how many replaced local candidates, how many local candidates were kept instead,
// and how many were skipped, with why.
QString importSummary(const QString& file, const ImportResult& result);

// Reads exchange files into the local database.
class ExchangeReader {
public:
    // `password` opens the files; it is the database password.
    ExchangeReader(data::Connection& local, QString password);
    ~ExchangeReader();
    ExchangeReader(const ExchangeReader&) = delete;
    ExchangeReader& operator=(const ExchangeReader&) = delete;

    // Opens the file and accepts it only when its version equals the local one and every
    // table has the local columns in the local order; then lists its candidates.
    // Throws ExchangeError with the message to show (kMissingFileMessage, kVersionMessage,
    // a damaged file, another password, a missing or different table); the reader is then closed.
    void open(const QString& path);
    void close();
    bool isOpen() const { return m_file != nullptr; }
    const QString& path() const { return m_path; }

    // The file's candidates in file order.
    const std::vector<FileCandidate>& candidates() const { return m_candidates; }
    // Every candidate's UUID, empty ones included, for importing the whole file.
    QStringList allUuids() const;
    // Whether an import asks to take over the committee: the local installation is a
    // selection department and the file comes from the same department.
    bool offersCommittee();

    // Imports the file's candidates with these UUIDs (empty ones are counted and skipped)
    // and, when the answer is Yes, the committee. All questions come first; the changes
    // then run in one writing transaction, which decides again on the data as they are
    // then (another program may have written meanwhile). Progress counts the file rows
    // read. Throws ExchangeError (ExchangeCancelled on cancel); the local database is then
    // exactly as before.
    ImportResult import(const QStringList& uuids, const ImportQuestions& questions,
                        const ProgressCallback& progress = {});

private:
    void openFile(const QString& path);
    ImportResult importFile(const QStringList& uuids, const ImportQuestions& questions,
                            const ProgressCallback& progress);

    data::Connection& m_local;
    QString m_password;
    QString m_path;
    std::unique_ptr<data::Connection> m_file;
    std::vector<FileCandidate> m_candidates;
};

} // namespace qvr::exchange
