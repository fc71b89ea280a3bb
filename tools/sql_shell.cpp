// Runs SQL on an encrypted database of this system, for support and for reproducing faults:
//   sql_shell DB "SELECT ..."       prints the rows, one per line, columns separated by tabs
//   sql_shell DB < script.sql       runs a script
// The key is the database password setting (QVR_DB_PASSWORD or its default).
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

using namespace qvr::data;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fputs("usage: sql_shell DATABASE [SQL]   (without SQL, a script is read from standard input)\n", stderr);
        return 2;
    }
    try {
        auto db = Connection::open(QString::fromLocal8Bit(argv[1]), databasePassword());
        if (argc == 2) {
            QFile input;
            if (!input.open(stdin, QIODevice::ReadOnly))
                return 1;
            db->executeScript(QString::fromUtf8(input.readAll()));
            return 0;
        }
        Statement statement(*db, QString::fromUtf8(argv[2]));
        while (statement.step()) {
            QStringList values;
            for (int column = 0; column < statement.columnCount(); ++column)
                values << (statement.isNull(column) ? QStringLiteral("NULL") : statement.value(column).toString());
            std::printf("%s\n", values.join(QLatin1Char('\t')).toUtf8().constData());
        }
        return 0;
    } catch (const EngineError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
