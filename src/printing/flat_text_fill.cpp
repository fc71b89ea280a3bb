/*
 * Edits a flat OpenDocument text as a string, without the office. walkXml splits the document into
 * character-data runs and markup pieces. fillFlatText replaces the placeholders found in runs with
 * values escaped by characterData, and placeholdersAreWhole checks whether markup splits any
 * placeholder. Byte-level searches for a bookmark's exact markup let the code remove the table row
 * around it or insert a picture frame with base64 data after it.
 */
#include "flat_text_fill.h"

#include "document_picture.h"

#include <QRegularExpression>

#include <algorithm>

namespace qvr::printing {

namespace {

const QRegularExpression& placeholderPattern()
{
    // A "$", one or more characters that are neither "$", whitespace, "<", ">" nor "&", then a
    // "$", the same again, and a closing "$": "$学$起止年月0$" matches, while "$a b$c$" does not.
    static const QRegularExpression pattern(QStringLiteral("\\$[^$\\s<>&]+\\$[^$\\s<>&]+\\$"));
    return pattern;
}

// Walks an XML text: every run of character data goes to `text`, every piece of markup to
// `markup`, in order. A quoted attribute value may hold '>', a comment anything.
template <class Text, class Markup> void walkXml(QStringView all, Text&& text, Markup&& markup)
{
    // text may be called with an empty view when two pieces of markup touch.
    qsizetype i = 0;
    while (i < all.size()) {
        const qsizetype markupStart = all.indexOf(QLatin1Char('<'), i);
        text(all.mid(i, (markupStart < 0 ? all.size() : markupStart) - i));
        if (markupStart < 0)
            break;
        qsizetype end = markupStart + 1;
        // A comment is matched before quotes are scanned, since it may hold quotes and ">"; an
        // unclosed comment runs to the end of the text.
        if (all.mid(markupStart, 4) == QLatin1String("<!--")) {
            end = all.indexOf(QLatin1String("-->"), markupStart + 4);
            end = end < 0 ? all.size() : end + 3;
        } else {
            QChar quote;
            // An unclosed tag ends the loop at the end of the text, so it becomes the last piece
            // of markup.
            for (; end < all.size(); ++end) {
                const QChar c = all[end];
                // Inside a quoted value, only the same quote character closes it.
                if (!quote.isNull()) {
                    if (c == quote)
                        quote = QChar();
                } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                    quote = c;
                } else if (c == QLatin1Char('>')) {
                    ++end;
                    break;
                }
            }
        }
        markup(all.mid(markupStart, end - markupStart));
        i = end;
    }
}

// A value as OpenDocument character data: blanks kept as they are typed (XML would fold
// them), line breaks as line breaks, and nothing XML cannot carry.
QString characterData(const QString& value)
{
    QString out;
    out.reserve(value.size() + 16);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            continue;
        case '<':
            out += QLatin1String("&lt;");
            continue;
        case '>':
            out += QLatin1String("&gt;");
            continue;
        // Each space becomes its own element, so "a  b" becomes "a<text:s/><text:s/>b".
        case ' ':
            out += QLatin1String("<text:s/>");
            continue;
        case '\t':
            out += QLatin1String("<text:tab/>");
            continue;
        // CR LF makes one line break, and so does a lone CR.
        case '\r':
            if (i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QLatin1String("<text:line-break/>");
            continue;
        case '\n':
            out += QLatin1String("<text:line-break/>");
            continue;
        default:
            break;
        }
        // The remaining control characters, U+FFFE and U+FFFF are dropped, because XML 1.0 allows
        // none of them.
        if (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF)
            continue;
        // A complete surrogate pair is copied as the one character it encodes.
        if (c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            out += c;
            out += value[++i];
            continue;
        }
        // A lone half of a pair (a value cut at 254 may end in one) is no character.
        if (c.isSurrogate())
            continue;
        out += c;
    }
    return out;
}

} // namespace

int fillFlatText(QByteArray& xml, const QHash<QString, QString>& values)
{
    int count = 0;
    // The whole document is decoded from UTF-8 once and encoded again when the new text is stored
    // in xml.
    const QString source = QString::fromUtf8(xml);
    QString filled;
    filled.reserve(source.size() + source.size() / 4);
    walkXml(
        source,
        [&](QStringView run) {
            // A run without "$" cannot hold a placeholder and is copied straight through.
            if (!run.contains(QLatin1Char('$'))) {
                filled += run;
                return;
            }
            qsizetype done = 0;
            for (const QRegularExpressionMatch& match : placeholderPattern().globalMatch(run)) {
                // A placeholder with no value is not counted, and since done does not move, its
                // text is copied unchanged with the rest of the run.
                const auto value = values.constFind(match.captured());
                if (value == values.constEnd())
                    continue;
                // The run text between the previous replacement and this match.
                filled += run.mid(done, match.capturedStart() - done);
                filled += characterData(*value);
                done = match.capturedEnd();
                ++count;
            }
            filled += run.mid(done);
        },
        [&](QStringView markup) { filled += markup; });
    xml = filled.toUtf8();
    return count;
}

