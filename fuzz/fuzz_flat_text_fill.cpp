// Filling a flat OpenDocument template before the office loads it: hostile field values (markup,
// control characters, lone surrogates), a photo that is any bytes, and templates that are any
// balanced XML. Whatever comes in, a template that was well-formed stays well-formed.

#include "fuzz_support.h"

#include "printing/document_picture.h"
#include "printing/flat_text_fill.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

using namespace qvr::printing;
using qvr::fuzz::expect;

namespace {

const QStringList kPlaceholders{QStringLiteral("$候$姓名$"), QStringLiteral("$学$学校0$"), QStringLiteral("$学$学校1$"),
                                QStringLiteral("$a$b$"), QStringLiteral("$遴选$意见$")};
const QStringList kBookmarks{QStringLiteral("照片"), QStringLiteral("行"), QStringLiteral("a\"b"),
                             QStringLiteral("x&y")};

QByteArray envelope(const QByteArray& body)
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                             "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
                             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\">"
                             "<office:body><office:text>")
        + body + QByteArrayLiteral("</office:text></office:body></office:document>\n");
}

QString xmlError(const QByteArray& xml)
{
    // The templates are UTF-8; the reader would wait for the rest of a cut-off sequence at the end.
    QStringDecoder utf8(QStringDecoder::Utf8);
    (void)QString(utf8(xml));
    if (utf8.hasError())
        return QStringLiteral("not UTF-8");
    QXmlStreamReader reader(xml);
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

void putLittleEndian(QByteArray& b, int at, quint32 value, int size)
{
    for (int k = 0; k < size; ++k)
        b[at + k] = char((value >> (8 * k)) & 0xff);
}

// A 24-bit bitmap header with the fuzzer's sizes and offset, then its bytes: the decoder's
// arithmetic is reached without the fuzzer finding "BM" and forty header bytes by chance.
QByteArray picture(FuzzedDataProvider& data)
{
    if (data.ConsumeBool())
        return QByteArray::fromStdString(data.ConsumeRandomLengthString(512));
    QByteArray bmp(54, '\0');
    bmp[0] = 'B';
    bmp[1] = 'M';
    putLittleEndian(bmp, 10, data.ConsumeBool() ? 54 : data.ConsumeIntegral<quint32>(), 4);
    putLittleEndian(bmp, 14, 40, 4);
    putLittleEndian(
        bmp, 18, data.ConsumeBool() ? data.ConsumeIntegralInRange<quint32>(0, 8) : data.ConsumeIntegral<quint32>(), 4);
    putLittleEndian(
        bmp, 22, data.ConsumeBool() ? data.ConsumeIntegralInRange<quint32>(0, 8) : data.ConsumeIntegral<quint32>(), 4);
    putLittleEndian(bmp, 26, 1, 2);
    putLittleEndian(bmp, 28, 24, 2);
    return bmp + QByteArray::fromStdString(data.ConsumeRandomLengthString(512));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    auto [body, data] = qvr::fuzz::splitAtNul(bytes, size);
    QHash<QString, QString> values;
    const int count = data.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < count; ++i) {
        const QString key
            = data.ConsumeBool() ? kPlaceholders[data.ConsumeIntegralInRange(0, 4)] : qvr::fuzz::utf8Text(data, 16);
        values.insert(key, qvr::fuzz::unitsText(data, 300));
    }
    const bool removeRow = data.ConsumeBool();
    const QString rowBookmark = kBookmarks[data.ConsumeIntegralInRange(0, 3)];
    const bool addPicture = data.ConsumeBool();
    const QString pictureBookmark = kBookmarks[data.ConsumeIntegralInRange(0, 3)];
    const QByteArray photo = addPicture ? picture(data) : QByteArray();
    // Mostly a piece of a template's body in the namespaces of the real ones.
    QByteArray xml = data.ConsumeIntegralInRange(0, 7) != 0 ? envelope(QByteArray::fromStdString(body))
                                                            : QByteArray::fromStdString(body);
    const bool wellFormed = xmlError(xml).isEmpty();
    (void)placeholdersAreWhole(xml);
    (void)fillFlatText(xml, values);
    if (removeRow)
        (void)removeTableRowAtBookmark(xml, rowBookmark);
    if (addPicture) {
        QString mediaType;
        (void)pictureSize(photo, mediaType);
        (void)bitmapAsJpeg(photo);
        (void)insertPictureAtBookmark(xml, pictureBookmark, photo, 3.5, 4.5);
    }
    if (wellFormed)
        expect(xmlError(xml).isEmpty(), "a well-formed template came out broken", xmlError(xml));
    return 0;
}
