#include "achievements_tab.h"

#include "checks/achievements_document.h"
#include "core/error.h"
#include "core/files.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/transaction.h"
#include "office/editing_session.h"
#include "office/office_process.h"
#include "printing/print_templates.h"
#include "widgets/message_box.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

office::ClosePolicy closePolicy()
{
    return {checks::exceedsAchievementsLimits, checks::kAchievementsPageLimit};
}

QString overLimitText(int pages, int characters)
{
    return QStringLiteral("主要成就与贡献不得超过4页3000字，您已经写了%1页%2字，系统无法保存，请您继续修改。")
        .arg(pages)
        .arg(characters);
}

// The user's own data folder (the program's, beside its working database): what must outlive
// a crash and stay with the user, and where the dossier checks look for the stored measures.
QString ownDataFolder()
{
    const QString folder = data::userDataFolder();
    if (folder.isEmpty())
        throw Error(QStringLiteral("找不到用户数据文件夹"));
    return folder;
}

// Created readable by the owner only: the copies hold personal data.
QString ownerOnlyFolder(const QString& path)
{
    if (!files::makeOwnerOnlyFolder(path))
        throw Error(QStringLiteral("无法创建文件夹 %1").arg(path));
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取文档 %1：%2").arg(path, file.errorString()));
    return file.readAll();
}

// The counts of stored documents, kept in the user's data folder beside the working copies.
checks::StoredDocumentMeasures storedMeasures()
{
    ownDataFolder();
    return checks::StoredDocumentMeasures(checks::StoredDocumentMeasures::defaultPath());
}

// A document finished as an accepted close finishes it, from a copy: the source stays as
// it is whatever happens.
struct FinishedCopy {
    office::FinishedDocument measures;
    QByteArray bytes;
};

FinishedCopy finishCopy(const QString& source)
{
    office::OfficeProcess::shared().start();
    const files::ScopedFile copy(files::createTemporaryFile(QStringLiteral(".doc"), readFile(source)));
    FinishedCopy finished;
    finished.measures = office::EditingSession::finishFile(copy.path(), closePolicy());
    if (!finished.measures.refused)
        finished.bytes = readFile(copy.path());
    return finished;
}

} // namespace

AchievementsTab::AchievementsTab(QWidget* parent) : BaseTab(parent)
{
    m_extraInfoSource = new DataSource(nullptr, this);
    m_extraInfoSource->setObjectName(sourceNameFor(QStringLiteral("ExtraInfo")));
    m_candidateSource = new DataSource(nullptr, this);
    m_candidateSource->setObjectName(sourceNameFor(QStringLiteral("Candidate")));

    QLabel* note
        = centredLabel(QStringLiteral("点击按钮使用文字处理软件（LibreOffice Writer）填写，在工程科技方面的主要成就和"
                                      "贡献，填写完毕直接关闭文字处理软件即可"),
                       this);
    QLabel* limits = centredLabel(QStringLiteral("（限填写4页且不得超过3000字，否则无法保存）"), this);
    m_editButton = new QPushButton(QStringLiteral("单击此按钮编辑“主要成就和贡献”"), this);
    m_editButton->setObjectName(QStringLiteral("editButton"));
    auto* clearButton = new QPushButton(QStringLiteral("清空当前文档"), this);
    clearButton->setObjectName(QStringLiteral("clearButton"));
    m_countLabel = centredLabel(QString(), this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(note);
    layout->addWidget(limits);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_editButton);
    buttons->addWidget(clearButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(m_countLabel);
    layout->addStretch(2);

    // Saves the working copy now and then, so a crash of the word processor loses little.
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setObjectName(QStringLiteral("autoSaveTimer"));
    m_autoSaveTimer->setInterval(60000);
    // Notices soon when the word processor is gone, which sends no word of it.
    m_officeWatch = new QTimer(this);
    m_officeWatch->setInterval(3000);

    connect(m_editButton, &QPushButton::clicked, this, [this] { runGuarded([this] { editDocument(); }); });
    connect(clearButton, &QPushButton::clicked, this, [this] { runGuarded([this] { clearDocument(); }); });
    connect(m_autoSaveTimer, &QTimer::timeout, this, &AchievementsTab::saveProgress);
    connect(m_officeWatch, &QTimer::timeout, this, &AchievementsTab::checkOffice);
}

AchievementsTab::~AchievementsTab()
{
    // Nobody asked what to do with the document: its latest state waits in the working copy.
    if (m_session && m_session->isOpen()) {
        try {
            m_session->save();
        } catch (const office::OfficeError&) {
            // The copy keeps the last save.
        }
        m_session->discard();
    }
    m_session.reset();
}

void AchievementsTab::setUp(const std::vector<DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("主要成就"));
    runGuarded([this] {
        if (QFileInfo::exists(workingCopyPath()) && offerRecovery() == Recovery::EditFurther)
            startEditing(true);
    });
}

