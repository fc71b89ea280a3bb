#include "editing_session.h"
#include "uno_support.h"

#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>
#include <QUrl>

#include <com/sun/star/awt/XTopWindow.hpp>
#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/document/XUndoManager.hpp>
#include <com/sun/star/document/XUndoManagerSupplier.hpp>
#include <com/sun/star/frame/DispatchResultState.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDispatchProvider.hpp>
#include <com/sun/star/frame/XDispatchProviderInterception.hpp>
#include <com/sun/star/frame/XDispatchProviderInterceptor.hpp>
#include <com/sun/star/frame/XDispatchResultListener.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XNotifyingDispatch.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/frame/XTitle.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/URL.hpp>
#include <com/sun/star/util/XCloseListener.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>

namespace qvr::office {

using namespace css;

namespace {

// Everything below works on UNO references only, so the Qt thread's calls and the close
// callbacks (which run while LibreOffice waits for them) share it.

// Loaded as the user will see it rather than hidden: a hidden document fires no events, so
// only here could its own macros start, and NEVER_EXECUTE is what stops them. Headless,
// nothing is shown all the same.
uno::Reference<lang::XComponent> loadForEditing(const QString& path, bool asTemplate)
{
    const uno::Reference<frame::XComponentLoader> loader(OfficeAccess::desktop(OfficeProcess::current()),
                                                         uno::UNO_QUERY_THROW);
    return guarded(QStringLiteral("无法打开文档 %1").arg(path), [&] {
        if (!QFileInfo::exists(path))
            throw OfficeError(QStringLiteral("文件不存在"));
        const auto props = properties({property("Hidden", uno::Any(false)),
                                       property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
                                       property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE)),
                                       property("AsTemplate", uno::Any(asTemplate))});
        uno::Reference<lang::XComponent> doc = loader->loadComponentFromURL(fileUrl(path), ascii("_blank"), 0, props);
        if (!doc.is())
            throw OfficeError(QStringLiteral("LibreOffice 没有返回文档"));
        return doc;
    });
}

uno::Reference<text::XTextDocument> textDocument(const uno::Reference<lang::XComponent>& document)
{
    if (!document.is())
        throw OfficeError(QStringLiteral("文档已关闭"));
    return uno::Reference<text::XTextDocument>(document, uno::UNO_QUERY_THROW);
}

int pagesOf(const uno::Reference<lang::XComponent>& document, bool repaginate)
{
    return guarded(QStringLiteral("计算页数失败"), [&] {
        const uno::Reference<frame::XModel> model(textDocument(document), uno::UNO_QUERY_THROW);
        if (repaginate)
            uno::Reference<util::XRefreshable>(model, uno::UNO_QUERY_THROW)->refresh(); // lays out the whole text
        // The view's own count: unlike a view cursor it leaves the user's caret where it is.
        const uno::Reference<beans::XPropertySet> view(model->getCurrentController(), uno::UNO_QUERY);
        if (!view.is())
            throw OfficeError(QStringLiteral("文档没有窗口"));
        return static_cast<int>(view->getPropertyValue(ascii("PageCount")).get<sal_Int32>());
    });
}

int charactersOf(const uno::Reference<lang::XComponent>& document)
{
    return guarded(QStringLiteral("计算字数失败"), [&] {
        const uno::Reference<text::XTextDocument> doc = textDocument(document);
        // Reading a count brings Writer's statistics up to date; the one without blanks is
        // only published in the document properties.
        uno::Reference<beans::XPropertySet>(doc, uno::UNO_QUERY_THROW)->getPropertyValue(ascii("CharacterCount"));
        const uno::Reference<document::XDocumentPropertiesSupplier> supplier(doc, uno::UNO_QUERY_THROW);
        for (const beans::NamedValue& value : supplier->getDocumentProperties()->getDocumentStatistics())
            if (value.Name == ascii("NonWhitespaceCharacterCount"))
                return static_cast<int>(value.Value.get<sal_Int32>());
        throw OfficeError(QStringLiteral("文档没有字数统计"));
    });
}

