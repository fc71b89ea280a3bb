#include "office_process.h"
#include "office_launcher.h"
#include "office_locale.h"
#include "office_profiles.h"
#include "uno_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <cppuhelper/bootstrap.hxx>

#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>

namespace qvr::office {

using namespace css;

namespace {

constexpr int kStartTimeoutMs = 20000;
constexpr int kQuitTimeoutMs = 5000;
// LibreOffice writes its profile into the temporary folder as it starts.
constexpr qint64 kProfileSpace = 16 * 1024 * 1024;

// Why LibreOffice ended as it started, as far as this side can tell, with what to do.
QString earlyExitMessage(const QString& program)
{
    const QString temporary = QDir::tempPath();
    const QStorageInfo storage(temporary);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < kProfileSpace)
        return QStringLiteral(
                   "LibreOffice 启动后就退出了：临时文件夹 %1 所在的磁盘只剩 %2 KB 空间，"
                   "放不下 LibreOffice 的配置。请清理该磁盘，或把环境变量 TMPDIR 指向空间足够的文件夹后重试。")
            .arg(temporary)
            .arg(storage.bytesAvailable() / 1024);
    return QStringLiteral("LibreOffice 启动后就退出了（%1）。请重试；如果仍然如此，请检查 LibreOffice 的安装。")
        .arg(program);
}

// The local UNO runtime is set up once and never torn down: releasing it while the
// program's static objects go is what used to crash the exit.
uno::Reference<bridge::XUnoUrlResolver>& resolver()
{
    static auto* resolver = new uno::Reference<bridge::XUnoUrlResolver>([] {
        // Without fundamentalrc the local type library lacks the office API, and calls
        // through proxies of office interfaces crash instead of failing.
        if (qEnvironmentVariableIsEmpty("URE_BOOTSTRAP"))
            qputenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:/usr/lib/libreoffice/program/fundamentalrc");
        return bridge::UnoUrlResolver::create(cppu::defaultBootstrap_InitialComponentContext());
    }());
    return *resolver;
}

// The process documents go to on this thread; none bound means the shared one.
thread_local OfficeProcess* boundProcess = nullptr;

// The desktop of the LibreOffice listening on the pipe, or nothing when none listens yet.
// Every process has a bridge of its own; the one local runtime that makes them is asked
// by one thread at a time.
uno::Reference<frame::XDesktop2> connectTo(const QString& pipe)
{
    static std::mutex resolving;
    const rtl::OUString url = toUno(QStringLiteral("uno:pipe,name=%1;urp;StarOffice.ComponentContext").arg(pipe));
    try {
        uno::Reference<uno::XComponentContext> remote;
        {
            const std::lock_guard<std::mutex> guard(resolving);
            remote.set(resolver()->resolve(url), uno::UNO_QUERY_THROW);
        }
        return frame::Desktop::create(remote);
    } catch (const connection::NoConnectException&) {
        return {};
    }
}

QList<uno::Reference<lang::XComponent>> documentsOf(const uno::Reference<frame::XDesktop2>& desktop)
{
    QList<uno::Reference<lang::XComponent>> documents;
    const uno::Reference<container::XEnumeration> all = desktop->getComponents()->createEnumeration();
    while (all->hasMoreElements()) {
        const uno::Reference<frame::XModel> model(all->nextElement(), uno::UNO_QUERY);
        if (model.is())
            documents.append(uno::Reference<lang::XComponent>(model, uno::UNO_QUERY));
    }
    return documents;
}

// Asks LibreOffice to quit; it may not answer (a question of its own on screen), so the
// call runs aside and is waited for a while only.
void askToQuit(uno::Reference<frame::XDesktop2> desktop)
{
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> answer = answered->get_future();
    std::thread([desktop, answered]() mutable {
        try {
            desktop->terminate();
        } catch (...) {
            // The bridge goes down while terminate() returns; that is the expected end.
        }
        desktop.clear();
        answered->set_value();
    }).detach();
    answer.wait_for(std::chrono::milliseconds(kQuitTimeoutMs));
}

} // namespace

