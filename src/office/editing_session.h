#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace qvr::office {

// What happens when the user closes the window of an edited document. Both parts run on
// the thread LibreOffice calls back on, while LibreOffice waits: no UI, no Qt objects.
struct ClosePolicy {
    // True keeps the document open (the window stays as it is).
    std::function<bool(int pages, int characters)> refuse;
    // An accepted document that ends within this many pages is padded with empty paragraphs
    // until it ends at the bottom of the last of them; 0 leaves it as it is.
    int padToPages = 0;
};

// How a document measured when it was finished: refused by the policy (and left as it was),
// or padded and saved with these measures.
struct FinishedDocument {
    bool refused = false;
    // Pages after the padding, and the pages of the text itself before it.
    int pages = 0;
    int writtenPages = 0;
    int characters = 0;
};

// A text document handed to the user to edit in LibreOffice Writer: shown (nothing is
// shown headless, everything else works), macros never run. It belongs to one working file:
// every save of the session goes there as Word 97, and so does the close, also after the
// user saved elsewhere or in another format. However the user closes its window, the
// session saves it (so LibreOffice has nothing to ask), measures, refuses or accepts by the
// policy, pads and saves again, all before LibreOffice goes on; the owner learns of it
// afterwards through the signals, queued to the thread the session lives on.
// Calls throw OfficeError on failure.
class EditingSession : public QObject {
    Q_OBJECT
public:
    // Opens a file, which becomes the working file; a template (.dot, .ott) opens as a new,
    // unsaved document, whose working file saveAs() names.
    static std::unique_ptr<EditingSession> open(const QString& path, ClosePolicy policy);
    // Does to a file, hidden, what an accepted close does to an edited document: takes off
    // the padding of an earlier close, measures, and unless the policy refuses, pads and
    // stores it in place as Word 97. The file may be in any format Writer reads.
    static FinishedDocument finishFile(const QString& path, const ClosePolicy& policy);
    // Discards the document if it is still open.
    ~EditingSession() override;

    // True until discarded, or until finished() is emitted.
    bool isOpen() const;
    // Pages as laid out now; with repaginate, after the layout caught up with every change.
    int pageCount(bool repaginate = false) const;
    // Characters without blanks, as Writer's word count shows them.
    int characterCount() const;

    // Stores as Word 97 (.doc) and makes that file the working file, so that later save()
    // calls, and the user's own saving, go there.
    void saveAs(const QString& path);
    // Stores into the working file.
    void save();
    // Removes the empty paragraphs at the end, which an earlier close added to fill the
    // last page. One undo step; returns how many went.
    int removeTrailingPadding();
    // Appends text at the end; line breaks start paragraphs. One undo step.
    void appendText(const QString& text);
    // An empty paragraph after the end of the last section. One undo step.
    void appendParagraphBreak();
    void undo();

    // The window's title, in place of the working file's name.
    void setTitle(const QString& title);
    QString title() const;
    // Gives the whole text and everything typed into it this language (for Western and
    // Asian script alike, as "zh-CN"), so that nothing is spell-checked against another.
    // Not an undo step of the user's.
    void setLanguage(const QString& bcp47);
    // The languages at the end of the text, where typing goes on: Western and Asian.
    QPair<QString, QString> languagesAtEnd() const;

    void show();
    void bringToFront();
    // False once LibreOffice is gone (crashed, killed, or ended from its own menu): the
    // document can no longer be saved, and no signal will come.
    bool officeResponds() const;

    // How a user closes the window: its close button, or Writer's "close document"
    // commands (File > Close, the menu bar's close button), which take the same way.
    enum class CloseGesture { WindowButton, CloseDocumentCommand };
    // For tests: closes as the user would and waits for LibreOffice to finish; false when
    // the policy refused. The signals still arrive only once events are processed.
    bool requestClose(CloseGesture gesture = CloseGesture::WindowButton);
    // Closes without saving and without asking the policy; no signal follows.
    void discard();
    // For tests: runs a Writer command (".uno:SaveAs" and the like) with its arguments, as
    // the menus do, and waits for it; false when it did not succeed.
    bool dispatchCommand(const QString& command, const QList<QPair<QString, QVariant>>& arguments = {});

signals:
    // The user's close was refused; the document stays open.
    void closeRefused(int pages, int characters);
    // The user's close was accepted: the document was padded and saved with these measures;
    // writtenPages are the pages of the text itself, before the padding.
    void closed(int pages, int characters, int writtenPages);
    // Work done while closing failed; the document closed anyway.
    void failed(const QString& message);
    // The window is gone and the document released: the user is done.
    void finished();

private:
    EditingSession();
    void release();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qvr::office
