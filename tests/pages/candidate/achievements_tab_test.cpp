/*
 * Tests for the achievements tab of the candidate editor, which edits the candidate's achievements
 * document in LibreOffice through a working copy on disk and stores it as Word 97 bytes in the
 * ExtraInfo dataset. AchievementsTabTest gives each test its own user data folder and its own
 * template, and records every message box while answering it from queued answers. It covers page
 * and character limits, the four-page padding, clearing, documents with macros, and closing the
 * main window mid-edit. AchievementsChild runs as a separate process launched by ChildRun, which
 * reads the child's OFFICE and EDITING lines so it can kill the child or its office and then test
 * recovery. AchievementsHeading checks how the stored document prints.
 */
#include "core/files.h"
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "data/engine/field.h"
#include "office/editing_session.h"
#include "office/macro_document.h"
#include "office/office_process.h"
#include "office/word_document.h"
#include "pages/candidate/tabs/achievements_tab.h"
#include "pages/page_table.h"
#include "printing/print_templates.h"
#include "printing/printing_fixture.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "support/candidate_fixture.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <sys/types.h>
#include <unistd.h>

using namespace qvr;
using namespace qvr::testing;
using qvr::office::WordDocument;
using qvr::widgets::MessageButtons;
using qvr::widgets::MessageIcon;
using qvr::widgets::MessageResult;

namespace {

// The ExtraInfo field that holds the document bytes, read and written in memory by storedDocument
// and storeDocument rather than in the database.
const QString kField = QStringLiteral("主要成就文档");
const QString kTemplateText = QStringLiteral("主要成就模板");
// Compared whole against the box shown when the main window closes during editing, so any change
// to the tab's wording must be made here as well.
const QString kLeaveQuestion
    = QStringLiteral("主要成就和贡献文档还在文字处理软件中打开，是否把其中现在的内容（包括还没有保存的修改）"
                     "存入候选人信息？\n选“取消”回到文档继续编辑。");

// The expected recovery prompt, built from the working copy's modification time to the minute;
// tests read that time before reopening, because recovering or declining deletes the file.
QString recoveryQuestion(const QDateTime& when)
{
    return QStringLiteral("发现 %1 未存入的主要成就和贡献文档，是否恢复？")
        .arg(when.toString(QStringLiteral("yyyy/MM/dd HH:mm")));
}

// The text and pages of Word 97 bytes, read back through LibreOffice.
struct ReadBack {
    QString text;
    int pages = 0;
};

// Writes the bytes to a temporary .doc and opens it with WordDocument. If the file cannot be
// written it returns empty text and zero pages, so the caller's comparison fails instead of
// crashing. Trimming drops the blank lines the padding adds.
ReadBack readBack(const QByteArray& bytes)
{
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("back.doc")));
    if (!copy.open(QIODevice::WriteOnly))
        return {};
    copy.write(bytes);
    copy.close();
    // Declared after dir and copy, so it is destroyed first and the document is closed before the
    // temporary folder goes.
    WordDocument back = WordDocument::open(copy.fileName());
    return {back.text().trimmed(), back.pageCount()};
}

// The count under the buttons: the pages the user wrote, and the padding a shorter document
// gets when it is stored.
QString countText(int characters, int pages)
{
    return QStringLiteral("当前字数（不含空格）：%1，当前页数：%2").arg(characters).arg(pages)
        + (pages < 4 ? QStringLiteral("（保存时补足4页）") : QString());
}

// Returns empty bytes for a missing or unreadable file, so a failed save shows up as a mismatch in
// the assertions.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Word 97 documents made once for the whole program: a template with one line, a blank one.
struct Documents {
    QByteArray templateDoc;
    QByteArray blankDoc;
};

// Built on first use and kept for the rest of the program, so LibreOffice runs this setup once.
// The same document is saved before and after the line is appended: blankDoc has no text and
// templateDoc holds only kTemplateText.
const Documents& documents()
{
    static const Documents made = [] {
        QTemporaryDir dir;
        WordDocument doc = WordDocument::create();
        doc.saveAs(dir.filePath(QStringLiteral("blank.doc")));
        doc.appendText(kTemplateText);
        doc.saveAs(dir.filePath(QStringLiteral("template.doc")));
        doc.close();
        // The bytes are copied out before the lambda returns, while the temporary folder still
        // exists.
        return Documents{readAll(dir.filePath(QStringLiteral("template.doc"))),
                         readAll(dir.filePath(QStringLiteral("blank.doc")))};
    }();
    return made;
}

