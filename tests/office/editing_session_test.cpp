/*
 * Tests how an editing session closes. A ClosePolicy judges the document's page and character
 * counts to refuse or accept a close. On acceptance the session pads the document, saves it into
 * the working file named by saveAs, and then reports closed and finished. Heard records each
 * signal as text. The tests call processEvents before reading that record, so they also check that
 * nothing is reported early. The second test checks that a Save As issued through dispatchCommand
 * writes the user's own copy but does not move where the session saves on close.
 */
#include "office/editing_session.h"
#include "office/word_document.h"
#include "office_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QStringList>

#include <memory>
#include <string>

using qvr::office::ClosePolicy;
using qvr::office::EditingSession;
using qvr::office::WordDocument;

namespace {

// The session's news travels as queued calls, so these tests need an event loop's queue.
class OfficeEditing : public qvr::office::test::OfficeTest {
protected:
    // Qt allows only one application object, so it is created once for the suite and only if none
    // exists. argc and argv are static because QCoreApplication keeps references to them after
    // this function returns.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "office_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
    }

    // What the session told, in order, once events were processed.
    struct Heard {
        QStringList events;
        std::string log() const { return events.join(QStringLiteral(" | ")).toStdString(); }
        // Each signal appends one line as it arrives, so log() checks both which events came and
        // their order.
        void listen(EditingSession& session)
        {
            QObject::connect(&session, &EditingSession::closeRefused, [this](int pages, int characters) {
                events.push_back(QStringLiteral("refused %1 %2").arg(pages).arg(characters));
            });
            QObject::connect(&session, &EditingSession::closed, [this](int pages, int characters) {
                events.push_back(QStringLiteral("closed %1 %2").arg(pages).arg(characters));
            });
            QObject::connect(&session, &EditingSession::failed,
                             [this](const QString& message) { events.push_back(QStringLiteral("failed ") + message); });
            QObject::connect(&session, &EditingSession::finished,
                             [this] { events.push_back(QStringLiteral("finished")); });
        }
    };
};

TEST_F(OfficeEditing, RefusedCloseKeepsTheWindowAcceptedClosePadsSavesAndReleases)
{
    // Refuses when there are more than 10 characters or more than 2 pages. The start text counts
    // as 2 characters (the space is not counted): 2 plus 9 makes 11 and is refused, while 2 plus 8
    // makes 10 and is accepted.
    const ClosePolicy policy{[](int pages, int characters) { return characters > 10 || pages > 2; }, 2};
    for (const auto gesture :
         {EditingSession::CloseGesture::WindowButton, EditingSession::CloseGesture::CloseDocumentCommand}) {
        SCOPED_TRACE(int(gesture));
        // Each gesture saves to its own file, so the second pass never reads the first pass's
        // result.
        const QString saved = path(QStringLiteral("edited-%1.doc").arg(int(gesture)));
        std::unique_ptr<EditingSession> session = EditingSession::open(
            writeFodt(QStringLiteral("start.fodt"), QStringLiteral("<text:p>起 始</text:p>")), policy);
        session->saveAs(saved);
        Heard heard;
        heard.listen(*session);

        session->appendText(QStringLiteral("一二三四五六七八九"));
        EXPECT_FALSE(session->requestClose(gesture));
        // requestClose has already returned false, but the refusal is queued and not yet heard.
        EXPECT_EQ(heard.log(), "") << "news must wait for the event loop";
        QCoreApplication::processEvents();
        EXPECT_EQ(heard.log(), "refused 1 11");
        ASSERT_TRUE(session->isOpen());

        // Still the user's to edit: one character less is accepted.
        session->undo();
        session->appendText(QStringLiteral("一二三四五六七八"));
        EXPECT_EQ(session->characterCount(), 10);
        EXPECT_TRUE(session->requestClose(gesture));
        // An accepted close finishes through the event loop: the session is still open until
        // events are processed.
        EXPECT_TRUE(session->isOpen());
        QCoreApplication::processEvents();
        // The closed signal reports 2 pages after padding, with 10 characters.
        EXPECT_EQ(heard.log(), "refused 1 11 | closed 2 10 | finished");
        EXPECT_FALSE(session->isOpen());

        // Padded to the bottom of page 2: one more paragraph would begin page 3.
        WordDocument back = WordDocument::open(saved);
        EXPECT_EQ(back.text().trimmed(), QStringLiteral("起 始一二三四五六七八"));
        EXPECT_EQ(back.pageCount(), 2);
        // The padding filled page 2: a single new paragraph spills onto page 3.
        back.appendText(QStringLiteral("\n"));
        EXPECT_EQ(back.pageCount(), 3);
    }
}

// A Save As sent through dispatchCommand, to another folder or in another format, writes the
// user's copy where asked. The close still saves into the working file set by saveAs, in the same
// format.
TEST_F(OfficeEditing, SaveAsElsewhereOrInAnotherFormatStillClosesIntoTheWorkingFile)
{
    const struct {
        const char* name;
        const char* filter;
    } cases[] = {{"elsewhere.doc", "MS Word 97"}, {"elsewhere.odt", "writer8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first two letters of the filter name ("MS", "wr") give each case its own working
        // file.
        const QString work = path(QStringLiteral("work-%1.doc").arg(QString::fromLatin1(c.filter).left(2)));
        const QString elsewhere = path(QString::fromLatin1(c.name));
        std::unique_ptr<EditingSession> session = EditingSession::open(
            writeFodt(QStringLiteral("start.fodt"), QStringLiteral("<text:p>起始</text:p>")), {});
        session->saveAs(work);
        Heard heard;
        heard.listen(*session);

        session->appendText(QStringLiteral("另存之前"));
        ASSERT_TRUE(session->dispatchCommand(QStringLiteral(".uno:SaveAs"),
                                             {{QStringLiteral("URL"), QUrl::fromLocalFile(elsewhere).toString()},
                                              {QStringLiteral("FilterName"), QString::fromLatin1(c.filter)}}));
        ASSERT_TRUE(QFileInfo::exists(elsewhere)) << "the user's own copy is written where asked";
        session->appendText(QStringLiteral("另存之后"));
        EXPECT_TRUE(session->requestClose());
        QCoreApplication::processEvents();
        // 起始 plus two four-character appends makes 10 characters on 1 page. With the empty policy
        // {}, the close is accepted.
        EXPECT_EQ(heard.log(), "closed 1 10 | finished");

        QFile file(work);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.read(4) == QByteArray("\xD0\xCF\x11\xE0")) << "still Word 97";
        file.close();
        WordDocument back = WordDocument::open(work);
        // The text appended after the user's Save As is in the working file, so the close wrote
        // the final text there.
        EXPECT_EQ(back.text().trimmed(), QStringLiteral("起始另存之前另存之后"));
    }
}

} // namespace
