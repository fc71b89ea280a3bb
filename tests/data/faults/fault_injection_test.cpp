// The actions that write the database, each run with a failing disk at every point where it
// writes, syncs, truncates or measures a file, and with the power cut at every write: the
// database is sound and as before or as after, the user is told in Chinese, nothing is
// left behind, and the next start needs no one's help.
#include "fault_sweep.h"

#include "candidate/dossier.h"
#include "data/backup.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "data/engine/connection.h"
#include "exchange/candidate_identity.h"
#include "exchange/exchange_fixture.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "pages/page_table.h"
#include "shell/page_registry.h"
#include "shell/settings_page.h"
#include "support/child_widgets.h"
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

using namespace qvr;
using namespace qvr::testing;

namespace {

// Every case copies its database under this name into the folder of a run. The backups that
// newBackups filters are named after it.
const QString kDatabase = QStringLiteral("qvr2011.mdb");

// Copies from into folder/name and makes any folders that are missing, since name may hold a
// subfolder as the backups' names do. It throws when QFile::copy fails, which includes a target
// that already exists. The copy is then set to owner read and write.
void copyInto(const QString& from, const QString& folder, const QString& name)
{
    const QString to = QDir(folder).filePath(name);
    QDir().mkpath(QFileInfo(to).absolutePath());
    if (!QFile::copy(from, to))
        throw std::runtime_error("cannot copy a fixture file");
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

QString databaseIn(const QString& folder)
{
    return QDir(folder).filePath(kDatabase);
}

// The dated backups the action wrote, newest first; those a case starts with are of 2020.
QStringList newBackups(const QString& folder)
{
    QStringList written;
    // Backups whose names start with qvr2011-2020 are the ones a case plants beforehand. They are
    // skipped, so only backups the action wrote are returned.
    for (const QString& backup : data::datedBackups(databaseIn(folder)))
        if (!QFileInfo(backup).fileName().startsWith(QStringLiteral("qvr2011-2020")))
            written << backup;
    return written;
}

// The database, then each backup the action wrote. (Which old ones are pruned is the
// backups' own tests' matter: a backup that cannot prune now still counts as written.)
QString databaseAndBackups(const QString& folder)
{
    QString text = databaseText(databaseIn(folder));
    for (const QString& backup : newBackups(folder))
        text += QStringLiteral("\n=== backup\n") + databaseText(backup);
    return withNamedIdentities(text);
}

// These are the paths a case checks: the database first, then each backup the action wrote.
QStringList databaseWithBackups(const QString& folder)
{
    return QStringList{databaseIn(folder)} + newBackups(folder);
}

// A candidate with every table filled, its photo and document a few pages long: a sweep
// runs once for each page the action writes.
qint64 addCandidate(Installation& installation, const QString& name, const QString& idNumber)
{
    const qint64 id = installation.addCandidate(name, idNumber);
    // Cuts the photo to 1500 bytes and the document to 3000, using substr on the stored values.
    installation.db->execute(
        QStringLiteral("UPDATE 候选人补充信息 SET 照片 = substr(照片, 1, 1500), 主要成就文档 = substr(主要成就文档, 1, "
                       "3000) WHERE 候选人ID = :id"),
        {{QStringLiteral("id"), id}});
    return id;
}

// DELETE alone leaves the freed pages in the file. VACUUM rebuilds the file without them, so the
// file shrinks.
void withoutTemplates(data::Connection& db)
{
    db.execute(QStringLiteral("DELETE FROM 打印模板"));
    db.execute(QStringLiteral("VACUUM"));
}

// A local installation's database with two candidates, closed so that runs copy it.
struct TwoCandidates {
    // first and second keep the ids of the two candidates added.
    TwoCandidates()
    {
        first = addCandidate(installation, QStringLiteral("张伟明"), QStringLiteral("110101196001010011"));
        second = addCandidate(installation, QStringLiteral("李华"), QStringLiteral("110101196502020022"));
    }
    // The print templates are most of the delivered database and no part of these actions:
    // without them a backup copies a tenth of the pages it would, and a sweep runs as often.
    void close()
    {
        withoutTemplates(*installation.db);
        // After close, installation.db is null, and only installation.path is used.
        installation.db.reset();
    }
    Installation installation;
    qint64 first = 0;
    qint64 second = 0;
};

// 数据读取 with 替换: one candidate of the file replaces the local one of the same number,
// one is new.
class ImportWithReplace : public FaultCase {
public:
    // The local side is made a department and the sender a unit, both with 12. The sender's first
    // candidate has the same identity number as the local first candidate, and its second one is
    // not held locally. Both are written into one exchange file in m_files before the local
    // database is closed.
    ImportWithReplace()
    {
        m_local.installation.beDepartment(12);
        Installation sender;
        sender.beUnit(12);
        const QList<qint64> ids{addCandidate(sender, QStringLiteral("张伟明"), QStringLiteral("110101196001010011")),
                                addCandidate(sender, QStringLiteral("王芳"), QStringLiteral("110101197003030033"))};
        m_file = m_files.path(QStringLiteral("in.mdb"));
        exchange::ExchangeWriter(*sender.db, data::databasePassword()).write(m_file, ids);
        m_local.close();
    }
    QString name() const override { return QStringLiteral("import with replace"); }
    QStringList fixtures() const override { return {m_local.installation.path, m_file}; }
    // The connection opened here is the one act imports through. It stays open until finish.
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        copyInto(m_file, folder, QStringLiteral("in.mdb"));
        m_folder = folder;
        m_db = data::Connection::open(databaseIn(folder), data::databasePassword());
    }
    QString act() override
    {
        Answers answers;
        // replace set to true answers the import's question about a candidate already held by
        // replacing it.
        answers.replace = true;
        try {
            exchange::ExchangeReader reader(*m_db, data::databasePassword());
            reader.open(QDir(m_folder).filePath(QStringLiteral("in.mdb")));
            reader.import(reader.allUuids(), answers.questions());
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    // Releases the connection opened in prepare.
    void finish() override { m_db.reset(); }
    QStringList databases(const QString& folder) const override { return {databaseIn(folder)}; }
    QString state(const QString& folder) override { return withNamedIdentities(databaseText(databaseIn(folder))); }

private:
    TwoCandidates m_local;
    TempFolder m_files;
    QString m_file;
    QString m_folder;
    std::unique_ptr<data::Connection> m_db;
};

// 数据存盘 onto an older exchange file of the same name.
class Export : public FaultCase {
public:
    // The older file holds only the first candidate. act writes both candidates over it under the
    // same name, 候选人.mdb.
    Export()
    {
        m_local.installation.beUnit(12);
        m_older = m_local.installation.folder.path(QStringLiteral("older.mdb"));
        exchange::ExchangeWriter(*m_local.installation.db, data::databasePassword()).write(m_older, {m_local.first});
        m_local.close();
    }
    QString name() const override { return QStringLiteral("export"); }
    QStringList fixtures() const override { return {m_local.installation.path, m_older}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        copyInto(m_older, folder, QStringLiteral("候选人.mdb"));
        m_target = QDir(folder).filePath(QStringLiteral("候选人.mdb"));
        m_db = data::Connection::open(databaseIn(folder), data::databasePassword());
    }
    QString act() override
    {
        try {
            exchange::ExchangeWriter(*m_db, data::databasePassword()).write(m_target, {m_local.first, m_local.second});
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    void finish() override { m_db.reset(); }
    QStringList databases(const QString& folder) const override { return {databaseIn(folder)}; }
    // The exchange file is checked as a written file, besides the database.
    QStringList writtenFiles(const QString& folder) const override
    {
        return {QDir(folder).filePath(QStringLiteral("候选人.mdb"))};
    }
    QString state(const QString& folder) override
    {
        // Joins the texts of the database and of the file under a marker line, so a change in
        // either one changes the state.
        return withNamedIdentities(databaseText(databaseIn(folder)) + QStringLiteral("\n=== file\n")
                                   + databaseText(QDir(folder).filePath(QStringLiteral("候选人.mdb"))));
    }

private:
    TwoCandidates m_local;
    QString m_older;
    QString m_target;
    std::unique_ptr<data::Connection> m_db;
};

// 保存 in the candidate editor with changes in every table of the dossier.
class DossierSave : public FaultCase {
public:
    // Starts from the delivered database and inserts one candidate with a fixed UUID, plus one row
    // for it in each of three tables keyed by 候选人ID. It records the first 院士 for the academician
    // list and drops the templates. Each run copies this file.
    DossierSave()
    {
        m_template = m_templates.path(kDatabase);
        copyInto(QStringLiteral(QVR_DELIVERED_DB), QFileInfo(m_template).absolutePath(), kDatabase);
        auto db = data::Connection::open(m_template, data::databasePassword());
        db->execute(QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 出生日期, "
                                   "拟提名学部ID, 提名渠道ID, 候选人UUID, 是否删除) VALUES ('2011', '测试人', "
                                   "'居民身份证', '110101196001010011', '男', '1960-01-01 00:00:00', 1, 1, "
                                   "'{0A1B2C3D-0000-0000-0000-000000000001}', '否')"));
        // The new candidate's key is loaded and filled in prepare.
        m_candidate = int(db->lastInsertId());
        for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
            db->execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) VALUES (:id, '2011', "
                                       "'{0A1B2C3D-0000-0000-0000-000000000001}')")
                            .arg(QString::fromUtf8(table)),
                        {{QStringLiteral("id"), m_candidate}});
        m_academician = db->scalar(QStringLiteral("SELECT ID FROM 院士 ORDER BY ID LIMIT 1")).toInt();
        withoutTemplates(*db);
    }
    QString name() const override { return QStringLiteral("editor save of a full dossier"); }
    QStringList fixtures() const override { return {m_template}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_template, folder, kDatabase);
        m_folder = folder;
        // open returns an empty text on success. Anything else stops the case before it acts.
        m_module = std::make_unique<data::DataModule>();
        if (!m_module->open(databaseIn(folder), data::databasePassword()).isEmpty())
            throw std::runtime_error("the data module does not open");
        m_dossier = std::make_unique<Dossier>(*m_module);
        // load then fillEveryTable leave changes pending in the dossier's datasets, and act saves
        // them.
        m_dossier->load(m_candidate);
        fillEveryTable();
    }
    QString act() override
    {
        try {
            // save returns a refusal, or nothing. The refusal's message is reported like an
            // error's.
            if (const auto refusal = m_dossier->save())
                return refusal->message;
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    // The user presses 保存 again: every change is still there and is written once. When
    // nothing is left to save, the changes must be in the database already.
    QStringList carryOn(const QString& message, const QString& saved) override
    {
        if (message.isEmpty())
            return {};
        if (!m_dossier->hasChanges()) {
            return state(m_folder) == saved ? QStringList{}
                                            : QStringList{QStringLiteral("the changes were lost with the failed save")};
        }
        // Changes are still pending, so a second save must write them, and any message from it is
        // reported.
        const QString again = act();
        return again.isEmpty() ? QStringList{} : QStringList{QStringLiteral("the second save failed: ") + again};
    }
    void finish() override
    {
        m_dossier.reset();
        m_module.reset();
    }
    QStringList databases(const QString& folder) const override { return {databaseIn(folder)}; }
    QString state(const QString& folder) override { return withNamedIdentities(databaseText(databaseIn(folder))); }

private:
    // Edits the current row of one dataset of the dossier, sets a single field and submits it.
    void set(const char* stem, const char* column, const QVariant& value)
    {
        data::ClientDataSet& ds = *m_dossier->dataSet(QString::fromUtf8(stem));
        ds.edit();
        ds.field(QString::fromUtf8(column)).setValue(value);
        ds.submit();
    }
    void fillEveryTable()
    {
        // Three rows in every list, each with the values a row of it needs.
        const struct {
            const char* stem;
            std::initializer_list<std::pair<const char*, const char*>> values;
        } lists[] = {
            {"Party", {{"党派名称", "中国共产党"}}},
            {"SchoolRecord", {{"学校", "某大学"}, {"开始年月", "1978.9"}, {"结束年月", "1982.7"}}},
            {"Experience", {{"单位", "某研究所"}, {"开始年月", "1982.9"}, {"结束年月", "至今"}}},
            {"PartTimeJob", {{"单位名称", "某学会"}, {"职务", "理事"}}},
            {"Prize", {{"获奖年份", "2005"}, {"奖项名称", "国家自然科学奖"}}},
            {"Patent", {{"年份", "2008"}, {"名称", "一种装置"}, {"专利号", "ZL200810000001.0"}, {"专利类型", "发明"}}},
            {"Paper", {{"发表年份", "2010"}, {"著作名称", "某论文"}}},
            {"Fruit", {{"成果简介", "某成果"}, {"个人主要贡献", "主持"}}},
            {"SocietyJob", {{"单位", "某协会"}, {"类别", "学术团体"}}},
        };
        // Each list gets three rows, each row with the same values.
        for (const auto& list : lists) {
            data::ClientDataSet& ds = *m_dossier->dataSet(QString::fromUtf8(list.stem));
            for (int n = 1; n <= 3; ++n) {
                ds.append();
                for (const auto& [column, value] : list.values)
                    ds.field(QString::fromUtf8(column)).setValue(QString::fromUtf8(value));
                ds.submit();
            }
        }
        set("Candidate", "姓名", QStringLiteral("张伟明"));
        // 24 KiB of bytes that vary as i * 13 wraps around. 主要成就文档 gets twice that, 48 KiB, so
        // both values span many pages.
        QByteArray photo(24 * 1024, '\0');
        for (int i = 0; i < photo.size(); ++i)
            photo[i] = char(i * 13);
        set("ExtraInfo", "照片", photo);
        set("ExtraInfo", "主要成就文档", photo + photo);
        set("ExtraInfo", "提名单位意见", QString(2000, QChar(0x610F)));
        set("Company", "全称", QStringLiteral("某研究所"));
        set("Contact", "通讯地址", QStringLiteral("北京市海淀区"));
        // One row in the academician list, pointing at the 院士 found when the case was built.
        data::ClientDataSet& academicians = *m_dossier->dataSet(QStringLiteral("AcadList"));
        academicians.append();
        academicians.field(QStringLiteral("提名院士ID")).setValue(m_academician);
        academicians.submit();
    }

    TempFolder m_templates;
    QString m_template;
    QString m_folder;
    int m_candidate = 0;
    int m_academician = 0;
    std::unique_ptr<data::DataModule> m_module;
    std::unique_ptr<Dossier> m_dossier;
};

// 系统设置 → 保存 with a named unit, answered 应用到所有候选人.
class SettingsApply : public FaultCase {
public:
    // Every message box is answered Yes, and the texts of error boxes are kept in m_errors.
    SettingsApply()
    {
        m_local.installation.beDepartment(12);
        m_local.close();
        registerAllPages();
        widgets::setMessageHook([this](const QString& text, widgets::MessageIcon icon, widgets::MessageButtons) {
            if (icon == widgets::MessageIcon::Error)
                m_errors << text;
            return widgets::MessageResult::Yes;
        });
    }
    // Removes the hook and clears the page registry that the constructor set up.
    ~SettingsApply() override
    {
        widgets::setMessageHook({});
        clearPageRegistry();
    }
    QString name() const override { return QStringLiteral("settings applied to all candidates"); }
    QStringList fixtures() const override { return {m_local.installation.path}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        m_module = std::make_unique<data::DataModule>();
        if (!m_module->open(databaseIn(folder), data::databasePassword()).isEmpty())
            throw std::runtime_error("the data module does not open");
        // createPage returns a base pointer. It is cast to SettingsPage, and m_page owns it.
        m_page.reset(static_cast<SettingsPage*>(createPage(pageClass<SettingsPage>(), 0)));
        m_page->show();
        auto* channels = child<QComboBox>(*m_page, "channelList");
        // Selects the channel entry whose item data is 4.
        channels->setCurrentIndex(channels->findData(4));
        child<QCheckBox>(*m_page, "namedUnitCheck")->setChecked(true);
        child<QLineEdit>(*m_page, "unitNameEdit")->setText(QStringLiteral("某研究所"));
        child<QLineEdit>(*m_page, "unitHeadEdit")->setText(QStringLiteral("王五"));
        // Messages shown during set-up are dropped, so act reports only those of the save.
        m_errors.clear();
    }
    QString act() override
    {
        // The last error shown during the click is the one reported.
        QTest::mouseClick(child<QAbstractButton>(*m_page, "saveButton"), Qt::LeftButton);
        return m_errors.isEmpty() ? QString() : m_errors.takeLast();
    }
    // The dialog stays open after a failure; 保存 again writes everything.
    QStringList carryOn(const QString& message, const QString&) override
    {
        if (message.isEmpty())
            return {};
        const QString again = act();
        return again.isEmpty() ? QStringList{} : QStringList{QStringLiteral("the second 保存 failed: ") + again};
    }
    void finish() override
    {
        m_page.reset();
        m_module.reset();
    }
    QStringList databases(const QString& folder) const override { return {databaseIn(folder)}; }
    QString state(const QString& folder) override { return withNamedIdentities(databaseText(databaseIn(folder))); }

private:
    TwoCandidates m_local;
    QStringList m_errors;
    std::unique_ptr<data::DataModule> m_module;
    std::unique_ptr<SettingsPage> m_page;
};

// A dated backup into 备份, with two older ones of which one is pruned.
class DatedBackup : public FaultCase {
public:
    // storeKeptBackupCount is set to 2, and the run starts with two older backups, so the new
    // backup is written beside them.
    DatedBackup()
    {
        // The older backups hold the database as it was before the candidates came.
        const QString folder = m_local.installation.folder.path(QStringLiteral("older"));
        copyInto(QStringLiteral(QVR_DELIVERED_DB), folder, kDatabase);
        m_older = QDir(folder).filePath(kDatabase);
        // The connection returned by open lives only until the end of this statement, so the file
        // is closed again before it is copied.
        withoutTemplates(*data::Connection::open(m_older, data::databasePassword()));
        data::storeKeptBackupCount(*m_local.installation.db, 2);
        m_local.close();
    }
    QString name() const override { return QStringLiteral("backup"); }
    QStringList fixtures() const override { return {m_local.installation.path, m_older}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        // Both older backups carry 2020 names, so newBackups leaves them out of the check.
        for (const char* name : {"qvr2011-20200101-090000.mdb", "qvr2011-20200102-090000.mdb"})
            copyInto(m_older, folder, data::kBackupFolderName + QLatin1Char('/') + QString::fromLatin1(name));
        m_db = data::Connection::open(databaseIn(folder), data::databasePassword());
    }
    QString act() override
    {
        try {
            data::writeDatedBackup(*m_db, data::databasePassword());
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    void finish() override { m_db.reset(); }
    // The database and every backup the action wrote are checked.
    QStringList databases(const QString& folder) const override { return databaseWithBackups(folder); }
    QString state(const QString& folder) override { return databaseAndBackups(folder); }

private:
    TwoCandidates m_local;
    QString m_older;
    std::unique_ptr<data::Connection> m_db;
};

// qvr-batch restore from a chosen file: the database as it was is backed up first.
class Restore : public FaultCase {
public:
    // The chosen file holds two candidates. A third is added locally afterwards, so the restore
    // changes what the database holds.
    Restore()
    {
        m_chosen = m_local.installation.folder.path(QStringLiteral("存档.mdb"));
        data::writeBackup(*m_local.installation.db, data::databasePassword(), m_chosen);
        addCandidate(m_local.installation, QStringLiteral("王芳"), QStringLiteral("110101197003030033"));
        m_local.close();
    }
    QString name() const override { return QStringLiteral("restore"); }
    QStringList fixtures() const override { return {m_local.installation.path, m_chosen}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        copyInto(m_chosen, folder, QStringLiteral("存档.mdb"));
        m_folder = folder;
    }
    QString act() override
    {
        try {
            data::restoreDatabase(databaseIn(m_folder), QDir(m_folder).filePath(QStringLiteral("存档.mdb")),
                                  data::databasePassword(), data::deliveredDatabasePath());
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    // No connection is held between prepare and act, so there is nothing to release.
    void finish() override { }
    QStringList databases(const QString& folder) const override
    {
        // The chosen file is checked too, besides the database and new backups.
        return databaseWithBackups(folder) << QDir(folder).filePath(QStringLiteral("存档.mdb"));
    }
    // The database, and the copies of what it held before that it does not hold now: a
    // restore that fails after the database was backed up leaves it as it was.
    QString state(const QString& folder) override
    {
        const QString database = databaseText(databaseIn(folder));
        QStringList replaced;
        for (const QString& backup : newBackups(folder)) {
            const QString copy = databaseText(backup);
            // Copies equal to the current database are left out, and equal copies are kept once.
            // Sorting makes the state independent of backup order. After a restore that failed
            // once it had made its backup, the database equals that backup, so the list is empty.
            if (copy != database && !replaced.contains(copy))
                replaced << copy;
        }
        replaced.sort();
        return withNamedIdentities(database + QStringLiteral("\n=== replaced\n")
                                   + replaced.join(QStringLiteral("\n=== replaced\n")));
    }

private:
    TwoCandidates m_local;
    QString m_chosen;
    QString m_folder;
};

// The start-up mend of candidates that share one 候选人UUID, each with its own rows.
class SharedIdentityRepair : public FaultCase {
public:
    // Adds a third candidate and gives its rows, and the second's, the UUID of the first
    // candidate. This is done in 候选人 and in each related table, so three candidates share one
    // UUID.
    SharedIdentityRepair()
    {
        Installation& local = m_local.installation;
        addCandidate(local, QStringLiteral("王芳"), QStringLiteral("110101197003030033"));
        const QString shared = local.uuidOf(m_local.first);
        for (const QString& table : QStringList{QStringLiteral("候选人")}
                 + QStringList(exchange::kRelatedTables.begin(), exchange::kRelatedTables.end())) {
            // The candidate's key is ID in 候选人 and 候选人ID in the related tables. Rows of the first
            // candidate keep their UUID, and all other rows take it.
            const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
            // The table name is passed through quoteIdentifier before it goes into the SQL text.
            local.db->execute(QStringLiteral("UPDATE %1 SET 候选人UUID = :uuid WHERE %2 <> :first")
                                  .arg(data::Connection::quoteIdentifier(table), key),
                              {{QStringLiteral("uuid"), shared}, {QStringLiteral("first"), m_local.first}});
        }
        m_local.close();
    }
    QString name() const override { return QStringLiteral("start-up repair of shared identities"); }
    QStringList fixtures() const override { return {m_local.installation.path}; }
    void prepare(const QString& folder) override
    {
        copyInto(m_local.installation.path, folder, kDatabase);
        m_db = data::Connection::open(databaseIn(folder), data::databasePassword());
    }
    QString act() override
    {
        try {
            exchange::repairSharedCandidateUuids(*m_db);
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    }
    void finish() override { m_db.reset(); }
    QStringList databases(const QString& folder) const override { return {databaseIn(folder)}; }
    QString state(const QString& folder) override { return withNamedIdentities(databaseText(databaseIn(folder))); }

private:
    TwoCandidates m_local;
    std::unique_ptr<data::Connection> m_db;
};

// Builds the case, sweeps it, and requires that at least one write point and one power cut were
// reached. A case whose action wrote nothing therefore cannot pass unnoticed.
template <class Case> void sweep()
{
    Case faultCase;
    const SweepCount count = sweepFaults(faultCase);
    EXPECT_GT(count.points[size_t(FaultCall::Write)], 0);
    EXPECT_GT(count.powerCuts, 0);
}

} // namespace

// Each test builds its own case inside sweep, so fixtures are made again for every test.
TEST(FaultInjection, ImportWithReplace)
{
    sweep<ImportWithReplace>();
}

TEST(FaultInjection, Export)
{
    sweep<Export>();
}

TEST(FaultInjection, EditorSaveOfAFullDossier)
{
    sweep<DossierSave>();
}

TEST(FaultInjection, SettingsAppliedToAllCandidates)
{
    sweep<SettingsApply>();
}

TEST(FaultInjection, Backup)
{
    sweep<DatedBackup>();
}

TEST(FaultInjection, Restore)
{
    sweep<Restore>();
}

TEST(FaultInjection, StartUpRepairOfSharedIdentities)
{
    sweep<SharedIdentityRepair>();
}
