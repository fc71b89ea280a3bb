#pragma once

#include "office/word_document.h"

#include <QList>
#include <QString>
#include <QStringList>

#include "core/error.h"
#include <functional>

namespace qvr::data {
class Connection;
}

namespace qvr::printing {

// The four official documents printed for one candidate.
enum class NominationDocument { Cover, PersonalInfo, NominationOpinions, SelectionOpinions };

// What the user sees of a document kind: its button, the output's base-name suffix and
// the caption of its error box.
struct NominationDocumentInfo {
    const char* buttonCaption;
    const char* baseSuffix;
    const char* errorCaption;
};
const NominationDocumentInfo& documentInfo(NominationDocument kind);
// The template for the kind and the candidate's channel (1: nominated by academicians).
QString templateName(NominationDocument kind, int channel);

inline constexpr const char* kWordStartFailedCaption = "创建 Word 对象失败";

// A failure while printing; caption is the box's caption (the document's error caption,
// or "创建 Word 对象失败" when the office could not start) and message its text.
class PrintError : public Error {
public:
    PrintError(QString caption, const QString& message);
    QString caption() const { return m_caption; }
    QString fullText() const override
    {
        return m_caption.isEmpty() ? message() : m_caption + QStringLiteral("：") + message();
    }

private:
    QString m_caption;
};

// Starts the word processor (the shared office process) if it is not running; throws
// PrintError captioned "创建 Word 对象失败" when it cannot.
void startWord();

struct PrintOptions {
    QString folder; // where the .doc goes; the personal folder when empty
    bool show = true; // leave the document open for the user
    bool pdf = false; // also export a PDF beside the .doc, for archiving
    // Documents of printNominationDocuments() written at once, each by a LibreOffice of its
    // own; documents left open for the user (show) are written one at a time.
    int jobs = 1;
};

// Fills the kind's template with the candidate's data and saves it as a new .doc; returns
// its path. A candidate marked deleted is refused. Throws PrintError;
// then no document is left behind and nothing is written to the database.
QString printNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                const PrintOptions& options = {});

// The same up to the save: the document stays open and is returned bound to its new file
// (location()), as the user is given it. `options.show` only places the cursor.
office::WordDocument makeNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                            const PrintOptions& options = {});

// Told of each document as it is written: its place (from 1) among `total`, its path and the
// milliseconds it took.
using DocumentPrinted = std::function<void(int done, int total, const QString& path, double milliseconds)>;

// Prints the kind for every candidate, as the batch tool does, and returns the paths in the
// candidates' order. With several jobs the database is read on the calling thread and each
// job's LibreOffice is called from a thread of its own; the files are those one job writes,
// and the extra processes end before the call returns. A candidate marked deleted stops the
// run before any document is written (qvr::Error in export's words); a failure stops it
// after (PrintError: the failing document first in the candidates' order): no document is
// started after it, those being written are finished and told, and every written one stays
// whole.
QStringList printNominationDocuments(data::Connection& connection, NominationDocument kind,
                                     const QList<qint64>& candidateIds, const PrintOptions& options,
                                     const DocumentPrinted& printed = {});

} // namespace qvr::printing