uno::Reference<document::XUndoManager> undoManager(const uno::Reference<lang::XComponent>& document)
{
    const uno::Reference<document::XUndoManagerSupplier> supplier(textDocument(document), uno::UNO_QUERY_THROW);
    return supplier->getUndoManager();
}

// Inserts at the end of the body as one undo step; '\r' starts a paragraph.
void appendRaw(const uno::Reference<lang::XComponent>& document, const rtl::OUString& value)
{
    const uno::Reference<text::XText> text = textDocument(document)->getText();
    const uno::Reference<document::XUndoManager> manager = undoManager(document);
    manager->enterUndoContext(ascii("append"));
    try {
        text->insertString(text->getEnd(), value, false);
    } catch (...) {
        manager->leaveUndoContext();
        throw;
    }
    manager->leaveUndoContext();
}

void undoLast(const uno::Reference<lang::XComponent>& document)
{
    const uno::Reference<document::XUndoManager> manager = undoManager(document);
    if (manager->isUndoPossible())
        manager->undo();
}

// The file a session's document belongs to, shared with the callbacks on LibreOffice's
// threads. The document's own location is not it: the user may have saved elsewhere since.
class WorkingFile {
public:
    void set(const rtl::OUString& url)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_url = url;
    }
    rtl::OUString url() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_url;
    }

private:
    mutable std::mutex m_mutex;
    rtl::OUString m_url;
};

// Saves to the working file (or, for a document that has none, to its own file), always as
// Word 97 whatever it was loaded from or last saved as; the document belongs to that file
// again and counts as unmodified afterwards.
void storeInPlace(const uno::Reference<lang::XComponent>& document, const WorkingFile& working)
{
    uno::Reference<frame::XStorable> storable;
    const rtl::OUString url = guarded(QStringLiteral("保存文档失败"), [&] {
        storable.set(textDocument(document), uno::UNO_QUERY_THROW);
        rtl::OUString found = working.url();
        if (found.isEmpty() && storable->hasLocation())
            found = storable->getLocation();
        if (found.isEmpty())
            throw OfficeError(QStringLiteral("文档还没有保存过文件名"));
        return found;
    });
    guardedStore(QUrl(fromUno(url)).toLocalFile(), [&] {
        storable->storeAsURL(
            url,
            properties({property("FilterName", uno::Any(ascii("MS Word 97"))), property("Overwrite", uno::Any(true))}));
    });
}

// Takes off the empty paragraphs at the end of the body, as one undo step. A paragraph
// break is what a one-character step back over it selects; anything else (text, a table)
// ends the search.
int stripTrailingEmptyParagraphs(const uno::Reference<lang::XComponent>& document)
{
    return guarded(QStringLiteral("去除补足的空行失败"), [&] {
        const uno::Reference<text::XText> text = textDocument(document)->getText();
        const uno::Reference<document::XUndoManager> manager = undoManager(document);
        int removed = 0;
        manager->enterUndoContext(ascii("strip"));
        try {
            for (;;) {
                const uno::Reference<text::XTextCursor> cursor = text->createTextCursorByRange(text->getEnd());
                if (!cursor->goLeft(1, true))
                    break;
                const rtl::OUString selected = cursor->getString();
                if (selected != ascii("\n") && selected != ascii("\r\n") && selected != ascii("\r"))
                    break;
                cursor->setString(rtl::OUString());
                ++removed;
            }
        } catch (...) {
            manager->leaveUndoContext();
            throw;
        }
        manager->leaveUndoContext();
        return removed;
    });
}

