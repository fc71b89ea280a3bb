/*
 * Gathers the placeholder replacements of one Word document into a map, then writes them in a
 * single pass, either through the office document or straight into flat OpenDocument XML.
 * fillRecordSection feeds that map from query rows into numbered slots. makeDocumentFileName picks
 * a .doc path that neither an existing file nor an earlier document of the same batch holds.
 */
#include "word_filling.h"

#include "flat_text_fill.h"
#include "query_rows.h"

#include <QDir>
#include <QFileInfo>

namespace qvr::printing {

namespace {
constexpr int kMaxReplacement = 254;
} // namespace

void PlaceholderFill::replace(const QString& find, const QString& replacement)
{
    // Checking first keeps the earliest value; a later call with the same find text changes
    // nothing.
    if (!m_values.contains(find))
        m_values.insert(find, replacement.left(kMaxReplacement));
}

int PlaceholderFill::applyTo(office::WordDocument& document) const
{
    return document.replacePlaceholders(m_values);
}

int PlaceholderFill::applyToFlatXml(QByteArray& xml) const
{
    return fillFlatText(xml, m_values);
}

void replacePlaceholder(PlaceholderFill& fill, const QString& find, const QString& replacement)
{
    fill.replace(find, replacement);
}

namespace {

QString slotPlaceholder(const QString& section, const QString& field, int index)
{
    // Section "候", field "姓名" and index 2 give "$候$姓名2$"; slot indexes start at 0.
    return QStringLiteral("$%1$%2%3$").arg(section, field).arg(index);
}

} // namespace

void fillRecordSection(PlaceholderFill& fill, data::Connection& connection, const QString& sql,
                       const data::Params& params, const QString& section, int slotCount, const QStringList& fields)
{
    const QueryRows rows = readRows(connection, sql, params);
    int k = 0;
    for (; k < rows.rows.size(); ++k) {
        // Rows past the last slot find no placeholder; skipping them saves the searches.
        if (k >= slotCount)
            break;
        for (const QString& field : fields) {
            const QString value = field == QStringLiteral("序号") ? QString::number(k + 1) : rows.text(k, field);
            replacePlaceholder(fill, slotPlaceholder(section, field, k), value);
        }
    }
    // k carries on from the rows filled: with 2 rows and 5 slots, slots 2 to 4 get empty text.
    for (; k < slotCount; ++k)
        for (const QString& field : fields)
            replacePlaceholder(fill, slotPlaceholder(section, field, k), QString());
}

QString makeDocumentFileName(const QString& baseName, const QString& folder, const QSet<QString>& taken)
{
    // Windows' forbidden characters too: the documents travel to machines that have them.
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    // Format characters (direction marks, byte-order marks, zero-width signs) make a name
    // look other than it is.
    QString base;
    // Characters below 0x20 are control characters and are dropped along with the forbidden ones.
    for (const QChar c : baseName)
        if (!forbidden.contains(c) && c.unicode() >= 0x20 && c.category() != QChar::Other_Format)
            base += c;
    // A leading dot would hide the document.
    while (!base.isEmpty() && (base.front() == QLatin1Char('.') || base.front().isSpace()))
        base.remove(0, 1);
    if (base.isEmpty())
        base = QStringLiteral("文档");
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');

    QString path = QStringLiteral("%1%2.doc").arg(dir, base);
    // Counting starts at 2: if "名单.doc" is taken the result is "名单2.doc", then "名单3.doc", and each
    // try is checked against both the batch and the disk.
    for (int n = 2; taken.contains(path) || QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1%2%3.doc").arg(dir, base).arg(n);
    return path;
}

} // namespace qvr::printing
