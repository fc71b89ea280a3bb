#pragma once

#include "data/engine/sql_value.h"
#include "printing/office/word_document.h"

#include <QString>
#include <QStringList>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// Replaces a placeholder such as "$候$姓名$" in the document; the replacement is cut to
// 254 characters. The documents always replace every occurrence, ignoring case.
int ReplacePlaceholder(office::WordDocument& document, const QString& find, const QString& replacement,
                       const office::ReplaceOptions& options = {true, false, false});

// Fills a repeated section: for row k (from 0) of the query, every field f of the list
// goes into "$section$f k$"; the field "序号" is the running number k + 1. Slots without a
// row are emptied; rows beyond the slots have no placeholders and so do not appear.
void FillRecordSection(office::WordDocument& document, data::Connection& connection, const QString& sql,
                       const data::Params& params, const QString& section, int slotCount,
                       const QStringList& fields);

// The path for a new document: folder + base + ".doc", or base + "2.doc", "3.doc" ... when
// taken, so that no document is overwritten. Characters a file name cannot hold (path
// separators among them) are removed from the base, which may come from an exchange file.
QString MakeDocumentFileName(const QString& baseName, const QString& folder);

} // namespace qvr::printing
