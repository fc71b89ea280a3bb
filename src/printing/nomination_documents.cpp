/*
 * Produces one candidate's nomination document in two stages. prepareDocument reads the
 * candidate's name and channel, chooses the output path, runs the kind's filler into
 * DocumentContent and loads the template bytes. writePreparedDocument then starts the office,
 * opens the filled template through openFilled, runs the content's steps, and saves the .doc and,
 * on request, a PDF. makeNominationDocument and printNominationDocument chain the two stages, and
 * the latter also shows the document. Any std::exception along the way is rethrown as a PrintError
 * carrying the kind's error caption.
 */
#include "nomination_documents.h"

#include "core/files.h"
#include "core/paths.h"
#include "data/engine/connection.h"
#include "document_fillers.h"
#include "flat_text_fill.h"
#include "office/word_document.h"
#include "prepared_document.h"
#include "print_templates.h"
#include "printable_candidates.h"
#include "query_rows.h"
#include "word_filling.h"

#include <QElapsedTimer>
#include <QFile>

namespace qvr::printing {

PrintError::PrintError(QString caption, const QString& message) : Error(message), m_caption(std::move(caption))
{
}

const NominationDocumentInfo& documentInfo(NominationDocument kind)
{
    // Statics, so the returned references stay valid for the whole program.
    static const NominationDocumentInfo cover{"打印提名书封面", "的提名书封皮", "打印提名书封皮过程中发生错误"};
    static const NominationDocumentInfo info{"打印个人信息", "的提名书", "打印提名书过程中发生错误"};
    static const NominationDocumentInfo nominate{"打印提名意见", "的提名意见", "打印提名意见过程中发生错误"};
    static const NominationDocumentInfo select{"打印遴选意见", "的遴选意见", "打印遴选意见过程中发生错误"};
    switch (kind) {
    case NominationDocument::Cover:
        return cover;
    case NominationDocument::PersonalInfo:
        return info;
    case NominationDocument::NominationOpinions:
        return nominate;
    case NominationDocument::SelectionOpinions:
        // Falls through to the return after the switch, which also serves any value outside the
        // four enumerators.
        break;
    }
    return select;
}

QString templateName(NominationDocument kind, int channel)
{
    // Any channel other than 1 takes the units' templates; the personal information and selection
    // opinion templates ignore the channel.
    const bool byAcademicians = channel == 1;
    switch (kind) {
    case NominationDocument::Cover:
        return byAcademicians ? QStringLiteral("提名书封皮院士") : QStringLiteral("提名书封皮");
    case NominationDocument::PersonalInfo:
        return QStringLiteral("提名书个人信息");
    case NominationDocument::NominationOpinions:
        return byAcademicians ? QStringLiteral("提名书院士意见") : QStringLiteral("提名书单位意见");
    case NominationDocument::SelectionOpinions:
        break;
    }
    return QStringLiteral("提名书遴选意见");
}

void startWord()
{
    try {
        // Any std::exception becomes a PrintError with the start-failure caption and what() as its
        // text.
        office::OfficeProcess::current().start();
    } catch (const std::exception& e) {
        throw PrintError(QString::fromUtf8(kWordStartFailedCaption), QString::fromUtf8(e.what()));
    }
}

namespace {

void fill(NominationDocument kind, DocumentContent& content, data::Connection& connection, qint64 id, int channel)
{
    switch (kind) {
    case NominationDocument::Cover:
        return fillCover(content, connection, id, channel);
    case NominationDocument::PersonalInfo:
        return fillPersonalInfo(content, connection, id, channel);
    case NominationDocument::NominationOpinions:
        return fillNominationOpinions(content, connection, id, channel);
    case NominationDocument::SelectionOpinions:
        // Selection opinions are filled without the channel.
        return fillSelectionOpinions(content, connection, id);
    }
}

QString errorCaption(NominationDocument kind)
{
    return QString::fromUtf8(documentInfo(kind).errorCaption);
}

// The template filled as text and loaded once: every write to a loaded document is a round
// trip to the office, and a dossier has some two hundred of them. A template whose
// placeholders are split across runs of text is filled by the office instead (without its
// pictures), and so is a row the text cannot lose on its own.
office::WordDocument openFilled(const QString& name, const QByteArray& templateBytes, const DocumentContent& content)
{
    QByteArray xml = flatPrintTemplate(name, templateBytes);
    // With a placeholder cut by markup, the text fill would miss it, so the office does all the
    // filling.
    if (!placeholdersAreWhole(xml)) {
        const files::ScopedFile templateFile(files::createTemporaryFile(QStringLiteral(".dot"), templateBytes));
        office::WordDocument document = office::WordDocument::open(templateFile.path());
        // In this path, rows are deleted before the placeholders are filled, and content.pictures
        // is not used.
        for (const QString& row : content.rowsToRemove)
            document.deleteBookmarkRow(row);
        content.placeholders.applyTo(document);
        return document;
    }
    // Rows the text edit refused are collected and deleted by the office after loading.
    QStringList rowsLeft;
    for (const QString& row : content.rowsToRemove)
        if (!removeTableRowAtBookmark(xml, row))
            rowsLeft << row;
    // Rows go before the placeholders are filled, and pictures come after. A false from
    // insertPictureAtBookmark, for a missing bookmark or unreadable bytes, just leaves that
    // picture out.
    content.placeholders.applyToFlatXml(xml);
    for (const DocumentPicture& picture : content.pictures)
        insertPictureAtBookmark(xml, picture.bookmark, picture.bytes, picture.widthCm, picture.heightCm);
    // The office reads the whole file while loading; the copy holds personal data and goes then.
    const files::ScopedFile source(files::createTemporaryFile(QStringLiteral(".fodt"), xml));
    office::WordDocument document = office::WordDocument::open(source.path());
    for (const QString& row : rowsLeft)
        document.deleteBookmarkRow(row);
    return document;
}

} // namespace

PreparedDocument prepareDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                 const QString& folder, const QSet<QString>& taken)
{
    // Timing covers reading, filling and template loading, not the write.
    QElapsedTimer timer;
    timer.start();
    PreparedDocument prepared;
    prepared.kind = kind;
    try {
        refuseDeletedCandidates(connection, {candidateId});
        const QueryRows candidate
            = readRows(connection, QStringLiteral("SELECT 姓名, 提名渠道ID FROM 候选人 WHERE ID = :id"),
                       {{QStringLiteral("id"), candidateId}});
        if (candidate.isEmpty())
            throw Error(QStringLiteral("找不到 ID 为 %1 的候选人").arg(candidateId));
        const QString name = candidate.text(0, QStringLiteral("姓名"));
        // A channel that is not a number gives 0 from toInt, which selects the units' templates.
        const int channel = candidate.text(0, QStringLiteral("提名渠道ID")).toInt();

        // The base name is the candidate's name followed by the kind's suffix, such as
        // "<name>的提名书"; an empty folder means the personal folder.
        prepared.path = makeDocumentFileName(name + QString::fromUtf8(documentInfo(kind).baseSuffix),
                                             folder.isEmpty() ? paths::personalFolder() : folder, taken);
        fill(kind, prepared.content, connection, candidateId, channel);
        prepared.templateName = templateName(kind, channel);
        prepared.templateBytes = printTemplateBytes(connection, prepared.templateName);
    } catch (const std::exception& e) {
        // Errors from the refusal of a deleted candidate and from a missing candidate are wrapped
        // here too; exceptions that are not std::exception pass through unwrapped.
        throw PrintError(errorCaption(kind), QString::fromUtf8(e.what()));
    }
    // Nanoseconds divided by 1e6 give fractional milliseconds.
    prepared.preparingMilliseconds = double(timer.nsecsElapsed()) / 1e6;
    return prepared;
}

