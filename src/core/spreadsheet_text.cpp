/*
 * Prepares text for spreadsheets and CSV: a leading =, +, - or @ gets an apostrophe so it is not
 * read as a formula. csvField also quotes fields holding commas, quotes or line breaks.
 */
#include "spreadsheet_text.h"

namespace qvr {

QString spreadsheetSafeText(const QString& text)
{
    if (!text.isEmpty() && QStringLiteral("=+-@").contains(text.front()))
        return QLatin1Char('\'') + text;
    return text;
}

QString csvField(const QString& text)
{
    QString field = spreadsheetSafeText(text);
    if (!field.contains(QLatin1Char(',')) && !field.contains(QLatin1Char('"')) && !field.contains(QLatin1Char('\n'))
        && !field.contains(QLatin1Char('\r')))
        return field;
    // Inner quotes are doubled: a"b,c becomes "a""b,c".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace qvr