// Each test starts with the base fixture's editor open on candidateId, with word pointing at its
// achievements tab.
class AchievementsTabTest : public CandidateFixture {
protected:
    // The variable is set before the base SetUp runs, so anything that setup creates already uses
    // this test's folder for working copies.
    void SetUp() override
    {
        // Working copies go to the user's data folder: a folder of this test's own.
        qputenv("XDG_DATA_HOME", QDir(m_dataHome.path()).absolutePath().toLocal8Bit());
        CandidateFixture::SetUp();
        // The template store may still be empty: this test brings its own template.
        dataModule->connection()->execute(
            QStringLiteral("UPDATE 打印模板 SET 内容 = :bytes WHERE 名称 = '提名书主要成就'"),
            {{QStringLiteral("bytes"), documents().templateDoc}});
        // Every box is recorded in shown and icons. Boxes with only Ok are answered Ok without
        // using up a queued answer. Any other box is also recorded in asked and answered first
        // from m_choices, then from the yes/no queue m_answers, and No when both queues are empty.
        widgets::setMessageHook([this](const QString& text, MessageIcon icon, MessageButtons buttons) {
            shown << text;
            icons.push_back(icon);
            if (buttons == MessageButtons::Ok)
                return MessageResult::Ok;
            asked.push_back(buttons);
            if (!m_choices.empty()) {
                const MessageResult choice = m_choices.front();
                m_choices.pop_front();
                return choice;
            }
            // For example, queued answers {true, false} give Yes to the next question and No to
            // the one after it.
            bool yes = !m_answers.empty() && m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return yes ? MessageResult::Yes : MessageResult::No;
        });
        // Each editor has its own tab, so this pointer must be refreshed whenever the editor is
        // reopened, as reopenEditor does.
        word = tab<AchievementsTab>();
        ASSERT_NE(word, nullptr);
    }
    void TearDown() override
    {
        // The base teardown runs first, so the editor and any session end while the data folder
        // variable still points at this test's folder.
        CandidateFixture::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }
    // Opening the editor is also when the tab offers to recover a working copy that was left
    // behind, so tests queue their answer before calling this.
    void reopenEditor()
    {
        openEditor(candidateId);
        word = tab<AchievementsTab>();
    }
    // Reads what save() wrote to the database, whereas storedDocument reads the in-memory dataset
    // that the tab fills as soon as editing ends.
    QByteArray savedDocument()
    {
        return scalar(QStringLiteral("SELECT 主要成就文档 FROM 候选人补充信息 WHERE 候选人ID = :id"),
                      {{QStringLiteral("id"), candidateId}})
            .toByteArray();
    }

    data::ClientDataSet& extra() const { return dataSet(QStringLiteral("ExtraInfo")); }
    QByteArray storedDocument() const { return extra().field(kField).asBytes(); }
    // Puts bytes into the dataset as if the dossier had stored them, without writing to the
    // database.
    void storeDocument(const QByteArray& bytes)
    {
        extra().edit();
        extra().field(kField).setValue(bytes);
        extra().submit();
    }
    // The working file and LibreOffice's lock beside it.
    static bool leftBehind(const QString& docFile)
    {
        const QFileInfo file(docFile);
        return file.exists()
            || QFileInfo::exists(file.dir().filePath(QStringLiteral(".~lock.%1#").arg(file.fileName())));
    }
    // The session's news arrives through the event loop, as it does in the program.
    bool waitForEditingToEnd()
    {
        // The edit button becomes enabled again only after the tab has handled the end of the
        // session. The wait lasts up to 20 seconds.
        return QTest::qWaitFor([this] { return editButton()->isEnabled(); }, 20000);
    }
    // The editor on screen with this tab's sheet current, as a click on its header makes it.
    void showTab()
    {
        editor->resize(1000, 700);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
        sheets->setCurrentIndex(sheets->indexOf(word->parentWidget()));
    }
    QPushButton* editButton() const { return child<QPushButton>(word, "editButton"); }
    QLabel* countLabel() const { return child<QLabel>(word, "countLabel"); }
    QTimer* autoSaveTimer() const { return child<QTimer>(word, "autoSaveTimer"); }

    // Destroyed with the fixture after TearDown, which removes any working copies left inside it.
    QTemporaryDir m_dataHome;
    AchievementsTab* word = nullptr;
    QStringList shown;
    std::vector<MessageIcon> icons;
    // Only the boxes that asked a question, in order, so a test can check which buttons were
    // offered.
    std::vector<MessageButtons> asked;
};

