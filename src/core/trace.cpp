/*
 * Writes the optional debug log: each call reopens debug.log for appending, and the stream,
 * declared after the file, flushes before the file closes.
 */
#include "trace.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

namespace qvr {

void debugTrace(const QString& text)
{
    if (qgetenv("QVR_DEBUG_TRACE") != "1")
        return;
    QFile log(QStringLiteral("debug.log"));
    if (!log.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream out(&log);
    out << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ' ' << text << '\n';
}

} // namespace qvr
