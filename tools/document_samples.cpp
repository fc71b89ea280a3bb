// Prints the documents of two invented candidates (tools/samples/sample_dossiers.sql) into a
// folder, each .doc with a PDF beside it, and the candidate lists (the unit's and the
// selection department's); render_documents.sh turns
// their first pages into the pictures under docs/.
//   document_samples OUTPUT_FOLDER
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "office/office_process.h"
#include "printing/candidate_list.h"
#include "printing/nomination_documents.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace qvr;
using printing::NominationDocument;

// Exits with 2 on wrong usage, 1 when any step throws and 0 otherwise; the shared office process
// is shut down on both the error path and the normal path.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: document_samples OUTPUT_FOLDER\n", stderr);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    // Put into the environment before any print call below uses the shared office process.
    qputenv("QVR_OFFICE_HEADLESS", "1");
    try {
        // The delivered database is copied into a temporary folder that is deleted when the try
        // block ends, so the sample rows never reach the delivered file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("samples.mdb"));
        QFile::copy(QStringLiteral(QVR_DELIVERED_DB), path);
        // The copy is given owner read and write permissions before it is opened, because the
        // script and the UPDATE below write to it.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        auto db = data::Connection::open(path, data::databasePassword());
        QFile script(QStringLiteral(QVR_SAMPLE_DOSSIERS));
        if (!script.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the sample dossiers");
        db->executeScript(QString::fromUtf8(script.readAll()));
        db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = '2' WHERE 字段 = '遴选部门类别ID'"));

        printing::PrintOptions options;
        options.folder = output;
        options.show = false;
        options.pdf = true;
        // Candidate 9001 gets four documents and 9002 gets two; each call's returned text is
        // printed on its own line.
        const std::pair<NominationDocument, qint64> documents[] = {{NominationDocument::Cover, 9001},
                                                                   {NominationDocument::PersonalInfo, 9001},
                                                                   {NominationDocument::NominationOpinions, 9001},
                                                                   {NominationDocument::SelectionOpinions, 9001},
                                                                   {NominationDocument::Cover, 9002},
                                                                   {NominationDocument::NominationOpinions, 9002}};
        for (const auto& [kind, id] : documents)
            std::printf("%s\n", printing::printNominationDocument(*db, kind, id, options).toUtf8().constData());
        // Both lists take ids 9001, 9002 and 9003 and are written straight into the output folder
        // from the command line.
        std::printf("%s\n", printing::printCandidateList(*db, {9001, 9002, 9003}, output, false).toUtf8().constData());
        std::printf("%s\n", printing::printSelectionList(*db, {9001, 9002, 9003}, output, false).toUtf8().constData());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        // Shut down here as well as at the end, so a failed run does not leave the shared office
        // process running.
        office::OfficeProcess::shared().shutdown();
        return 1;
    }
    office::OfficeProcess::shared().shutdown();
    return 0;
}
