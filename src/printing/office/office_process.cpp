/*
 * Launches one private LibreOffice process, connects to it over a named UNO pipe, and offers
 * helpers that load, store, close and show documents through it. OfficeProcess keeps its state in
 * Impl: the program path, the child's pid, a temporary profile folder and the remote desktop
 * reference. start() fills the last three and shutdown() clears them in reverse order. isRunning()
 * and the early return in start() both depend on the desktop reference alone. loadDocument reaches
 * the desktop of the shared() instance through OfficeAccess, which starts the process on first
 * use, so callers never need to call start() themselves.
 */
#include "printing/office/office_process.h"
#include "printing/office/uno_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>
#include <QUuid>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/document/MacroExecMode.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/document/UpdateDocMode.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <csignal>
#include <fcntl.h>
#include <sys/types.h>

namespace qvr::office {

using namespace css;

OfficeError::OfficeError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

QString OfficeError::message() const
{
    // Decodes what() as UTF-8, the inverse of toStdString() in the constructor, so Chinese
    // messages come back unchanged.
    return QString::fromUtf8(what());
}

struct OfficeProcess::Impl
{
    QString program;
    // Zero means no child was launched or shutdown() has already handled it; processAlive treats
    // any value at or below zero as dead.
    qint64 pid = 0;
    // Empty means there is nothing to remove; otherwise it is a folder under the system temp
    // directory, named after the pipe and deleted by shutdown().
    QString profileDir;
    // Set only once the bridge answers. Its presence is what isRunning() reports and what makes
    // start() a no-op.
    uno::Reference<frame::XDesktop2> desktop;
};

OfficeProcess::OfficeProcess()
    : d(std::make_unique<Impl>())
{
    // An empty QVR_SOFFICE counts as unset, so setting it to "" falls back to the fixed system
    // path.
    const QString configured = qEnvironmentVariable("QVR_SOFFICE");
    d->program = configured.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : configured;
}

OfficeProcess::~OfficeProcess()
{
    // Destroying the object also ends LibreOffice and deletes the profile; for shared() this
    // happens during static destruction at program exit.
    shutdown();
}

OfficeProcess& OfficeProcess::shared()
{
    // A function-local static: it is built on the first call and destroyed at exit, which is when
    // its destructor's shutdown() runs.
    static OfficeProcess process;
    return process;
}

bool OfficeProcess::headless()
{
    // Only the exact value "1" forces headless mode; any other value falls through to the display
    // check.
    if (qEnvironmentVariable("QVR_OFFICE_HEADLESS") == QLatin1String("1"))
        return true;
    // Headless when neither an X11 nor a Wayland display is named, for example in a session where
    // both variables are unset.
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool OfficeProcess::isRunning() const
{
    // Reports the bridge, not the pid: a launched process that never answered still counts as not
    // running.
    return d->desktop.is();
}

// A process that ended but was not reaped yet counts as gone.
static bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return ::kill(static_cast<pid_t>(pid), 0) == 0;
    const QByteArray line = stat.readAll();
    // The state letter follows the command name's closing parenthesis and one space. Searching
    // from the last ')' copes with names that contain parentheses. For example, "123 (soffice.bin)
    // Z ..." gives 'Z' at close + 2.
    const qsizetype close = line.lastIndexOf(')');
    // A line with no ')' at all is taken as alive.
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

// LibreOffice outlives a crashed caller and must not keep its files open (the database, a
// lock a script holds): none of our descriptors beyond the standard three pass to it.
static void closeOnExec()
{
    // Each entry is the number of a descriptor open in this process. The flag change applies to
    // our own descriptors too, so any later child we start inherits none of them either.
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : fds) {
        const int fd = name.toInt();
        if (fd <= 2)
            continue;
        const int flags = ::fcntl(fd, F_GETFD);
        // fcntl returns -1 for a descriptor closed since the listing, such as the one the
        // directory listing itself used; that descriptor is skipped.
        if (flags >= 0)
            ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

void OfficeProcess::start()
{
    // A second call after a successful start returns at once. After shutdown() the desktop is
    // cleared, so the next call launches a fresh process.
    if (d->desktop.is())
        return;
    if (!QFileInfo(d->program).isExecutable())
        throw OfficeError(QStringLiteral("找不到 LibreOffice 程序: %1").arg(d->program));
    // The bridge talks to LibreOffice over a pipe; when LibreOffice goes first (at the end
    // of the run), a write must fail with an error instead of ending our process.
    ::signal(SIGPIPE, SIG_IGN);

    // Twelve characters of the UUID plus our pid keep the pipe name unique across concurrent runs
    // and repeated starts. The same string names the profile folder, for example
    // "qvr-office-4711-1a2b3c4d5e6f".
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    const QString pipe = QStringLiteral("qvr-office-%1-%2").arg(QCoreApplication::applicationPid()).arg(id);
    d->profileDir = QDir::temp().filePath(pipe);
    QDir().mkpath(d->profileDir);
    // The profile keeps the names of the documents it saw: for the owner's eyes only.
    QFile::setPermissions(d->profileDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // --accept makes LibreOffice listen on the named pipe with the urp protocol; the resolver
    // below connects to the same name. The private UserInstallation keeps this instance apart from
    // any other running instance.
    QStringList args{QStringLiteral("--norestore"), QStringLiteral("--nologo"), QStringLiteral("--nodefault"),
                     QStringLiteral("--nolockcheck"),
                     QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(d->profileDir).toString(),
                     QStringLiteral("--accept=pipe,name=%1;urp;").arg(pipe)};
    // --invisible hides windows at start but still allows showDocument to reveal one later;
    // --headless never shows anything.
    args.prepend(headless() ? QStringLiteral("--headless") : QStringLiteral("--invisible"));
    // Its output must not hold on to ours: a caller waiting for our pipes would wait for LibreOffice too.
    QProcess launcher;
    launcher.setProgram(d->program);
    launcher.setArguments(args);
    launcher.setStandardInputFile(QProcess::nullDevice());
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    // This is called immediately before launching, so descriptors opened anywhere earlier in the
    // run are covered.
    closeOnExec();
    // startDetached stores the child's pid in d->pid. The child is not tied to the QProcess
    // object, which goes away when start() returns.
    if (!launcher.startDetached(&d->pid))
        throw OfficeError(QStringLiteral("无法启动 LibreOffice: %1").arg(d->program));

    guarded(QStringLiteral("无法连接 LibreOffice"), [&] {
        // Without fundamentalrc the local type library lacks the office API, and calls
        // through proxies of office interfaces crash instead of failing.
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc");
        // The local context reads URE_BOOTSTRAP during bootstrap, so the variable must be set
        // before this call.
        const uno::Reference<uno::XComponentContext> local = cppu::defaultBootstrap_InitialComponentContext();
        const uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(local);
        const rtl::OUString url = toUno(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe));
        QElapsedTimer timer;
        timer.start();
        // A cold start takes a few seconds; the pipe appears only once it is ready.
        for (;;) {
            try {
                // UNO_QUERY_THROW turns a remote object without XComponentContext into an
                // exception instead of a null reference.
                const uno::Reference<uno::XComponentContext> remote(resolver->resolve(url), uno::UNO_QUERY_THROW);
                d->desktop = frame::Desktop::create(remote);
                return;
            } catch (const connection::NoConnectException&) {
                // After each failed attempt the child is checked first. If it exited, or is only a
                // zombie, the call fails at once instead of waiting out the timeout.
                if (!processAlive(d->pid))
                    throw OfficeError(QStringLiteral("LibreOffice 启动后退出: %1").arg(d->program));
                // With 200 ms between attempts, this allows roughly 100 tries before the 20-second
                // limit.
                if (timer.elapsed() > 20000)
                    throw OfficeError(QStringLiteral("LibreOffice 在 20 秒内没有响应"));
                QThread::msleep(200);
            }
        }
    });
}

void OfficeProcess::shutdown()
{
    // terminate() is tried first so LibreOffice can quit on its own; the loop below then gives it
    // up to 5 seconds to exit.
    if (d->desktop.is()) {
        try {
            d->desktop->terminate();
        } catch (...) {
            // The bridge goes down while terminate() returns; that is the expected end.
        }
        d->desktop.clear();
    }
    if (d->pid > 0) {
        QElapsedTimer timer;
        timer.start();
        // Polls every 100 ms for up to 5 seconds. SIGKILL follows only if the process is still
        // alive, for example when terminate() was refused or the bridge never came up.
        while (processAlive(d->pid) && timer.elapsed() < 5000)
            QThread::msleep(100);
        if (processAlive(d->pid))
            ::kill(static_cast<pid_t>(d->pid), SIGKILL);
        d->pid = 0;
    }
    if (!d->profileDir.isEmpty()) {
        // The profile is removed only after the process has exited or been killed, because
        // LibreOffice writes into it while running.
        QDir(d->profileDir).removeRecursively();
        d->profileDir.clear();
    }
}

uno::Reference<frame::XDesktop2> OfficeAccess::desktop(OfficeProcess& process)
{
    // Every access goes through start(). The first caller pays the launch and connection cost;
    // later callers get the same desktop.
    process.start();
    return process.d->desktop;
}

beans::PropertyValue property(const char* name, const uno::Any& value)
{
    beans::PropertyValue p;
    p.Name = ascii(name);
    p.Value = value;
    return p;
}

uno::Sequence<beans::PropertyValue> properties(std::initializer_list<beans::PropertyValue> list)
{
    // The sequence is sized up front and filled in initializer order, so properties keep the order
    // in which they were written.
    uno::Sequence<beans::PropertyValue> seq(static_cast<sal_Int32>(list.size()));
    sal_Int32 i = 0;
    for (const auto& p : list)
        seq[i++] = p;
    return seq;
}

rtl::OUString fileUrl(const QString& path)
{
    return toUno(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded));
}

uno::Reference<lang::XComponent> loadDocument(const QString& path, bool asTemplate, const char* blankFactory)
{
    const uno::Reference<frame::XComponentLoader> loader(OfficeAccess::desktop(OfficeProcess::shared()),
                                                         uno::UNO_QUERY_THROW);
    return guarded(QStringLiteral("无法打开文档 %1").arg(path), [&] {
        // An empty path asks for a blank document from the factory named by blankFactory. A
        // non-empty path must already exist before LibreOffice is asked to open it.
        if (!path.isEmpty() && !QFileInfo::exists(path))
            throw OfficeError(QStringLiteral("文件不存在"));
        const rtl::OUString url = path.isEmpty() ? ascii("private:factory/") + ascii(blankFactory) : fileUrl(path);
        // Hidden keeps the frame invisible until showDocument is called. Macros never run and
        // links are not updated. AsTemplate opens the file as an untitled copy, so a later store
        // cannot land on the template.
        const auto props = properties({property("Hidden", uno::Any(true)),
                                       property("MacroExecutionMode", uno::Any(document::MacroExecMode::NEVER_EXECUTE)),
                                       property("UpdateDocMode", uno::Any(document::UpdateDocMode::NO_UPDATE)),
                                       property("AsTemplate", uno::Any(asTemplate))});
        uno::Reference<lang::XComponent> doc = loader->loadComponentFromURL(url, ascii("_blank"), 0, props);
        if (!doc.is())
            throw OfficeError(QStringLiteral("LibreOffice 没有返回文档"));
        return doc;
    });
}

void storeDocument(const uno::Reference<lang::XComponent>& document, const QString& path, const char* filter)
{
    guarded(QStringLiteral("无法保存 %1").arg(path), [&] {
        const uno::Reference<frame::XStorable> storable(document, uno::UNO_QUERY_THROW);
        // storeToURL writes a copy under the given filter without rebinding the document to the
        // new URL; Overwrite replaces any existing file.
        storable->storeToURL(fileUrl(path), properties({property("FilterName", uno::Any(ascii(filter))),
                                                        property("Overwrite", uno::Any(true))}));
    });
}

void closeDocument(uno::Reference<lang::XComponent>& document)
{
    if (!document.is())
        return;
    try {
        // UNO_QUERY gives null instead of throwing, so a document without XCloseable falls back to
        // dispose().
        const uno::Reference<util::XCloseable> closeable(document, uno::UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else
            document->dispose();
    } catch (const util::CloseVetoException&) {
        // Closing was refused (for example while printing); ownership passed on, nothing left to do.
    } catch (const uno::Exception&) {
        // The process is gone already: the document went with it.
    }
    // The caller's reference is cleared on every path, so a second call stops at the is() check.
    document.clear();
}

void showDocument(const uno::Reference<lang::XComponent>& document)
{
    // In headless mode documents stay hidden, and the call returns without error.
    if (OfficeProcess::headless())
        return;
    guarded(QStringLiteral("无法显示文档"), [&] {
        const uno::Reference<frame::XModel> model(document, uno::UNO_QUERY_THROW);
        // This is the window of the frame that loadDocument created hidden; making it visible is
        // what shows the document.
        const uno::Reference<awt::XWindow> window = model->getCurrentController()->getFrame()->getContainerWindow();
        window->setVisible(true);
        window->setFocus();
    });
}

} // namespace qvr::office
