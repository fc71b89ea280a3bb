// A working day in the main window: 100 candidates opened one after another in the editor
// (each replacing the last), offscreen. Measures the resident memory and the time of one
// pass over the rules of the actions in view after 10 and after 100, and prints the ratios
// after 100 / after 10 (targets <= 1.2: a replaced page leaves nothing behind that grows).
// Usage: bench_pages
#include "bench_support.h"

#include "data/data_module.h"
#include "data/database_files.h"
#include "pages/page_table.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "widgets/action.h"
#include "widgets/month_popup.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QFile>
#include <QTextStream>

#include <unistd.h>

using namespace qvr;
using namespace qvr::bench;

namespace {

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Lets the replaced pages go and the window settle, as the event loop would between clicks.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

double rulePassMs()
{
    std::vector<double> passes;
    for (int i = 0; i < 21; ++i)
        passes.push_back(timeMs([] { widgets::reevaluateAllActions(); }));
    return median(passes);
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    widgets::applySharedLook(app);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));

    MonthPopup monthPicker;
    data::DataModule dataModule;
    if (!dataModule.open(path, data::databasePassword()).isEmpty())
        qFatal("data module failed to open");
    data::Connection& db = *dataModule.connection();
    std::vector<qint64> ids;
    for (int i = 0; i < 100; ++i)
        ids.push_back(makeDossier(db, QStringLiteral("bench-%1").arg(i),
                                  QStringLiteral("11010119600101%1").arg(i, 4, 10, QLatin1Char('0'))));

    // A department that has made its choices: the first-run settings dialog stays shut.
    dataModule.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
    registerAllPages();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    settle();

    double memoryAfter10 = 0;
    double passAfter10 = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        window.openPage(QStringLiteral("编辑候选人"), int(ids[i]), false);
        settle();
        if (i + 1 == 10) {
            memoryAfter10 = residentMegabytes();
            passAfter10 = rulePassMs();
        }
    }
    const double memoryAfter100 = residentMegabytes();
    const double passAfter100 = rulePassMs();
    out << QStringLiteral("editor opened on 100 candidates in turn: resident memory after 10 %1 MB, after 100 %2 MB, "
                          "ratio %3 (target <= 1.2)")
               .arg(memoryAfter10, 0, 'f', 1)
               .arg(memoryAfter100, 0, 'f', 1)
               .arg(memoryAfter100 / memoryAfter10, 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("one pass over the actions' enabled-state rules: after 10 %1 ms, after 100 %2 ms, "
                          "ratio %3 (target <= 1.2)")
               .arg(passAfter10, 0, 'f', 3)
               .arg(passAfter100, 0, 'f', 3)
               .arg(passAfter100 / passAfter10, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
