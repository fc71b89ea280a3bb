#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace qvr::printing {

// The pixel size and media type ("image/png") of a BMP, PNG or JPEG file; an empty size for
// anything else.
QSize pictureSize(const QByteArray& picture, QString& mediaType);

// An uncompressed 24-bit Windows bitmap (what the candidate editor stores for a photo) as a PNG
// file, a format the office writes into a Word document as it is instead of converting it on
// every save. Its data is stored, not deflated: a photo's grain leaves deflate little to gain
// (a third at most) for the time it takes. Anything else comes back unchanged.
QByteArray bitmapAsPng(const QByteArray& picture);

} // namespace qvr::printing
