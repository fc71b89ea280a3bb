/*
 * Reads the pixel size and media type of BMP, PNG and JPEG pictures from their headers, and turns
 * uncompressed 24-bit bitmaps into JPEG with libjpeg. pictureSize checks the signature, then reads
 * fixed header offsets or walks the JPEG segments. bitmapAsJpeg checks the bitmap header and
 * copies the pixels into a top-down RGB buffer. It hands that buffer to compressRgb, which turns
 * libjpeg's fatal errors into a false return through setjmp and longjmp. Input that is not such a
 * bitmap, or that fails to encode, comes back unchanged.
 */
#include "document_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

#include <jpeglib.h>

namespace qvr::printing {

namespace {

// The last byte is the most significant, so bytes 36 00 00 00 give 54. The caller keeps at + size
// within the array.
quint32 littleEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int k = size - 1; k >= 0; --k)
        v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

// The first byte is the most significant, so bytes 00 10 give 16.
quint32 bigEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 v = 0;
    for (int k = 0; k < size; ++k)
        v = (v << 8) | static_cast<quint8>(b[at + k]);
    return v;
}

// The manager must come first: libjpeg's err points at it, and error_exit casts that pointer back
// to the whole struct to find the jump buffer.
struct JpegFailure {
    jpeg_error_mgr manager;
    jmp_buf back;
};

// Compresses top-down RGB rows; false when the encoder fails. Only plain C data lives in this
// frame, so that the jump back from a failure skips no destructor.
bool compressRgb(const unsigned char* rgb, JDIMENSION width, JDIMENSION height, unsigned char** out,
                 unsigned long* size)
{
    jpeg_compress_struct compressor;
    JpegFailure failure;
    compressor.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit
        = [](j_common_ptr common) { longjmp(reinterpret_cast<JpegFailure*>(common->err)->back, 1); };
    // setjmp returns zero when first called and nonzero when error_exit jumps back.
    if (setjmp(failure.back)) {
        jpeg_destroy_compress(&compressor);
        return false;
    }
    jpeg_create_compress(&compressor);
    // The destination buffer is allocated and grown by libjpeg; the caller releases it with free.
    jpeg_mem_dest(&compressor, out, size);
    compressor.image_width = width;
    compressor.image_height = height;
    compressor.input_components = 3;
    compressor.in_color_space = JCS_RGB;
    jpeg_set_defaults(&compressor);
    jpeg_set_quality(&compressor, 90, TRUE);
    jpeg_start_compress(&compressor, TRUE);
    while (compressor.next_scanline < height) {
        // The buffer has no row padding: row r starts r × width × 3 bytes in.
        JSAMPROW row = const_cast<unsigned char*>(rgb) + size_t(compressor.next_scanline) * width * 3;
        jpeg_write_scanlines(&compressor, &row, 1);
    }
    jpeg_finish_compress(&compressor);
    jpeg_destroy_compress(&compressor);
    return true;
}

} // namespace

QSize pictureSize(const QByteArray& b, QString& mediaType)
{
    // Width and height are signed 32-bit values at offsets 18 and 22; a size over 26 keeps bytes
    // 22 to 25 in range.
    if (b.size() > 26 && b.startsWith("BM")) {
        mediaType = QStringLiteral("image/bmp");
        // Negative heights run top down; the most negative one has no positive counterpart.
        const auto height = static_cast<qint32>(littleEndian(b, 22, 4));
        if (height == std::numeric_limits<qint32>::min())
            return QSize();
        return QSize(static_cast<qint32>(littleEndian(b, 18, 4)), height < 0 ? -height : height);
    }
    // IHDR holds the width and height as big-endian values at offsets 16 and 20.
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

QByteArray bitmapAsJpeg(const QByteArray& bmp)
{
    // Only uncompressed 24-bit bitmaps with an info header of at least 40 bytes are converted.
    if (bmp.size() < 54 || !bmp.startsWith("BM") || littleEndian(bmp, 14, 4) < 40 || littleEndian(bmp, 28, 2) != 24
        || littleEndian(bmp, 30, 4) != 0)
        return bmp;
    const qint64 width = static_cast<qint32>(littleEndian(bmp, 18, 4));
    const qint64 signedHeight = static_cast<qint32>(littleEndian(bmp, 22, 4));
    const qint64 height = signedHeight < 0 ? -signedHeight : signedHeight;
    const qint64 offset = littleEndian(bmp, 10, 4);
    // Rows are padded to four bytes: a width of 5 takes 15 bytes, stored as 16.
    const qint64 rowBytes = (width * 3 + 3) / 4 * 4;
    // At 10000 × 10000 the RGB buffer holds 300,000,000 bytes. Every row must also lie within the
    // data.
    if (width <= 0 || height <= 0 || width > 10000 || height > 10000 || offset + rowBytes * height > bmp.size())
        return bmp;

    // JPEG rows run top down in RGB; a bitmap's usually bottom up in BGR.
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    unsigned char* out = rgb.data();
    for (qint64 y = 0; y < height; ++y) {
        // A positive height stores the bottom row first, so y = 0 reads the last stored row.
        const qint64 sourceRow = signedHeight < 0 ? y : height - 1 - y;
        const auto* pixel = reinterpret_cast<const unsigned char*>(bmp.constData()) + offset + sourceRow * rowBytes;
        for (qint64 x = 0; x < width; ++x, pixel += 3) {
            *out++ = pixel[2];
            *out++ = pixel[1];
            *out++ = pixel[0];
        }
    }
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool done = compressRgb(rgb.data(), JDIMENSION(width), JDIMENSION(height), &buffer, &size);
    // A failed encoder leaves the bitmap as it was: the office takes that too.
    QByteArray jpeg = done ? QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size)) : bmp;
    // Runs whether or not encoding worked; free on a null buffer does nothing.
    std::free(buffer);
    return jpeg;
}

} // namespace qvr::printing