TEST_F(AchievementsTabTest, EditingFromTheTemplateStoresAWordDocumentPaddedToFourPages)
{
    // Nothing stored, so the edit starts from the template installed in SetUp.
    ASSERT_TRUE(storedDocument().isEmpty());
    showTab();
    QTest::mouseClick(editButton(), Qt::LeftButton);
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    const QString docFile = word->workingFile();
    EXPECT_EQ(QFileInfo(docFile).suffix(), QStringLiteral("doc"));
    // Apart from read and write for the owner, no permission bit may be set on the working file.
    EXPECT_EQ(
        QFile::permissions(docFile)
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
        QFileDevice::Permissions());
    EXPECT_FALSE(editButton()->isEnabled());
    // Autosave runs once a minute (60000 ms) for as long as the session is open.
    EXPECT_TRUE(autoSaveTimer()->isActive());
    EXPECT_EQ(autoSaveTimer()->interval(), 60000);
    EXPECT_TRUE(countLabel()->text().isEmpty());
    // The window names the candidate, and Chinese text is never checked as English.
    EXPECT_TRUE(word->session()->title().startsWith(QStringLiteral("测试人的主要成就和贡献")))
        << word->session()->title().toStdString();
    EXPECT_EQ(word->session()->languagesAtEnd(),
              (QPair<QString, QString>(QStringLiteral("zh-CN"), QStringLiteral("zh-CN"))));

    // Does what the autosave timer does: it fills the count, shown at one page and with the
    // padding note.
    word->saveProgress();
    EXPECT_EQ(countLabel()->text(), countText(kTemplateText.size(), 1));
    // The assertion message names these leading bytes as the Word 97 sign. The database check
    // later in this test uses the same bytes.
    EXPECT_TRUE(readAll(docFile).startsWith("\xD0\xCF\x11\xE0")) << "the working file is Word 97";
    EXPECT_TRUE(word->session()->title().startsWith(QStringLiteral("测试人的"))) << "saving keeps the title";

    ASSERT_TRUE(word->session()->requestClose());
    // requestClose only accepts the close. The tab reacts once the event loop delivers the
    // session's news, so the button is still disabled here.
    EXPECT_FALSE(editButton()->isEnabled()) << "done only once the event loop ran";
    ASSERT_TRUE(waitForEditingToEnd());
    // The label counts the pages the user wrote, even though the stored document is padded to
    // four.
    EXPECT_EQ(countLabel()->text(), countText(kTemplateText.size(), 1)) << "the user wrote one page, not four";
    EXPECT_FALSE(autoSaveTimer()->isActive());
    EXPECT_FALSE(leftBehind(docFile));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(saveEnabled());
    // Ending the edit left a pending change in the dataset, and saving writes it to the database.
    save();
    const QByteArray bytes = scalar(QStringLiteral("SELECT 主要成就文档 FROM 候选人补充信息 WHERE 候选人ID = :id"),
                                    {{QStringLiteral("id"), candidateId}})
                                 .toByteArray();
    ASSERT_TRUE(bytes.startsWith("\xD0\xCF\x11\xE0"));
    QTemporaryDir dir;
    QFile copy(dir.filePath(QStringLiteral("back.doc")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();
    WordDocument back = WordDocument::open(copy.fileName());
    EXPECT_EQ(back.text().trimmed(), kTemplateText);
    EXPECT_EQ(back.pageCount(), 4);
    // One more line break pushes the text onto a fifth page, which shows that the padding fills
    // page 4 to its very bottom.
    back.appendText(QStringLiteral("\n"));
    EXPECT_EQ(back.pageCount(), 5) << "padded to the very bottom of page 4";
}

TEST_F(AchievementsTabTest, TheCountLeavesOutBlanksOfEveryKind)
{
    showTab();
    QTest::mouseClick(editButton(), Qt::LeftButton);
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    // Blanks, a tab, the full-width space Chinese paragraphs start with, and line ends.
    word->session()->appendText(QStringLiteral("\n\u3000\u3000中文 字符\tabc\u3000def  末\n"));
    word->saveProgress();
    EXPECT_EQ(countLabel()->text(), countText(int(kTemplateText.size()) + 11, 1));
    // Discards the session without storing anything, so nothing is left open for teardown.
    word->session()->discard();
}

TEST_F(AchievementsTabTest, MoreThanFourPagesOrThreeThousandCharactersKeepTheDocumentOpen)
{
    // Starting from the blank document means the counts cover only what each case types.
    storeDocument(documents().blankDoc);
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    office::EditingSession& session = *word->session();
    // Each case types, tries to close, and if refused undoes its typing, so the cases do not add
    // up. The loop stops at the first case that is accepted.
    const struct {
        const char* what;
        QString typed;
        bool refused;
    } cases[] = {
        {"3001 characters", QString(3001, QChar(u'字')), true},
        {"a fifth page", QStringLiteral("末") + QString(300, QLatin1Char('\n')), true},
        {"3000 characters within four pages", QString(3000, QChar(u'字')), false},
    };
    int written = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session.appendText(c.typed);
        const int characters = session.characterCount();
        written = session.pageCount(true);
        // requestClose returns false on a refusal and true on acceptance.
        EXPECT_EQ(session.requestClose(), !c.refused);
        // The refusal box is not shown during requestClose. It appears only after the events are
        // processed below.
        EXPECT_TRUE(shown.isEmpty()) << "no box from the office's thread";
        if (!c.refused)
            break;
        QCoreApplication::processEvents();
        ASSERT_TRUE(session.isOpen());
        const QString expected
            = QStringLiteral("主要成就与贡献不得超过4页3000字，您已经写了%1页%2字，系统无法保存，请您继续修改。")
                  .arg(session.pageCount(true))
                  .arg(characters);
        EXPECT_EQ(shown, QStringList{expected});
        EXPECT_EQ(icons, std::vector<MessageIcon>{MessageIcon::Error});
        EXPECT_FALSE(editButton()->isEnabled());
        shown.clear();
        icons.clear();
        // Undoes this case's typing, so the next case starts again from the blank text.
        session.undo();
    }
    ASSERT_TRUE(waitForEditingToEnd());
    // written holds the page count of the accepted case, and the characters are exactly the 3000
    // it typed.
    EXPECT_EQ(countLabel()->text(), countText(3000, written));
    EXPECT_TRUE(storedDocument().startsWith("\xD0\xCF\x11\xE0"));
    EXPECT_NE(storedDocument(), documents().blankDoc);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AchievementsTabTest, ARefusedCloseBringsTheMinimisedProgramBackAndLeavesItInView)
{
    storeDocument(documents().blankDoc);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    // The user went over to the word processor, the program out of the way.
    editor->showMinimized();
    ASSERT_TRUE(editor->isMinimized());
    word->session()->appendText(QString(3001, QChar(u'字')));
    EXPECT_FALSE(word->session()->requestClose());
    // The box arrives through the event loop, so the test waits for it before checking the window
    // state.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !shown.isEmpty(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->isMinimized()) << "the program would seem to have gone";
    EXPECT_TRUE(editor->isVisible());
    // The undo brings the text back within the limits, so the next close is accepted and the
    // session ends before teardown.
    word->session()->undo();
    ASSERT_TRUE(word->session()->requestClose());
    ASSERT_TRUE(waitForEditingToEnd());
}

TEST_F(AchievementsTabTest, ClearingAsksFirst)
{
    // These bytes are not a document. Clearing never opens them and only asks, then empties the
    // field.
    storeDocument("stored bytes");
    // Set by hand so the test can see whether clearing empties the label.
    countLabel()->setText(countText(12, 1));
    const QString question = QStringLiteral("您确定要清空已经填写的主要成就与贡献文档吗？");

    answer({false});
    word->clearDocument();
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_EQ(icons, std::vector<MessageIcon>{MessageIcon::Question});
    EXPECT_EQ(storedDocument(), QByteArray("stored bytes"));
    EXPECT_EQ(countLabel()->text(), countText(12, 1));

    answer({true});
    word->clearDocument();
    // After a Yes the field is null rather than holding empty bytes, and the change waits for
    // saving.
    EXPECT_TRUE(extra().field(kField).isNull());
    EXPECT_TRUE(countLabel()->text().isEmpty());
    EXPECT_TRUE(saveEnabled());
}

TEST_F(AchievementsTabTest, StoredMacrosNeverRunAndLeavingTheEditorTakesTheWorkingFileAlong)
{
    // A document whose opening would run Basic that leaves a file behind.
    const QString marker = folder.path(QStringLiteral("macro-ran.txt"));
    // A document whose Basic would write the marker file if it ran when the document opened.
    storeDocument(office::test::macroDocument(marker, QStringLiteral("带宏的文档")));
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    // The five characters are the document's text, which shows it did open even though its macro
    // did not run.
    EXPECT_EQ(word->session()->characterCount(), 5);
    QTest::qWait(300); // room for a load event to fire
    EXPECT_FALSE(QFileInfo::exists(marker));

    const QString docFile = word->workingFile();
    ASSERT_TRUE(QFileInfo::exists(docFile));
    // The first answer leaves the unsaved dossier. The second, No, declines to store the document
    // that is still open.
    answer({true, false}); // leave the unsaved dossier, without the document
    EXPECT_TRUE(editor->canClose());
    // Destroying the editor ends the session, and the working file and its lock go with it.
    editor.reset();
    EXPECT_FALSE(leftBehind(docFile));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST_F(AchievementsTabTest, ReEditingStartsWithoutThePaddingAndPadsAgainAtTheEnd)
{
    // The first edit starts from the template and is closed at once, so the stored version is
    // padded to four pages.
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(word->session()->requestClose());
    ASSERT_TRUE(waitForEditingToEnd());
    ASSERT_EQ(readBack(storedDocument()).pages, 4);

    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    // Opening the stored document again removes the padding, so the user sees only the one page
    // they wrote.
    EXPECT_EQ(word->session()->pageCount(true), 1) << "the padding is gone while the user writes";
    word->session()->appendText(QStringLiteral("\n新的一段"));
    EXPECT_TRUE(word->session()->requestClose()) << "a new paragraph stays on page 1";
    ASSERT_TRUE(waitForEditingToEnd());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    const ReadBack back = readBack(storedDocument());
    EXPECT_EQ(back.text, kTemplateText + QStringLiteral("\n新的一段"));
    EXPECT_EQ(back.pages, 4);
    // The added paragraph has four non-blank characters, so the count is the template's six plus
    // four, on one page.
    EXPECT_EQ(countLabel()->text(), countText(kTemplateText.size() + 4, 1));
}

TEST_F(AchievementsTabTest, ClosingTheMainWindowWhileWritingStoresWhatIsInWriterOrGoesBackToIt)
{
    // The window keeps its place in the user's settings: a test keeps its own.
    QStandardPaths::setTestModeEnabled(true);
    // The fixture's editor is closed so that only the main window's page has the candidate open.
    editor.reset();
    const struct {
        const char* what;
        MessageResult answer;
        bool stored;
    } cases[] = {{"否", MessageResult::No, false}, {"是", MessageResult::Yes, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.openPage(QStringLiteral("编辑候选人"), candidateId, false);
        auto* page = qobject_cast<CandidateEditPage*>(window.currentPage());
        ASSERT_NE(page, nullptr);
        AchievementsTab* tab = nullptr;
        for (BaseTab* t : page->tabs())
            if (auto* found = qobject_cast<AchievementsTab*>(t))
                tab = found;
        ASSERT_NE(tab, nullptr);
        auto* sheets = child<QTabWidget>(page, "tabWidget");
        sheets->setCurrentIndex(sheets->indexOf(tab->parentWidget()));
        QTest::mouseClick(child<QPushButton>(tab, "editButton"), Qt::LeftButton);
        ASSERT_TRUE(tab->session() && tab->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
        office::EditingSession* session = tab->session();
        session->appendText(QStringLiteral("\n已保存的一段"));
        session->save();
        // Typed in Writer but not saved there. Storing on leave must still pick it up.
        session->appendText(QStringLiteral("\n刚打的一段")); // typed, not saved in Writer
        const QString docFile = tab->workingFile();

        // 取消: back to Writer, with nothing written and nothing lost.
        shown.clear();
        asked.clear();
        // Cancel must keep the window, the same session and an empty database, and later typing
        // must still be taken into account.
        answer({MessageResult::Cancel});
        EXPECT_FALSE(window.close());
        EXPECT_EQ(shown, QStringList{kLeaveQuestion});
        EXPECT_EQ(asked, std::vector<MessageButtons>{MessageButtons::YesNoCancel});
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(tab->session(), session);
        ASSERT_TRUE(session->isOpen());
        EXPECT_TRUE(savedDocument().isEmpty());
        session->appendText(QStringLiteral("\n又打的一段"));

        shown.clear();
        answer({c.answer});
        EXPECT_TRUE(window.close());
        EXPECT_EQ(shown, QStringList{kLeaveQuestion});
        // After either answer the session is over, and its working file and lock are gone.
        EXPECT_FALSE(tab->session() && tab->session()->isOpen()) << "the document is closed with the window";
        EXPECT_FALSE(leftBehind(docFile));
        const QByteArray saved = savedDocument();
        if (!c.stored) {
            EXPECT_TRUE(saved.isEmpty());
            continue;
        }
        const ReadBack back = readBack(saved);
        // All three paragraphs are stored, whether they were saved in Writer, typed before the
        // Cancel or typed after it, and the result is padded to four pages.
        EXPECT_EQ(back.text, kTemplateText + QStringLiteral("\n已保存的一段\n刚打的一段\n又打的一段"));
        EXPECT_EQ(back.pages, 4);
    }
    QStandardPaths::setTestModeEnabled(false);
    // Nothing open, nothing asked.
    reopenEditor();
    shown.clear();
    EXPECT_TRUE(editor->canClose());
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();

    // Gone without being asked: the latest text waits in the working copy, offered next time.
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    word->session()->appendText(QStringLiteral("\n未经询问"));
    const QString docFile = word->workingFile();
    // Destroyed without any question being asked. The working copy is kept and holds the latest
    // text, while the lock is removed.
    editor.reset();
    ASSERT_TRUE(QFileInfo::exists(docFile));
    EXPECT_FALSE(QFileInfo::exists(
        QFileInfo(docFile).dir().filePath(QStringLiteral(".~lock.%1#").arg(QFileInfo(docFile).fileName()))));
    EXPECT_EQ(readBack(readAll(docFile)).text,
              kTemplateText + QStringLiteral("\n已保存的一段\n刚打的一段\n又打的一段\n未经询问"));
    // Declining the offered recovery deletes the working copy.
    answer({false});
    reopenEditor();
    EXPECT_FALSE(QFileInfo::exists(docFile));
}

// Run by the tests below as programs of their own, on the database and candidate they are
// given: the editor opens, a paragraph is written and saved, and the child says where.
class AchievementsChild : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString databasePath = qEnvironmentVariable("QVR_ACHIEVEMENTS_CHILD_DB");
        if (databasePath.isEmpty())
            GTEST_SKIP() << "started by the tests of AchievementsTabTest";
        ASSERT_TRUE(module.open(databasePath, data::databasePassword()).isEmpty());
        registerAllPages();
        widgets::setMessageHook([this](const QString& text, MessageIcon, MessageButtons) {
            messages << text;
            std::cerr << "message: " << text.toStdString() << std::endl;
            return MessageResult::No;
        });
        // createPage returns the base page type, and the static_cast relies on the page class it
        // was asked for.
        page.reset(static_cast<CandidateEditPage*>(
            createPage(pageClass<CandidateEditPage>(), qEnvironmentVariableIntValue("QVR_ACHIEVEMENTS_CHILD_ID"))));
        for (BaseTab* t : page->tabs())
            if (auto* found = qobject_cast<AchievementsTab*>(t))
                tab = found;
        ASSERT_NE(tab, nullptr);
        tab->editDocument();
        ASSERT_TRUE(tab->session() && tab->session()->isOpen());
        tab->session()->appendText(QStringLiteral("\n崩溃前写下的一段"));
        tab->session()->save();
        // The parent reads these lines as they arrive, so std::endl flushes them at once.
        std::cout << "OFFICE " << office::OfficeProcess::shared().processGroup() << "\n"
                  << "EDITING " << tab->workingFile().toStdString() << std::endl;
    }

    data::DataModule module;
    std::unique_ptr<CandidateEditPage> page;
    AchievementsTab* tab = nullptr;
    QStringList messages;
};

// Keeps the event loop running until the parent kills the whole process group.
TEST_F(AchievementsChild, WaitsToBeKilled)
{
    for (;;)
        QTest::qWait(1000);
}

TEST_F(AchievementsChild, LosesItsOffice)
{
    const QString copy = tab->workingFile();
    ASSERT_GT(office::OfficeProcess::shared().processGroup(), 0);
    ::kill(-static_cast<pid_t>(office::OfficeProcess::shared().processGroup()), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !messages.isEmpty(); }, 20000)) << "the tab said nothing";
    EXPECT_TRUE(messages.value(0).startsWith(QStringLiteral("文字处理软件意外退出")))
        << messages.join(u'\n').toStdString();
    EXPECT_TRUE(messages.value(0).contains(copy));
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(tab->session(), nullptr);
    EXPECT_TRUE(child<QPushButton>(tab, "editButton")->isEnabled());
    // The parent sees only this line, not the gtest outcome, and waits for "RESULT ok".
    std::cout << "RESULT " << (HasFailure() ? "failed" : "ok") << std::endl;
    // Its LibreOffice is gone: the program ends here, without taking leave of it.
    std::_Exit(0);
}

