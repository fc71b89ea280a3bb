#pragma once

#include "exchange_file.h"

#include <QList>
#include <QString>

namespace qvr::data {
class Connection;
}

namespace qvr::exchange {

// Writes exchange files from the local database: the settings, the committee tables (with
// their rows for a selection department, empty for a nominating unit), the chosen
// candidates and their related rows, every candidate with a fresh 候选人UUID that its
// related rows share. The local database is only read.
class ExchangeWriter {
public:
    // `password` keys the new file; it is the database password.
    ExchangeWriter(data::Connection& local, QString password);

    // Writes the live candidates with these IDs to a new file at `path`. The file is built
    // beside the path under another name, readable by the owner only, and takes the place
    // of whatever is at the path only when complete; the temporaries that killed exports
    // left in that folder are removed first. A file at the path with a journal beside it is
    // not replaced. Progress counts the tables written.
    // Throws ExchangeError with the message to show (ExchangeCancelled when the progress
    // callback cancels); then nothing is left behind and a file that was at the path stays.
    void write(const QString& path, const QList<qint64>& candidateIds, const ProgressCallback& progress = {});

private:
    void writeTables(const QString& file, const QList<qint64>& candidateIds, const ProgressCallback& progress);

    data::Connection& m_local;
    QString m_password;
};

} // namespace qvr::exchange