// Appends empty paragraphs until one more would begin page `limit` + 1, so the document
// ends at the bottom of page `limit`. Large steps first, halved on every overshoot: a
// one-page document needs about a hundred paragraphs. Returns the pages afterwards.
int padToBottomOfPage(const uno::Reference<lang::XComponent>& document, int limit)
{
    return guarded(QStringLiteral("补足页面失败"), [&] {
        int pages = pagesOf(document, true);
        if (pages > limit)
            return pages;
        int step = 32;
        // A page holds at most a few hundred empty lines; the bound only guards against a
        // layout that never grows.
        for (int appended = 0; appended < 400 * limit;) {
            appendRaw(document, toUno(QString(step, QLatin1Char('\r'))));
            if (pagesOf(document, true) <= limit) {
                appended += step;
                continue;
            }
            undoLast(document);
            if (step == 1)
                break;
            step /= 2;
        }
        return pagesOf(document, true);
    });
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Hands work to the session on its own thread, once events are processed there. The
// session unhooks itself before it goes, so a late callback posts nothing.
struct Mailbox {
    std::mutex mutex;
    EditingSession* session = nullptr;

    void post(std::function<void(EditingSession&)> work)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!session)
            return;
        EditingSession* target = session;
        QMetaObject::invokeMethod(
            target, [target, work = std::move(work)] { work(*target); }, Qt::QueuedConnection);
    }
};

// Asked by LibreOffice before the window closes. It runs on a bridge thread while
// LibreOffice's own thread waits for the answer: the calls it makes back into the
// document run there safely, whereas anything waiting for the Qt thread could deadlock.
class CloseWatcher : public cppu::WeakImplHelper1<util::XCloseListener> {
public:
    CloseWatcher(const uno::Reference<lang::XComponent>& document, std::shared_ptr<const WorkingFile> working,
                 ClosePolicy policy, std::shared_ptr<Mailbox> mailbox, std::function<void(EditingSession&)> gone)
        : m_document(document), m_working(std::move(working)), m_policy(std::move(policy)),
          m_mailbox(std::move(mailbox)), m_gone(std::move(gone))
    {
    }

    void detach() { m_detached = true; }

    void SAL_CALL queryClosing(const lang::EventObject&, sal_Bool) override
    {
        if (m_detached)
            return;
        int pages = 0;
        int characters = 0;
        try {
            pages = pagesOf(m_document, true);
            characters = charactersOf(m_document);
        } catch (const std::exception& e) {
            // Nothing to measure (the view is gone already): let it close, keep the last save.
            m_mailbox->post([message = describe(e)](EditingSession& s) { emit s.failed(message); });
            return;
        }
        if (m_policy.refuse && m_policy.refuse(pages, characters)) {
            m_mailbox->post([pages, characters](EditingSession& s) { emit s.closeRefused(pages, characters); });
            throw util::CloseVetoException(ascii("refused by the editing policy"), uno::Reference<uno::XInterface>());
        }
        // Past this call the window lets go of the document and its layout: pad and save now.
        try {
            const int written = pages;
            if (m_policy.padToPages > 0)
                pages = padToBottomOfPage(m_document, m_policy.padToPages);
            characters = charactersOf(m_document);
            storeInPlace(m_document, *m_working);
            m_mailbox->post(
                [pages, characters, written](EditingSession& s) { emit s.closed(pages, characters, written); });
        } catch (const std::exception& e) {
            m_mailbox->post([message = describe(e)](EditingSession& s) { emit s.failed(message); });
        }
    }

    void SAL_CALL notifyClosing(const lang::EventObject&) override { }

    // The watched frame (or document) is gone: the user is done.
    void SAL_CALL disposing(const lang::EventObject&) override
    {
        if (!m_detached.exchange(true))
            m_mailbox->post(m_gone);
    }

private:
    const uno::Reference<lang::XComponent> m_document;
    const std::shared_ptr<const WorkingFile> m_working;
    const ClosePolicy m_policy;
    const std::shared_ptr<Mailbox> m_mailbox;
    const std::function<void(EditingSession&)> m_gone;
    std::atomic<bool> m_detached{false};
};

util::URL commandUrl(const char* command)
{
    util::URL url;
    url.Complete = ascii(".uno:") + ascii(command);
    url.Main = url.Complete;
    url.Protocol = ascii(".uno:");
    url.Path = ascii(command);
    return url;
}