void AchievementsTab::activate()
{
    BaseTab::activate();
    if (!m_session && m_countLabel->text().isEmpty())
        runGuarded([this] { showStoredCount(); });
}

QString AchievementsTab::candidateIdentity() const
{
    const DataSet* record = m_candidateSource->dataSet();
    if (!record)
        throw Error(QStringLiteral("候选人信息没有打开"));
    return checks::documentIdentity(record->field(QStringLiteral("候选人UUID")).asString(),
                                    record->field(QStringLiteral("ID")).asInteger());
}

QString AchievementsTab::documentTitle() const
{
    const DataSet* record = m_candidateSource->dataSet();
    const QString name = record ? record->field(QStringLiteral("姓名")).asString().trimmed() : QString();
    return name.isEmpty() ? QStringLiteral("主要成就和贡献") : name + QStringLiteral("的主要成就和贡献");
}

QString AchievementsTab::workingCopyPath() const
{
    const QString folder = ownerOnlyFolder(ownDataFolder() + QStringLiteral("/成就草稿"));
    return folder + QLatin1Char('/') + candidateIdentity() + QStringLiteral(".doc");
}

AchievementsTab::Recovery AchievementsTab::offerRecovery()
{
    const QString copy = workingCopyPath();
    const QString when = QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    if (!askYesNo(QStringLiteral("发现 %1 未存入的主要成就和贡献文档，是否恢复？").arg(when), MessageIcon::Question)) {
        QFile::remove(copy);
        return Recovery::Gone;
    }
    try {
        const FinishedCopy finished = finishCopy(copy);
        if (finished.measures.refused) {
            showMessage(overLimitText(finished.measures.pages, finished.measures.characters), MessageIcon::Error);
            return Recovery::EditFurther;
        }
        storeInDossier(finished.bytes, finished.measures.writtenPages, finished.measures.characters);
    } catch (const std::exception& e) {
        showMessage(
            QStringLiteral("无法恢复主要成就和贡献文档：%1\n文档仍保留在 %2。").arg(QString::fromUtf8(e.what()), copy),
            MessageIcon::Error);
        return Recovery::Kept;
    }
    QFile::remove(copy);
    return Recovery::Gone;
}

void AchievementsTab::editDocument()
{
    if (m_session)
        return;
    bool fromWorkingCopy = false;
    try {
        if (QFileInfo::exists(workingCopyPath())) {
            const Recovery recovery = offerRecovery();
            if (recovery == Recovery::Kept)
                return;
            fromWorkingCopy = recovery == Recovery::EditFurther;
        }
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
        return;
    }
    startEditing(fromWorkingCopy);
}