// Starts one of the children above on this test's database and candidate, in a process
// group of its own, and reads its output until it has started editing (or ended). Its end
// kills the child and its LibreOffice.
class ChildRun {
public:
    // Runs this same test binary, filtered to one AchievementsChild test. The child is waited on
    // for up to 90 seconds until it reports its working file or ends.
    ChildRun(const QString& test, const QString& databasePath, int candidateId)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QVR_ACHIEVEMENTS_CHILD_DB"), databasePath);
        env.insert(QStringLiteral("QVR_ACHIEVEMENTS_CHILD_ID"), QString::number(candidateId));
        m_child.setProcessEnvironment(env);
        m_child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Runs in the child before exec and puts it in a process group of its own, so killing that
        // group in the destructor reaches the child's whole group.
        m_child.setChildProcessModifier([] { ::setpgid(0, 0); });
        m_child.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=AchievementsChild.") + test});
        waitFor([this] { return !m_workingFile.isEmpty(); }, 90000);
    }
    // The child's group and the office group it reported are both killed. An id of 0, when the
    // child has not started or the office was never reported, is skipped by the check.
    ~ChildRun()
    {
        for (const qint64 group : {m_child.processId(), m_officeGroup})
            if (group > 0)
                ::kill(-static_cast<pid_t>(group), SIGKILL);
        m_child.waitForFinished(10000);
    }

    // Until the condition holds or the child ended; true when it holds.
    bool waitFor(const std::function<bool()>& condition, int milliseconds)
    {
        const bool settled = QTest::qWaitFor(
            [&] {
                read();
                return condition() || m_child.state() == QProcess::NotRunning;
            },
            milliseconds);
        read();
        return settled && condition();
    }
    const QString& workingFile() const { return m_workingFile; }
    const QStringList& output() const { return m_output; }