// A close command as the window's close button sends it, with the document saved first:
// the close saves it anyway, and LibreOffice's own question whether to save would come
// before the policy's answer, asking to save what may then be refused.
class SavingClose : public cppu::WeakImplHelper1<frame::XNotifyingDispatch> {
public:
    SavingClose(const uno::Reference<lang::XComponent>& document, std::shared_ptr<const WorkingFile> working,
                const uno::Reference<frame::XDispatch>& closeFrame)
        : m_document(document), m_working(std::move(working)), m_closeFrame(closeFrame)
    {
    }

    void SAL_CALL dispatch(const util::URL&, const uno::Sequence<beans::PropertyValue>& arguments) override
    {
        saveIfModified();
        m_closeFrame->dispatch(commandUrl("CloseFrame"), arguments);
    }

    void SAL_CALL dispatchWithNotification(const util::URL&, const uno::Sequence<beans::PropertyValue>& arguments,
                                           const uno::Reference<frame::XDispatchResultListener>& listener) override
    {
        saveIfModified();
        const uno::Reference<frame::XNotifyingDispatch> notifying(m_closeFrame, uno::UNO_QUERY);
        if (notifying.is())
            notifying->dispatchWithNotification(commandUrl("CloseFrame"), arguments, listener);
        else
            m_closeFrame->dispatch(commandUrl("CloseFrame"), arguments);
    }

    void SAL_CALL addStatusListener(const uno::Reference<frame::XStatusListener>& listener, const util::URL&) override
    {
        m_closeFrame->addStatusListener(listener, commandUrl("CloseFrame"));
    }

    void SAL_CALL removeStatusListener(const uno::Reference<frame::XStatusListener>& listener,
                                       const util::URL&) override
    {
        m_closeFrame->removeStatusListener(listener, commandUrl("CloseFrame"));
    }

private:
    void saveIfModified()
    {
        try {
            const uno::Reference<util::XModifiable> modifiable(m_document, uno::UNO_QUERY);
            if (modifiable.is() && modifiable->isModified())
                storeInPlace(m_document, *m_working);
        } catch (const std::exception&) {
            // Then LibreOffice asks the user, as it would without us.
        } catch (const uno::Exception&) {
        }
    }

    const uno::Reference<lang::XComponent> m_document;
    const std::shared_ptr<const WorkingFile> m_working;
    const uno::Reference<frame::XDispatch> m_closeFrame;
};

// Every way the user closes the window ends in the window's own close, where the policy
// listens. Writer's "close document" commands would otherwise swap the last window's
// document for the Start Center without asking the window's close listeners.
class CloseCommandRedirect : public cppu::WeakImplHelper1<frame::XDispatchProviderInterceptor> {
public:
    CloseCommandRedirect(const uno::Reference<lang::XComponent>& document, std::shared_ptr<const WorkingFile> working)
        : m_document(document), m_working(std::move(working))
    {
    }

    uno::Reference<frame::XDispatch> SAL_CALL queryDispatch(const util::URL& url, const rtl::OUString& target,
                                                            sal_Int32 flags) override
    {
        const uno::Reference<frame::XDispatchProvider> next = slave();
        if (!next.is())
            return {};
        if (url.Complete == ascii(".uno:CloseFrame") || url.Complete == ascii(".uno:CloseDoc")
            || url.Complete == ascii(".uno:CloseWin")) {
            const uno::Reference<frame::XDispatch> closeFrame
                = next->queryDispatch(commandUrl("CloseFrame"), target, flags);
            if (closeFrame.is())
                return new SavingClose(m_document, m_working, closeFrame);
        }
        return next->queryDispatch(url, target, flags);
    }

