/*
 * A tab that edits the ExtraInfo row's 主要成就文档 document in an external word processor and stores
 * the result back in that field. editDocument writes the stored bytes, or a copy of the print
 * template, to a temporary working file, starts the shared office process, and opens an
 * EditingSession whose close policy tests for more than 4 pages or 3000 characters. While the
 * session is open, a one-minute timer saves the file and refreshes the counts. When the session
 * finishes, storeEditedDocument reads the file into the field, and endSession stops the timer,
 * schedules the session's deletion and removes the file. m_session, m_workingFile and the edit
 * button's enabled state carry the state between these steps.
 */
#include "achievements_tab.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/data_module.h"
#include "printing/office/editing_session.h"
#include "printing/office/office_process.h"
#include "printing/print_templates.h"
#include "shell/system_helpers.h"
#include "widgets/message_box.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

// These limits must stay in step with the figures written in the limits label and in
// reportRefusedClose's message.
constexpr int kMaxPages = 4;
constexpr int kMaxCharacters = 3000;
const char* const kDocumentField = "主要成就文档";

QLabel* centredLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

AchievementsTab::AchievementsTab(QWidget* parent) : BaseTab(parent)
{
    // Created without a dataset; a dataset must be in place before either button fires or the
    // session finishes, because editDocument, clearDocument and storeEditedDocument all
    // dereference it.
    m_extraInfoSource = new DataSource(nullptr, this);
    m_extraInfoSource->setObjectName(sourceNameFor(QStringLiteral("ExtraInfo")));

    QLabel* note = centredLabel(
        QStringLiteral("点击按钮使用Word填写，在工程科技方面的主要成就和贡献，填写完毕直接关闭Word即可"), this);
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

    // Saves the working file now and then, so a crash of the word processor loses little.
    m_autoSaveTimer = new QTimer(this);
    m_autoSaveTimer->setObjectName(QStringLiteral("autoSaveTimer"));
    // One minute. The timer is started only once a session is shown, and it is stopped in
    // storeEditedDocument and endSession.
    m_autoSaveTimer->setInterval(60000);

    connect(m_editButton, &QPushButton::clicked, this, [this] { runGuarded([this] { editDocument(); }); });
    connect(clearButton, &QPushButton::clicked, this, [this] { runGuarded([this] { clearDocument(); }); });
    connect(m_autoSaveTimer, &QTimer::timeout, this, &AchievementsTab::saveProgress);
}

// A live session is discarded rather than stored and the working file is removed, so edits that
// never reached finished() are not written into the field.
AchievementsTab::~AchievementsTab()
{
    if (m_session)
        m_session->discard();
    m_session.reset();
    if (!m_workingFile.isEmpty())
        QFile::remove(m_workingFile);
}

void AchievementsTab::setUp(const std::vector<DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("主要成就"));
}

