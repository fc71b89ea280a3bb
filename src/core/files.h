#pragma once

#include <QByteArray>
#include <QString>

#include <utility>

class QSaveFile;

namespace qvr::files {

// One file under two names: the same path, a symbolic link, or a hard link (same device and inode).
bool sameFile(const QString& a, const QString& b);

// The file that writing `path` whole replaces: the path itself (absolute), or the file a
// symbolic link there names. Empty when something other than a regular file or nothing is
// there (a folder, a FIFO, a device, a socket, a link to one of those or to nothing): such
// a target is never replaced.
QString fileToReplace(const QString& path);

// Makes the folder, with any missing parents; one made here is readable by the owner only
// from the start (it holds copies of personal data). False when it does not exist afterwards.
bool makeOwnerOnlyFolder(const QString& path);

// Opens a file that is written whole under a temporary name and replaces the target only
// on commit(), readable by the owner only. False when it cannot be opened.
bool openOwnerOnly(QSaveFile& file);

// Writes bytes as the whole of a file through openOwnerOnly(), checking that every byte was
// written and synced before the file takes the target's place: a failure (a full disk
// included) leaves the earlier file as it was. Every file the program makes from its own
// bytes goes through here. Returns the text of the failure, empty when written.
QString writeWhole(const QString& path, const QByteArray& bytes);

// Gives a finished document for the user the permissions that the user's umask asks of new
// files (0644 under 022, 0600 under 077), whoever wrote it: LibreOffice would apply the umask
// it was started with, perhaps by an earlier run. False when they could not be set.
bool followUmask(const QString& path);

// Writes bytes to a new file (one that exists is an error) readable by the owner only from
// the first byte: for copies of personal data. Throws qvr::Error with the system's text;
// then no partial file is left.
void writeOwnerOnlyFile(const QString& path, const QByteArray& bytes);

// This run's own folder in the temporary folder (paths::temporaryFolder()), readable by the
// owner only, made at the first call and removed when the program ends normally. Its name
// marks the machine and the process, so that the first call of a later run removes the
// folders of runs that were killed, with whatever they held (copies of personal data, the
// locks LibreOffice put beside them). Throws qvr::Error when it cannot be made.
QString runFolder();
// What runFolder() clears before it makes a folder; the programs call it as they start too,
// so that a killed run's personal data does not wait for the next print.
void removeFoldersOfEndedRuns();

// A new file in this run's folder (runFolder()), "_" + random letters + extension, created
// exclusively and readable by the owner only, holding the bytes. The caller removes it
// (ScopedFile). Throws qvr::Error with the system's text on failure.
QString createTemporaryFile(const QString& extension, const QByteArray& bytes = {});

// A file that goes away with the scope: temporary copies of templates and documents.
class ScopedFile {
public:
    explicit ScopedFile(QString path) : m_path(std::move(path)) { }
    ~ScopedFile();
    ScopedFile(const ScopedFile&) = delete;
    ScopedFile& operator=(const ScopedFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace qvr::files
