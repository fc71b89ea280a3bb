// LibreOffice needs room in the temporary folder for its profile; when there is none, the
// batch tool says where and what to do.
#include "printing_fixture.h"

#include <QDir>
#include <QProcess>

using namespace qvr;
using namespace qvr::testing;

namespace {

using OfficeTemporarySpace = PrintingTest;

TEST_F(OfficeTemporarySpace, AFullTemporaryFolderIsNamedWithWhatToDo)
{
    addCandidate(QStringLiteral("甲"), 2);
    const QString temporary = folder.path(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // A small file system filled nearly up, mounted in a namespace of this run only.
    const QString script = QStringLiteral("mount -t tmpfs -o size=2M tmpfs \"$0\" || exit 97; "
                                          "head -c 1900000 /dev/zero > \"$0/fill\"; exec \"$@\"");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("unshare"),
                  {QStringLiteral("-m"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                   temporary, QStringLiteral(QVR_BATCH_PROGRAM), QStringLiteral("print"), QStringLiteral("list"),
                   QStringLiteral("--db"), databasePath, QStringLiteral("--all"), QStringLiteral("--out"),
                   outputFolder});
    ASSERT_TRUE(process.waitForFinished(120000));
    const QString errors = QString::fromUtf8(process.readAllStandardError());
    if (process.exitCode() == 97 || (process.exitCode() != 0 && errors.contains(QStringLiteral("unshare"))))
        GTEST_SKIP() << "no mount namespace here: " << errors.toStdString();
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("临时文件夹 %1").arg(temporary))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("TMPDIR"))) << errors.toStdString();
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files), QStringList());
}

} // namespace
