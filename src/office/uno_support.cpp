/*
 * Gives the document and workbook wrappers their UNO building blocks: property sequences, file
 * URLs, and loading, storing, locating, closing and showing documents. Loading and makeWayFor
 * reach the calling thread's instance through OfficeProcess::current() and OfficeAccess::desktop,
 * which starts it when needed. Each operation runs its UNO calls inside guarded or guardedStore,
 * together with the text the user is to see. storeDocumentAs clears the way before it writes:
 * other unmodified copies of the target are closed and a lock left by a vanished instance of ours
 * is removed. storeFailureText turns LibreOffice's error detail into a reason the user can act on.
 */
#include "uno_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>

namespace qvr::office {

using namespace css;

beans::PropertyValue property(const char* name, const uno::Any& value)
{
    beans::PropertyValue p;
    p.Name = ascii(name);
    p.Value = value;
    return p;
}

uno::Sequence<beans::PropertyValue> properties(std::initializer_list<beans::PropertyValue> list)
{
    // The sequence is sized from the list and filled in the list's order.
    uno::Sequence<beans::PropertyValue> seq(static_cast<sal_Int32>(list.size()));
    sal_Int32 i = 0;
    for (const auto& p : list)
        seq[i++] = p;
    return seq;
}

rtl::OUString fileUrl(const QString& path)
{
    // The path is made absolute against the current directory first; FullyEncoded percent-encodes
    // non-ASCII characters, so a Chinese file name reaches LibreOffice as escapes.
    return toUno(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

uno::Reference<lang::XComponent> loadDocument(const QString& path, bool asTemplate, const char* blankFactory)
{
    // Fetched before guarded, so an OfficeError from starting LibreOffice goes out as it is,
    // without the "无法打开文档" prefix.
    const uno::Reference<frame::XComponentLoader> loader(OfficeAccess::desktop(OfficeProcess::current()),
                                                         uno::UNO_QUERY_THROW);
    return guarded(QStringLiteral("无法打开文档 %1").arg(path), [&] {
        // Checked here so that a missing file gives a plain message rather than LibreOffice's own
        // error; an empty path skips it and makes a new blank document.
        if (!path.isEmpty() && !QFileInfo::exists(path))
            throw OfficeError(QStringLiteral("文件不存在"));
        const rtl::OUString url = path.isEmpty() ? ascii("private:factory/") + ascii(blankFactory) : fileUrl(path);
        // Documents open hidden, never run macros and never update links; AsTemplate opens an
        // untitled copy instead of the file itself.
        const auto props = properties({property("Hidden", uno::Any(true)),
                                       property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
                                       property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE)),
                                       property("AsTemplate", uno::Any(asTemplate))});
        // The "_blank" target gives every document a frame of its own; an empty reference counts
        // as failure.
        uno::Reference<lang::XComponent> doc = loader->loadComponentFromURL(url, ascii("_blank"), 0, props);
        if (!doc.is())
            throw OfficeError(QStringLiteral("LibreOffice 没有返回文档"));
        return doc;
    });
}

namespace {

// Our sentence on a store that did not happen: which file in which folder, why, and that an
// older file of the name is as it was.
QString storeRefusal(const QString& path, const QString& reason)
{
    const QFileInfo file(path);
    QString text = QStringLiteral("无法保存“%1”（文件夹 %2）：%3。")
                       .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), reason);
    if (file.exists())
        text += QStringLiteral("原有的“%1”没有改动。").arg(file.fileName());
    // The sentence always ends with "。"; dropping that last character lets makeWayFor put the stop
    // back and storeFailureText append LibreOffice's detail.
    return text.chopped(1);
}

// Another of our documents that belongs to the file (the list printed before, still shown)
// gives way to the new one; one with changes the user has not saved is kept, and nothing is
// stored.
void makeWayFor(const uno::Reference<lang::XComponent>& document, const QString& path)
{
    const QString target = QFileInfo(path).absoluteFilePath();
    // UNO objects are compared by identity through XInterface, so both sides are queried for it
    // before comparing.
    const uno::Reference<uno::XInterface> self(document, uno::UNO_QUERY);
    const uno::Reference<container::XEnumeration> all
        = OfficeAccess::desktop(OfficeProcess::current())->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
        const uno::Reference<frame::XModel> model(all->nextElement(), uno::UNO_QUERY);
        if (!model.is() || uno::Reference<uno::XInterface>(model, uno::UNO_QUERY) == self)
            continue;
        const QUrl location(fromUno(model->getURL()));
        // Only models loaded from a local file with the same absolute path as the target are
        // considered.
        if (!location.isLocalFile() || QFileInfo(location.toLocalFile()).absoluteFilePath() != target)
            continue;
        const uno::Reference<util::XModifiable> modifiable(model, uno::UNO_QUERY);
        // A copy with unsaved changes stops the whole store before anything is written.
        if (modifiable.is() && modifiable->isModified())
            throw OfficeError(storeRefusal(path,
                                           QStringLiteral("这个文件正在 LibreOffice 中打开，其中有还没有保存的修改。"
                                                          "请先在 LibreOffice 中保存或关闭它，再重试"))
                              + QStringLiteral("。"));
        // Closing with true hands ownership over; a model that cannot be closed throws here, and
        // the store does not happen.
        const uno::Reference<util::XCloseable> closeable(model, uno::UNO_QUERY_THROW);
        closeable->close(true);
    }
}

