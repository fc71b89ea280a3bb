#include "images.h"

namespace qvr::widgets {

QIcon largeImage(int index)
{
    if (index < 0 || index >= kLargeImageCount)
        return QIcon();
    return QIcon(QStringLiteral(":/icons/large/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon smallImage(int index)
{
    if (index < 0 || index >= kSmallImageCount)
        return QIcon();
    return QIcon(QStringLiteral(":/icons/small/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QPixmap splashPicture()
{
    return QPixmap(QStringLiteral(":/splash.jpg"));
}

} // namespace qvr::widgets
