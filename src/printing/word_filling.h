#pragma once

#include "data/engine/sql_value.h"
#include "office/word_document.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// The placeholder replacements of one document, gathered and then written in one pass: a
// value is never searched again, so a name that happens to look like a placeholder stays
// as typed, and a dossier of some two hundred placeholders costs one search.
class PlaceholderFill {
public:
    // The first replacement of a placeholder wins, as the first search-and-replace would
    // consume it; a replacement is cut to 254 characters.
    void replace(const QString& find, const QString& replacement);
    QString value(const QString& find) const { return m_values.value(find); }
    int applyTo(office::WordDocument& document) const;
    // The same in a flat OpenDocument text (.fodt) before the office loads it: one pass over
    // the runs of text, markup untouched. Returns the count.
    int applyToFlatXml(QByteArray& xml) const;

private:
    QHash<QString, QString> m_values;
};

// Replaces a placeholder such as "$候$姓名$" (every occurrence) with the text.
void replacePlaceholder(PlaceholderFill& fill, const QString& find, const QString& replacement);

// Fills a repeated section: for row k (from 0) of the query, every field f of the list
// goes into "$section$f k$"; the field "序号" is the running number k + 1. Slots without a
// row are emptied; rows beyond the slots have no placeholders and so do not appear.
void fillRecordSection(PlaceholderFill& fill, data::Connection& connection, const QString& sql,
                       const data::Params& params, const QString& section, int slotCount, const QStringList& fields);

// The path for a new document: folder + base + ".doc", or base + "2.doc", "3.doc" ... when
// taken, so that no document is overwritten. Characters a file name cannot hold (path
// separators among them) are removed from the base, which may come from an exchange file.
// Names in `taken` count as taken too: documents of one batch not written yet.
QString makeDocumentFileName(const QString& baseName, const QString& folder, const QSet<QString>& taken = {});

} // namespace qvr::printing
