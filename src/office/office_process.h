#pragma once

#include <QString>

#include "core/error.h"
#include <memory>

namespace qvr::office {

// Any failure of the office layer. Callers show it as "创建 Word 对象失败" or
// let it reach the default error box; message() carries the cause.
class OfficeError : public Error {
public:
    explicit OfficeError(const QString& message) : Error(message) { }
};

// How LibreOffice ends with the program.
enum class OfficeEnding {
    // It always ends with the program, also when the program is killed (the batch tool, tests).
    Always,
    // Documents the user still has open stay open in a LibreOffice that lives on, and the
    // next run uses that LibreOffice; without open documents it ends with the program.
    KeepUserDocuments,
};

// One LibreOffice process group, started on first need and reused for the rest of the
// run; started again when it has gone away (a crash, or the user chose Exit in it).
// It runs with its own profile so it never meets the user's own LibreOffice.
class OfficeProcess {
public:
    // The program comes from QVR_SOFFICE if set, otherwise the system's soffice.
    explicit OfficeProcess(OfficeEnding ending = OfficeEnding::Always);
    // Ends the session as finish() does.
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // The program-wide process used by documents and workbooks. It is never destroyed by
    // itself: its end is a step of the program's exit (OfficeSession, or shutdown()).
    static OfficeProcess& shared();
    // The process this thread's documents and workbooks go to: the one an OfficeBinding
    // gave the thread, otherwise shared().
    static OfficeProcess& current();

    void setEnding(OfficeEnding ending);

    // Starts LibreOffice and connects to it if not done yet, or again when it has gone;
    // throws OfficeError.
    void start();
    bool isRunning() const;
    // Without a display, or with QVR_OFFICE_HEADLESS=1, nothing is ever shown.
    static bool headless();

    // Documents open in LibreOffice (shown or not); 0 when it does not run.
    int openDocumentCount() const;
    // The process group LibreOffice runs in; 0 when it does not run.
    qint64 processGroup() const;

    enum class Outcome { NotStarted, Ended, LeftForUser };
    // The end of the program's office session, as the ending says.
    Outcome finish();
    // Ends LibreOffice whatever is open: asks it to quit, ends the whole group if it does not.
    void shutdown();

private:
    friend struct OfficeAccess;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Gives the calling thread its own LibreOffice for as long as it lives: documents opened on
// the thread meanwhile go to that process. Bulk printing runs one thread per process, so
// that each process is only ever called from one thread.
class OfficeBinding {
public:
    explicit OfficeBinding(OfficeProcess& process);
    ~OfficeBinding();
    OfficeBinding(const OfficeBinding&) = delete;
    OfficeBinding& operator=(const OfficeBinding&) = delete;

private:
    OfficeProcess* m_previous;
};

// Held by main(): sets how the program's LibreOffice ends, and ends it in order when the
// program leaves main(), before any static object goes.
class OfficeSession {
public:
    explicit OfficeSession(OfficeEnding ending);
    ~OfficeSession();
    OfficeSession(const OfficeSession&) = delete;
    OfficeSession& operator=(const OfficeSession&) = delete;
};

} // namespace qvr::office
