/*
 * Starts a program detached in a session of its own, with its argument and environment vectors
 * built before fork, and queries, kills or waits for its process group by reading /proc and
 * signalling the negative group ID. GroupGuard forks a watcher that holds only the read end of a
 * pipe. A child of launchInOwnGroup writes its own pid into that pipe before exec, so the watcher
 * knows the group before the program runs. If the pipe ends without the in-order word, the watcher
 * kills the group; dismiss() sends that word, closes the pipe and reaps the watcher.
 */
#include "office_launcher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qvr::office {

namespace {

// True when the variable of the entry ("NAME=value") is one of those given.
bool isReplaced(const char* entry, const QList<QPair<QByteArray, QByteArray>>& environment)
{
    for (const auto& variable : environment) {
        const QByteArray& name = variable.first;
        // The byte after the name must be '=', so "PATH" matches "PATH=/bin" but not "PATHX=1".
        if (std::strncmp(entry, name.constData(), size_t(name.size())) == 0 && entry[name.size()] == '=')
            return true;
    }
    return false;
}

// Everything exec needs, prepared before fork: afterwards only async-signal-safe calls.
struct ExecImage {
    std::vector<std::string> strings;
    std::vector<char*> argv;
    std::vector<char*> envp;

    ExecImage(const QString& program, const QStringList& arguments,
              const QList<QPair<QByteArray, QByteArray>>& environment)
    {
        strings.push_back(QFile::encodeName(program).toStdString());
        for (const QString& argument : arguments)
            strings.push_back(argument.toStdString());
        // argc marks where arguments end and environment entries begin in strings. Pointers are
        // taken only once strings stops growing, because a reallocation can move short strings'
        // characters.
        const size_t argc = strings.size();
        // The office needs nothing of ours, least of all the database password.
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "QVR_DB_PASSWORD=", 16) != 0 && !isReplaced(*entry, environment))
                strings.emplace_back(*entry);
        for (const auto& [name, value] : environment)
            strings.push_back((name + '=' + value).toStdString());
        for (size_t i = 0; i < strings.size(); ++i)
            (i < argc ? argv : envp).push_back(strings[i].data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
    }
};

// What the guard's pipe carries: the group, told by the started program itself, and the
// word that the group ended in order. Each is one write, shorter than a pipe's atomic size.
constexpr char kGroupStarted = 'G';
constexpr char kEndedInOrder = 'Q';

void reapIfChild(qint64 pid)
{
    int status = 0;
    ::waitpid(static_cast<pid_t>(pid), &status, WNOHANG);
}

} // namespace

qint64 launchInOwnGroup(const QString& program, const QStringList& arguments,
                        const QList<QPair<QByteArray, QByteArray>>& environment, const GroupGuard* guard)
{
    ExecImage image(program, arguments, environment);
    // Read before fork, so the child needs no access to the guard object.
    const int guardPipe = guard ? guard->m_pipe : -1;
    const pid_t pid = ::fork();
    if (pid < 0)
        return 0;
    if (pid == 0) {
        ::setsid();
        if (guardPipe >= 0) {
            // The group word followed by the raw pid bytes, sent as one write that the guard reads
            // as one message.
            char message[1 + sizeof(pid_t)];
            message[0] = kGroupStarted;
            const pid_t self = ::getpid();
            std::memcpy(message + 1, &self, sizeof self);
            [[maybe_unused]] const ssize_t told = ::write(guardPipe, message, sizeof message);
        }
        const int null = ::open("/dev/null", O_RDWR);
        if (null >= 0) {
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
        }
        ::close_range(3, ~0U, 0);
        // Ignored signals stay ignored across exec; the office gets the defaults.
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(image.argv[0], image.argv.data(), image.envp.data());
        ::_exit(127);
    }
    return pid;
}

QList<qint64> groupMembers(qint64 group)
{
    QList<qint64> members;
    if (group <= 0)
        return members;
    // An ended leader that is our child stays a zombie until reaped; reaping first keeps it from
    // counting as alive.
    reapIfChild(group);
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the command's closing bracket: state, parent, group.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group)
            members.append(pid);
    }
    return members;
}

bool groupAlive(qint64 group)
{
    if (group <= 0)
        return false;
    reapIfChild(group);
    // Signal 0 only tests existence, and zombies still pass it, so the /proc scan decides.
    if (::kill(static_cast<pid_t>(-group), 0) != 0)
        return false;
    return !groupMembers(group).isEmpty();
}

void killGroup(qint64 group)
{
    if (group <= 0)
        return;
    ::kill(static_cast<pid_t>(-group), SIGKILL);
    reapIfChild(group);
}

bool waitForGroupEnd(qint64 group, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (groupAlive(group)) {
        if (timer.elapsed() >= milliseconds)
            return false;
        // Polls every 50 ms; with 0 milliseconds a living group returns false at once.
        QThread::msleep(50);
    }
    return true;
}

GroupGuard::GroupGuard()
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (pid == 0) {
        // Out of our terminal's group: Ctrl+C must not end the guard before its work.
        ::setsid();
        ::close_range(3, static_cast<unsigned>(fds[0]) - 1, 0);
        ::close_range(static_cast<unsigned>(fds[0]) + 1, ~0U, 0);
        pid_t group = 0;
        for (;;) {
            char message[1 + sizeof(pid_t)];
            ssize_t n = 0;
            // Retries reads interrupted by signals.
            while ((n = ::read(fds[0], message, sizeof message)) < 0 && errno == EINTR) { }
            if (n > 0 && message[0] == kEndedInOrder)
                break;
            // Only a full message carries a pid; a shorter read with this word is dropped and the
            // loop reads again.
            if (n == sizeof message && message[0] == kGroupStarted) {
                std::memcpy(&group, message + 1, sizeof group);
                continue;
            }
            // The end of the pipe: we are gone.
            if (n <= 0 && group > 0)
                ::kill(-group, SIGKILL);
            if (n <= 0)
                break;
        }
        ::_exit(0);
    }
    ::close(fds[0]);
    m_pipe = fds[1];
    m_pid = pid;
}

GroupGuard::~GroupGuard()
{
    dismiss();
}

void GroupGuard::dismiss()
{
    if (m_pipe >= 0) {
        // The word tells the watcher to leave without killing; a second call finds both fields
        // reset and does nothing.
        [[maybe_unused]] const ssize_t written = ::write(m_pipe, &kEndedInOrder, 1);
        ::close(m_pipe);
        m_pipe = -1;
    }
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(static_cast<pid_t>(m_pid), &status, 0);
        m_pid = 0;
    }
}

} // namespace qvr::office
