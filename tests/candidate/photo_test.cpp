/*
 * Exercises the photo helpers on images built in memory: bilinear scaling into a target the caller
 * sizes, the proportional photo height, the bytes of a 24-bit BMP file, and loading JPEG files
 * from a folder. Small helpers build gradient pictures and read each pixel's red or green channel
 * back in row-major order, so expected results can be written as plain vectors. le32 reads header
 * fields out of the BMP bytes. Each test stands alone, and only the JPEG test uses a temporary
 * folder.
 */
#include "candidate/photo.h"
#include "support/test_databases.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::testing;

namespace {

// A picture whose red channel is `red(x, y)`, green 255 - red and blue 200.
QImage picture(int width, int height, int (*red)(int x, int y))
{
    // RGB888 keeps eight bits per channel, so setPixelColor stores each value exactly. Because
    // green mirrors red, truncation of an interpolated value shows in both directions.
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(red(x, y), 255 - red(x, y), 200));
    return image;
}

// Pixels are read row by row, left to right, matching the order in which the expected vectors are
// written.
std::vector<int> reds(const QImage& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixelColor(x, y).red());
    return values;
}

std::vector<int> greens(const QImage& image)
{
    std::vector<int> values;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            values.push_back(image.pixelColor(x, y).green());
    return values;
}

// The value is assembled from the byte at offset + 3 down to offset, so the bytes are read
// little-endian; the quint8 cast stops a negative char from setting the high bits. For example,
// the bytes 36 00 00 00 give 54.
quint32 le32(const QByteArray& bytes, int offset)
{
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | quint8(bytes[offset + i]);
    return value;
}

} // namespace

// The steps are (source size - 1) / target size in 16.16 fixed point and the weights are
// truncated, so the last source column is never reached: a ramp 0..255 over five pixels
// comes out as 0, 85, 170 rather than 0, 128, 255.
TEST(PhotoTest, BilinearScalingUsesFixedPointStepsAndWeights)
{
    // Worked example for the row case. The step is 4 × 65536 / 3, truncated to 87381. The second
    // output samples at 87381 / 65536 ≈ 1.333, between 64 and 128: 64 + 0.333 × 64 = 85.3, giving
    // 85. The third samples at ≈ 2.667: 128 + 0.667 × 64 = 170.7, giving 170. Green falls from 191
    // to 169.7, giving 169. The plane case does the same on both axes: 40 × 1.333 = 53.3 gives 53.
    struct Case {
        const char* name;
        QImage source;
        QSize target;
        std::vector<int> red;
        std::vector<int> green;
    } cases[] = {
        {"row", picture(5, 1, [](int x, int) { return std::min(255, 64 * x); }), {3, 1}, {0, 85, 170}, {255, 169, 84}},
        {"column",
         picture(1, 5, [](int, int y) { return std::min(255, 64 * y); }),
         {1, 3},
         {0, 85, 170},
         {255, 169, 84}},
        {"plane",
         picture(5, 5, [](int x, int y) { return 10 * x + 40 * y; }),
         {3, 3},
         {0, 13, 26, 53, 66, 80, 106, 120, 133},
         {255, 241, 228, 201, 188, 175, 148, 135, 121}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage target(c.target, QImage::Format_RGB888);
        // The target is created with the wanted size before the call; its size is the only way the
        // scaler learns how large the output should be.
        scaleBitmapBilinear(c.source, target);
        ASSERT_EQ(target.size(), c.target);
        EXPECT_EQ(target.format(), QImage::Format_RGB888);
        EXPECT_EQ(reds(target), c.red);
        EXPECT_EQ(greens(target), c.green);
        // Blue is 200 in every source pixel, so any weighting of neighbours must give exactly 200
        // again.
        for (int y = 0; y < target.height(); ++y)
            for (int x = 0; x < target.width(); ++x)
                EXPECT_EQ(target.pixelColor(x, y).blue(), 200) << "a flat channel stays flat";
    }

    // The same size copies, whatever the target held.
    QImage source = picture(4, 2, [](int x, int y) { return 30 * x + y; });
    // The target starts as ARGB32 filled with black. After the call it is RGB888 and equal to the
    // source, so when the sizes match the scaler replaces both the pixels and the format.
    QImage same(4, 2, QImage::Format_ARGB32);
    same.fill(Qt::black);
    scaleBitmapBilinear(source, same);
    EXPECT_EQ(same.format(), QImage::Format_RGB888);
    EXPECT_EQ(reds(same), reds(source));
}

TEST(PhotoTest, ScaledHeightKeepsTheProportionsRounded)
{
    // Every expected value equals height × 320 / width rounded to the nearest integer: 480 × 320 /
    // 640 = 240, and 1333 × 320 / 1000 = 426.56, giving 427.
    EXPECT_EQ(scaledPhotoHeight(640, 480), 240);
    EXPECT_EQ(scaledPhotoHeight(1000, 1333), 427);
    EXPECT_EQ(scaledPhotoHeight(3000, 2001), 213); // 213.44
    EXPECT_EQ(scaledPhotoHeight(3000, 2006), 214); // 213.97
}

TEST(PhotoTest, BitmapFileIsTwentyFourBitsBottomUpWithPaddedRows)
{
    // Two pixels of three bytes make a six-byte row, which is not a multiple of four, so every
    // stored row needs padding.
    QImage image(2, 2, QImage::Format_RGB888);
    image.setPixelColor(0, 0, QColor(1, 2, 3));
    image.setPixelColor(1, 0, QColor(4, 5, 6));
    image.setPixelColor(0, 1, QColor(7, 8, 9));
    image.setPixelColor(1, 1, QColor(10, 11, 12));
    const QByteArray file = bitmapFileImage(image);

    // The 54 bytes are the 14-byte file header plus the 40-byte info header; each 6-byte row is
    // padded to 8.
    ASSERT_EQ(file.size(), 54 + 2 * 8); // rows of 6 bytes padded to 8
    EXPECT_EQ(file.left(2), QByteArray("BM"));
    // In the BMP header, offset 2 holds the total file size, 10 the start of the pixel data, 14
    // the info header size, 18 and 22 the width and height, 28 the bits per pixel and 30 the
    // compression.
    EXPECT_EQ(le32(file, 2), quint32(file.size()));
    EXPECT_EQ(le32(file, 10), 54u);
    EXPECT_EQ(le32(file, 14), 40u);
    EXPECT_EQ(le32(file, 18), 2u);
    EXPECT_EQ(le32(file, 22), 2u) << "a positive height: rows stored bottom-up";
    EXPECT_EQ(quint8(file[28]), 24);
    EXPECT_EQ(le32(file, 30), 0u) << "uncompressed";
    // First stored row is the bottom one, blue first.
    EXPECT_EQ(file.mid(54, 8), QByteArray("\x09\x08\x07\x0C\x0B\x0A\x00\x00", 8));
    EXPECT_EQ(file.mid(62, 8), QByteArray("\x03\x02\x01\x06\x05\x04\x00\x00", 8));

    // The bytes are read back with Qt's BMP reader; pixel (1, 1) coming back in place shows the
    // bottom-up row order is undone.
    const QImage back = QImage::fromData(file, "BMP");
    ASSERT_EQ(back.size(), QSize(2, 2));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(10, 11, 12));
}

