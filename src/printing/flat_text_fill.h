#pragma once

// A template as flat OpenDocument text (.fodt), filled as text before the office loads it:
// a loaded document costs a round trip to the office for every change.

#include <QByteArray>
#include <QHash>
#include <QString>

namespace qvr::printing {

// Writes each placeholder ("$group$field$") that has a value, in one pass over the runs of text,
// markup untouched: values are never searched again. Returns the count.
int fillFlatText(QByteArray& xml, const QHash<QString, QString>& values);

// True when every placeholder of a flat OpenDocument text lies whole in one run of text,
// where fillFlatText meets it.
bool placeholdersAreWhole(const QByteArray& xml);

// Puts a picture (BMP, PNG or JPEG file bytes) into a flat OpenDocument text right after the
// bookmark, as a character, scaled to fit within the size (in cm) with its proportions kept.
// False, and the text unchanged, when the bookmark is missing or the bytes are no such picture.
bool insertPictureAtBookmark(QByteArray& xml, const QString& bookmark, const QByteArray& picture, double widthCm,
                             double heightCm);

// Removes the table row that holds the bookmark from a flat OpenDocument text. False, and the
// text unchanged, when the bookmark is missing or the row shares a cell with another row
// (a cell spanning rows, in it or over it): the office must do that one.
bool removeTableRowAtBookmark(QByteArray& xml, const QString& bookmark);

} // namespace qvr::printing