struct OfficeProcess::Impl {
    QString program;
    OfficeEnding ending = OfficeEnding::Always;
    OfficeProfile profile;
    std::unique_ptr<GroupGuard> guard;
    uno::Reference<frame::XDesktop2> desktop;

    // True when the connection still answers.
    bool answers() const
    {
        if (!desktop.is())
            return false;
        try {
            desktop->getComponents();
            return true;
        } catch (const uno::Exception&) {
            return false;
        }
    }

    // Forgets a LibreOffice that has gone, and clears what it left.
    void forgetGone()
    {
        desktop.clear();
        killGroup(profile.group);
        if (guard)
            guard->dismiss();
        guard.reset();
        removeProfile(profile);
    }

    bool adoptKeptOffice()
    {
        for (const OfficeProfile& kept : runningKeptProfiles()) {
            try {
                const uno::Reference<frame::XDesktop2> found = connectTo(kept.pipe);
                if (!found.is())
                    continue;
                desktop = found;
                profile = kept;
                recordOwner(profile, QCoreApplication::applicationPid());
                return true;
            } catch (const uno::Exception&) {
                continue;
            }
        }
        return false;
    }

    void launch()
    {
        profile = createProfile(ending == OfficeEnding::KeepUserDocuments);
        QStringList args{headless() ? QStringLiteral("--headless") : QStringLiteral("--invisible"),
                         QStringLiteral("--norestore"),
                         QStringLiteral("--nologo"),
                         QStringLiteral("--nodefault"),
                         QStringLiteral("--nolockcheck"),
                         QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.folder).toString(),
                         QStringLiteral("--accept=pipe,name=%1;urp;").arg(profile.pipe)};
        // LibreOffice's own files (lu*.tmp) hold pieces of the documents: they stay in the
        // profile, which is cleared with it, also after a kill.
        QList<QPair<QByteArray, QByteArray>> environment = officeLocaleOverrides();
        environment.append({QByteArrayLiteral("TMPDIR"), QFile::encodeName(temporaryFolder(profile))});
        if (ending == OfficeEnding::Always)
            guard = std::make_unique<GroupGuard>();
        const qint64 group = launchInOwnGroup(program, args, environment, guard.get());
        if (group <= 0) {
            guard.reset();
            removeProfile(profile);
            throw OfficeError(QStringLiteral("无法启动 LibreOffice: %1").arg(program));
        }
        recordGroup(profile, group);

        QElapsedTimer timer;
        timer.start();
        // A cold start takes a few seconds; the pipe appears only once it is ready.
        for (;;) {
            try {
                desktop = connectTo(profile.pipe);
            } catch (const uno::Exception& e) {
                forgetGone();
                throw OfficeError(withOfficeDetail(QStringLiteral("无法连接 LibreOffice"), fromUno(e.Message)));
            }
            if (desktop.is())
                return;
            if (!groupAlive(group)) {
                forgetGone();
                throw OfficeError(earlyExitMessage(program));
            }
            if (timer.elapsed() > kStartTimeoutMs) {
                forgetGone();
                throw OfficeError(QStringLiteral("LibreOffice 在 20 秒内没有响应"));
            }
            QThread::msleep(200);
        }
    }
};

OfficeProcess::OfficeProcess(OfficeEnding ending) : m_impl(std::make_unique<Impl>())
{
    const QString configured = qEnvironmentVariable("QVR_SOFFICE");
    m_impl->program = configured.isEmpty() ? QStringLiteral("/usr/lib/libreoffice/program/soffice") : configured;
    m_impl->ending = ending;
}

OfficeProcess::~OfficeProcess()
{
    finish();
}

OfficeProcess& OfficeProcess::shared()
{
    static auto* process = new OfficeProcess;
    return *process;
}

