// Measures the candidate editor page against the bare work it wraps, in the same run:
// opening the editor on a full dossier (every list at its limit, a 300 KB photo, a 200 KB
// document) and saving one changed row per table through the page's own code, on the
// offscreen platform, against the bare reads and writes of the same rows.
// Prints the ratio ours / bare.  Usage: bench_editor [rounds]   (median; default 15)
#include "bench_support.h"

#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "pages/candidate/candidate_edit_page.h"
#include "shell/page_registry.h"
#include "widgets/month_popup.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

using namespace qvr;
using namespace qvr::bench;

namespace {

double editorOurs(data::Connection& db, qint64 id, int round)
{
    return timeMs([&] {
        std::unique_ptr<CandidateEditPage> page(
            static_cast<CandidateEditPage*>(createPage(pageClass<CandidateEditPage>(), int(id))));
        for (size_t i = 0; i < std::size(kDossier); ++i) {
            data::ClientDataSet& table = *page->dataSet(QString::fromUtf8(kDossier[i].stem));
            table.first();
            table.edit();
            const QString column = changedColumn(db, QString::fromUtf8(kDossier[i].table));
            table.field(column).setValue(changedValue(column, round));
        }
        page->saveCandidate();
    });
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgets::applySharedLook(app);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));

    MonthPopup monthPicker;
    data::DataModule dataModule;
    if (!dataModule.open(path, data::databasePassword()).isEmpty())
        qFatal("data module failed to open");
    data::Connection& db = *dataModule.connection();
    const qint64 id = makeDossier(db);

    std::vector<double> ours;
    std::vector<double> bare;
    editorOurs(db, id, 0);
    dossierBare(db, id, 0);
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(editorOurs(db, id, i + 1));
        bare.push_back(dossierBare(db, id, i + 1));
    }
    out << QStringLiteral("candidate editor: open a full dossier and save one changed row per table: ours %1 ms, "
                          "bare %2 ms, ratio %3 (target <= 2)")
               .arg(median(ours), 0, 'f', 2)
               .arg(median(bare), 0, 'f', 2)
               .arg(median(ours) / median(bare), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
