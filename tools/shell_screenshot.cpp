// Draws the main window, the system settings dialog, the candidate editor on a filled
// dossier (and its education tab after a keyboard move), the candidate list after keyboard
// moves, the selection committee with sample groups and the editor's findings list into PNG files, for the
// documentation:  shell_screenshot OUTPUT_FOLDER Runs on the offscreen platform; works on a private copy of the
// delivered database. Run on a 1366×768 X display (QT_QPA_PLATFORM=xcb), it also takes the
// screen with the maximised editor and with its findings window.
#include "core/identity_text.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "pages/candidate/candidate_edit_page.h"
#include "pages/candidate/candidate_list_page.h"
#include "pages/page_table.h"
#include "pages/selection/committee_page.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"
#include "widgets/month_popup.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace qvr;

namespace {

// A sample dossier with invented data; returns the candidate's ID.
int addSampleCandidate(data::Connection& db)
{
    const QString uuid = QStringLiteral("{3F2504E0-4F89-11D3-9A0C-0305E82C3301}");
    db.execute(QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 民族ID, 出生日期, "
                              "籍贯国家ID, 籍贯省市ID, 籍贯地区, "
                              "出生地国家ID, 出生地省市ID, 出生地地区, 拟提名学部ID, 提名渠道ID, 专业专长, "
                              "Qelmar提名历史, 候选人UUID, 是否删除) "
                              "VALUES ('2011', '林远舟', '居民身份证', '330102196503120019', '男', 1, '1965-03-12 "
                              "00:00:00', 1, 11, '杭州市', "
                              "1, 11, '宁波市', 1, 1, '精密制造与数控装备', '2007,2009', :uuid, '否')"),
               {{QStringLiteral("uuid"), uuid}});
    const int id = int(db.lastInsertId());
    const QVariantMap keys{{QStringLiteral("id"), id}, {QStringLiteral("uuid"), uuid}};
    for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
        db.execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) VALUES (:id, '2011', :uuid)")
                       .arg(QString::fromUtf8(table)),
                   keys);
    db.execute(QStringLiteral("INSERT INTO 候选人主要学历 (增选年度, 候选人ID, 候选人UUID, 序号, 开始年月, 结束年月, "
                              "专业, 学历ID, 学位ID, 学校) "
                              "VALUES ('2011', :id, :uuid, 1, '1982.9', '1986.7', '机械制造', 2, 3, '东岳工业大学'), "
                              "('2011', :id, :uuid, 2, '1986.9', '1991.7', '机械工程', 1, 1, '东岳工业大学')"),
               keys);
    return id;
}

// More invented candidates, for the list.
void addListCandidates(data::Connection& db)
{
    const struct {
        const char* name;
        const char* sex;
        const char* birth;
        const char* number;
        int division;
    } people[] = {{"沈清和", "女", "1968-07-21", "320106196807210026", 2},
                  {"顾南山", "男", "1962-11-03", "440104196211030017", 3},
                  {"叶知秋", "女", "1971-02-14", "510107197102140048", 4}};
    for (const auto& person : people)
        db.execute(
            QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 出生日期, 拟提名学部ID, "
                           "候选人UUID, 是否删除) "
                           "VALUES ('2011', :name, '居民身份证', :number, :sex, :birth, :division, :uuid, '否')"),
            {{QStringLiteral("name"), QString::fromUtf8(person.name)},
             {QStringLiteral("number"), QString::fromUtf8(person.number)},
             {QStringLiteral("sex"), QString::fromUtf8(person.sex)},
             {QStringLiteral("birth"), QStringLiteral("%1 00:00:00").arg(QString::fromUtf8(person.birth))},
             {QStringLiteral("division"), person.division},
             {QStringLiteral("uuid"), data::newIdentityText()}});
}

// Namesakes of common surnames, several of one city, for the search and the pinyin order.
void addSearchCandidates(data::Connection& db)
{
    const struct {
        const char* name;
        const char* number;
    } people[] = {{"张伟明", "110105196304120031"}, {"李静", "110108197001230024"},   {"王海燕", "110102196612050047"},
                  {"赵立新", "310104196509180013"}, {"陈思远", "110106196811020058"}, {"安然", "110101197203150029"}};
    for (const auto& person : people)
        db.execute(
            QStringLiteral(
                "INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 拟提名学部ID, 候选人UUID, 是否删除) "
                "VALUES ('2011', :name, '居民身份证', :number, '男', 1, :uuid, '否')"),
            {{QStringLiteral("name"), QString::fromUtf8(person.name)},
             {QStringLiteral("number"), QString::fromUtf8(person.number)},
             {QStringLiteral("uuid"), data::newIdentityText()}});
}