office::WordDocument writePreparedDocument(PreparedDocument& prepared, const PrintOptions& options)
{
    // Outside the try, so the start-failure PrintError reaches the caller with its own caption
    // instead of the kind's.
    startWord();
    // Set just before saving, so failures while opening or running the steps remove no file, and
    // later failures in the save, the umask step or the PDF export remove the .doc.
    bool started = false;
    try {
        office::WordDocument document = openFilled(prepared.templateName, prepared.templateBytes, prepared.content);
        // Each step works on the loaded document, after the text fill.
        for (const auto& step : prepared.content.steps)
            step(document);
        // The first line is where the reader starts; placing the cursor lays the whole
        // document out, which a document nobody will see can do without.
        if (options.show)
            document.moveToStart();
        started = true;
        document.saveAs(prepared.path);
        files::followUmask(prepared.path);
        if (options.pdf) {
            // Drops the last four characters, taken to be ".doc": "dir/X.doc" becomes "dir/X.pdf".
            const QString pdf = prepared.path.left(prepared.path.size() - 4) + QStringLiteral(".pdf");
            document.exportPdf(pdf);
            files::followUmask(pdf);
        }
        return document;
    } catch (const std::exception& e) {
        // A half-written document would pass for a finished one.
        if (started)
            QFile::remove(prepared.path);
        throw PrintError(errorCaption(prepared.kind), QString::fromUtf8(e.what()));
    }
}

office::WordDocument makeNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                            const PrintOptions& options)
{
    // No set of taken names is passed here.
    PreparedDocument prepared = prepareDocument(connection, kind, candidateId, options.folder);
    return writePreparedDocument(prepared, options);
}

QString printNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                const PrintOptions& options)
{
    PreparedDocument prepared = prepareDocument(connection, kind, candidateId, options.folder);
    office::WordDocument document = writePreparedDocument(prepared, options);
    if (options.show) {
        try {
            // Only OfficeError is caught here; on such a failure the document is closed and the
            // saved file removed, so nothing is left behind.
            document.show();
        } catch (const office::OfficeError& e) {
            document.close();
            QFile::remove(prepared.path);
            throw PrintError(errorCaption(kind), e.message());
        }
        // Reached only after show() succeeds.
        document.release();
    }
    // The path is returned whether or not the document was shown.
    return prepared.path;
}

} // namespace qvr::printing
