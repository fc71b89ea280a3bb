#include "nomination_documents.h"

#include "core/files.h"
#include "core/paths.h"
#include "data/engine/connection.h"
#include "document_fillers.h"
#include "flat_text_fill.h"
#include "office/word_document.h"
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
        break;
    }
    return select;
}

QString templateName(NominationDocument kind, int channel)
{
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
        office::OfficeProcess::shared().start();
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
        return fillSelectionOpinions(content, connection, id);
    }
}

// The template filled as text and loaded once: every write to a loaded document is a round
// trip to the office, and a dossier has some two hundred of them. A template whose
// placeholders are split across runs of text is filled by the office instead (without its
// pictures), and so is a row the text cannot lose on its own.
office::WordDocument openFilled(data::Connection& connection, const QString& name, const DocumentContent& content)
{
    QByteArray xml = flatPrintTemplate(connection, name);
    if (!placeholdersAreWhole(xml)) {
        const files::ScopedFile templateFile(extractPrintTemplate(connection, name, QStringLiteral(".dot")));
        office::WordDocument document = office::WordDocument::open(templateFile.path());
        for (const QString& row : content.rowsToRemove)
            document.deleteBookmarkRow(row);
        content.placeholders.applyTo(document);
        return document;
    }
    QStringList rowsLeft;
    for (const QString& row : content.rowsToRemove)
        if (!removeTableRowAtBookmark(xml, row))
            rowsLeft << row;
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

office::WordDocument writeDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                   const PrintOptions& options, QString& output)
{
    const NominationDocumentInfo& info = documentInfo(kind);
    const QString caption = QString::fromUtf8(info.errorCaption);

    try {
        refuseDeletedCandidates(connection, {candidateId});
    } catch (const std::exception& e) {
        throw PrintError(caption, QString::fromUtf8(e.what()));
    }
    startWord();

    try {
        const QueryRows candidate
            = readRows(connection, QStringLiteral("SELECT 姓名, 提名渠道ID FROM 候选人 WHERE ID = :id"),
                       {{QStringLiteral("id"), candidateId}});
        if (candidate.isEmpty())
            throw Error(QStringLiteral("找不到 ID 为 %1 的候选人").arg(candidateId));
        const QString name = candidate.text(0, QStringLiteral("姓名"));
        const int channel = candidate.text(0, QStringLiteral("提名渠道ID")).toInt();

        const QString folder = options.folder.isEmpty() ? paths::personalFolder() : options.folder;
        const QString path = makeDocumentFileName(name + QString::fromUtf8(info.baseSuffix), folder);

        DocumentContent content;
        fill(kind, content, connection, candidateId, channel);
        office::WordDocument document = openFilled(connection, templateName(kind, channel), content);
        for (const auto& step : content.steps)
            step(document);
        // The first line is where the reader starts; placing the cursor lays the whole
        // document out, which a document nobody will see can do without.
        if (options.show)
            document.moveToStart();
        output = path;
        document.saveAs(path);
        files::followUmask(path);
        if (options.pdf) {
            const QString pdf = path.left(path.size() - 4) + QStringLiteral(".pdf");
            document.exportPdf(pdf);
            files::followUmask(pdf);
        }
        return document;
    } catch (const std::exception& e) {
        // A half-written document would pass for a finished one.
        if (!output.isEmpty())
            QFile::remove(output);
        output.clear();
        throw PrintError(caption, QString::fromUtf8(e.what()));
    }
}

} // namespace

office::WordDocument makeNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                            const PrintOptions& options)
{
    QString path;
    return writeDocument(connection, kind, candidateId, options, path);
}

QString printNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                const PrintOptions& options)
{
    QString path;
    office::WordDocument document = writeDocument(connection, kind, candidateId, options, path);
    if (options.show) {
        try {
            document.show();
        } catch (const office::OfficeError& e) {
            document.close();
            QFile::remove(path);
            throw PrintError(QString::fromUtf8(documentInfo(kind).errorCaption), e.message());
        }
        document.release();
    }
    return path;
}

QStringList printNominationDocuments(data::Connection& connection, NominationDocument kind,
                                     const QList<qint64>& candidateIds, const PrintOptions& options,
                                     const DocumentPrinted& printed)
{
    refuseDeletedCandidates(connection, candidateIds);
    QStringList paths;
    for (qint64 id : candidateIds) {
        QElapsedTimer timer;
        timer.start();
        paths << printNominationDocument(connection, kind, id, options);
        if (printed)
            printed(static_cast<int>(paths.size()), static_cast<int>(candidateIds.size()), paths.last(),
                    double(timer.nsecsElapsed()) / 1e6);
    }
    return paths;
}

} // namespace qvr::printing
