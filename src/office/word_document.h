#pragma once

#include "office_process.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace qvr::office {

// How a replacement searches: every occurrence or only the first, matching case or not,
// and with the search text read as a regular expression.
struct ReplaceOptions {
    bool all = true;
    bool matchCase = true;
    bool wildcards = false;
};

// A picture in a document: the table cell its anchor is in ("G1"; empty outside tables) and
// its size in hundredths of a millimetre.
struct PlacedGraphic {
    QString cellName;
    int width = 0;
    int height = 0;
};

// A text document in the shared LibreOffice process. It is loaded hidden with
// macros never run; it is closed without saving when the object goes away.
// Every call throws OfficeError on failure, whatever the office reports.
class WordDocument {
public:
    // Opens a file; a template (.dot, .ott) opens as a new document to fill. A file the
    // office reads as anything but a text document is closed again and refused.
    static WordDocument open(const QString& path);
    // A blank document.
    static WordDocument create();

    WordDocument(WordDocument&&) noexcept;
    WordDocument& operator=(WordDocument&&) noexcept;
    ~WordDocument();

    // Replaces every occurrence in the body and the tables, matching case.
    // A replacement is cut to 254 characters, as the templates expect. Returns the count.
    int replaceAll(const QString& find, const QString& replacement);
    int replace(const QString& find, const QString& replacement, const ReplaceOptions& options);
    // Replaces every text of the form "$group$field$" that has a value, in one pass over the
    // document: values are written once and never searched again. Returns the count.
    int replacePlaceholders(const QHash<QString, QString>& values);

    bool hasBookmark(const QString& name) const;
    // Inserts text of any length right after the bookmark; line breaks start paragraphs.
    void insertAfterBookmark(const QString& name, const QString& text);
    // The table cell that holds the bookmark ("B3"), empty when it is outside any table.
    QString bookmarkCell(const QString& name) const;
    // Deletes the table row that holds the bookmark.
    void deleteBookmarkRow(const QString& name);
    // Inserts the whole content of another document where the bookmark is.
    void insertDocumentAtBookmark(const QString& name, const QString& path);
    // Appends text at the end of the document.
    void appendText(const QString& text);

    // Puts the view cursor at the first line, where the user starts reading.
    void moveToStart();

    // The whole text, tables included in document order, paragraphs separated by '\n'.
    QString text() const;
    int pageCount() const;
    int characterCountWithoutSpaces() const;
    QList<PlacedGraphic> graphics() const;
    void undo();

    // Stores as Word 97 (.doc) and binds the document to that file, as the office's own Save
    // As does: its window is titled with the file's name and the user's next save writes it.
    void saveAs(const QString& path);
    // Writes the bound file again, as the user's own Save does.
    void save();
    // The file the document is bound to; empty for a new document never saved.
    QString location() const;
    bool isModified() const;
    void exportPdf(const QString& path);
    // A copy as flat OpenDocument XML (.fodt), leaving the document bound where it was.
    void exportFlatXml(const QString& path);
    void show();
    void close();
    // Leaves the document open in the office for the user: this object lets go of it
    // without closing it. Without a display it is closed, as nobody could see it.
    void release();
    bool isOpen() const;

private:
    WordDocument();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qvr::office