void AchievementsTab::startEditing(bool fromWorkingCopy)
{
    m_editButton->setEnabled(false);
    m_closeFailed = false;
    bool stored = fromWorkingCopy;
    try {
        m_workingFile = workingCopyPath();
        if (!fromWorkingCopy) {
            const QByteArray bytes = m_extraInfoSource->dataSet()->field(checks::kAchievementsDocumentColumn).asBytes();
            stored = !bytes.isEmpty();
            // Also when there is nothing yet: LibreOffice keeps the permissions of a file it saves over.
            files::writeOwnerOnlyFile(m_workingFile, bytes);
        }
    } catch (const std::exception& e) {
        m_workingFile.clear();
        m_editButton->setEnabled(true);
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
        return;
    }

    try {
        office::OfficeProcess::shared().start();
    } catch (const office::OfficeError& e) {
        // Without a word processor there is nothing to edit with until the editor opens again.
        endSession(fromWorkingCopy);
        m_editButton->setEnabled(true);
        showMessage(e.message(), MessageIcon::Error);
        return;
    }

    try {
        if (stored) {
            m_session = office::EditingSession::open(m_workingFile, closePolicy());
            // The padding of the last close would push the next line onto page 5; the close
            // adds it again.
            if (m_session->removeTrailingPadding() > 0)
                m_session->save();
        } else {
            const QString templateCopy = printing::extractPrintTemplate(
                *DataModule::shared().connection(), QStringLiteral("提名书主要成就"), QStringLiteral(".dot"));
            try {
                m_session = office::EditingSession::open(templateCopy, closePolicy());
            } catch (...) {
                QFile::remove(templateCopy);
                throw;
            }
            QFile::remove(templateCopy);
            m_session->saveAs(m_workingFile);
        }
        // Chinese text is never checked against an English dictionary, and the window names
        // the candidate rather than the working file.
        m_session->setLanguage(QStringLiteral("zh-CN"));
        m_session->setTitle(documentTitle());
        connect(m_session.get(), &office::EditingSession::closeRefused, this, &AchievementsTab::reportRefusedClose);
        connect(m_session.get(), &office::EditingSession::closed, this, &AchievementsTab::showFinalCount);
        connect(m_session.get(), &office::EditingSession::failed, this, &AchievementsTab::reportCloseFailure);
        connect(m_session.get(), &office::EditingSession::finished, this, &AchievementsTab::storeEditedDocument);
        m_session->show();
        m_session->bringToFront();
        m_autoSaveTimer->start();
        m_officeWatch->start();
    } catch (const std::exception& e) {
        if (m_session)
            m_session->discard();
        endSession(fromWorkingCopy);
        m_editButton->setEnabled(true);
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
}

void AchievementsTab::saveProgress()
{
    if (!m_session || !m_session->isOpen())
        return;
    try {
        m_characterCount = m_session->characterCount();
        m_pageCount = m_session->pageCount();
        showCount();
        m_session->save();
    } catch (const office::OfficeError&) {
        // Either the user is closing the document right now (the close measures and saves
        // itself), or the word processor is gone.
        checkOffice();
    }
}

void AchievementsTab::checkOffice()
{
    if (m_session && m_session->isOpen() && !m_session->officeResponds())
        reportLostOffice();
}

void AchievementsTab::reportLostOffice()
{
    const QString copy = m_workingFile;
    if (m_session)
        m_session->discard();
    endSession(true);
    m_editButton->setEnabled(true);
    showMessage(QStringLiteral("文字处理软件意外退出，正在编辑的主要成就和贡献文档没有存入。\n"
                               "最后保存的内容保留在 %1，再次编辑或下次打开该候选人时可以恢复。")
                    .arg(copy),
                MessageIcon::Error);
}

bool AchievementsTab::canLeave()
{
    if (!m_session || !m_session->isOpen())
        return true;
    const MessageResult answer = showMessage(
        QStringLiteral("主要成就和贡献文档还在文字处理软件中打开，是否把其中现在的内容（包括还没有保存的修改）"
                       "存入候选人信息？\n选“取消”回到文档继续编辑。"),
        MessageIcon::Warning, MessageButtons::YesNoCancel);
    if (answer == MessageResult::Cancel) {
        returnToDocument();
        return false;
    }
    if (answer != MessageResult::Yes) {
        m_session->discard();
        endSession(false);
        return true;
    }
    const QString copy = m_workingFile;
    try {
        // What the user sees in the word processor now, also what was typed since its last save.
        m_session->save();
        const FinishedCopy finished = finishCopy(m_workingFile);
        if (finished.measures.refused) {
            showMessage(overLimitText(finished.measures.pages, finished.measures.characters)
                            + QStringLiteral("\n请在文字处理软件中删减后再离开。"),
                        MessageIcon::Error);
            returnToDocument();
            return false;
        }
        // The editor goes without its pending changes being asked about again: the document
        // is written on its own, in one transaction.
        Connection& db = *DataModule::shared().connection();
        const DataSet* candidate = m_candidateSource->dataSet();
        const Params values{{QStringLiteral("id"), candidate->field(QStringLiteral("ID")).value()},
                            {QStringLiteral("uuid"), candidate->field(QStringLiteral("候选人UUID")).value()},
                            {QStringLiteral("year"), candidate->field(QStringLiteral("增选年度")).value()},
                            {QStringLiteral("now"), QDateTime::currentDateTime()},
                            {QStringLiteral("document"), finished.bytes}};
        Transaction transaction(db);
        if (db.execute(QStringLiteral("UPDATE 候选人补充信息 SET 主要成就文档 = :document, 修改时间 = :now "
                                      "WHERE 候选人ID = :id"),
                       values)
            == 0)
            db.execute(QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 候选人UUID, 增选年度, 创建时间, 修改时间, "
                                      "主要成就文档) VALUES (:id, :uuid, :year, :now, :now, :document)"),
                       values);
        transaction.commit();
        storedMeasures().remember(candidateIdentity(), finished.bytes,
                                  {finished.measures.writtenPages, finished.measures.characters});
    } catch (const std::exception& e) {
        m_session->discard();
        endSession(true);
        showMessage(QStringLiteral("主要成就和贡献文档没有存入：%1\n文档仍保留在 %2，下次打开该候选人时可以恢复。")
                        .arg(QString::fromUtf8(e.what()), copy),
                    MessageIcon::Error);
        return true;
    }
    m_session->discard();
    endSession(false);
    return true;
}

