#pragma once

#include <QList>
#include <QString>

namespace qvr::office {

// The folder a LibreOffice of this program runs in: its own user profile (so it never
// meets the user's own LibreOffice), the pipe it listens on and its process group,
// written down so that later runs can find it, reuse it or clear it away.
struct OfficeProfile {
    QString folder;
    QString pipe;
    qint64 group = 0;
    // A LibreOffice that may outlive the program for the documents the user has open.
    bool keepsUserDocuments = false;
    // The program that uses it now; 0 once it was left running for the user's documents.
    qint64 owner = 0;

    bool isNull() const { return folder.isEmpty(); }
};

// A new owner-only folder with the Chinese interface preset, and a folder for LibreOffice's
// own temporary files (temporaryFolder()), which so go with the profile.
OfficeProfile createProfile(bool keepsUserDocuments);
// Notes the group that runs in the folder.
void recordGroup(OfficeProfile& profile, qint64 group);
// Notes which program uses it: this one, or none (0) when it is left to the user.
void recordOwner(OfficeProfile& profile, qint64 owner);
void removeProfile(OfficeProfile& profile);
QString temporaryFolder(const OfficeProfile& profile);

// Folders of this program's LibreOffice instances, of this user, that no longer run.
void removeStaleProfiles();
// LibreOffice instances left running for the user's documents by runs that have ended; one
// that another running program uses is not among them.
QList<OfficeProfile> runningKeptProfiles();

} // namespace qvr::office
