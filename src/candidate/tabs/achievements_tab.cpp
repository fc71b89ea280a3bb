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
    DSExtraInfo = new DataSource(nullptr, this);
    DSExtraInfo->setObjectName(QStringLiteral("DSExtraInfo"));

    LblNote = centredLabel(
        QStringLiteral("点击按钮使用Word填写，在工程科技方面的主要成就和贡献，填写完毕直接关闭Word即可"), this);
    LblHint = centredLabel(QStringLiteral("（限填写4页且不得超过3000字，否则无法保存）"), this);
    BtnEdit = new QPushButton(QStringLiteral("单击此按钮编辑“主要成就和贡献”"), this);
    BtnEdit->setObjectName(QStringLiteral("BtnEdit"));
    BtnClear = new QPushButton(QStringLiteral("清空当前文档"), this);
    BtnClear->setObjectName(QStringLiteral("BtnClear"));
    LblCount = centredLabel(QString(), this);
    LblCount->setObjectName(QStringLiteral("LblCount"));

    auto* layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(LblNote);
    layout->addWidget(LblHint);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnEdit);
    buttons->addWidget(BtnClear);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(LblCount);
    layout->addStretch(2);

    // Saves the working file now and then, so a crash of the word processor loses little.
    Timer1 = new QTimer(this);
    Timer1->setInterval(60000);

    connect(BtnEdit, &QPushButton::clicked, this, [this] { runGuarded([this] { BtnEditClick(); }); });
    connect(BtnClear, &QPushButton::clicked, this, [this] { runGuarded([this] { BtnClearClick(); }); });
    connect(Timer1, &QTimer::timeout, this, &AchievementsTab::Timer1Timer);
}

AchievementsTab::~AchievementsTab()
{
    if (FSession)
        FSession->discard();
    FSession.reset();
    if (!DocFile.isEmpty())
        QFile::remove(DocFile);
}

void AchievementsTab::setUp(const std::vector<DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("主要成就");
}

void AchievementsTab::BtnEditClick()
{
    BtnEdit->setEnabled(false);
    bool stored = false;
    try {
        DocFile = makeTempFileName(QStringLiteral(".doc"));
        const QByteArray bytes = DSExtraInfo->dataSet()->fieldByName(QString::fromUtf8(kDocumentField)).asBytes();
        stored = !bytes.isEmpty();
        // Also when there is nothing yet: LibreOffice keeps the permissions of a file it saves over.
        writeOwnerOnlyFile(DocFile, bytes);
    } catch (const std::exception& e) {
        DocFile.clear();
        BtnEdit->setEnabled(true);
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
        office::ClosePolicy policy{
            [](int pages, int characters) { return characters > kMaxCharacters || pages > kMaxPages; }, kMaxPages};
        if (stored) {
            FSession = office::EditingSession::open(DocFile, std::move(policy));
        } else {
            const QString templateCopy = printing::extractPrintTemplate(
                *DataModule::shared().connection(), QStringLiteral("提名书主要成就"), QStringLiteral(".dot"));
            try {
                FSession = office::EditingSession::open(templateCopy, std::move(policy));
            } catch (...) {
                QFile::remove(templateCopy);
                throw;
            }
            QFile::remove(templateCopy);
            FSession->saveAs(DocFile);
        }
        connect(FSession.get(), &office::EditingSession::closeRefused, this, &AchievementsTab::closeRefused);
        connect(FSession.get(), &office::EditingSession::closed, this, &AchievementsTab::closed);
        connect(FSession.get(), &office::EditingSession::failed, this,
                [](const QString& message) { showMessage(message, MessageIcon::Error); });
        connect(FSession.get(), &office::EditingSession::finished, this, &AchievementsTab::editingFinished);
        FSession->show();
        FSession->bringToFront();
        Timer1->start();
    } catch (const std::exception& e) {
        endSession();
        BtnEdit->setEnabled(true);
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
}

void AchievementsTab::Timer1Timer()
{
    if (!FSession || !FSession->isOpen())
        return;
    try {
        CharCount = FSession->characterCount();
        PageCount = FSession->pageCount();
        showCount();
        FSession->save();
    } catch (const office::OfficeError&) {
        // The user is closing the document right now; the close measures and saves itself.
    }
}

void AchievementsTab::BtnClearClick()
{
    if (!askYesNo(QStringLiteral("您确定要清空已经填写的主要成就与贡献文档吗？"), MessageIcon::Question))
        return;
    DataSet* extra = DSExtraInfo->dataSet();
    extra->edit();
    extra->fieldByName(QString::fromUtf8(kDocumentField)).clear();
    extra->post();
    LblCount->clear();
}

void AchievementsTab::showCount()
{
    LblCount->setText(QStringLiteral("当前字数（不含空格）：%1，当前页数：%2").arg(CharCount).arg(PageCount));
}

void AchievementsTab::closeRefused(int pages, int characters)
{
    // The user is in the word processor: bring the program up for the message, then out of
    // the way again so the document is in view. The editor is never shown under test.
    QWidget* main = window();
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

void AchievementsTab::closed(int pages, int characters)
{
    CharCount = characters;
    PageCount = pages;
    showCount();
}

void AchievementsTab::editingFinished()
{
    Timer1->stop();
    runGuarded([this] {
        QFile file(DocFile);
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(
                QStringLiteral("无法读取文档 %1：%2").arg(DocFile, file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        file.close();
        DataSet* extra = DSExtraInfo->dataSet();
        extra->edit(); // a missing supplementary row is inserted
        extra->fieldByName(QString::fromUtf8(kDocumentField)).setValue(bytes);
        extra->post();
    });
    endSession();
    BtnEdit->setEnabled(true);
}

void AchievementsTab::endSession()
{
    Timer1->stop();
    // finished() may be what brought us here: the session goes once its signal returned.
    if (FSession)
        FSession.release()->deleteLater();
    if (!DocFile.isEmpty())
        QFile::remove(DocFile);
    DocFile.clear();
}

} // namespace qvr