void AchievementsTab::editDocument()
{
    // The button stays disabled for the whole edit. It is enabled again on each failure path
    // except a failed office start, and after the document is stored.
    m_editButton->setEnabled(false);
    bool stored = false;
    try {
        m_workingFile = makeTempFileName(QStringLiteral(".doc"));
        const QByteArray bytes = m_extraInfoSource->dataSet()->fieldByName(QString::fromUtf8(kDocumentField)).asBytes();
        // `stored` decides below whether the session opens the working file itself or starts from
        // a fresh copy of the template.
        stored = !bytes.isEmpty();
        // Also when there is nothing yet: LibreOffice keeps the permissions of a file it saves over.
        writeOwnerOnlyFile(m_workingFile, bytes);
    } catch (const std::exception& e) {
        // Clearing the name means neither endSession nor the destructor will try to remove a
        // working file.
        m_workingFile.clear();
        m_editButton->setEnabled(true);
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
        return;
    }

    try {
        office::OfficeProcess::shared().start();
    } catch (const office::OfficeError& e) {
        // Without a word processor there is nothing to edit with until the editor opens again.
        endSession();
        showMessage(e.message(), MessageIcon::Error);
        return;
    }

    try {
        // The test is true above either limit. Example: 2 pages with 3001 characters gives true,
        // while 4 pages with 3000 characters gives false.
        office::ClosePolicy policy{
            [](int pages, int characters) { return characters > kMaxCharacters || pages > kMaxPages; }, kMaxPages};
        if (stored) {
            m_session = office::EditingSession::open(m_workingFile, std::move(policy));
        } else {
            // The template copy is removed whether the session opens or throws. saveAs then moves
            // the session onto the working file, which later saves and storeEditedDocument use.
            const QString templateCopy = printing::extractPrintTemplate(
                *DataModule::shared().connection(), QStringLiteral("提名书主要成就"), QStringLiteral(".dot"));
            try {
                m_session = office::EditingSession::open(templateCopy, std::move(policy));
            } catch (...) {
                QFile::remove(templateCopy);
                throw;
            }
            QFile::remove(templateCopy);
            m_session->saveAs(m_workingFile);
        }
        // A refused close brings up the limit message, a close shows the final counts, and
        // finished() stores the file and ends the session.
        connect(m_session.get(), &office::EditingSession::closeRefused, this, &AchievementsTab::reportRefusedClose);
        connect(m_session.get(), &office::EditingSession::closed, this, &AchievementsTab::showFinalCount);
        connect(m_session.get(), &office::EditingSession::failed, this,
                [](const QString& message) { showMessage(message, MessageIcon::Error); });
        connect(m_session.get(), &office::EditingSession::finished, this, &AchievementsTab::storeEditedDocument);
        m_session->show();
        m_session->bringToFront();
        m_autoSaveTimer->start();
    } catch (const std::exception& e) {
        // On any std::exception from the template, the session or saveAs, the working file is
        // removed and the button is enabled again.
        endSession();
        m_editButton->setEnabled(true);
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
}

void AchievementsTab::saveProgress()
{
    // Timer ticks that arrive after the session has closed do nothing.
    if (!m_session || !m_session->isOpen())
        return;
    try {
        // The counts are taken and shown before the save, so the label is refreshed even when the
        // save throws.
        m_characterCount = m_session->characterCount();
        m_pageCount = m_session->pageCount();
        showCount();
        m_session->save();
    } catch (const office::OfficeError&) {
        // The user is closing the document right now; the close measures and saves itself.
    }
}

void AchievementsTab::clearDocument()
{
    if (!askYesNo(QStringLiteral("您确定要清空已经填写的主要成就与贡献文档吗？"), MessageIcon::Question))
        return;
    DataSet* extra = m_extraInfoSource->dataSet();
    extra->edit();
    extra->fieldByName(QString::fromUtf8(kDocumentField)).clear();
    extra->post();
    m_countLabel->clear();
}

void AchievementsTab::showCount()
{
    m_countLabel->setText(
        QStringLiteral("当前字数（不含空格）：%1，当前页数：%2").arg(m_characterCount).arg(m_pageCount));
}

void AchievementsTab::reportRefusedClose(int pages, int characters)
{
    // The user is in the word processor: bring the program up for the message, then out of
    // the way again so the document is in view. The editor is never shown under test.
    QWidget* main = window();
    // Only a visible main window is raised and minimised again; otherwise the message is shown
    // alone.
    const bool restore = main && main->isVisible();
    if (restore) {
        main->showNormal();
        main->raise();
        main->activateWindow();
    }
    showMessage(QStringLiteral("主要成就与贡献不得超过4页3000字，您已经写了%1页%2字，系统无法保存，请您继续修改。")
                    .arg(pages)
                    .arg(characters),
                MessageIcon::Error);
    if (restore)
        main->showMinimized();
}

void AchievementsTab::showFinalCount(int pages, int characters)
{
    m_characterCount = characters;
    m_pageCount = pages;
    showCount();
}

void AchievementsTab::storeEditedDocument()
{
    // The timer is stopped first, so no autosave runs while the file is being read back.
    m_autoSaveTimer->stop();
    runGuarded([this] {
        QFile file(m_workingFile);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("无法读取文档 %1：%2").arg(m_workingFile, file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        file.close();
        DataSet* extra = m_extraInfoSource->dataSet();
        extra->edit(); // a missing supplementary row is inserted
        extra->fieldByName(QString::fromUtf8(kDocumentField)).setValue(bytes);
        extra->post();
    });
    // endSession runs whether or not the read and post succeeded, and it removes the working file.
    endSession();
    m_editButton->setEnabled(true);
}

void AchievementsTab::endSession()
{
    m_autoSaveTimer->stop();
    // finished() may be what brought us here: the session goes once its signal returned.
    if (m_session)
        m_session.release()->deleteLater();
    // The file is removed only after its bytes have been read into the field.
    if (!m_workingFile.isEmpty())
        QFile::remove(m_workingFile);
    m_workingFile.clear();
}

} // namespace qvr