    uno::Sequence<uno::Reference<frame::XDispatch>> SAL_CALL
    queryDispatches(const uno::Sequence<frame::DispatchDescriptor>& requests) override
    {
        uno::Sequence<uno::Reference<frame::XDispatch>> result(requests.getLength());
        for (sal_Int32 i = 0; i < requests.getLength(); ++i)
            result[i] = queryDispatch(requests[i].FeatureURL, requests[i].FrameName, requests[i].SearchFlags);
        return result;
    }

    uno::Reference<frame::XDispatchProvider> SAL_CALL getSlaveDispatchProvider() override { return slave(); }
    void SAL_CALL setSlaveDispatchProvider(const uno::Reference<frame::XDispatchProvider>& provider) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_slave = provider;
    }
    uno::Reference<frame::XDispatchProvider> SAL_CALL getMasterDispatchProvider() override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_master;
    }
    void SAL_CALL setMasterDispatchProvider(const uno::Reference<frame::XDispatchProvider>& provider) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_master = provider;
    }

private:
    uno::Reference<frame::XDispatchProvider> slave()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_slave;
    }

    const uno::Reference<lang::XComponent> m_document;
    const std::shared_ptr<const WorkingFile> m_working;
    std::mutex m_mutex;
    uno::Reference<frame::XDispatchProvider> m_slave;
    uno::Reference<frame::XDispatchProvider> m_master;
};

class DispatchResult : public cppu::WeakImplHelper1<frame::XDispatchResultListener> {
public:
    std::future<bool> succeeded() { return m_result.get_future(); }

    void SAL_CALL dispatchFinished(const frame::DispatchResultEvent& event) override
    {
        settle(event.State == frame::DispatchResultState::SUCCESS);
    }
    void SAL_CALL disposing(const lang::EventObject&) override { settle(false); }

private:
    void settle(bool value)
    {
        if (!m_settled.exchange(true))
            m_result.set_value(value);
    }

    std::promise<bool> m_result;
    std::atomic<bool> m_settled{false};
};

} // namespace

struct EditingSession::Impl {
    uno::Reference<lang::XComponent> document;
    uno::Reference<frame::XFrame> frame;
    // Where the watcher listens: the window if there is one, for only there does a refusal
    // keep the document on screen.
    uno::Reference<util::XCloseable> watched;
    rtl::Reference<CloseWatcher> watcher;
    rtl::Reference<CloseCommandRedirect> redirect;
    std::shared_ptr<Mailbox> mailbox = std::make_shared<Mailbox>();
    std::shared_ptr<WorkingFile> working = std::make_shared<WorkingFile>();

    uno::Reference<lang::XComponent> open() const
    {
        if (!document.is())
            throw OfficeError(QStringLiteral("文档已关闭"));
        return document;
    }

    uno::Reference<awt::XWindow> window() const
    {
        if (!frame.is())
            throw OfficeError(QStringLiteral("文档没有窗口"));
        return frame->getContainerWindow();
    }
};

EditingSession::EditingSession() : m_impl(std::make_unique<Impl>())
{
    m_impl->mailbox->session = this;
}

EditingSession::~EditingSession()
{
    {
        const std::lock_guard<std::mutex> lock(m_impl->mailbox->mutex);
        m_impl->mailbox->session = nullptr;
    }
    release();
}

std::unique_ptr<EditingSession> EditingSession::open(const QString& path, ClosePolicy policy)
{
    const QString suffix = path.section(QLatin1Char('.'), -1).toLower();
    const bool isTemplate
        = suffix == QLatin1String("dot") || suffix == QLatin1String("dotx") || suffix == QLatin1String("ott");
    std::unique_ptr<EditingSession> session(new EditingSession);
    Impl& d = *session->m_impl;
    d.document = loadForEditing(path, isTemplate);
    if (!isTemplate)
        d.working->set(fileUrl(path));
    guarded(QStringLiteral("无法编辑文档 %1").arg(path), [&] {
        textDocument(d.document);
        const uno::Reference<frame::XModel> model(d.document, uno::UNO_QUERY_THROW);
        if (model->getCurrentController().is())
            d.frame = model->getCurrentController()->getFrame();
        const uno::Reference<uno::XInterface> watched
            = d.frame.is() ? uno::Reference<uno::XInterface>(d.frame) : uno::Reference<uno::XInterface>(d.document);
        d.watched.set(watched, uno::UNO_QUERY_THROW);
        d.watcher = new CloseWatcher(d.document, d.working, std::move(policy), d.mailbox, [](EditingSession& s) {
            s.release();
            emit s.finished();
        });
        d.watched->addCloseListener(d.watcher.get());
        const uno::Reference<frame::XDispatchProviderInterception> interception(d.frame, uno::UNO_QUERY);
        if (interception.is()) {
            d.redirect = new CloseCommandRedirect(d.document, d.working);
            interception->registerDispatchProviderInterceptor(d.redirect.get());
        }
    });
    return session;
}

