#pragma once

#include <QIcon>
#include <QPixmap>

namespace qvr::widgets {

// The shared image lists: 12 navigation images of 48 by 48 and 11 action images of
// 16 by 16 pixels. An index outside a list gives an empty icon.
QIcon largeImage(int index);
QIcon smallImage(int index);
inline constexpr int kLargeImageCount = 13;
inline constexpr int kSmallImageCount = 11;

// The splash picture, 573 by 365 pixels.
QPixmap splashPicture();

} // namespace qvr::widgets