void AchievementsTab::clearDocument()
{
    if (!askYesNo(QStringLiteral("您确定要清空已经填写的主要成就与贡献文档吗？"), MessageIcon::Question))
        return;
    DataSet* extra = m_extraInfoSource->dataSet();
    extra->edit();
    extra->field(checks::kAchievementsDocumentColumn).clear();
    extra->submit();
    m_countLabel->clear();
}

void AchievementsTab::returnToDocument()
{
    try {
        m_session->bringToFront();
    } catch (const office::OfficeError&) {
        // The office's watch tells soon if it is gone.
    }
}

void AchievementsTab::showCount()
{
    // The pages the user wrote: the padding to four pages that storing adds is no part of
    // the limit, and a count of 4 would read as the limit reached.
    QString text = QStringLiteral("当前字数（不含空格）：%1，当前页数：%2").arg(m_characterCount).arg(m_pageCount);
    if (m_pageCount < checks::kAchievementsPageLimit)
        text += QStringLiteral("（保存时补足%1页）").arg(checks::kAchievementsPageLimit);
    m_countLabel->setText(text);
}

void AchievementsTab::showStoredCount()
{
    const QByteArray bytes = m_extraInfoSource->dataSet()->field(checks::kAchievementsDocumentColumn).asBytes();
    if (bytes.isEmpty())
        return;
    if (const auto measures = storedMeasures().recall(candidateIdentity(), bytes)) {
        m_pageCount = measures->pages;
        m_characterCount = measures->characters;
        showCount();
    }
}

void AchievementsTab::reportRefusedClose(int pages, int characters)
{
    // The user is in the word processor, the program maybe minimised: it comes back for the
    // message and stays in view, so that it does not seem to have gone (the document stays
    // open in the word processor for more editing).
    QWidget* main = window();
    if (main && main->isVisible()) {
        // Un-minimised only: a maximised window comes back maximised.
        main->setWindowState(main->windowState() & ~Qt::WindowMinimized);
        main->show();
        main->raise();
        main->activateWindow();
    }
    showMessage(overLimitText(pages, characters), MessageIcon::Error);
}

void AchievementsTab::showFinalCount(int /*pages*/, int characters, int writtenPages)
{
    m_characterCount = characters;
    m_pageCount = writtenPages;
    showCount();
}

void AchievementsTab::reportCloseFailure(const QString& message)
{
    m_closeFailed = true;
    showMessage(QStringLiteral(
                    "关闭主要成就和贡献文档时出错：%1\n最后保存的内容保留在 %2，再次编辑或下次打开该候选人时可以恢复。")
                    .arg(message, m_workingFile),
                MessageIcon::Error);
}

void AchievementsTab::storeEditedDocument()
{
    m_autoSaveTimer->stop();
    m_officeWatch->stop();
    // A close that failed half-way leaves a document that was not measured or padded: the
    // working copy stays to be offered back instead.
    bool stored = false;
    if (!m_closeFailed) {
        stored = runGuarded([this] { storeInDossier(readFile(m_workingFile), m_pageCount, m_characterCount); });
    }
    endSession(!stored);
    m_editButton->setEnabled(true);
}

void AchievementsTab::storeInDossier(const QByteArray& bytes, int pages, int characters)
{
    DataSet* extra = m_extraInfoSource->dataSet();
    extra->edit(); // a missing supplementary row is inserted
    extra->field(checks::kAchievementsDocumentColumn).setValue(bytes);
    extra->submit();
    m_characterCount = characters;
    m_pageCount = pages;
    showCount();
    storedMeasures().remember(candidateIdentity(), bytes, {pages, characters});
}

void AchievementsTab::endSession(bool keepWorkingCopy)
{
    m_autoSaveTimer->stop();
    m_officeWatch->stop();
    // finished() may be what brought us here: the session goes once its signal returned.
    // News it had already posted is not for us any more.
    if (m_session) {
        m_session->disconnect(this);
        m_session.release()->deleteLater();
    }
    if (!keepWorkingCopy && !m_workingFile.isEmpty())
        QFile::remove(m_workingFile);
    m_workingFile.clear();
}

} // namespace qvr