// A sample committee of the department with invented groups and members.
void addSampleCommittee(data::Connection& db, int department)
{
    const struct {
        const char* name;
        int voters;
    } groups[] = {{"数理与信息组", 15}, {"化学与材料组", 13}, {"生命与医学组", 11}};
    const struct {
        const char* name;
        const char* employer;
        const char* field;
        int title;
        const char* post;
    } members[] = {{"周明远", "东岳工业大学", "计算数学", 1, "主任"},
                   {"陈书瑶", "江州理工学院", "凝聚态物理", 5, "副主任"},
                   {"许文涛", "北岭信息研究所", "通信与信号处理", 6, "委员"},
                   {"郑可欣", "南湖师范大学", "应用统计", 2, "委员"}};
    int number = 0;
    for (const auto& group : groups) {
        const QString uuid = data::newIdentityText();
        db.execute(QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                                  "VALUES (:uuid, :year, :dept, :number, :name, :voters)"),
                   {{QStringLiteral("uuid"), uuid},
                    {QStringLiteral("year"), QStringLiteral("2011")},
                    {QStringLiteral("dept"), department},
                    {QStringLiteral("number"), ++number},
                    {QStringLiteral("name"), QString::fromUtf8(group.name)},
                    {QStringLiteral("voters"), group.voters}});
        if (number != 1)
            continue;
        const qint64 groupId = db.lastInsertId();
        int memberNumber = 0;
        for (const auto& member : members)
            db.execute(
                QStringLiteral(
                    "INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 遴选委员会UUID, 序号, 姓名, 工作单位, 专业, "
                    "技术职称ID, 遴选委员会职务) VALUES (:year, :group, :uuid, :number, :name, :employer, "
                    ":field, :title, :post)"),
                {{QStringLiteral("year"), QStringLiteral("2011")},
                 {QStringLiteral("group"), groupId},
                 {QStringLiteral("uuid"), uuid},
                 {QStringLiteral("number"), ++memberNumber},
                 {QStringLiteral("name"), QString::fromUtf8(member.name)},
                 {QStringLiteral("employer"), QString::fromUtf8(member.employer)},
                 {QStringLiteral("field"), QString::fromUtf8(member.field)},
                 {QStringLiteral("title"), member.title},
                 {QStringLiteral("post"), QString::fromUtf8(member.post)}});
    }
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

    // Questions a real display would ask (the wrong digit typed below) are answered Yes.
    widgets::setMessageHook([](const QString&, widgets::MessageIcon, widgets::MessageButtons) {
        return widgets::MessageResult::Yes;
    });
    MonthPopup monthPicker;
    data::DataModule dataModule;
    dataModule.open(database, data::databasePassword());
    dataModule.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    registerAllPages();

    // The settings dialog as the first start shows it, then the main window.
    MainWindow window;
    widgets::setDialogHook([&](QDialog& dialog) {
        dialog.grab().save(output.filePath(QStringLiteral("settings-dialog.png")));
        return int(QDialog::Rejected);
    });
    window.show();
    // The pictures keep one size, whatever the window remembers of the last run.
    window.showNormal();
    window.resize(933, 700);
    window.showDialog(QStringLiteral("系统设置"));
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("main-window.png")));

    const int sample = addSampleCandidate(*dataModule.connection());
    window.openPage(QStringLiteral("编辑候选人"), sample, false);
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("candidate-editor.png")));

    // The education tab after the user moved down its list with the keyboard: the editors
    // below show the highlighted row.
    if (auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabWidget"))) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QStringLiteral("主要学历"))
                tabs->setCurrentIndex(i);
        if (auto* list = tabs->currentWidget()->findChild<widgets::DBGrid*>(QStringLiteral("listGrid"))) {
            list->setFocus();
            QTest::keyClick(list, Qt::Key_Down);
        }
    }
    widgets::reevaluateAllActions();
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("education-tab.png")));

    // The candidate list after two presses of the down arrow.
    addListCandidates(*dataModule.connection());
    window.showPage(QStringLiteral("候选人列表"), false);
    if (auto* list = window.findChild<CandidateListPage*>()) {
        list->candidateGrid()->setFocus();
        QTest::keyClick(list->candidateGrid(), Qt::Key_Down);
        QTest::keyClick(list->candidateGrid(), Qt::Key_Down);
    }
    widgets::reevaluateAllActions();
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("candidate-list-page.png")));

    // The list ordered by name in pinyin (a click on the title) and narrowed by a search
    // for the numbers of one city.
    addSearchCandidates(*dataModule.connection());
    window.showPage(QStringLiteral("TOP"), false);
    window.showPage(QStringLiteral("候选人列表"), false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the pages replaced go
    if (auto* list = window.findChild<CandidateListPage*>()) {
        QHeaderView* header = list->candidateGrid()->horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        if (auto* search = list->findChild<QLineEdit*>(QStringLiteral("searchBox"))) {
            search->setFocus();
            QTest::keyClicks(search, QStringLiteral("110"));
        }
    }
    widgets::reevaluateAllActions();
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("candidate-list-search.png")));

    // The main window on a 1366×768 screen: the navigation fits, 系统设置 included.
    window.showPage(QStringLiteral("TOP"), false);
    window.resize(1366, 706);
    QTest::qWait(50);
    widgets::reevaluateAllActions();
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("main-window-1366x768.png")));
    window.resize(933, 700);

    // The committee of a selection department, its first group chosen.
    dataModule.setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
    addSampleCommittee(*dataModule.connection(), 101);
    window.showPage(QStringLiteral("遴选委员会"), false);
    if (auto* committee = window.findChild<CommitteePage*>()) {
        const QModelIndex firstGroup = committee->groupGrid()->model()->index(0, 1);
        emit committee->groupGrid()->clicked(firstGroup);
    }
    widgets::reevaluateAllActions(); // the buttons' states, as their rules set them
    QTest::qWait(50); // the layout settles, as it would before the user looks
    window.grab().save(output.filePath(QStringLiteral("committee.png")));

    // The editor's findings list: a wrong last digit typed into 证件号码 and not saved, then
    // 检查 (F7) with the line of the number chosen. The list is a window of its own; the
    // picture shows it where it opens, over the lower part of the editor, with a plain title bar.
    window.openPage(QStringLiteral("编辑候选人"), sample, false);
    QTest::qWait(50);
    if (auto* editor = window.findChild<CandidateEditPage*>()) {
        if (auto* number = editor->findChild<QLineEdit*>(QStringLiteral("idNumberEdit"))) {
            number->setFocus();
            QTest::keyClick(number, Qt::Key_End);
            QTest::keyClick(number, Qt::Key_Backspace);
            QTest::keyClicks(number, QStringLiteral("8"));
        }
        editor->checkAction()->execute();
        QWidget* findings = editor->findChild<QWidget*>(QStringLiteral("findingsPanel"));
        if (auto* table = editor->findChild<QTableWidget*>(QStringLiteral("findingsTable")))
            for (int row = 0; row < table->rowCount(); ++row)
                if (table->item(row, 3)->text() == QStringLiteral("证件号码"))
                    table->setCurrentCell(row, 4);
        widgets::reevaluateAllActions();
        QTest::qWait(50); // the layout settles, as it would before the user looks
        QPixmap shot = window.grab();
        if (findings) {
            const int titleHeight = 26;
            const QPoint at = window.mapFromGlobal(findings->mapToGlobal(QPoint(0, 0))) - QPoint(0, titleHeight);
            QPainter painter(&shot);
            const QRect frame(at, QSize(findings->width(), findings->height() + titleHeight));
            painter.fillRect(frame, QColor(0xd8, 0xdc, 0xe2));
            painter.drawPixmap(at + QPoint(0, titleHeight), findings->grab());
            painter.setPen(QColor(0x60, 0x60, 0x60));
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
            painter.setPen(Qt::black);
            painter.drawText(QRect(at, QSize(findings->width(), titleHeight)), Qt::AlignCenter,
                             findings->windowTitle());
        }
        shot.save(output.filePath(QStringLiteral("candidate-findings.png")));
    }

    // On a real display of 1366×768 (Xvfb with a window manager: see the README), the
    // maximised window as the screen shows it, frames included: the editor, then its findings.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (QGuiApplication::platformName() == QLatin1String("xcb") && screen
        && screen->geometry().size() == QSize(1366, 768)) {
        const auto shootScreen = [&](const char* name) {
            widgets::reevaluateAllActions();
            QTest::qWait(800); // the window manager frames and places the windows
            screen->grabWindow(0).save(output.filePath(QString::fromUtf8(name)));
        };
        window.showMaximized();
        window.openPage(QStringLiteral("编辑候选人"), sample, false);
        shootScreen("candidate-editor-1366x768.png");
        if (auto* editor = qobject_cast<CandidateEditPage*>(window.currentPage())) {
            editor->checkAction()->execute();
            shootScreen("candidate-findings-1366x768.png");
        }
    }
    return 0;
}
