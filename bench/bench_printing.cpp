// Measures printing against LibreOffice doing the bare part of the same work, in the same
// run and the same LibreOffice process:
//   info: the personal information document of a full dossier (every related table at its
//         row limit, an identity photo, a four-page achievements document) against loading
//         the template and saving it unchanged as .doc;
//   list: the candidate list of N candidates against loading the list template, putting
//         the same N x 6 values in with one array call and saving it as .xls (target <= 1.5);
//         then once the list of 10 N candidates, which is to take 2 s at most;
//   many: the personal information documents of M such dossiers as the batch tool prints
//         them, with one job and with two (two LibreOffice processes), each against M bare
//         loads and saves of the template one after another.
// Usage: bench_printing [rounds] [N] [M]   (default 5 rounds, 1000 candidates, 200 documents)
#include "bench_support.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "office/office_process.h"
#include "office/word_document.h"
#include "office/workbook.h"
#include "printing/candidate_list.h"
#include "printing/nomination_documents.h"
#include "printing/print_templates.h"
#include "printing/query_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <algorithm>

using namespace qvr;
using namespace qvr::bench;

namespace {

QTextStream out(stdout);

// The account of main achievements as the tab stores it: about 3000 characters.
QByteArray achievementsDocument(const QTemporaryDir& dir)
{
    office::WordDocument document = office::WordDocument::create();
    QString text;
    for (int i = 0; i < 30; ++i)
        text += QStringLiteral(
                    "第%1项成就：在燃烧学与传热学方面取得系统性创新成果，研究成果在多项国家重大工程中得到应用。")
                    .arg(i + 1)
            + QLatin1Char('\n');
    document.appendText(text);
    const QString path = dir.filePath(QStringLiteral("achievements.doc"));
    document.saveAs(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// An identity photo as the candidate editor stores it: a 24-bit Windows bitmap, 320 x 400.
QByteArray photoBitmap()
{
    constexpr int width = 320;
    constexpr int height = 400;
    constexpr int rowBytes = (width * 3 + 3) / 4 * 4;
    QByteArray bmp(54 + rowBytes * height, '\0');
    const auto put = [&](int at, quint32 value, int size) {
        for (int k = 0; k < size; ++k)
            bmp[at + k] = char((value >> (8 * k)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, bmp.size(), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, rowBytes * height, 4);
    // Smooth shading with a camera's grain: it compresses as a photo does, not as a drawing.
    quint32 grain = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            char* pixel = bmp.data() + 54 + y * rowBytes + x * 3;
            for (int c = 0; c < 3; ++c) {
                grain = grain * 1103515245u + 12345u;
                const int shade = 60 + (x * (c + 1) + y * (3 - c)) * 120 / (width + height) + int((grain >> 16) % 24);
                pixel[c] = char(std::min(shade, 255));
            }
        }
    return bmp;
}

QList<qint64> addListCandidates(data::Connection& db, int count)
{
    QList<qint64> ids;
    data::Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        db.execute(
            QStringLiteral(
                "INSERT INTO 候选人 (姓名, 性别, 学科ID, 专业专长, 技术职称ID, 拟提名学部ID, 提名单位名称, 是否删除) "
                "VALUES (:name, '女', 1, '燃烧学', 1, 1, '某某学会', '否')"),
            {{QStringLiteral("name"), QStringLiteral("候选人%1").arg(count - i, 5, 10, QLatin1Char('0'))}});
        ids << db.lastInsertId();
    }
    transaction.commit();
    return ids;
}

void report(const char* what, const std::vector<double>& ours, const std::vector<double>& bare)
{
    const double o = median(ours);
    const double b = median(bare);
    out << what << ": ours " << QString::number(o / 1000, 'f', 2) << " s, bare " << QString::number(b / 1000, 'f', 2)
        << " s, ratio " << QString::number(o / b, 'f', 2) << Qt::endl;
}

// The many documents' figures, each against what it must not pass.
constexpr double kOneJobBefore = 1.43;
constexpr double kTwoJobsTarget = 0.80;

void reportAgainstTarget(const QString& what, double ours, double bare, double limit, const char* limitName)
{
    const double ratio = ours / bare;
    out << what << ": ours " << QString::number(ours / 1000, 'f', 2) << " s, bare "
        << QString::number(bare / 1000, 'f', 2) << " s, ratio " << QString::number(ratio, 'f', 2) << " (" << limitName
        << " <= " << QString::number(limit, 'f', 2) << (ratio <= limit ? ": met" : ": NOT met") << ")" << Qt::endl;
}

// What printing a document wraps: the template loaded and saved unchanged, one after another.
void bareLoadsAndSaves(data::Connection& db, const QTemporaryDir& dir, const QList<qint64>& ids)
{
    for (qint64 id : ids) {
        const QString tpl
            = printing::extractPrintTemplate(db, QStringLiteral("提名书个人信息"), QStringLiteral(".dot"));
        office::WordDocument document = office::WordDocument::open(tpl);
        QFile::remove(tpl);
        document.saveAs(dir.filePath(QStringLiteral("many-bare%1.doc").arg(id)));
    }
}

printing::PrintOptions manyOptions(const QTemporaryDir& dir, int jobs)
{
    printing::PrintOptions options;
    options.folder = dir.filePath(QStringLiteral("many-%1").arg(jobs));
    QDir().mkpath(options.folder);
    options.show = false;
    options.jobs = jobs;
    return options;
}

// The list's line: its ratio beside the target.
void reportList(const QString& what, const std::vector<double>& ours, const std::vector<double>& bare)
{
    const double o = median(ours);
    const double b = median(bare);
    out << what << ": ours " << QString::number(o / 1000, 'f', 2) << " s, bare " << QString::number(b / 1000, 'f', 2)
        << " s, ratio " << QString::number(o / b, 'f', 2) << " (target <= 1.5)" << Qt::endl;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const int listSize = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    const int manySize = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 200;
    qputenv("QVR_OFFICE_HEADLESS", "1");

    QTemporaryDir dir;
    const QString path = copyDeliveredDatabase(dir, QStringLiteral(QVR_DELIVERED_DB));
    auto db = data::Connection::open(path, data::databasePassword());
    db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = '2' WHERE 字段 = '遴选部门类别ID'"));
    office::OfficeProcess::shared().start();

    const qint64 dossier = makeDossier(*db);
    const QByteArray achievements = achievementsDocument(dir);
    const QByteArray photo = photoBitmap();
    const auto completeDossier = [&](qint64 id) {
        db->execute(
            QStringLiteral("UPDATE 候选人补充信息 SET 主要成就文档 = :doc, 照片 = :photo WHERE 候选人ID = :id"),
            {{QStringLiteral("doc"), achievements}, {QStringLiteral("photo"), photo}, {QStringLiteral("id"), id}});
    };
    completeDossier(dossier);
    // The same dossier without its photo: what the document cost before it carried one.
    const qint64 withoutPhoto = makeDossier(*db, QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964F0}"),
                                            QStringLiteral("110101196005019999"));
    completeDossier(withoutPhoto);
    db->execute(QStringLiteral("UPDATE 候选人补充信息 SET 照片 = NULL WHERE 候选人ID = :id"),
                {{QStringLiteral("id"), withoutPhoto}});
    const QList<qint64> listed = addListCandidates(*db, listSize);
    const QString outputs = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(outputs);

    // The same values the list writes, for the bare side.
    const printing::QueryRows listRows = printing::readRows(
        *db,
        QStringLiteral(
            "SELECT 姓名, 性别, '燃烧学' AS 专业专长, '职称' AS 技术职称, '学部' AS 学部, 提名单位名称 FROM 候选人 "
            "WHERE 姓名 LIKE '候选人%' ORDER BY 姓名"));

    std::vector<double> infoOurs, infoBare, plainOurs, listOurs, listBare;
    for (int round = 0; round < rounds; ++round) {
        infoBare.push_back(timeMs([&] {
            const QString tpl
                = printing::extractPrintTemplate(*db, QStringLiteral("提名书个人信息"), QStringLiteral(".dot"));
            office::WordDocument document = office::WordDocument::open(tpl);
            QFile::remove(tpl);
            document.saveAs(dir.filePath(QStringLiteral("bare%1.doc").arg(round)));
        }));
        infoOurs.push_back(timeMs([&] {
            printing::PrintOptions options;
            options.folder = outputs;
            options.show = false;
            printing::printNominationDocument(*db, printing::NominationDocument::PersonalInfo, dossier, options);
        }));
        plainOurs.push_back(timeMs([&] {
            printing::PrintOptions options;
            options.folder = outputs;
            options.show = false;
            printing::printNominationDocument(*db, printing::NominationDocument::PersonalInfo, withoutPhoto, options);
        }));
        listBare.push_back(timeMs([&] {
            const QString tpl
                = printing::extractPrintTemplate(*db, QStringLiteral("提名名单单位"), QStringLiteral(".xlt"));
            office::Workbook book = office::Workbook::create(tpl);
            QFile::remove(tpl);
            book.fill(1, 5, 1, listRows.rows);
            book.saveAs(dir.filePath(QStringLiteral("bare%1.xls").arg(round)));
        }));
        listOurs.push_back(timeMs([&] { printing::printCandidateList(*db, listed, outputs, false); }));
    }
    report("personal information document", infoOurs, infoBare);
    report("personal information document without a photo", plainOurs, infoBare);
    reportList(QStringLiteral("candidate list of %1").arg(listSize), listOurs, listBare);
    {
        // The long list: ten times as many, once each way.
        const QList<qint64> longList = listed + addListCandidates(*db, 9 * listSize);
        const printing::QueryRows longRows = printing::readRows(
            *db,
            QStringLiteral("SELECT 姓名, 性别, '燃烧学' AS 专业专长, '职称' AS 技术职称, '学部' AS 学部, 提名单位名称 "
                           "FROM 候选人 WHERE 姓名 LIKE '候选人%' ORDER BY 姓名"));
        const double bare = timeMs([&] {
            const QString tpl
                = printing::extractPrintTemplate(*db, QStringLiteral("提名名单单位"), QStringLiteral(".xlt"));
            office::Workbook book = office::Workbook::create(tpl);
            QFile::remove(tpl);
            book.fill(1, 5, 1, longRows.rows);
            book.saveAs(dir.filePath(QStringLiteral("bare-long.xls")));
        });
        const double ours = timeMs([&] { printing::printCandidateList(*db, longList, outputs, false); });
        out << "candidate list of " << longList.size() << ": ours " << QString::number(ours / 1000, 'f', 2)
            << " s, bare " << QString::number(bare / 1000, 'f', 2) << " s, ratio "
            << QString::number(ours / 2000, 'f', 2) << " to the 2 s allowed (target <= 1)" << Qt::endl;
    }

    // Printing many: the documents written as the batch tool writes them.
    QList<qint64> many;
    {
        data::Transaction transaction(*db);
        for (int i = 0; i < manySize; ++i) {
            many << makeDossier(*db, QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')),
                                QStringLiteral("1101011960050%1").arg(i, 5, 10, QLatin1Char('0')));
            completeDossier(many.last());
        }
        transaction.commit();
    }
    // One job, in turns of twenty each way so that both sides meet the same load of the machine.
    double manyBare = 0;
    double manyOne = 0;
    std::vector<double> perDocument;
    {
        printing::PrintOptions options = manyOptions(dir, 1);
        for (qsizetype first = 0; first < many.size(); first += 20) {
            const QList<qint64> turn = many.mid(first, 20);
            manyBare += timeMs([&] { bareLoadsAndSaves(*db, dir, turn); });
            manyOne += timeMs([&] {
                printing::printNominationDocuments(
                    *db, printing::NominationDocument::PersonalInfo, turn, options,
                    [&](int, int, const QString&, double ms) { perDocument.push_back(ms); });
            });
        }
    }
    const QString many1 = QStringLiteral("%1 personal information documents, 1 job").arg(manySize);
    reportAgainstTarget(many1, manyOne, manyBare, kOneJobBefore, "before the jobs");
    out << "  per document: median " << QString::number(median(perDocument) / 1000, 'f', 3) << " s, slowest "
        << QString::number(*std::max_element(perDocument.begin(), perDocument.end()) / 1000, 'f', 3) << " s"
        << Qt::endl;

    // Two jobs as the batch tool runs them: the whole batch in one call, which starts the
    // second LibreOffice and ends it (the first is the run's own, already started), right
    // after the same bare work one after another.
    const double bareAgain = timeMs([&] { bareLoadsAndSaves(*db, dir, many); });
    const double manyTwo = timeMs([&] {
        printing::printNominationDocuments(*db, printing::NominationDocument::PersonalInfo, many, manyOptions(dir, 2));
    });
    const QString many2 = QStringLiteral("%1 personal information documents, 2 jobs").arg(manySize);
    reportAgainstTarget(many2, manyTwo, bareAgain, kTwoJobsTarget, "target");
    office::OfficeProcess::shared().shutdown();
    return 0;
}
