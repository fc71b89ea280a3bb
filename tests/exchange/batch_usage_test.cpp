// The batch tool's version and its usage in Chinese, for the tool and for each command.
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// status stays at -1 unless the program exits normally.
struct Output {
    int status = -1;
    QString out;
    QString errors;
};

// Starts the tool, waits up to 30 s, and keeps standard output and standard error apart so each
// test can say which stream a text must appear in.
Output runBatchTool(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    process.waitForFinished(30000);
    Output output;
    // A crash gives -1, so it can never pass as exit code 0.
    output.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    output.out = QString::fromUtf8(process.readAllStandardOutput());
    output.errors = QString::fromUtf8(process.readAllStandardError());
    return output;
}

} // namespace

TEST(BatchToolUsage, VersionAndGeneralHelpGoToStandardOutput)
{
    Output run = runBatchTool({QStringLiteral("--version")});
    EXPECT_EQ(run.status, 0);
    // The version line must match exactly and standard error must stay empty.
    EXPECT_EQ(run.out, QStringLiteral("qvr-batch " QVR_VERSION "\n"));
    EXPECT_EQ(run.errors, QString());

    // Both spellings of the help flag must give the same general help on standard output.
    for (const QString& flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        run = runBatchTool({flag});
        EXPECT_EQ(run.status, 0) << flag.toStdString();
        EXPECT_EQ(run.errors, QString());
        // The help must name every command and include the Chinese words for command and exit
        // code.
        for (const QString& word :
             {QStringLiteral("export"), QStringLiteral("import"), QStringLiteral("print"), QStringLiteral("backup"),
              QStringLiteral("restore"), QStringLiteral("命令"), QStringLiteral("退出码"), QStringLiteral("--version")})
            EXPECT_TRUE(run.out.contains(word)) << word.toStdString() << " missing from\n" << run.out.toStdString();
    }
}

TEST(BatchToolUsage, EachCommandExplainsEveryFlagItTakesInChinese)
{
    struct Case {
        QStringList arguments;
        QStringList flags;
    };
    const Case cases[] = {
        {{QStringLiteral("export"), QStringLiteral("--help")},
         {QStringLiteral("--db"), QStringLiteral("--out"), QStringLiteral("--all"), QStringLiteral("--id")}},
        {{QStringLiteral("import"), QStringLiteral("--help")},
         {QStringLiteral("--db"), QStringLiteral("--replace"), QStringLiteral("--committee")}},
        {{QStringLiteral("print"), QStringLiteral("--help")},
         {QStringLiteral("--db"), QStringLiteral("--all"), QStringLiteral("--id"), QStringLiteral("--out"),
          QStringLiteral("--pdf"), QStringLiteral("--jobs"), QStringLiteral("list"), QStringLiteral("cover"),
          QStringLiteral("info"), QStringLiteral("nominate"), QStringLiteral("select")}},
        {{QStringLiteral("backup"), QStringLiteral("--help")}, {QStringLiteral("--db"), QStringLiteral("--out")}},
        {{QStringLiteral("restore"), QStringLiteral("--help")}, {QStringLiteral("--db")}},
        // Asked for help in the middle of a command line, the tool explains and does nothing.
        {{QStringLiteral("export"), QStringLiteral("--db"), QStringLiteral("/nonexistent/a.mdb"),
          QStringLiteral("--out"), QStringLiteral("/nonexistent/b.mdb"), QStringLiteral("--all"), QStringLiteral("-h")},
         {QStringLiteral("--db"), QStringLiteral("--out")}},
    };
    for (const Case& c : cases) {
        const QString command = c.arguments.first();
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const Output run = runBatchTool(c.arguments);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, QString());
        // Each usage starts with the Chinese usage label followed by the tool and command names,
        // and must give an example.
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("用法：qvr-batch ") + command)) << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("示例："))) << run.out.toStdString();
        for (const QString& flag : c.flags)
            EXPECT_TRUE(run.out.contains(flag)) << flag.toStdString() << " missing from\n" << run.out.toStdString();
        // Every line that explains a flag says it in Chinese.
        for (const QString& line : run.out.split(QLatin1Char('\n'))) {
            // A line whose trimmed text starts with -- counts as a flag line, and it must contain
            // at least one character from the CJK Unified Ideographs block.
            if (line.trimmed().startsWith(QStringLiteral("--"))) {
                EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))))
                    << line.toStdString();
            }
        }
    }

    // An unknown command is still a wrong command line.
    const Output unknown = runBatchTool({QStringLiteral("send"), QStringLiteral("--help")});
    // Even with --help, an unknown command gives status 2.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_TRUE(unknown.errors.contains(QStringLiteral("未知命令"))) << unknown.errors.toStdString();
}
