#pragma once

#include <QString>
#include <functional>

class QDialog;
class QFileDialog;

namespace qvr::widgets {

// File choice; the filter is given as "caption|patterns" pairs ("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*").
// The dialog opens in `startFolder`, or in the working directory when that is empty; a save
// offers `suggestedName` as the file's name. Returns the chosen path, or empty text when cancelled.
QString chooseOpenFile(const QString& title, const QString& filter, const QString& defaultSuffix = QString(),
                       const QString& startFolder = QString());
QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix = QString(),
                       const QString& startFolder = QString(), const QString& suggestedName = QString());

// Where files the user keeps open first: the program's personal folder of documents, or the
// home folder when that cannot be made. Never the folder of the working database.
QString personalStartFolder();

// Qt's own file dialog as the choices above show it, opened in `folder`: its list names
// types, sizes and dates in Chinese.
void prepareFileDialog(QFileDialog& dialog, const QString& filter, const QString& folder);

// Tests answer file choices here: (title, saving) -> path.
using FileDialogHook = std::function<QString(const QString& title, bool saving)>;
void setFileDialogHook(FileDialogHook hook);
// What the file dialog being shown was asked with; what a hook reads to check it.
QString fileDialogFolder();
QString fileDialogFilter();
QString fileDialogSuggestedName();

// Shows a dialog modally and returns its result. Tests set a hook that works the dialog
// (it is fully built and shown, not modal) and returns the result instead.
int execDialog(QDialog& dialog);
using DialogHook = std::function<int(QDialog& dialog)>;
void setDialogHook(DialogHook hook);

// "desc|pattern|desc|pattern" -> Qt's ";;"-separated name filters.
QString toQtFilter(const QString& platformFilter);

} // namespace qvr::widgets
