/*
 * Keeps each LibreOffice instance's private profile folder in the temporary directory, with a
 * small key=value owner file inside it, so that later runs can tell which folders are still in
 * use. createProfile makes the folder, the preset settings, the tmp subfolder and the first owner
 * file; recordGroup and recordOwner rewrite that file as the launch and the ownership change.
 * removeStaleProfiles and runningKeptProfiles scan the same folders through ourFolders, read each
 * owner file back, and either delete the folder or offer its live, unowned instance for reuse. The
 * folder is named after the pipe, so one name serves both.
 */
#include "office_profiles.h"
#include "office_launcher.h"

#include "core/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUuid>

#include <csignal>
#include <unistd.h>

namespace qvr::office {

namespace {

// readOwnerFile returns a null profile for a folder without this file, and removeStaleProfiles
// then judges the folder by its name and age instead.
const char* const kOwnerFile = "qvr-office.txt";
// A folder whose LibreOffice is still being started has no group yet; older than this,
// its start failed.
constexpr qint64 kStartingSeconds = 120;

QString prefix()
{
    // The user id in the name keeps the folders and pipes of different users in one temporary
    // directory apart; uid 1000 gives "qvr-office-1000-".
    return QStringLiteral("qvr-office-%1-").arg(::getuid());
}

// The interface in Chinese, Chinese the default language of Asian text, and Writer's
// measures and rulers in centimetres, whatever locale the program was started in. The
// locale of formats stays the system's: set to Chinese, the Excel 97 export loses the
// template's bold on empty cells.
const char* const kChineseInterface
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
      "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
      "<item oor:path=\"/org.openoffice.Office.Linguistic/General\"><prop oor:name=\"UILocale\" oor:op=\"fuse\">"
      "<value>zh-CN</value></prop></item>\n"
      "<item oor:path=\"/org.openoffice.Office.Linguistic/General\"><prop oor:name=\"DefaultLocale_CJK\" "
      "oor:op=\"fuse\"><value>zh-CN</value></prop></item>\n"
      "<item oor:path=\"/org.openoffice.Setup/L10N\"><prop oor:name=\"ooLocale\" oor:op=\"fuse\">"
      "<value>zh-CN</value></prop></item>\n"
      "<item oor:path=\"/org.openoffice.Office.Writer/Layout/Other\"><prop oor:name=\"MeasureUnit\" "
      "oor:op=\"fuse\"><value>2</value></prop></item>\n"
      "<item oor:path=\"/org.openoffice.Office.Writer/Layout/Window\"><prop oor:name=\"HorizontalRulerUnit\" "
      "oor:op=\"fuse\"><value>2</value></prop></item>\n"
      "<item oor:path=\"/org.openoffice.Office.Writer/Layout/Window\"><prop oor:name=\"VerticalRulerUnit\" "
      "oor:op=\"fuse\"><value>2</value></prop></item>\n"
      "</oor:items>\n";

// Every call writes all four fields from the profile in memory, so it is the only source of truth;
// when the file cannot be opened, the earlier file stays as it was.
void writeOwnerFile(const OfficeProfile& profile)
{
    QSaveFile file(QDir(profile.folder).filePath(QString::fromLatin1(kOwnerFile)));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral("pipe=%1\ngroup=%2\nkeep=%3\nowner=%4\n")
                   .arg(profile.pipe)
                   .arg(profile.group)
                   .arg(profile.keepsUserDocuments ? 1 : 0)
                   .arg(profile.owner)
                   .toUtf8());
    // QSaveFile replaces the file only on commit, so another run reading it sees either the old or
    // the new content, never half of it.
    file.commit();
}

OfficeProfile readOwnerFile(const QString& folder)
{
    OfficeProfile profile;
    QFile file(QDir(folder).filePath(QString::fromLatin1(kOwnerFile)));
    if (!file.open(QIODevice::ReadOnly))
        return profile;
    // folder is set only once the file opens, so isNull() is true exactly when the owner file is
    // missing or unreadable.
    profile.folder = folder;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The first '=' splits the line; lines without one and unknown keys are skipped, a number
        // that does not parse becomes 0, and only "1" counts as keep.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "pipe")
            profile.pipe = value;
        else if (key == "group")
            profile.group = value.toLongLong();
        else if (key == "keep")
            profile.keepsUserDocuments = value == QLatin1String("1");
        else if (key == "owner")
            profile.owner = value.toLongLong();
    }
    return profile;
}