void EditingSession::release()
{
    if (m_impl->watcher.is())
        m_impl->watcher->detach();
    // Each step on its own: the process may be gone, and what remains still has to go.
    try {
        if (m_impl->watched.is() && m_impl->watcher.is())
            m_impl->watched->removeCloseListener(m_impl->watcher.get());
    } catch (const uno::Exception&) {
    }
    try {
        const uno::Reference<frame::XDispatchProviderInterception> interception(m_impl->frame, uno::UNO_QUERY);
        if (interception.is() && m_impl->redirect.is())
            interception->releaseDispatchProviderInterceptor(m_impl->redirect.get());
    } catch (const uno::Exception&) {
    }
    try {
        const uno::Reference<util::XCloseable> frame(m_impl->frame, uno::UNO_QUERY);
        if (frame.is())
            frame->close(true);
    } catch (const uno::Exception&) {
        // Closed by the user already, or the process went away.
    }
    closeDocument(m_impl->document);
    m_impl->frame.clear();
    m_impl->watched.clear();
    m_impl->watcher.clear();
    m_impl->redirect.clear();
}

bool EditingSession::isOpen() const
{
    return m_impl->document.is();
}

int EditingSession::pageCount(bool repaginate) const
{
    return pagesOf(m_impl->open(), repaginate);
}

int EditingSession::characterCount() const
{
    return charactersOf(m_impl->open());
}

void EditingSession::saveAs(const QString& path)
{
    guardedStore(path, [&] {
        const uno::Reference<frame::XStorable> storable(textDocument(m_impl->open()), uno::UNO_QUERY_THROW);
        storable->storeAsURL(fileUrl(path),
                             properties({office::property("FilterName", uno::Any(ascii("MS Word 97"))),
                                         office::property("Overwrite", uno::Any(true))}));
        m_impl->working->set(fileUrl(path));
    });
}

void EditingSession::save()
{
    storeInPlace(m_impl->open(), *m_impl->working);
}

int EditingSession::removeTrailingPadding()
{
    return stripTrailingEmptyParagraphs(m_impl->open());
}

FinishedDocument EditingSession::finishFile(const QString& path, const ClosePolicy& policy)
{
    uno::Reference<lang::XComponent> document = loadDocument(path, false, "swriter");
    try {
        FinishedDocument finished;
        stripTrailingEmptyParagraphs(document);
        finished.pages = pagesOf(document, true);
        finished.writtenPages = finished.pages;
        finished.characters = charactersOf(document);
        finished.refused = policy.refuse && policy.refuse(finished.pages, finished.characters);
        if (!finished.refused) {
            if (policy.padToPages > 0)
                finished.pages = padToBottomOfPage(document, policy.padToPages);
            finished.characters = charactersOf(document);
            WorkingFile target;
            target.set(fileUrl(path));
            storeInPlace(document, target);
        }
        closeDocument(document);
        return finished;
    } catch (...) {
        closeDocument(document);
        throw;
    }
}

void EditingSession::appendText(const QString& text)
{
    QString paragraphs = text;
    paragraphs.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(QLatin1Char('\n'), QLatin1Char('\r'));
    guarded(QStringLiteral("追加文字失败"), [&] { appendRaw(m_impl->open(), toUno(paragraphs)); });
}