// LibreOffice refuses, without asking anyone, to store over a file whose lock names another
// office. A lock left by one of ours that has gone (killed, crashed: its profile folder
// went with it) holds nothing any more.
void removeLockOfGoneOffice(const QString& path)
{
    const QFileInfo file(path);
    QFile lock(file.dir().filePath(QStringLiteral(".~lock.%1#").arg(file.fileName())));
    if (!lock.open(QIODevice::ReadOnly))
        return;
    // ",user,host,date,profile URL;"
    QString owner = QString::fromUtf8(lock.read(4096)).section(QLatin1Char(','), 4).trimmed();
    lock.close();
    if (owner.endsWith(QLatin1Char(';')))
        owner.chop(1);
    const QString folder = QUrl(owner).toLocalFile();
    // Only a lock naming one of our profile folders that no longer exists is removed; locks of
    // live instances and of other offices stay.
    if (QFileInfo(folder).fileName().startsWith(QLatin1String("qvr-office-")) && !QFileInfo::exists(folder))
        lock.remove();
}

} // namespace

QString storeFailureText(const QString& path, const QString& detail)
{
    // LibreOffice's error codes name an area and a class; the class says what went wrong.
    QString reason;
    // Checked in this order and the first match wins: a detail that names both Access and Write
    // gives the access reason; no match gives the general one.
    if (detail.contains(QLatin1String("Class:Access")))
        reason = QStringLiteral("LibreOffice 被拒绝写入这个文件。请确认该文件夹可以写入，并且文件没有被其他程序占用");
    else if (detail.contains(QLatin1String("Class:NotExists")))
        reason = QStringLiteral("文件夹不存在");
    else if (detail.contains(QLatin1String("Class:Write")) || detail.contains(QLatin1String("Class:Space")))
        reason = QStringLiteral("写入时出错，磁盘可能已满");
    else if (detail.contains(QLatin1String("Class:AlreadyExists")) || detail.contains(QLatin1String("Class:Abort")))
        reason = QStringLiteral("这个文件正在另一个 LibreOffice 中打开，请先关闭它再重试");
    else
        reason = QStringLiteral("LibreOffice 写入文件时出错");
    return withOfficeDetail(storeRefusal(path, reason), detail);
}

void storeDocument(const uno::Reference<lang::XComponent>& document, const QString& path, const char* filter)
{
    guardedStore(path, [&] {
        const uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        // storeToURL writes a copy: the document keeps its own location and its modified state.
        storable->storeToURL(
            fileUrl(path),
            properties({property("FilterName", uno::Any(ascii(filter))), property("Overwrite", uno::Any(true))}));
    });
}

void storeDocumentAs(const uno::Reference<lang::XComponent>& document, const QString& path, const char* filter)
{
    guardedStore(path, [&] {
        // makeWayFor runs first, so a copy with unsaved changes refuses the store before any lock
        // is touched.
        makeWayFor(document, path);
        removeLockOfGoneOffice(path);
        const uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        // storeAsURL makes the path the document's location from now on, which documentLocation
        // then returns.
        storable->storeAsURL(
            fileUrl(path),
            properties({property("FilterName", uno::Any(ascii(filter))), property("Overwrite", uno::Any(true))}));
    });
}

QString documentLocation(const uno::Reference<lang::XComponent>& document)
{
    return guarded(QStringLiteral("无法读取文档位置"), [&] {
        const uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        // A document never stored and not loaded from a file has no location; the result is then
        // an empty string.
        if (!storable->hasLocation())
            return QString();
        return QUrl(fromUno(storable->getLocation())).toLocalFile();
    });
}

void closeDocument(uno::Reference<lang::XComponent>& document)
{
    if (!document.is())
        return;
    try {
        const uno::Reference<util::XCloseable> closeable(document, uno::UNO_QUERY);
        // close(true) hands ownership to LibreOffice; a component that cannot be closed is
        // disposed instead.
        if (closeable.is())
            closeable->close(true);
        else
            document->dispose();
    } catch (const util::CloseVetoException&) {
        // Closing was refused (for example while printing); ownership passed on, nothing left to do.
    } catch (const uno::Exception&) {
        // The process is gone already: the document went with it.
    }
    // Cleared whatever happened above, so a second call returns at once.
    document.clear();
}

void showDocument(const uno::Reference<lang::XComponent>& document)
{
    // Documents load hidden; without a display they stay that way.
    if (OfficeProcess::headless())
        return;
    guarded(QStringLiteral("无法显示文档"), [&] {
        const uno::Reference<frame::XModel> model(document, uno::UNO_QUERY_THROW);
        // The window is reached through the model's current controller and its frame; a missing
        // link on that path throws, and guarded reports it as "无法显示文档".
        const uno::Reference<awt::XWindow> window = model->getCurrentController()->getFrame()->getContainerWindow();
        window->setVisible(true);
        window->setFocus();
    });
}

} // namespace qvr::office
