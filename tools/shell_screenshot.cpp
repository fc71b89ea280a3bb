// Draws the main window, the system settings dialog and the candidate editor on a filled
// dossier into PNG files, for the documentation:  shell_screenshot OUTPUT_FOLDER
// Runs on the offscreen platform; works on a private copy of the delivered database.
#include "app/page_table.h"
#include "data/database_files.h"
#include "data/global_data.h"
#include "shell/form_main.h"
#include "shell/month_picker.h"
#include "shell/page_registry.h"
#include "shell/page_setup.h"
#include "data/engine/connection.h"
#include "widgets/dialogs.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

using namespace qvr;

namespace {

// A sample dossier with invented data; returns the candidate's ID.
int addSampleCandidate(data::Connection& db)
{
    const QString uuid = QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    db.execute(QStringLiteral(
        "INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 民族ID, 出生日期, 籍贯国家ID, 籍贯省市ID, 籍贯地区, "
        "出生地国家ID, 出生地省市ID, 出生地地区, 拟提名学部ID, 提名渠道ID, 专业专长, Qelmar提名历史, 候选人UUID, 是否删除) "
        "VALUES ('2011', '林远舟', '居民身份证', '330102196503120019', '男', 1, '1965-03-12 00:00:00', 1, 11, '杭州市', "
        "1, 11, '宁波市', 1, 1, '精密制造与数控装备', '2007,2009', :uuid, '否')"),
               {{QStringLiteral("uuid"), uuid}});
    const int id = int(db.lastInsertId());
    const QVariantMap keys{{QStringLiteral("id"), id}, {QStringLiteral("uuid"), uuid}};
    for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
        db.execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) VALUES (:id, '2011', :uuid)")
                       .arg(QString::fromUtf8(table)),
                   keys);
    db.execute(QStringLiteral("INSERT INTO 候选人主要学历 (增选年度, 候选人ID, 候选人UUID, 序号, 开始年月, 结束年月, 专业, 学历ID, 学位ID, 学校) "
                              "VALUES ('2011', :id, :uuid, 1, '1982.9', '1986.7', '机械制造', 2, 3, '东岳工业大学'), "
                              "('2011', :id, :uuid, 2, '1986.9', '1991.7', '机械工程', 1, 1, '东岳工业大学')"),
               keys);
    return id;
}

} // namespace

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

    TPopUpMonthEdit monthPicker;
    data::TGlobalData globalData;
    globalData.DataModuleCreate(database, data::databasePassword());
    globalData.SetSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    RegisterAllPages();

    // The settings dialog as the first start shows it, then the main window.
    TFormMain window;
    widgets::setDialogHook([&](QDialog& dialog) {
        dialog.grab().save(output.filePath(QStringLiteral("settings-dialog.png")));
        return int(QDialog::Rejected);
    });
    window.show();
    window.ShowDialog(QStringLiteral("系统设置"));
    window.grab().save(output.filePath(QStringLiteral("main-window.png")));

    window.NewPage(QStringLiteral("编辑候选人"), addSampleCandidate(*globalData.connection()), false);
    window.grab().save(output.filePath(QStringLiteral("candidate-editor.png")));
    return 0;
}
