#include "images.h"

// The pictures are compiled into this static library; they are registered on first use,
// since nothing else would keep their initialiser in the program.
static void registerArtwork()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    (void)done;
}

namespace qvr::widgets {

QIcon largeImage(int index)
{
    registerArtwork();
    if (index < 0 || index >= kLargeImageCount)
        return QIcon();
    return QIcon(QStringLiteral(":/icons/large/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon smallImage(int index)
{
    registerArtwork();
    if (index < 0 || index >= kSmallImageCount)
        return QIcon();
    return QIcon(QStringLiteral(":/icons/small/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QPixmap splashPicture()
{
    registerArtwork();
    return QPixmap(QStringLiteral(":/splash.jpg"));
}

} // namespace qvr::widgets
