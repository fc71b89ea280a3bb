// Which database file the program works on: the command line, QVR_DB_PATH, the working
// directory, else the user's data folder, made from the delivered database on first start.
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "support/test_databases.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <optional>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedVariable {
public:
    // qEnvironmentVariableIsSet tells a variable set to an empty value apart from an unset one, so
    // both are put back exactly; a nullopt value unsets the variable for the object's life.
    ScopedVariable(const char* name, const std::optional<QString>& value)
        : m_name(name), m_old(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt)
    {
        if (value)
            qputenv(name, value->toLocal8Bit());
        else
            qunsetenv(name);
    }
    ~ScopedVariable()
    {
        if (m_old)
            qputenv(m_name, *m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<QByteArray> m_old;
};

// A home with its own data folder and a working directory, both empty.
struct UserFolders {
    TempFolder home;
    TempFolder work;
    // Members initialize in declaration order: the temp folders exist before HOME and
    // XDG_DATA_HOME are pointed into them, so the user's real data folder is never touched.
    QString dataHome = home.path(QStringLiteral("data"));
    ScopedVariable homeVariable{"HOME", home.path(QString())};
    ScopedVariable dataHomeVariable{"XDG_DATA_HOME", dataHome};
    // Where the program is expected to place the database under XDG_DATA_HOME when nothing else
    // names one.
    QString userDatabase = dataHome + QStringLiteral("/qvr/qvr2011.mdb");
    QString workingFolder = work.path(QString());
};

// Makes an empty file: only its existence matters to the code under test.
void touch(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

} // namespace

TEST(WorkingDatabase, CommandLineThenVariableThenWorkingDirectoryThenUserDataFolder)
{
    struct Case {
        const char* what;
        QString commandLine; // relative names are taken in the working directory
        std::optional<QString> variable;
        bool localFileThere; // qvr2011.mdb in the working directory
        QString expected; // "<work>/..." or "<user>"
    };
    const Case cases[] = {
        {"nothing named, nothing here: the user's data folder", {}, std::nullopt, false, QStringLiteral("<user>")},
        {"an empty variable names nothing", {}, QString(), false, QStringLiteral("<user>")},
        {"a database in the working directory is kept", {}, std::nullopt, true, QStringLiteral("<work>/qvr2011.mdb")},
        {"the variable wins over the working directory",
         {},
         QStringLiteral("<work>/other/b.mdb"),
         true,
         QStringLiteral("<work>/other/b.mdb")},
        {"a relative variable is taken in the working directory",
         {},
         QStringLiteral("b.mdb"),
         false,
         QStringLiteral("<work>/b.mdb")},
        {"the command line wins over both", QStringLiteral("c.mdb"), QStringLiteral("<work>/b.mdb"), true,
         QStringLiteral("<work>/c.mdb")},
        {"an absolute command-line file", QStringLiteral("<work>/d/c.mdb"), std::nullopt, false,
         QStringLiteral("<work>/d/c.mdb")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserFolders folders;
        // Swaps in the real folders, so "<work>/b.mdb" becomes the working folder followed by
        // "/b.mdb"; an empty text stays empty.
        auto place = [&](QString text) {
            return text.replace(QStringLiteral("<work>"), folders.workingFolder)
                .replace(QStringLiteral("<user>"), folders.userDatabase);
        };
        // An empty qvr2011.mdb is enough, since only the path is chosen here and nothing is
        // opened.
        if (c.localFileThere)
            touch(folders.work.path(QStringLiteral("qvr2011.mdb")));
        // Each case gets a fresh UserFolders and its own variable, so no case sees another's files
        // or settings. An empty QString sets the variable to an empty value, which has to behave
        // as if it were unset.
        ScopedVariable variable(kDatabasePathVariable, c.variable ? std::optional(place(*c.variable)) : std::nullopt);
        // The working folder is passed in rather than taken from the process, so relative names
        // resolve inside the temp folder.
        EXPECT_EQ(workingDatabasePath(place(c.commandLine), folders.workingFolder).toStdString(),
                  place(c.expected).toStdString());
    }
}

TEST(WorkingDatabase, UserDatabaseIsMadeOnceFromTheDeliveredOneAndKeptPrivate)
{
    UserFolders folders;
    const QString path
        = ensureDatabaseFile(workingDatabasePath(QString(), folders.workingFolder), QStringLiteral(QVR_DELIVERED_DB));
    ASSERT_EQ(path.toStdString(), folders.userDatabase.toStdString());
    ASSERT_TRUE(QFileInfo(path).isFile());
    // No permission bits besides read and write for the owner may be set on the new database.
    EXPECT_EQ(
        QFileInfo(path).permissions()
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
        0);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Its folder grants nothing at all to the group or to others.
    EXPECT_EQ(QFileInfo(QFileInfo(path).absolutePath()).permissions() & others, 0);
    EXPECT_TRUE(QDir(folders.workingFolder).isEmpty()) << "nothing is left in the working directory";

    // The user's changes survive the next start.
    {
        // The connection closes at the end of this block, before the next start runs.
        auto db = Connection::open(path, databasePassword());
        db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = '2' WHERE 字段 = '是否分组'"));
    }
    // The second start finds the file already there, so the change made above must not be
    // overwritten by the delivered database.
    ensureDatabaseFile(workingDatabasePath(QString(), folders.workingFolder), QStringLiteral(QVR_DELIVERED_DB));
    auto db = Connection::open(path, databasePassword());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '是否分组'")).toString(),
              QStringLiteral("2"));
}

TEST(WorkingDatabase, AFolderThatCannotBeMadeIsToldAndNothingIsLeft)
{
    UserFolders folders;
    // A file where the data folder would be.
    touch(folders.dataHome);
    try {
        ensureDatabaseFile(workingDatabasePath(QString(), folders.workingFolder), QStringLiteral(QVR_DELIVERED_DB));
        FAIL() << "a database was made under a file";
    } catch (const EngineError& e) {
        // The message has to name the folder, so the user can see where it went wrong.
        EXPECT_TRUE(e.message().contains(folders.dataHome)) << e.message().toStdString();
    }
    // The file in the way is left as it was: the failed start neither removes nor replaces it.
    EXPECT_TRUE(QFileInfo(folders.dataHome).isFile());
}
