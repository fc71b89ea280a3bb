/*
 * Exercises the achievements tab, which edits a candidate's document in an external office session
 * and keeps the bytes in the candidate's extra-info record. A template document and a blank
 * document are made once and reused. SetUp writes the template into the print-template table,
 * installs a message hook that records every box and answers questions from a queue, and fetches
 * the tab. Each test starts editing and drives the session. It then waits through the event loop
 * for the session to end before checking the stored bytes, the count label, the auto-save timer
 * and the files left on disk.
 */
#include "candidate/tabs/achievements_tab.h"
#include "data/engine/client_dataset.h"
#include "data/engine/field.h"
#include "printing/office/editing_session.h"
#include "printing/office/macro_document.h"
#include "printing/office/word_document.h"
#include "support/candidate_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace qvr;
using namespace qvr::testing;
using qvr::office::WordDocument;
using qvr::widgets::MessageButtons;
using qvr::widgets::MessageIcon;
using qvr::widgets::MessageResult;

namespace {

const QString kField = QStringLiteral("主要成就文档");
const QString kTemplateText = QStringLiteral("主要成就模板");

QString countText(int characters, int pages)
{
    return QStringLiteral("当前字数（不含空格）：%1，当前页数：%2").arg(characters).arg(pages);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // An unreadable file yields empty bytes, so callers' startsWith checks fail instead of
    // throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Word 97 documents made once for the whole program: a template with one line, a blank one.
struct Documents
{
    QByteArray templateDoc;
    QByteArray blankDoc;
};

const Documents& documents()
{
    // A function-local static builds both documents on first use only, so the office does this
    // work once however many tests ask. The blank file is saved before the line is appended, so
    // the two differ only by the template text. Both are read back before the temporary folder is
    // removed at the end of the lambda.
    static const Documents made = [] {
        QTemporaryDir dir;
        WordDocument doc = WordDocument::create();
        doc.saveAs(dir.filePath(QStringLiteral("blank.doc")));
        doc.appendText(kTemplateText);
        doc.saveAs(dir.filePath(QStringLiteral("template.doc")));
        doc.close();
        return Documents{readAll(dir.filePath(QStringLiteral("template.doc"))),
                         readAll(dir.filePath(QStringLiteral("blank.doc")))};
    }();
    return made;
}

class AchievementsTabTest : public CandidateFixture {
protected:
    void SetUp() override
    {
        CandidateFixture::SetUp();
        // The template store may still be empty: this test brings its own template.
        dataModule->connection()->execute(QStringLiteral("UPDATE 打印模板 SET 内容 = :bytes WHERE 名称 = '提名书主要成就'"),
                                          {{QStringLiteral("bytes"), documents().templateDoc}});
        // Every box is recorded with its icon. An Ok-only box is answered Ok. A question takes the
        // next queued answer and is answered No when the queue is empty.
        widgets::setMessageHook([this](const QString& text, MessageIcon icon, MessageButtons buttons) {
            shown << text;
            icons.push_back(icon);
            if (buttons == MessageButtons::Ok)
                return MessageResult::Ok;
            bool yes = !m_answers.empty() && m_answers.front();
            if (!m_answers.empty())
                m_answers.pop_front();
            return yes ? MessageResult::Yes : MessageResult::No;
        });
        word = tab<AchievementsTab>();
        ASSERT_NE(word, nullptr);
    }

    data::ClientDataSet& extra() const { return dataSet(QStringLiteral("ExtraInfo")); }
    QByteArray storedDocument() const { return extra().fieldByName(kField).asBytes(); }
    void storeDocument(const QByteArray& bytes)
    {
        // The document goes through the dataset's edit, set and post, the same way the tab reads
        // it back.
        extra().edit();
        extra().fieldByName(kField).setValue(bytes);
        extra().post();
    }
    // The working file and LibreOffice's lock beside it.
    static bool leftBehind(const QString& docFile)
    {
        const QFileInfo file(docFile);
        // The lock file is named .~lock.<name># and sits in the same folder as the working file.
        return file.exists() || QFileInfo::exists(file.dir().filePath(QStringLiteral(".~lock.%1#").arg(file.fileName())));
    }
    // The session's news arrives through the event loop, as it does in the program.
    bool waitForEditingToEnd() { return QTest::qWaitFor([this] { return editButton()->isEnabled(); }, 20000); }
    QPushButton* editButton() const { return child<QPushButton>(word, "editButton"); }
    QLabel* countLabel() const { return child<QLabel>(word, "countLabel"); }
    QTimer* autoSaveTimer() const { return child<QTimer>(word, "autoSaveTimer"); }

    AchievementsTab* word = nullptr;
    QStringList shown;
    std::vector<MessageIcon> icons;
};

TEST_F(AchievementsTabTest, EditingFromTheTemplateStoresAWordDocumentPaddedToFourPages)
{
    ASSERT_TRUE(storedDocument().isEmpty());
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    const QString docFile = word->workingFile();
    EXPECT_EQ(QFileInfo(docFile).suffix(), QStringLiteral("doc"));
    // Masking out the owner's read and write bits must leave no permission at all, so group and
    // others can neither read nor write the file.
    EXPECT_EQ(QFile::permissions(docFile) & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                              QFileDevice::WriteUser),
              QFileDevice::Permissions());
    EXPECT_FALSE(editButton()->isEnabled());
    EXPECT_TRUE(autoSaveTimer()->isActive());
    EXPECT_EQ(autoSaveTimer()->interval(), 60000);
    // Empty until the first save, because the counts come from the document being edited.
    EXPECT_TRUE(countLabel()->text().isEmpty());

    word->saveProgress();
    // Saving progress writes the working file and counts it: the template text's characters on one
    // page.
    EXPECT_EQ(countLabel()->text(), countText(kTemplateText.size(), 1));
    EXPECT_TRUE(readAll(docFile).startsWith("\xD0\xCF\x11\xE0")) << "the working file is Word 97";

    ASSERT_TRUE(word->session()->requestClose());
    // requestClose returns at once. The tab learns that editing ended only when the event loop
    // delivers the session's notice.
    EXPECT_FALSE(editButton()->isEnabled()) << "done only once the event loop ran";
    ASSERT_TRUE(waitForEditingToEnd());
    // After the close, the count reports four pages, because the stored document is padded to four
    // pages.
    EXPECT_EQ(countLabel()->text(), countText(kTemplateText.size(), 4));
    EXPECT_FALSE(autoSaveTimer()->isActive());
    EXPECT_FALSE(leftBehind(docFile));
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();

    EXPECT_TRUE(saveEnabled());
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
    back.appendText(QStringLiteral("\n"));
    // One more line break spills onto a fifth page, so the padding reaches the last line of page
    // four.
    EXPECT_EQ(back.pageCount(), 5) << "padded to the very bottom of page 4";
}

TEST_F(AchievementsTabTest, MoreThanFourPagesOrThreeThousandCharactersKeepTheDocumentOpen)
{
    storeDocument(documents().blankDoc);
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    office::EditingSession& session = *word->session();
    // Each refused case is undone before the next, so typed text never accumulates. 3001
    // characters break the character limit, 300 line breaks break the page limit, and exactly 3000
    // characters on four pages are accepted.
    const struct {
        const char* what;
        QString typed;
        bool refused;
    } cases[] = {
        {"3001 characters", QString(3001, QChar(u'字')), true},
        {"a fifth page", QStringLiteral("末") + QString(300, QLatin1Char('\n')), true},
        {"3000 characters within four pages", QString(3000, QChar(u'字')), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session.appendText(c.typed);
        // Counted before the close request, because the refusal message must quote this same
        // count.
        const int characters = session.characterCount();
        EXPECT_EQ(session.requestClose(), !c.refused);
        EXPECT_TRUE(shown.isEmpty()) << "no box from the office's thread";
        // The accepted case ends the session, so the loop stops there.
        if (!c.refused)
            break;
        // The refusal box appears only once the event loop runs, after which the session must
        // still be open and the button still disabled.
        QCoreApplication::processEvents();
        ASSERT_TRUE(session.isOpen());
        const QString expected =
            QStringLiteral("主要成就与贡献不得超过4页3000字，您已经写了%1页%2字，系统无法保存，请您继续修改。")
                .arg(session.pageCount(true))
                .arg(characters);
        EXPECT_EQ(shown, QStringList{expected});
        EXPECT_EQ(icons, std::vector<MessageIcon>{MessageIcon::Error});
        EXPECT_FALSE(editButton()->isEnabled());
        shown.clear();
        icons.clear();
        // undo removes the text just appended, so the next case starts from the blank document
        // again.
        session.undo();
    }
    ASSERT_TRUE(waitForEditingToEnd());
    EXPECT_EQ(countLabel()->text(), countText(3000, 4));
    EXPECT_TRUE(storedDocument().startsWith("\xD0\xCF\x11\xE0"));
    // The stored bytes must now differ from the blank document, because the 3000 characters were
    // saved into it.
    EXPECT_NE(storedDocument(), documents().blankDoc);
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AchievementsTabTest, ClearingAsksFirst)
{
    // Any bytes will do, because this test never opens the document.
    storeDocument("stored bytes");
    countLabel()->setText(countText(12, 1));
    const QString question = QStringLiteral("您确定要清空已经填写的主要成就与贡献文档吗？");

    // A No answer must leave both the stored bytes and the label untouched.
    answer({false});
    word->clearDocument();
    EXPECT_EQ(shown, QStringList{question});
    EXPECT_EQ(icons, std::vector<MessageIcon>{MessageIcon::Question});
    EXPECT_EQ(storedDocument(), QByteArray("stored bytes"));
    EXPECT_EQ(countLabel()->text(), countText(12, 1));

    answer({true});
    word->clearDocument();
    // A Yes answer sets the field to null rather than to empty bytes, empties the label and leaves
    // saving enabled.
    EXPECT_TRUE(extra().fieldByName(kField).isNull());
    EXPECT_TRUE(countLabel()->text().isEmpty());
    EXPECT_TRUE(saveEnabled());
}

TEST_F(AchievementsTabTest, StoredMacrosNeverRunAndClosingTheEditorTakesTheWorkingFileAlong)
{
    // A document whose opening would run Basic that leaves a file behind.
    const QString marker = folder.path(QStringLiteral("macro-ran.txt"));
    // Running the macro would create the marker file. The document's text is five characters long,
    // which is checked below to show that the document did load.
    storeDocument(office::test::macroDocument(marker, QStringLiteral("带宏的文档")));
    word->editDocument();
    ASSERT_TRUE(word->session() && word->session()->isOpen()) << shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(word->session()->characterCount(), 5);
    QTest::qWait(300); // room for a load event to fire
    EXPECT_FALSE(QFileInfo::exists(marker));

    const QString docFile = word->workingFile();
    ASSERT_TRUE(QFileInfo::exists(docFile));
    // Resetting editor must end the session and take both the working file and its lock with it.
    editor.reset();
    EXPECT_FALSE(leftBehind(docFile));
    // Checked again once the editor is gone, so no macro ran at any point of the session.
    EXPECT_FALSE(QFileInfo::exists(marker));
}

} // namespace