// Every folder of ours, also those of earlier versions, which named them by the program's
// process ID and left no owner file.
QList<QFileInfo> ourFolders()
{
    QList<QFileInfo> folders;
    const QFileInfoList entries = QDir::temp().entryInfoList({QStringLiteral("qvr-office-*")},
                                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Only folders owned by this user, and no symbolic links, are ever read or removed.
    for (const QFileInfo& entry : entries)
        if (entry.ownerId() == ::getuid() && !entry.isSymLink())
            folders.append(entry);
    return folders;
}

} // namespace

OfficeProfile createProfile(bool keepsUserDocuments)
{
    OfficeProfile profile;
    // Id128 gives 32 hex digits without braces or dashes; the first 12 make the name unique per
    // launch.
    const QString id = QUuid::createUuid().toString(QUuid::Id128).left(12);
    profile.pipe = prefix() + id;
    profile.folder = QDir::temp().filePath(profile.pipe);
    profile.keepsUserDocuments = keepsUserDocuments;
    // Recording this process as owner keeps runningKeptProfiles in other runs from adopting the
    // instance while this run lives.
    profile.owner = ::getpid();
    // The profile keeps the names of the documents it saw: for the owner's eyes only.
    files::makeOwnerOnlyFolder(profile.folder);
    const QString user = QDir(profile.folder).filePath(QStringLiteral("user"));
    QDir().mkpath(user);
    // Written before LibreOffice first starts, so the preset is there when it reads its profile;
    // if the file cannot be opened, the folder simply has no preset.
    QFile settings(QDir(user).filePath(QStringLiteral("registrymodifications.xcu")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(kChineseInterface);
    // Made now because launch passes it to LibreOffice as TMPDIR.
    QDir().mkpath(temporaryFolder(profile));
    // Written with group 0: removeStaleProfiles treats such a folder as still starting for
    // kStartingSeconds after its last change.
    writeOwnerFile(profile);
    return profile;
}

QString temporaryFolder(const OfficeProfile& profile)
{
    return QDir(profile.folder).filePath(QStringLiteral("tmp"));
}

void recordGroup(OfficeProfile& profile, qint64 group)
{
    profile.group = group;
    writeOwnerFile(profile);
}

void recordOwner(OfficeProfile& profile, qint64 owner)
{
    profile.owner = owner;
    writeOwnerFile(profile);
}

// Resets the profile even when it has no folder, so afterwards isNull() is always true.
void removeProfile(OfficeProfile& profile)
{
    if (!profile.folder.isEmpty())
        QDir(profile.folder).removeRecursively();
    profile = OfficeProfile();
}

void removeStaleProfiles()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (const QFileInfo& folder : ourFolders()) {
        const OfficeProfile profile = readOwnerFile(folder.absoluteFilePath());
        if (profile.isNull()) {
            const qint64 program = folder.fileName().section(QLatin1Char('-'), 2, 2).toLongLong();
            // A folder without owner file survives while it is younger than 120 seconds or while
            // the number in its third dash-separated part names a live process; kill with signal 0
            // only tests that the process exists.
            if (folder.lastModified().secsTo(now) < kStartingSeconds || (program > 0 && ::kill(program, 0) == 0))
                continue;
        } else if (groupAlive(profile.group)
                   || (profile.group == 0 && folder.lastModified().secsTo(now) < kStartingSeconds)) {
            // Still running, or still starting.
            continue;
        }
        // Reached when no owner file and neither test held, or when the group is gone and the
        // folder is not a recent one with group 0; a folder with group=0 last changed 300 seconds
        // ago is removed.
        QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

QList<OfficeProfile> runningKeptProfiles()
{
    QList<OfficeProfile> kept;
    for (const QFileInfo& folder : ourFolders()) {
        const OfficeProfile profile = readOwnerFile(folder.absoluteFilePath());
        // Signal 0 sends nothing; it only tells whether a process with that id still exists, and
        // an owner of 0 counts as none.
        const bool ownerRuns = profile.owner > 0 && ::kill(pid_t(profile.owner), 0) == 0;
        if (profile.keepsUserDocuments && !ownerRuns && !profile.pipe.isEmpty() && groupAlive(profile.group))
            kept.append(profile);
    }
    return kept;
}

} // namespace qvr::office
