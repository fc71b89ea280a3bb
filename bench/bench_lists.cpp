// The pages that list candidates, opened on a database of N of them (default 10,000) in the
// main window, offscreen: the time from asking for the page to the first paint of its list,
// against the 1 s a person waits for a list (target <= 1), with the bare read of the same
// candidates beside it for scale.
// Usage: bench_lists [N] [rounds] [page ...]   (default 10,000 candidates, 3 rounds, every page)
#include "bench_support.h"

#include "core/time_zone.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/transaction.h"
#include "pages/page_table.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "widgets/db_grid.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QTextStream>

#include <algorithm>

using namespace qvr;
using namespace qvr::bench;

namespace {

constexpr double kAllowedMs = 1000;

// Notes the first paint of a grid's rows after it was armed.
class FirstPaint : public QObject {
public:
    void arm() { m_painted = false; }
    bool painted() const { return m_painted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_painted && watched->parent()
            && qobject_cast<widgets::DBGrid*>(watched->parent()))
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// One committee group holding every candidate: the selection pages list them all.
void groupEveryone(data::Connection& db)
{
    data::Transaction transaction(db);
    db.execute(QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数)"
                              " VALUES ('bench-group', '2011', 7, 1, '第一组', 25)"));
    db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = 'bench-group', 遴选得票数 = ID % 26"));
    transaction.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    // As the programs start.
    settleLocalTimeZone();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    widgets::applySharedLook(app);
    QTextStream out(stdout);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3);
    QStringList pages;
    for (int i = 3; i < argc; ++i)
        pages << QString::fromLocal8Bit(argv[i]);
    if (pages.isEmpty())
        pages
            = QStringList{QStringLiteral("候选人列表"), QStringLiteral("打印候选人名单"), QStringLiteral("打印提名书"),
                          QStringLiteral("数据存盘"),   QStringLiteral("遴选分组"),       QStringLiteral("遴选意见")};

    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));
    data::DataModule dataModule;
    if (!dataModule.open(path, data::databasePassword()).isEmpty())
        qFatal("data module failed to open");
    data::Connection& db = *dataModule.connection();
    addLightCandidates(db, count);
    groupEveryone(db);
    // A department that has made its choices: the first-run settings dialog stays shut.
    dataModule.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));

    registerAllPages();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    FirstPaint firstPaint;
    app.installEventFilter(&firstPaint);
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();

    std::vector<double> bare;
    for (int round = 0; round < rounds + 1; ++round)
        bare.push_back(timeMs([&] { readAll(db.handle(), "SELECT * FROM 候选人 WHERE 是否删除 = '否'"); }));
    const double bareMs = median(bare);

    for (const QString& page : pages) {
        std::vector<double> times;
        // The first opening warms the page cache and the statements; it is not counted.
        for (int round = 0; round < rounds + 1; ++round) {
            window.closeAllPages();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            firstPaint.arm();
            const double ms = timeMs([&] {
                window.openPage(page, 0, true);
                QElapsedTimer waited;
                waited.start();
                while (!firstPaint.painted() && waited.elapsed() < 120000)
                    QCoreApplication::processEvents();
            });
            if (!firstPaint.painted())
                qFatal("the page %s never painted its list", qPrintable(page));
            if (round > 0)
                times.push_back(ms);
        }
        const double ms = median(times);
        out << QStringLiteral("%1 opened on %2 candidates: %3 ms (bare read %4 ms), ratio %5 to the 1 s allowed "
                              "(target <= 1)")
                   .arg(page)
                   .arg(count)
                   .arg(ms, 0, 'f', 0)
                   .arg(bareMs, 0, 'f', 1)
                   .arg(ms / kAllowedMs, 0, 'f', 2)
            << Qt::endl;
    }
    window.closeAllPages();
    return 0;
}
