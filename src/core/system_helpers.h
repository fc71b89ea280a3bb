#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

namespace qvr {

// The value of an environment variable; empty when it is not set.
QString envVar(const QString& name);

// A fresh unique file name in the temporary folder (the variable "Temp", else TMPDIR,
// else /tmp): "_" + hexadecimal + ".tmp", created empty and readable by the owner only.
// With an extension, that file is removed again and the name + extension is returned:
// neither exists. Throws std::runtime_error with the system's message on failure.
QString makeTempFileName(const QString& extension);

// Writes bytes to a new file (one that exists is an error) readable by the owner only from
// the first byte: for copies of personal data. Throws std::runtime_error with the system's
// message; then no partial file is left.
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// A file that goes away with the scope: temporary copies of templates and documents.
class ScopedFile {
public:
    explicit ScopedFile(QString path) : m_path(std::move(path)) {}
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Standard folders of the desktop: 5 is the user's documents folder. Empty when unknown.
QString specialFolder(int folder);
inline constexpr int kPersonalFolder = 5;

// The folder for generated documents: the documents folder + "/QVR2009/", created (with
// the documents folder) when missing; the path ends with "/". Throws std::runtime_error when it cannot be created.
QString personalFolder();

// Appends the date-time and the text to "debug.log" in the working directory when the
// environment variable QVR_DEBUG_TRACE is "1"; otherwise does nothing.
void debugTrace(const QString& text);

} // namespace qvr
