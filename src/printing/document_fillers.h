#pragma once

#include "office/word_document.h"
#include "word_filling.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// A picture that goes in at a bookmark, scaled to fit the size (cm).
struct DocumentPicture {
    QString bookmark;
    QByteArray bytes;
    double widthCm;
    double heightCm;
};

// What one document says of one candidate, read from the database before the office loads
// anything: the placeholder values, the pictures and the table rows to remove (each named by a
// bookmark in it) go into the template's text; what only the office can do (text after a
// bookmark, inserting a document) waits as a step, run in order on the loaded document. The
// steps read nothing from the database: they may run on another thread than the filling.
struct DocumentContent {
    PlaceholderFill placeholders;
    QList<DocumentPicture> pictures;
    QStringList rowsToRemove;
    std::vector<std::function<void(office::WordDocument&)>> steps;
};

// Each gathers one candidate's content for its template; `channel` is the candidate's
// 提名渠道ID (1: nominated by academicians). Database errors reach the caller at once, a
// missing bookmark or the office's errors when the steps run.
void fillPersonalInfo(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel);
void fillNominationOpinions(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel);
void fillSelectionOpinions(DocumentContent& content, data::Connection& connection, qint64 candidateId);
void fillCover(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel);

} // namespace qvr::printing