OfficeProcess& OfficeProcess::current()
{
    return boundProcess ? *boundProcess : shared();
}

void OfficeProcess::setEnding(OfficeEnding ending)
{
    m_impl->ending = ending;
}

bool OfficeProcess::headless()
{
    if (qEnvironmentVariable("QVR_OFFICE_HEADLESS") == QLatin1String("1"))
        return true;
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

bool OfficeProcess::isRunning() const
{
    return m_impl->desktop.is() && groupAlive(m_impl->profile.group);
}

qint64 OfficeProcess::processGroup() const
{
    return m_impl->desktop.is() ? m_impl->profile.group : 0;
}

int OfficeProcess::openDocumentCount() const
{
    if (!m_impl->answers())
        return 0;
    try {
        return static_cast<int>(documentsOf(m_impl->desktop).size());
    } catch (const uno::Exception&) {
        return 0;
    }
}

void OfficeProcess::start()
{
    if (m_impl->desktop.is()) {
        // One call over the bridge tells whether it still answers; a LibreOffice that has
        // gone fails it at once.
        if (m_impl->answers())
            return;
        // It has gone since the last use (a crash, or Exit chosen in its menu): start afresh.
        m_impl->forgetGone();
    }
    if (!QFileInfo(m_impl->program).isExecutable())
        throw OfficeError(QStringLiteral("找不到 LibreOffice 程序: %1").arg(m_impl->program));
    // The bridge talks to LibreOffice over a pipe; when LibreOffice goes first, a write
    // must fail with an error instead of ending our process.
    ::signal(SIGPIPE, SIG_IGN);
    removeStaleProfiles();
    if (m_impl->ending == OfficeEnding::KeepUserDocuments && m_impl->adoptKeptOffice())
        return;
    m_impl->launch();
}

OfficeProcess::Outcome OfficeProcess::finish()
{
    if (!m_impl->desktop.is()) {
        if (!m_impl->profile.isNull() && !groupAlive(m_impl->profile.group))
            m_impl->forgetGone();
        return Outcome::NotStarted;
    }
    if (m_impl->ending == OfficeEnding::KeepUserDocuments && openDocumentCount() > 0) {
        // The user's documents stay open; the next run finds this LibreOffice by its folder.
        m_impl->desktop.clear();
        recordOwner(m_impl->profile, 0);
        m_impl->profile = OfficeProfile();
        return Outcome::LeftForUser;
    }
    shutdown();
    return Outcome::Ended;
}

void OfficeProcess::shutdown()
{
    if (m_impl->desktop.is()) {
        try {
            // Nothing of ours may make it ask about saving.
            for (const uno::Reference<lang::XComponent>& document : documentsOf(m_impl->desktop)) {
                const uno::Reference<util::XCloseable> closeable(document, uno::UNO_QUERY);
                if (closeable.is())
                    closeable->close(true);
            }
        } catch (const uno::Exception&) {
            // Gone already, or a document refused: the group is ended below either way.
        }
        askToQuit(m_impl->desktop);
        m_impl->desktop.clear();
    }
    if (m_impl->profile.group > 0 && !waitForGroupEnd(m_impl->profile.group, kQuitTimeoutMs))
        killGroup(m_impl->profile.group);
    waitForGroupEnd(m_impl->profile.group, 1000);
    m_impl->forgetGone();
}

OfficeBinding::OfficeBinding(OfficeProcess& process) : m_previous(boundProcess)
{
    boundProcess = &process;
}

OfficeBinding::~OfficeBinding()
{
    boundProcess = m_previous;
}

OfficeSession::OfficeSession(OfficeEnding ending)
{
    OfficeProcess::shared().setEnding(ending);
}

OfficeSession::~OfficeSession()
{
    OfficeProcess::shared().finish();
}

uno::Reference<frame::XDesktop2> OfficeAccess::desktop(OfficeProcess& process)
{
    process.start();
    return process.m_impl->desktop;
}

} // namespace qvr::office
