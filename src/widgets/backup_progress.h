#pragma once

// The backups the desktop program takes (the first start of a day, before an import, to a
// file the user chooses), taken off the GUI thread with a progress dialog.
#include <QString>

class QWidget;

namespace qvr::widgets {

// writeDatedBackup() of the database at `databasePath` through a connection of its own on
// a worker thread, while the window repaints and a dialog says "正在备份数据…". Returns the
// backup's path. Throws BackupError, also when the database cannot be opened.
QString writeDatedBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password);
// writeBackup() to `target` the same way.
void writeBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password,
                                const QString& target);

} // namespace qvr::widgets