void EditingSession::appendParagraphBreak()
{
    guarded(QStringLiteral("追加段落失败"), [&] { appendRaw(m_impl->open(), ascii("\r")); });
}

void EditingSession::undo()
{
    guarded(QStringLiteral("撤销失败"), [&] { undoLast(m_impl->open()); });
}

void EditingSession::setTitle(const QString& title)
{
    guarded(QStringLiteral("无法设置文档标题"), [&] {
        uno::Reference<frame::XTitle>(textDocument(m_impl->open()), uno::UNO_QUERY_THROW)->setTitle(toUno(title));
    });
}

QString EditingSession::title() const
{
    return guarded(QStringLiteral("无法读取文档标题"), [&] {
        if (m_impl->frame.is())
            return fromUno(uno::Reference<frame::XTitle>(m_impl->frame, uno::UNO_QUERY_THROW)->getTitle());
        return fromUno(uno::Reference<frame::XTitle>(textDocument(m_impl->open()), uno::UNO_QUERY_THROW)->getTitle());
    });
}

void EditingSession::setLanguage(const QString& bcp47)
{
    guarded(QStringLiteral("无法设置文档语言"), [&] {
        const uno::Reference<lang::XComponent> document = m_impl->open();
        const QStringList parts = bcp47.split(QLatin1Char('-'));
        const lang::Locale locale(toUno(parts.value(0)), toUno(parts.value(1)), rtl::OUString());
        const uno::Reference<document::XUndoManager> manager = undoManager(document);
        manager->lock();
        try {
            // The defaults serve what comes new; the whole text takes it over what its styles
            // or an earlier editor said.
            const uno::Reference<lang::XMultiServiceFactory> factory(document, uno::UNO_QUERY_THROW);
            const uno::Reference<beans::XPropertySet> defaults(
                factory->createInstance(ascii("com.sun.star.text.Defaults")), uno::UNO_QUERY_THROW);
            const uno::Reference<text::XText> text = textDocument(document)->getText();
            const uno::Reference<text::XTextCursor> all = text->createTextCursor();
            all->gotoStart(false);
            all->gotoEnd(true);
            const uno::Reference<beans::XPropertySet> range(all, uno::UNO_QUERY_THROW);
            for (const char* name : {"CharLocale", "CharLocaleAsian"}) {
                defaults->setPropertyValue(ascii(name), uno::Any(locale));
                range->setPropertyValue(ascii(name), uno::Any(locale));
            }
        } catch (...) {
            manager->unlock();
            throw;
        }
        manager->unlock();
    });
}

QPair<QString, QString> EditingSession::languagesAtEnd() const
{
    return guarded(QStringLiteral("无法读取文档语言"), [&] {
        const uno::Reference<text::XText> text = textDocument(m_impl->open())->getText();
        const uno::Reference<beans::XPropertySet> end(text->createTextCursorByRange(text->getEnd()),
                                                      uno::UNO_QUERY_THROW);
        const auto tag = [&](const char* name) {
            const lang::Locale locale = end->getPropertyValue(ascii(name)).get<lang::Locale>();
            return fromUno(locale.Language) + QLatin1Char('-') + fromUno(locale.Country);
        };
        return QPair<QString, QString>(tag("CharLocale"), tag("CharLocaleAsian"));
    });
}

void EditingSession::show()
{
    m_impl->open();
    if (OfficeProcess::headless())
        return;
    guarded(QStringLiteral("无法显示文档"), [&] { m_impl->window()->setVisible(true); });
}

void EditingSession::bringToFront()
{
    m_impl->open();
    if (OfficeProcess::headless())
        return;
    guarded(QStringLiteral("无法显示文档"), [&] {
        const uno::Reference<awt::XWindow> window = m_impl->window();
        const uno::Reference<awt::XTopWindow> top(window, uno::UNO_QUERY);
        if (top.is())
            top->toFront();
        window->setFocus();
    });
}

