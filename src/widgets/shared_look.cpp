/*
 * Holds the helpers for the program's appearance. applySharedLook sets font substitutions, the
 * Fusion style and one palette on the application. applyChineseTexts sets the default locale and
 * installs Qt's Chinese translator, which the application owns. The font helpers build fonts sized
 * in pixels, and showBalloonHint places a timed tooltip under a widget.
 */
#include "shared_look.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QStyleFactory>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>

namespace qvr::widgets {

void applySharedLook(QApplication& app)
{
    // Each of the two family names gets the same fallback list, which is tried in order when the
    // named font is not installed.
    for (const char* family : {"宋体", "新宋体"})
        QFont::insertSubstitutions(QString::fromUtf8(family),
                                   {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    QPalette palette;
    const QColor silver(0xE4, 0xE8, 0xEE);
    palette.setColor(QPalette::Window, silver);
    palette.setColor(QPalette::WindowText, QColor(0x1E, 0x29, 0x3B));
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::AlternateBase, QColor(0xF3, 0xF5, 0xF8));
    palette.setColor(QPalette::Button, QColor(0xEC, 0xEF, 0xF4));
    palette.setColor(QPalette::ButtonText, QColor(0x1E, 0x29, 0x3B));
    palette.setColor(QPalette::Highlight, QColor(0x6D, 0x8F, 0xC0));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(0xFF, 0xFB, 0xE6));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    // A command that cannot act must look so, also when its button has no image.
    const QColor disabledText(0x8A, 0x93, 0xA1);
    // Only the Disabled colour group is changed here; the active and inactive groups keep the
    // colours set above.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, disabledText);
    app.setPalette(palette);
}

bool applyChineseTexts(QApplication& app)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The translator is parented to the application so it lives as long as it stays installed.
    // When the load fails, it is deleted at once and nothing is installed.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    app.installTranslator(translator);
    return true;
}

QFont programFont()
{
    return pixelFont(QStringLiteral("新宋体"), 16);
}

QFont pixelFont(const QString& family, int pixelSize)
{
    QFont font(family);
    font.setPixelSize(pixelSize);
    return font;
}

void showBalloonHint(QWidget* at, const QString& heading, int milliseconds)
{
    if (!at)
        return;
    // The tip is anchored at the middle of the widget's bottom edge, in screen coordinates. For
    // example, a 100×30 widget maps its point (50, 30).
    QToolTip::showText(at->mapToGlobal(QPoint(at->width() / 2, at->height())), heading, at, QRect(), milliseconds);
}

} // namespace qvr::widgets
