#include "document_picture.h"

#include <array>

namespace qvr::printing {

namespace {

quint32 littleEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int k = size - 1; k >= 0; --k)
        v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

quint32 bigEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int k = 0; k < size; ++k)
        v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

void appendBigEndian(QByteArray& out, quint32 value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
}

quint32 crc32(const QByteArray& bytes)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : bytes)
        c = table[(c ^ static_cast<quint8>(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void appendChunk(QByteArray& png, const char* type, const QByteArray& data)
{
    appendBigEndian(png, static_cast<quint32>(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    appendBigEndian(png, crc32(typed));
}

} // namespace

QSize pictureSize(const QByteArray& b, QString& mediaType)
{
    if (b.size() > 26 && b.startsWith("BM")) {
        mediaType = QStringLiteral("image/bmp");
        const auto height = static_cast<qint32>(littleEndian(b, 22, 4));
        return QSize(static_cast<qint32>(littleEndian(b, 18, 4)), height < 0 ? -height : height);
    }
    if (b.size() > 24 && b.startsWith("\x89PNG\r\n\x1a\n")) {
        mediaType = QStringLiteral("image/png");
        return QSize(static_cast<int>(bigEndian(b, 16, 4)), static_cast<int>(bigEndian(b, 20, 4)));
    }
    if (b.size() > 4 && b.startsWith("\xFF\xD8")) {
        mediaType = QStringLiteral("image/jpeg");
        // The frame header (SOF0 to SOF15, not DHT, JPG or DAC) holds the size.
        for (qsizetype at = 2; at + 9 < b.size();) {
            if (static_cast<quint8>(b[at]) != 0xFF)
                break;
            const quint8 marker = static_cast<quint8>(b[at + 1]);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return QSize(static_cast<int>(bigEndian(b, at + 7, 2)), static_cast<int>(bigEndian(b, at + 5, 2)));
            at += 2 + static_cast<qsizetype>(bigEndian(b, at + 2, 2));
        }
    }
    return QSize();
}

QByteArray bitmapAsPng(const QByteArray& bmp)
{
    if (bmp.size() < 54 || !bmp.startsWith("BM") || littleEndian(bmp, 14, 4) < 40 || littleEndian(bmp, 28, 2) != 24 ||
        littleEndian(bmp, 30, 4) != 0)
        return bmp;
    const qint64 width = static_cast<qint32>(littleEndian(bmp, 18, 4));
    const qint64 signedHeight = static_cast<qint32>(littleEndian(bmp, 22, 4));
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight;
    const qint64 offset = littleEndian(bmp, 10, 4);
    const qint64 rowBytes = (width * 3 + 3) / 4 * 4;
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000 || offset + rowBytes * height > bmp.size())
        return bmp;

    // PNG rows run top down in RGB, each after its filter byte (0: none).
    QByteArray raw((width * 3 + 1) * height, Qt::Uninitialized);
    char* out = raw.data();
    for (qint64 y = 0; y < height; ++y) {
        const qint64 sourceRow = signedHeight < 0 ? y : height - 1 - y;
        const char* pixel = bmp.constData() + offset + sourceRow * rowBytes;
        *out++ = '\0';
        for (qint64 x = 0; x < width; ++x, pixel += 3) {
            *out++ = pixel[2];
            *out++ = pixel[1];
            *out++ = pixel[0];
        }
    }
    QByteArray header;
    appendBigEndian(header, static_cast<quint32>(width));
    appendBigEndian(header, static_cast<quint32>(height));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter choice, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    appendChunk(png, "IHDR", header);
    // qCompress writes the length first, then the zlib stream PNG wants (level 0: stored blocks).
    appendChunk(png, "IDAT", qCompress(raw, 0).mid(4));
    appendChunk(png, "IEND", QByteArray());
    return png;
}

} // namespace qvr::printing
