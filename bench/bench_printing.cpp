// Measures printing against LibreOffice doing the bare part of the same work, in the same
// run and the same LibreOffice process:
//   info: the personal information document of a full dossier (every related table at its
//         row limit, a four-page achievements document) against loading the template and
//         saving it unchanged as .doc;
//   list: the candidate list of N candidates against loading the list template, putting
//         the same N x 6 values in with one array call and saving it as .xls.
// Usage: bench_printing [rounds] [N]   (default 5 rounds, 1000 candidates)
#include "bench_support.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "printing/candidate_list.h"
#include "printing/nomination_documents.h"
#include "printing/office/office_process.h"
#include "printing/office/word_document.h"
#include "printing/office/workbook.h"
#include "printing/print_templates.h"
#include "printing/query_rows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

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
        text += QStringLiteral("第%1项成就：在燃烧学与传热学方面取得系统性创新成果，研究成果在多项国家重大工程中得到应用。").arg(i + 1) +
                QLatin1Char('\n');
    document.appendText(text);
    const QString path = dir.filePath(QStringLiteral("achievements.doc"));
    document.saveAs(path);
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QList<qint64> addListCandidates(data::Connection& db, int count)
{
    QList<qint64> ids;
    data::Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        db.execute(QStringLiteral("INSERT INTO 候选人 (姓名, 性别, 学科ID, 专业专长, 技术职称ID, 拟提名学部ID, 提名单位名称, 是否删除) "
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5;
    const int listSize = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000;
    qputenv("QVR_OFFICE_HEADLESS", "1");

    QTemporaryDir dir;
    const QString path = copyDeliveredDatabase(dir, QStringLiteral(QVR_DELIVERED_DB));
    auto db = data::Connection::open(path, data::databasePassword());
    db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = '2' WHERE 字段 = '遴选部门类别ID'"));
    office::OfficeProcess::shared().start();

    const qint64 dossier = makeDossier(*db);
    db->execute(QStringLiteral("UPDATE 候选人补充信息 SET 主要成就文档 = :doc WHERE 候选人ID = :id"),
                {{QStringLiteral("doc"), achievementsDocument(dir)}, {QStringLiteral("id"), dossier}});
    const QList<qint64> listed = addListCandidates(*db, listSize);
    const QString outputs = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(outputs);

    // The same values the list writes, for the bare side.
    const printing::QueryRows listRows = printing::readRows(*db, QStringLiteral(
        "SELECT 姓名, 性别, '燃烧学' AS 专业专长, '职称' AS 技术职称, '学部' AS 学部, 提名单位名称 FROM 候选人 "
        "WHERE 姓名 LIKE '候选人%' ORDER BY 姓名"));

    std::vector<double> infoOurs, infoBare, listOurs, listBare;
    for (int round = 0; round < rounds; ++round) {
        infoBare.push_back(timeMs([&] {
            const QString tpl = printing::extractPrintTemplate(*db, QStringLiteral("提名书个人信息"), QStringLiteral(".dot"));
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
        listBare.push_back(timeMs([&] {
            const QString tpl = printing::extractPrintTemplate(*db, QStringLiteral("提名名单单位"), QStringLiteral(".xlt"));
            office::Workbook book = office::Workbook::create(tpl);
            QFile::remove(tpl);
            book.fill(1, 5, 1, listRows.rows);
            book.saveAs(dir.filePath(QStringLiteral("bare%1.xls").arg(round)));
        }));
        listOurs.push_back(timeMs([&] { printing::printCandidateList(*db, listed, outputs, false); }));
    }
    report("personal information document", infoOurs, infoBare);
    report(QStringLiteral("candidate list of %1").arg(listSize).toUtf8().constData(), listOurs, listBare);
    office::OfficeProcess::shared().shutdown();
    return 0;
}