bool EditingSession::officeResponds() const
{
    if (!m_impl->frame.is() && !m_impl->document.is())
        return true; // nothing of ours there to ask about
    try {
        // Any call will do; only a dead process makes the bridge give up on it.
        if (m_impl->frame.is())
            m_impl->frame->getName();
        else
            uno::Reference<frame::XModel>(m_impl->document, uno::UNO_QUERY_THROW)->getURL();
        return true;
    } catch (const lang::DisposedException& e) {
        // A window or document closed a moment ago says "disposed" too; the bridge's own
        // words are what mark the process as gone.
        return fromUno(e.Message).indexOf(QStringLiteral("bridge"), 0, Qt::CaseInsensitive) < 0;
    } catch (const uno::Exception&) {
        return true;
    }
}

bool EditingSession::requestClose(CloseGesture gesture)
{
    m_impl->open();
    return guarded(QStringLiteral("关闭文档失败"), [&] {
        // The close button of a window sends this command; Writer's menu sends the other.
        const util::URL url = commandUrl(gesture == CloseGesture::WindowButton ? "CloseFrame" : "CloseDoc");
        if (!m_impl->frame.is())
            throw OfficeError(QStringLiteral("文档没有窗口"));
        const uno::Reference<frame::XDispatchProvider> provider(m_impl->frame, uno::UNO_QUERY_THROW);
        const uno::Reference<frame::XNotifyingDispatch> dispatch(provider->queryDispatch(url, ascii("_self"), 0),
                                                                 uno::UNO_QUERY_THROW);
        const rtl::Reference<DispatchResult> result = new DispatchResult;
        std::future<bool> succeeded = result->succeeded();
        dispatch->dispatchWithNotification(url, {}, result.get());
        // Only waiting here, never processing events: the session must not need this thread.
        if (succeeded.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            throw OfficeError(QStringLiteral("LibreOffice 在 60 秒内没有关闭文档"));
        return succeeded.get();
    });
}

void EditingSession::discard()
{
    release();
}

bool EditingSession::dispatchCommand(const QString& command, const QList<QPair<QString, QVariant>>& arguments)
{
    m_impl->open();
    return guarded(QStringLiteral("命令 %1 失败").arg(command), [&] {
        if (!m_impl->frame.is())
            throw OfficeError(QStringLiteral("文档没有窗口"));
        util::URL url;
        url.Complete = toUno(command);
        url.Main = url.Complete;
        url.Protocol = ascii(".uno:");
        url.Path = toUno(command.mid(5));
        uno::Sequence<beans::PropertyValue> values(static_cast<sal_Int32>(arguments.size()));
        for (int i = 0; i < arguments.size(); ++i) {
            values[i].Name = toUno(arguments[i].first);
            const QVariant& value = arguments[i].second;
            values[i].Value
                = value.typeId() == QMetaType::Bool ? uno::Any(value.toBool()) : uno::Any(toUno(value.toString()));
        }
        const uno::Reference<frame::XDispatchProvider> provider(m_impl->frame, uno::UNO_QUERY_THROW);
        const uno::Reference<frame::XDispatch> dispatch = provider->queryDispatch(url, ascii("_self"), 0);
        if (!dispatch.is())
            throw OfficeError(QStringLiteral("Writer 不认识这个命令"));
        const uno::Reference<frame::XNotifyingDispatch> notifying(dispatch, uno::UNO_QUERY);
        if (!notifying.is()) {
            dispatch->dispatch(url, values);
            return true;
        }
        const rtl::Reference<DispatchResult> result = new DispatchResult;
        std::future<bool> succeeded = result->succeeded();
        notifying->dispatchWithNotification(url, values, result.get());
        if (succeeded.wait_for(std::chrono::seconds(60)) != std::future_status::ready)
            throw OfficeError(QStringLiteral("LibreOffice 在 60 秒内没有完成命令"));
        return succeeded.get();
    });
}

} // namespace qvr::office
