#pragma once

// The backups the desktop program takes on its own (the first start of a day, before an
// import), taken off the GUI thread with a progress dialog.
#include <QString>

class QWidget;

namespace qvr::widgets {

// writeDatedBackup() of the database at `databasePath` through a connection of its own on
// a worker thread, while the window repaints and a dialog says "正在备份数据…". Returns the
// backup's path. Throws BackupError, also when the database cannot be opened.
QString writeDatedBackupShowingProgress(QWidget* parent, const QString& databasePath, const QString& password);

} // namespace qvr::widgets
