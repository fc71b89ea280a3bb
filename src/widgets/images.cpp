#include "images.h"

#include <QCoreApplication>
#include <QHash>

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

namespace {

QHash<QString, QIcon>& readIcons()
{
    static QHash<QString, QIcon> icons;
    return icons;
}

// Pictures go with the application, not after it.
void forgetIcons()
{
    readIcons().clear();
}

// Each picture is read once: a page makes its commands and their icons each time it opens.
QIcon iconAt(const QString& path)
{
    QHash<QString, QIcon>& icons = readIcons();
    if (icons.isEmpty())
        qAddPostRoutine(forgetIcons);
    auto known = icons.constFind(path);
    if (known == icons.constEnd())
        known = icons.insert(path, QIcon(path));
    return *known;
}

} // namespace

QIcon largeImage(int index)
{
    registerArtwork();
    if (index < 0 || index >= kLargeImageCount)
        return QIcon();
    return iconAt(QStringLiteral(":/icons/large/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QIcon smallImage(int index)
{
    registerArtwork();
    if (index < 0 || index >= kSmallImageCount)
        return QIcon();
    return iconAt(QStringLiteral(":/icons/small/%1.png").arg(index, 2, 10, QLatin1Char('0')));
}

QPixmap splashPicture()
{
    registerArtwork();
    return QPixmap(QStringLiteral(":/splash.jpg"));
}

} // namespace qvr::widgets
