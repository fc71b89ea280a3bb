#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace qvr::office {

// Any failure of the office layer. Callers show it as "创建 Word 对象失败" or
// let it reach the default error box; message() carries the cause.
class OfficeError : public std::runtime_error
{
public:
    explicit OfficeError(const QString& message);
    QString message() const;
};

// One LibreOffice process, started on first need and reused for the rest of the
// run. It runs with its own profile so it never meets the user's own LibreOffice.
class OfficeProcess
{
public:
    // The program comes from QVR_SOFFICE if set, otherwise the system's soffice.
    OfficeProcess();
    ~OfficeProcess();
    OfficeProcess(const OfficeProcess&) = delete;
    OfficeProcess& operator=(const OfficeProcess&) = delete;

    // The program-wide process used by documents and workbooks.
    static OfficeProcess& shared();

    // Starts LibreOffice and connects to it if not done yet; throws OfficeError.
    void start();
    bool isRunning() const;
    // Without a display, or with QVR_OFFICE_HEADLESS=1, nothing is ever shown.
    static bool headless();
    // Ends LibreOffice: asks it to quit, kills it if it does not.
    void shutdown();

private:
    friend struct OfficeAccess;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qvr::office