private:
    void read()
    {
        // Only complete lines are taken. The offsets 8 and 7 are the lengths of "EDITING " and
        // "OFFICE ".
        while (m_child.canReadLine()) {
            const QString line = QString::fromUtf8(m_child.readLine()).trimmed();
            m_output << line;
            if (line.startsWith(QStringLiteral("EDITING ")))
                m_workingFile = line.mid(8);
            if (line.startsWith(QStringLiteral("OFFICE ")))
                m_officeGroup = line.mid(7).toLongLong();
        }
    }

    QProcess m_child;
    // Zero until the child reports its office, which keeps the destructor from killing it before
    // then.
    qint64 m_officeGroup = 0;
    QString m_workingFile;
    QStringList m_output;
};

TEST_F(AchievementsTabTest, LibreOfficeEndingWhileEditingIsToldAndTheWorkingCopyStays)
{
    QString docFile;
    {
        // The scope ends the child, so its working copy is left behind when the editor reopens
        // here.
        ChildRun child(QStringLiteral("LosesItsOffice"), databasePath, candidateId);
        ASSERT_FALSE(child.workingFile().isEmpty()) << "the child never started editing";
        docFile = child.workingFile();
        EXPECT_TRUE(child.waitFor([&] { return child.output().contains(QStringLiteral("RESULT ok")); }, 60000))
            << child.output().join(u'\n').toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(docFile));
    // The question is computed before reopening, because recovery deletes the file it reads the
    // time from.
    const QString question = recoveryQuestion(QFileInfo(docFile).lastModified());
    shown.clear();
    answer({true});
    reopenEditor();
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_EQ(readBack(storedDocument()).text, kTemplateText + QStringLiteral("\n崩溃前写下的一段"));
}

