#pragma once

#include "data/engine/connection.h"
#include "printing/nomination_documents.h"
#include "support/test_databases.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

namespace qvr::testing {

// A private copy of the delivered database (with its real templates) and a folder for the
// outputs; candidates are written straight into the tables.
class PrintingTest : public ::testing::Test {
protected:
    void SetUp() override;

    // A live candidate of the channel with a known identity and an empty supplementary row.
    qint64 addCandidate(const QString& name, int channel, const data::Params& more = {});
    // One row of a related table for the candidate; the values are the columns to set.
    void addRow(const QString& table, qint64 candidateId, const data::Params& values);
    void setExtra(qint64 candidateId, const QString& column, const QVariant& value);
    QString dictionaryName(const QString& table, int id);

    QString print(printing::NominationDocument kind, qint64 candidateId, bool pdf = false);
    // The text of a written document, tables included.
    static QString documentText(const QString& path);
    // A written file as LibreOffice itself converts it for reading ("txt:Text (encoded):UTF8" for
    // a document, "csv:Text - txt - csv (StarCalc):44,34,76" for a workbook): an account of
    // the file that owes nothing to the program's own office code.
    QString convertedText(const QString& path, const QString& filter, const QString& extension);
    // Placeholders ("$group$field$") still in a text.
    static QStringList leftPlaceholders(const QString& text);

    TempFolder folder;
    QString databasePath;
    QString outputFolder;
    std::unique_ptr<data::Connection> db;
};

} // namespace qvr::testing