TEST(PhotoTest, LoadingReadsJpegFilesAndRefusesEverythingElse)
{
    TempFolder folder;
    // folder.path() gives a file path, and its directory is taken as the folder, because
    // loadJpegToBitmap takes the folder and the file name separately.
    const QString dir = QFileInfo(folder.path(QStringLiteral("x"))).absolutePath();
    QImage photo(64, 48, QImage::Format_RGB888);
    photo.fill(QColor(200, 40, 90));
    ASSERT_TRUE(photo.save(dir + QStringLiteral("/证件照.jpg"), "JPG", 95));
    QImage gray(10, 20, QImage::Format_Grayscale8);
    gray.fill(128);
    ASSERT_TRUE(gray.save(dir + QStringLiteral("/gray.jpg"), "JPG", 95));
    QFile text(dir + QStringLiteral("/not.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    QFile truncated(dir + QStringLiteral("/truncated.jpg"));
    QFile whole(dir + QStringLiteral("/证件照.jpg"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly) && truncated.open(QIODevice::WriteOnly));
    // Only the first 100 bytes of a valid JPEG are kept, so the file starts correctly but cannot
    // be decoded.
    truncated.write(whole.read(100)); // the header cut short
    truncated.close();

    // The bitmap starts null and is reused for every load below, so each later check also shows
    // what a call leaves behind.
    QImage bitmap;
    ASSERT_TRUE(loadJpegToBitmap(bitmap, dir, QStringLiteral("证件照.jpg")));
    EXPECT_EQ(bitmap.size(), QSize(64, 48));
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    const QColor centre = bitmap.pixelColor(32, 24);
    // JPEG is lossy even at quality 95, so the colour is compared with a small tolerance.
    EXPECT_NEAR(centre.red(), 200, 4);
    EXPECT_NEAR(centre.green(), 40, 4);
    EXPECT_NEAR(centre.blue(), 90, 4);

    // A greyscale JPEG must still load as three equal channels, so only green is sampled.
    ASSERT_TRUE(loadJpegToBitmap(bitmap, dir, QStringLiteral("gray.jpg")));
    EXPECT_EQ(bitmap.size(), QSize(10, 20));
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888) << "grey pictures come out as colour pixels";
    EXPECT_NEAR(bitmap.pixelColor(5, 5).green(), 128, 2);

    // The last successful load left a 10×20 image. Each failure, including an empty file name,
    // must return false and leave that size untouched.
    for (const char* name : {"not.jpg", "truncated.jpg", "missing.jpg", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(loadJpegToBitmap(bitmap, dir, QString::fromUtf8(name)));
        EXPECT_EQ(bitmap.size(), QSize(10, 20)) << "a failed load leaves the bitmap alone";
    }
}