TEST_F(AchievementsTabTest, AWorkingCopyLeftByAKilledProgramIsOfferedAgain)
{
    QString docFile;
    {
        ChildRun child(QStringLiteral("WaitsToBeKilled"), databasePath, candidateId);
        docFile = child.workingFile();
    }
    ASSERT_FALSE(docFile.isEmpty()) << "the child never started editing";

    // The working copy outlived its program, owner-only, named by the candidate.
    const QFileInfo info(docFile);
    ASSERT_TRUE(info.exists());
    const QString uuid
        = scalar(QStringLiteral("SELECT 候选人UUID FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), candidateId}})
              .toString();
    // The file name contains the candidate's UUID with the braces removed.
    EXPECT_TRUE(info.fileName().contains(QString(uuid).remove(u'{').remove(u'}'))) << info.fileName().toStdString();
    // The user bits are allowed too. The folder also needs its execute bit, which is why the
    // second call allows ExeOwner.
    const auto ownerOnly = [](const QString& path, QFileDevice::Permissions allowed) {
        return (QFile::permissions(path)
                & ~(allowed | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser))
            == QFileDevice::Permissions();
    };
    EXPECT_TRUE(ownerOnly(docFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    EXPECT_TRUE(
        ownerOnly(info.absolutePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString question = recoveryQuestion(info.lastModified());

    // Recovered: stored in the dossier as a finished edit would store it.
    shown.clear();
    answer({true});
    reopenEditor();
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_FALSE(QFileInfo::exists(docFile));
    const ReadBack back = readBack(storedDocument());
    EXPECT_EQ(back.text, kTemplateText + QStringLiteral("\n崩溃前写下的一段"));
    EXPECT_EQ(back.pages, 4);
    // The recovered paragraph has eight characters, so the count is six plus eight, on one page.
    const QString count = countText(kTemplateText.size() + 8, 1);
    EXPECT_EQ(countLabel()->text(), count);
    EXPECT_TRUE(saveEnabled());
    save();

    // The stored document shows its counts when the tab opens; the tab names the word processor.
    shown.clear();
    reopenEditor();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
    // The reopened editor has not yet shown this sheet, so nothing has been read from the stored
    // document.
    EXPECT_TRUE(countLabel()->text().isEmpty()) << "nothing read before the tab opens";
    auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
    sheets->setCurrentIndex(editor->sheetIndexOf(word));
    EXPECT_EQ(countLabel()->text(), count);
    for (const QLabel* label : word->findChildren<QLabel*>())
        EXPECT_FALSE(label->text().contains(QStringLiteral("Word"))) << label->text().toStdString();

    // Declined: the working copy goes, the dossier keeps what it had.
    const QByteArray kept = savedDocument();
    // A new working copy is written so that the recovery question appears once more, this time to
    // be declined.
    files::writeOwnerOnlyFile(docFile, documents().blankDoc);
    const QString declined = recoveryQuestion(QFileInfo(docFile).lastModified());
    answer({false});
    reopenEditor();
    EXPECT_EQ(shown, QStringList{declined});
    EXPECT_FALSE(QFileInfo::exists(docFile));
    // Comparing the dataset with the bytes saved in the database shows that declining stored
    // nothing new.
    EXPECT_EQ(storedDocument(), kept);
}

TEST_F(AchievementsTabTest, AWorkingCopyOverTheLimitsIsRecoveredForMoreEditing)
{
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    word->session()->appendText(QString(3001, QChar(u'字')));
    const int characters = word->session()->characterCount();
    const int pages = word->session()->pageCount(true);
    const QString docFile = word->workingFile();
    // Destroyed without any question, so the copy over the limits is kept for next time.
    editor.reset(); // unasked: the copy stays

    answer({true});
    reopenEditor();
    // Recovery shows two boxes: the recovery question, then the refusal of the over-limit text.
    ASSERT_EQ(shown.size(), 2) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("发现 ")));
    EXPECT_EQ(shown[1],
              QStringLiteral("主要成就与贡献不得超过4页3000字，您已经写了%1页%2字，系统无法保存，请您继续修改。")
                  .arg(pages)
                  .arg(characters));
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << "opened again to be shortened";
    // The session is reopened on the same working copy, and nothing reaches the dataset until the
    // text is shortened.
    EXPECT_EQ(word->workingFile(), docFile);
    EXPECT_EQ(word->session()->characterCount(), characters);
    EXPECT_TRUE(storedDocument().isEmpty());
}

class AchievementsHeading : public PrintingTest { };

TEST_F(AchievementsHeading, PersonalInfoPrintsTheHeadingOnce)
{
    const qint64 id = addCandidate(QStringLiteral("李四"), 2);
    // The document is written in a copy of the current template, as the tab would write it.
    const QString templateCopy
        = printing::extractPrintTemplate(*db, QStringLiteral("提名书主要成就"), QStringLiteral(".dot"));
    const QString written = folder.path(QStringLiteral("achievements.doc"));
    {
        WordDocument document = WordDocument::open(templateCopy);
        document.appendText(QStringLiteral("我的三项发现"));
        document.saveAs(written);
    }
    QFile::remove(templateCopy);
    setExtra(id, QStringLiteral("主要成就文档"), readAll(written));

    const QString text = documentText(print(printing::NominationDocument::PersonalInfo, id));
    // The print must contain the phrase only once, under its numbered section heading, with the
    // user's text after it.
    EXPECT_EQ(text.count(QStringLiteral("主要成就和贡献")), 1) << text.toStdString();
    const qsizetype heading = text.indexOf(QStringLiteral("九、主要成就和贡献"));
    EXPECT_GE(heading, 0);
    EXPECT_GT(text.indexOf(QStringLiteral("我的三项发现")), heading);
}

TEST_F(AchievementsHeading, ADocumentFromTheEarlierTemplateLosesItsOwnTitleInPrint)
{
    const qint64 id = addCandidate(QStringLiteral("王五"), 2);
    const QString written = folder.path(QStringLiteral("earlier.doc"));
    {
        WordDocument document = WordDocument::create();
        // The document's first line is a title of its own, which the print must drop so that the
        // phrase appears only once.
        document.appendText(QStringLiteral("主要成就和贡献\n一项发现"));
        document.saveAs(written);
    }
    setExtra(id, QStringLiteral("主要成就文档"), readAll(written));

    const QString text = documentText(print(printing::NominationDocument::PersonalInfo, id));
    EXPECT_EQ(text.count(QStringLiteral("主要成就和贡献")), 1) << text.toStdString();
    EXPECT_GT(text.indexOf(QStringLiteral("一项发现")), text.indexOf(QStringLiteral("九、主要成就和贡献")));
}

} // namespace
