#pragma once

#include "document_fillers.h"
#include "nomination_documents.h"

#include <QByteArray>
#include <QSet>
#include <QString>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// One document as read from the database, before the office sees it: everything its office
// part needs, so that this part can run on another thread, with another LibreOffice.
struct PreparedDocument {
    NominationDocument kind = NominationDocument::PersonalInfo;
    // The file it goes to, chosen when it was prepared.
    QString path;
    QString templateName;
    QByteArray templateBytes;
    DocumentContent content;
    double preparingMilliseconds = 0;
};

// Reads the candidate's document (the database only). The file's name is one not taken on
// disk nor in `taken`. Throws PrintError.
PreparedDocument prepareDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                 const QString& folder, const QSet<QString>& taken = {});

// Fills and saves the prepared document in the calling thread's office (OfficeProcess::current()),
// starting it if need be; returns it bound to its file. Throws PrintError; then nothing is
// left at its path.
office::WordDocument writePreparedDocument(PreparedDocument& document, const PrintOptions& options);

} // namespace qvr::printing
