#include "nomination_documents.h"

#include "data/engine/connection.h"
#include "printing/document_fillers.h"
#include "printing/office/word_document.h"
#include "printing/print_templates.h"
#include "printing/printable_candidates.h"
#include "printing/query_rows.h"
#include "printing/word_filling.h"
#include "shell/system_helpers.h"

#include <QFile>

namespace qvr::printing {

PrintError::PrintError(QString caption, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_caption(std::move(caption))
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

namespace {

void fill(NominationDocument kind, office::WordDocument& document, data::Connection& connection, qint64 id,
          int channel)
{
    switch (kind) {
    case NominationDocument::Cover:
        return fillCover(document, connection, id, channel);
    case NominationDocument::PersonalInfo:
        return fillPersonalInfo(document, connection, id, channel);
    case NominationDocument::NominationOpinions:
        return fillNominationOpinions(document, connection, id, channel);
    case NominationDocument::SelectionOpinions:
        return fillSelectionOpinions(document, connection, id);
    }
}


} // namespace

void startWord()
{
    try {
        office::OfficeProcess::shared().start();
    } catch (const std::exception& e) {
        throw PrintError(QString::fromUtf8(kWordStartFailedCaption), QString::fromUtf8(e.what()));
    }
}

QString printNominationDocument(data::Connection& connection, NominationDocument kind, qint64 candidateId,
                                const PrintOptions& options)
{
    const NominationDocumentInfo& info = documentInfo(kind);
    const QString caption = QString::fromUtf8(info.errorCaption);

    try {
        refuseDeletedCandidates(connection, {candidateId});
    } catch (const std::exception& e) {
        throw PrintError(caption, QString::fromUtf8(e.what()));
    }
    startWord();

    QString output;
    try {
        const QueryRows candidate = readRows(
            connection, QStringLiteral("SELECT 姓名, 提名渠道ID FROM 候选人 WHERE ID = :id"),
            {{QStringLiteral("id"), candidateId}});
        if (candidate.isEmpty())
            throw std::runtime_error(QStringLiteral("找不到 ID 为 %1 的候选人").arg(candidateId).toStdString());
        const QString name = candidate.text(0, QStringLiteral("姓名"));
        const int channel = candidate.text(0, QStringLiteral("提名渠道ID")).toInt();

        const QString folder = options.folder.isEmpty() ? personalFolder() : options.folder;
        const QString path = makeDocumentFileName(name + QString::fromUtf8(info.baseSuffix), folder);

        office::WordDocument document = [&] {
            // The template is read into the office at once; its copy is not needed afterwards.
            const ScopedFile templateFile(extractPrintTemplate(connection, templateName(kind, channel), QStringLiteral(".dot")));
            return office::WordDocument::open(templateFile.path());
        }();
        fill(kind, document, connection, candidateId, channel);
        // The first line is where the reader starts; placing the cursor lays the whole
        // document out, which a document nobody will see can do without.
        if (options.show)
            document.moveToStart();
        output = path;
        document.saveAs(path);
        if (options.pdf)
            document.exportPdf(path.left(path.size() - 4) + QStringLiteral(".pdf"));
        if (options.show) {
            document.show();
            document.release();
        }
        return path;
    } catch (const std::exception& e) {
        // A half-written document would pass for a finished one.
        if (!output.isEmpty())
            QFile::remove(output);
        throw PrintError(caption, QString::fromUtf8(e.what()));
    }
}

} // namespace qvr::printing
