#pragma once

#include <QFont>
#include <QString>

class QApplication;
class QWidget;

namespace qvr::widgets {

// Gives the whole program its look: Fusion with a light silver palette, and the fonts
// "宋体" and "新宋体" mapped to an installed CJK serif font.
void applySharedLook(QApplication& app);

// Qt's own texts (file dialogs, calendar, context menus, standard buttons) in Chinese, and
// zh_CN as the locale of every widget: loads Qt's Chinese translations from the system's
// Qt translations folder. False when they are not installed; Qt then speaks English.
bool applyChineseTexts(QApplication& app);

// The font of the program's windows: what the main window, its pages and its message
// boxes are drawn in.
QFont programFont();

// A font of the given family at a size in pixels.
QFont pixelFont(const QString& family, int pixelSize);

// Shows a short heading next to a widget for the given time (a balloon hint).
void showBalloonHint(QWidget* at, const QString& heading, int milliseconds);

} // namespace qvr::widgets
