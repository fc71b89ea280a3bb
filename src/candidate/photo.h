#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qvr {

// Identity photos: decoded from JPEG, scaled down to 320 pixels wide and kept as a
// 24-bit Windows bitmap file image.

// Widest photo kept; wider ones are scaled down to this width.
inline constexpr int kPhotoWidth = 320;

// Decodes folder + fileName as JPEG into `bitmap` (24 bits per pixel). False for an empty
// name or anything that cannot be read as a JPEG; `bitmap` is then left as it was.
bool loadJpegToBitmap(QImage& bitmap, const QString& folder, const QString& fileName);

// Resamples `source` into the size `target` already has, bilinearly in 16.16 fixed point.
// Both end up with 24 bits per pixel.
void scaleBitmapBilinear(QImage& source, QImage& target);

// The height of a photo scaled to kPhotoWidth, keeping its proportions.
int scaledPhotoHeight(int width, int height);

// The picture as a 24-bit Windows bitmap file (file and info headers, bottom-up rows
// padded to 4 bytes).
QByteArray bitmapFileImage(const QImage& bitmap);

} // namespace qvr