bool placeholdersAreWhole(const QByteArray& xml)
{
    // whole counts the matches inside single runs, and all counts the matches over the runs joined
    // without markup. A placeholder cut by markup, such as "$学$" then a span tag then "学校0$",
    // matches only in the joined text, so all > whole and the result is false.
    qsizetype whole = 0;
    QString plain;
    walkXml(
        QString::fromUtf8(xml),
        [&](QStringView run) {
            plain += run;
            if (run.contains(QLatin1Char('$')))
                for (auto it = placeholderPattern().globalMatch(run); it.hasNext(); it.next())
                    ++whole;
        },
        [](QStringView) {});
    qsizetype all = 0;
    for (auto it = placeholderPattern().globalMatch(plain); it.hasNext(); it.next())
        ++all;
    return all == whole;
}

namespace {

// Where the bookmark of that name ends in a flat OpenDocument text, or -1: the office writes
// one at a point as <text:bookmark/>, one around text as <text:bookmark-start/>.
qsizetype bookmarkEnd(const QByteArray& xml, const QString& bookmark, qsizetype* start = nullptr)
{
    // The name is escaped the way character data is, and only these exact forms, with the name as
    // the sole attribute, are found; the point form is tried first. *start gets the position of
    // the bookmark's "<".
    const QByteArray name = characterData(bookmark).toUtf8();
    for (const char* form : {"<text:bookmark text:name=\"%1\"/>", "<text:bookmark-start text:name=\"%1\"/>"}) {
        const QByteArray mark = QByteArray(form).replace("%1", name);
        const qsizetype at = xml.indexOf(mark);
        if (at >= 0) {
            if (start)
                *start = at;
            return at + mark.size();
        }
    }
    return -1;
}

int countOf(const QByteArray& text, const char* what)
{
    int n = 0;
    // The search resumes one byte past each hit, so overlapping hits are counted too.
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1))
        ++n;
    return n;
}

} // namespace

bool removeTableRowAtBookmark(QByteArray& xml, const QString& bookmark)
{
    qsizetype mark = -1;
    if (bookmarkEnd(xml, bookmark, &mark) < 0)
        return false;
    // The row opening is the later of the two forms, found by searching back from the bookmark,
    // and the row end is the first closing tag after it.
    const qsizetype start = xml.lastIndexOf("<table:table-row ", mark);
    const qsizetype bare = xml.lastIndexOf("<table:table-row>", mark);
    const qsizetype rowStart = std::max(start, bare);
    const qsizetype rowEnd = xml.indexOf("</table:table-row>", mark);
    if (rowStart < 0 || rowEnd < 0)
        return false;
    const QByteArray row = xml.mid(rowStart, rowEnd - rowStart);
    // Nested tables, rows of their own or cells spanning rows: left to the office.
    if (row.contains("<table:table ") || row.indexOf("<table:table-row", 1) >= 0 || row.contains("number-rows-spanned")
        || row.contains("number-columns-repeated"))
        return false;
    // Every covered cell must be covered by a cell of this row spanning columns, none from above.
    int spanned = 0;
    // Compiled once. A cell spanning n columns should be followed by n - 1 covered cells: spans of
    // 3 and 2 expect 2 + 1 = 3 covered cells, and any other count means something else covers a
    // cell.
    static const QRegularExpression columns(QStringLiteral("table:number-columns-spanned=\"(\\d+)\""));
    for (const QRegularExpressionMatch& m : columns.globalMatch(QString::fromUtf8(row)))
        spanned += m.captured(1).toInt() - 1;
    if (countOf(row, "<table:covered-table-cell") != spanned)
        return false;
    // sizeof counts the closing tag's terminating NUL, hence the - 1; the removal takes the row
    // through its closing tag.
    xml.remove(rowStart, rowEnd + qsizetype(sizeof("</table:table-row>") - 1) - rowStart);
    return true;
}

bool insertPictureAtBookmark(QByteArray& xml, const QString& bookmark, const QByteArray& picture, double widthCm,
                             double heightCm)
{
    // The bitmap is converted first, so the size and media type describe the bytes that are
    // embedded.
    const QByteArray embedded = bitmapAsJpeg(picture);
    QString mediaType;
    const QSize pixels = pictureSize(embedded, mediaType);
    if (pixels.width() <= 0 || pixels.height() <= 0)
        return false;
    const qsizetype at = bookmarkEnd(xml, bookmark);
    if (at < 0)
        return false;
    const double ratio = double(pixels.height()) / pixels.width();
    // Taking the smaller width keeps height = width × ratio within heightCm. Example: 300×400 px
    // in 3.5×5 cm gives ratio 1.333 and heightCm / ratio = 3.75, so the frame is 3.5 × 4.667 cm.
    const double width = std::min(widthCm, heightCm / ratio);
    const QByteArray frame
        = QStringLiteral(
              "<draw:frame draw:name=\"%1\" text:anchor-type=\"as-char\" svg:width=\"%2cm\" svg:height=\"%3cm\" "
              "draw:z-index=\"0\"><draw:image draw:mime-type=\"%4\"><office:binary-data>")
              .arg(characterData(bookmark), QString::number(width, 'f', 3), QString::number(width * ratio, 'f', 3),
                   mediaType)
              .toUtf8()
        + embedded.toBase64() + QByteArrayLiteral("</office:binary-data></draw:image></draw:frame>");
    // The frame goes right after the bookmark, so it stays inside the bookmark's paragraph.
    xml.insert(at, frame);
    return true;
}

} // namespace qvr::printing
