#pragma once

#include <QString>
#include <functional>

class QDialog;

namespace qvr::widgets {

// File choice; the filter is given as "caption|patterns" pairs ("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*").
// The dialog opens in `startFolder`, or in the working directory when that is empty.
// Returns the chosen path, or empty text when cancelled.
QString chooseOpenFile(const QString& title, const QString& filter, const QString& defaultSuffix = QString(),
                       const QString& startFolder = QString());
QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix = QString(),
                       const QString& startFolder = QString());

// Tests answer file choices here: (title, saving) -> path.
using FileDialogHook = std::function<QString(const QString& title, bool saving)>;
void setFileDialogHook(FileDialogHook hook);
// The folder the file dialog being shown opens in; what a hook reads to check it.
QString fileDialogFolder();

// Shows a dialog modally and returns its result. Tests set a hook that works the dialog
// (it is fully built and shown, not modal) and returns the result instead.
int execDialog(QDialog& dialog);
using DialogHook = std::function<int(QDialog& dialog)>;
void setDialogHook(DialogHook hook);

// "desc|pattern|desc|pattern" -> Qt's ";;"-separated name filters.
QString toQtFilter(const QString& platformFilter);

} // namespace qvr::widgets
