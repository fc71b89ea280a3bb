// Draws the statistics page in the main window over the sample dossiers, for the
// documentation:  statistics_screenshot OUTPUT_FOLDER
// Runs on the offscreen platform; works on a private copy of the delivered database.
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "pages/page_table.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "widgets/month_popup.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qvr;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgets::applySharedLook(app);
    if (argc != 2)
        return 2;
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    const QString database = data::ensureLocalDatabase(folder.path(), data::deliveredDatabasePath());

    MonthPopup monthPicker;
    data::DataModule dataModule;
    dataModule.open(database, data::databasePassword());
    QFile samples(QStringLiteral(QVR_SAMPLE_DOSSIERS));
    if (!samples.open(QIODevice::ReadOnly))
        return 1;
    dataModule.connection()->executeScript(QString::fromUtf8(samples.readAll()));
    dataModule.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    registerAllPages();

    MainWindow window;
    window.show();
    window.showNormal();
    window.resize(1280, 900);
    window.showPage(QStringLiteral("统计分析"), false);
    QTest::qWait(100); // the charts in sight are made after the first paint
    window.grab().save(output.filePath(QStringLiteral("statistics-page.png")));
    return 0;
}
