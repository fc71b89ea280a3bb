#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace qvr::printing {

// The pixel size and media type ("image/png") of a BMP, PNG or JPEG file; an empty size for
// anything else.
QSize pictureSize(const QByteArray& picture, QString& mediaType);

// An uncompressed 24-bit Windows bitmap (what the candidate editor stores for a photo) as a
// JPEG file of quality 90: a tenth of the bytes of the bitmap, which the office writes into
// a Word document as it is, and loads and saves faster. Anything else comes back unchanged.
QByteArray bitmapAsJpeg(const QByteArray& picture);

} // namespace qvr::printing
