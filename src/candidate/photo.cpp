/*
 * Turns identity photos into 24-bit pictures. It decodes a JPEG file with libjpeg into an RGB888
 * QImage, resamples a picture bilinearly in 16.16 fixed point, computes the height that keeps
 * proportions at kPhotoWidth, and serialises a picture as an uncompressed Windows bitmap in
 * memory. loadJpegToBitmap drives decodeJpeg, which fills a plain byte buffer that is then copied
 * row by row into the image. scaleBitmapBilinear and bitmapFileImage both work on RGB888 and
 * convert any other format first, and roundDiv supplies their shared integer rounding.
 */
#include "photo.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

namespace qvr {

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: jump back to the
// decoder, which gives up on the file.
struct JpegErrorManager {
    // pub must stay the first member: cinfo->err points at it, and jpegErrorExit casts that
    // pointer to the whole struct to reach `jump`.
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo)
{
    // Makes the setjmp in decodeJpeg return 1.
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

// Replaces libjpeg's default message output, which writes to stderr, so warnings go nowhere.
void jpegSilent(j_common_ptr)
{
}

// Pictures beyond this many pixels are refused rather than risk exhausting memory.
constexpr unsigned long long kMaxPixels = 100'000'000ULL;

// Decodes into packed RGB rows. Everything with a destructor lives in the caller, so the
// jump out of libjpeg skips nothing that needs cleaning up.
bool decodeJpeg(const QByteArray& data, std::vector<unsigned char>& pixels, int& width, int& height)
{
    jpeg_decompress_struct cinfo;
    JpegErrorManager errors;
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jpegErrorExit;
    errors.pub.output_message = jpegSilent;
    // setjmp returns 0 when first called; any fatal libjpeg error later in the header read, start
    // or scanline reads comes back here with 1, and the decompressor is destroyed before returning
    // false.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    // CMYK cannot be converted by the library; it is converted below.
    if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK)
        cinfo.out_color_space = JCS_CMYK;
    else
        cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    // The product is formed in 64 bits so it cannot overflow. Example: 12000 × 9000 = 108,000,000
    // pixels is above the limit and is refused.
    if (cinfo.output_width == 0 || cinfo.output_height == 0
        || static_cast<unsigned long long>(cinfo.output_width) * cinfo.output_height > kMaxPixels) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    width = int(cinfo.output_width);
    height = int(cinfo.output_height);
    // The buffer always holds 3 bytes per pixel, whatever the number of output components.
    pixels.assign(size_t(width) * size_t(height) * 3, 0);
    const int channels = cinfo.output_components;
    // A one-row sample buffer from libjpeg's image pool; it is freed together with the
    // decompressor, on the error path too.
    JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                JDIMENSION(width * channels), 1);
    while (cinfo.output_scanline < cinfo.output_height) {
        // output_scanline is read before jpeg_read_scanlines advances it, so `out` points at the
        // row that is about to be decoded.
        unsigned char* out = pixels.data() + size_t(cinfo.output_scanline) * size_t(width) * 3;
        jpeg_read_scanlines(&cinfo, row, 1);
        const unsigned char* in = row[0];
        if (channels == 3) {
            std::copy(in, in + width * 3, out);
        } else if (channels == 4) {
            // Adobe writes CMYK inverted, so each ink value already reads as 255 - ink.
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                // Example: a stored value of 255 (no cyan) with a K byte of 128 gives 255 × 128 /
                // 255 = 128, truncated by integer division.
                const unsigned k = in[3];
                out[0] = static_cast<unsigned char>(in[0] * k / 255);
                out[1] = static_cast<unsigned char>(in[1] * k / 255);
                out[2] = static_cast<unsigned char>(in[2] * k / 255);
            }
        } else {
            // Any other component count is treated as greyscale, with the one sample copied into
            // all three channels.
            for (int x = 0; x < width; ++x, ++in, out += 3)
                out[0] = out[1] = out[2] = *in;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// n / d rounded to the nearest integer (n >= 0, d > 0); ties go to the even neighbour, as
// the usual floating-point rounding does.
qint64 roundDiv(qint64 n, qint64 d)
{
    // Examples: 7/2 gives q = 3 with r2 == d and q odd, so the result is 4; 5/2 gives q = 2 with
    // r2 == d and q even, so it stays 2; 8/3 gives r2 = 4 > 3, so the result is 3.
    const qint64 q = n / d;
    const qint64 r2 = (n % d) * 2;
    if (r2 > d || (r2 == d && (q & 1)))
        return q + 1;
    return q;
}

void appendLE16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendLE32(QByteArray& out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

} // namespace

bool loadJpegToBitmap(QImage& bitmap, const QString& folder, const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    QFile file(folder.isEmpty() ? fileName : QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    std::vector<unsigned char> pixels;
    int width = 0;
    int height = 0;
    if (!decodeJpeg(data, pixels, width, height))
        return false;
    QImage picture(width, height, QImage::Format_RGB888);
    if (picture.isNull())
        return false;
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.data() + size_t(y) * size_t(width) * 3, width * 3, picture.scanLine(y));
    bitmap = picture;
    return true;
}

void scaleBitmapBilinear(QImage& source, QImage& target)
{
    if (source.format() != QImage::Format_RGB888)
        source = source.convertToFormat(QImage::Format_RGB888);
    if (target.format() != QImage::Format_RGB888)
        target = target.convertToFormat(QImage::Format_RGB888);
    const int sw = source.width();
    const int sh = source.height();
    const int tw = target.width();
    const int th = target.height();
    // The size check comes before the positivity check, so two empty images of the same size still
    // take the copy path.
    if (sw == tw && sh == th) {
        target = source.copy();
        return;
    }
    if (sw <= 0 || sh <= 0 || tw <= 0 || th <= 0)
        return;

    // The source span (sw - 1) is spread over tw samples. Example: sw = 640 and tw = 320 give 639
    // × 65536 / 320 ≈ 130867, about 1.997 source pixels per step.
    const qint64 xStep = roundDiv(qint64(sw - 1) * 65536, tw);
    const qint64 yStep = roundDiv(qint64(sh - 1) * 65536, th);
    qint64 yP = 0;
    for (int y = 0; y < th; ++y, yP += yStep) {
        // Clamps the row index in case the accumulated step passes the last row; the last row uses
        // itself as its lower neighbour.
        const int r1 = std::min(int(yP >> 16), sh - 1);
        const int r2 = r1 < sh - 1 ? r1 + 1 : r1;
        // For a fraction f, wy = f + 1 and iwy = 65536 − f, so the two row weights sum to 65537;
        // at most 255 × 65537 >> 16 = 255, which keeps each channel within a byte.
        const qint64 wy = (yP & 0xFFFF) + 1;
        const qint64 iwy = (~yP & 0xFFFF) + 1;
        const uchar* row1 = source.constScanLine(r1);
        const uchar* row2 = source.constScanLine(r2);
        uchar* out = target.scanLine(y);
        qint64 xP = 0;
        for (int x = 0; x < tw; ++x, xP += xStep) {
            const int t = std::min(int(xP >> 16), sw - 1);
            // The right neighbour's weights are zero whenever t is the last column.
            const int t2 = std::min(t + 1, sw - 1);
            const qint64 fx = xP & 0xFFFF;
            // Each row weight is split by the column fraction, and w1 and w3 take the remainders
            // so every pair adds up to its row weight exactly. Example: fx = 32768 with iwy =
            // 65536 gives w2 = w1 = 32768.
            const qint64 w2 = roundDiv(fx * iwy, 65536);
            const qint64 w4 = roundDiv(fx * wy, 65536);
            const qint64 w1 = iwy - w2;
            const qint64 w3 = wy - w4;
            for (int c = 0; c < 3; ++c) {
                const qint64 sum
                    = w1 * row1[t * 3 + c] + w2 * row1[t2 * 3 + c] + w3 * row2[t * 3 + c] + w4 * row2[t2 * 3 + c];
                out[x * 3 + c] = uchar(sum >> 16);
            }
        }
    }
}

int scaledPhotoHeight(int width, int height)
{
    if (width <= 0)
        return 0;
    // Example: 640 × 480 gives 320 × 480 / 640 = 240; a width of 0 or less gives 0.
    return int(roundDiv(qint64(kPhotoWidth) * height, width));
}

QByteArray bitmapFileImage(const QImage& bitmap)
{
    const QImage rgb
        = bitmap.format() == QImage::Format_RGB888 ? bitmap : bitmap.convertToFormat(QImage::Format_RGB888);
    const int width = rgb.width();
    const int height = rgb.height();
    // Rows are padded to a multiple of 4 bytes. Example: width 101 gives 303 bytes, padded to 304.
    const quint32 rowSize = quint32((width * 3 + 3) & ~3);
    const quint32 imageSize = rowSize * quint32(height);
    // A 14-byte file header plus a 40-byte info header, with the pixel data starting right after
    // them.
    const quint32 headersSize = 14 + 40;

    QByteArray out;
    out.reserve(int(headersSize + imageSize));
    // BITMAPFILEHEADER
    out.append("BM", 2);
    appendLE32(out, headersSize + imageSize);
    appendLE16(out, 0);
    appendLE16(out, 0);
    appendLE32(out, headersSize);
    // BITMAPINFOHEADER: positive height, rows stored bottom-up
    appendLE32(out, 40);
    appendLE32(out, quint32(width));
    appendLE32(out, quint32(height));
    appendLE16(out, 1); // planes
    appendLE16(out, 24); // bits per pixel
    appendLE32(out, 0); // BI_RGB
    appendLE32(out, imageSize);
    appendLE32(out, 0); // pixels per metre, x and y
    appendLE32(out, 0);
    appendLE32(out, 0); // colours used, important
    appendLE32(out, 0);

    // The row buffer is reused for every row; only the first width × 3 bytes are overwritten, so
    // the padding bytes stay zero.
    QByteArray row(int(rowSize), '\0');
    // Rows are written from the last to the first, because a positive height in the header means
    // bottom-up storage.
    for (int y = height - 1; y >= 0; --y) {
        const uchar* in = rgb.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            // The bitmap stores each pixel as blue, green, red, so the RGB888 bytes are reversed.
            row[x * 3] = char(in[x * 3 + 2]);
            row[x * 3 + 1] = char(in[x * 3 + 1]);
            row[x * 3 + 2] = char(in[x * 3]);
        }
        out.append(row);
    }
    return out;
}

} // namespace qvr
