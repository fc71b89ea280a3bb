/*
 * Wraps the program's file choices and modal dialogs so that tests can answer them through hooks
 * instead of a user. While a file choice runs, its folder, filter and suggested name sit in one
 * shared request. The choice then either hands its title and save flag to the file hook, or builds
 * Qt's non-native dialog through prepareFileDialog. That dialog's list goes through a proxy that
 * words sizes, types and dates in Chinese. toQtFilter turns "caption|patterns" text into Qt name
 * filters, and execDialog lets a dialog hook work a shown dialog in place of exec.
 */
#include "dialogs.h"

#include "core/error.h"
#include "core/paths.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QScreen>
#include <QStringList>
#include <QTreeView>

namespace qvr::widgets {

namespace {
// Function-local statics: each hook is made on first use and stays empty until its setter installs
// one.
FileDialogHook& fileHook()
{
    static FileDialogHook instance;
    return instance;
}
DialogHook& dialogHook()
{
    static DialogHook instance;
    return instance;
}
// What the dialog being shown was asked with.
struct FileDialogRequest {
    QString folder;
    QString filter;
    QString suggestedName;
};
// One request shared by every file choice: runFileDialog fills it and the fileDialog* getters read
// it, so a hook sees the choice that is open now.
FileDialogRequest& currentRequest()
{
    static FileDialogRequest request;
    return request;
}

// Qt's file list takes its folder type, sizes and dates from the system's locale, which is
// English on a machine without a Chinese locale: the list shows them as the program does.
class ChineseFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only display text from a QFileSystemModel source is reworded; other roles, or another source
    // model, pass through unchanged. Column 1 is size (blank for folders), 2 is type, 3 is date.
    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex file = mapToSource(index);
        switch (index.column()) {
        case 1:
            return files->isDir(file) ? QVariant() : QVariant(sizeText(files->size(file)));
        case 2: {
            if (files->isDir(file))
                return QStringLiteral("文件夹");
            const QString suffix = files->fileInfo(file).suffix();
            // A suffix "mdb" reads "MDB 文件"; a name without a suffix reads just "文件".
            return suffix.isEmpty() ? QStringLiteral("文件") : suffix.toUpper() + QStringLiteral(" 文件");
        }
        case 3:
            return files->lastModified(file).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

private:
    // Below 1024 bytes the count is whole bytes. Below 1 MiB it is kilobytes rounded up, so 1500
    // bytes gives (1500+1023)/1024 = 2 KB. Otherwise it is megabytes to one decimal, so 5,000,000
    // bytes gives 4.8 MB.
    static QString sizeText(qint64 bytes)
    {
        if (bytes < 1024)
            return QStringLiteral("%1 字节").arg(bytes);
        if (bytes < 1024 * 1024)
            return QStringLiteral("%1 KB").arg((bytes + 1023) / 1024);
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    }
};

QString runFileDialog(const QString& title, const QString& filter, const QString& defaultSuffix,
                      const QString& startFolder, const QString& suggestedName, bool saving)
{
    // Puts back the request that was current before this call on every return, exceptions
    // included, so a choice opened inside another leaves the outer one's values afterwards.
    struct RequestScope {
        FileDialogRequest previous = currentRequest();
        ~RequestScope() { currentRequest() = previous; }
    } scope;
    // An empty start folder becomes the working directory before either the hook or the dialog
    // sees it.
    currentRequest() = {startFolder.isEmpty() ? QDir::currentPath() : startFolder, filter, suggestedName};
    // With a hook installed no dialog is built; the hook's path, empty or not, is the answer.
    if (fileHook())
        return fileHook()(title, saving);
    QFileDialog dialog(QApplication::activeWindow(), title);
    prepareFileDialog(dialog, filter, currentRequest().folder);
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Qt will not ask before an existing file is chosen for saving.
    if (saving)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString suffix = defaultSuffix;
    // "*.mdb" and ".mdb" both become "mdb", the bare form setDefaultSuffix takes.
    suffix.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    dialog.setDefaultSuffix(suffix);
    if (saving && !suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    // Cancelling, or accepting with no file selected, returns empty text.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

void prepareFileDialog(QFileDialog& dialog, const QString& filter, const QString& folder)
{
    // Qt's own dialog speaks the program's Chinese; a desktop's native one follows the
    // desktop's language instead.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The proxy is parented to the dialog, so it is deleted with it.
    dialog.setProxyModel(new ChineseFileList(&dialog));
    dialog.setDirectory(folder);
    dialog.setNameFilter(toQtFilter(filter));
    // Sizes, types and dates whole; the names take the rest.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // The view is found by the object name Qt gives its detail list; if none is found, the
        // columns keep Qt's sizing. Turning off the last-section stretch lets the date column fit
        // its contents while column 0 takes the spare width.
        details->header()->setStretchLastSection(false);
        details->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        details->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    // Room for the names, sizes and dates of the list, on a small screen too.
    QSize size(900, 560);
    // The 900 by 560 default is capped at nine tenths of the screen's free area: on an 800 by 600
    // area it becomes 720 by 540.
    if (const QScreen* screen = dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
}

QString toQtFilter(const QString& platformFilter)
{
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Parts are read as caption/pattern pairs. A trailing caption without patterns is dropped, and
    // empty text gives no filters.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        // Everything from the first "(" on is cut from the caption, since the patterns are
        // appended again: "Data (*.mdb)|*.mdb;*.bak" becomes "Data (*.mdb *.bak)".
        const QString description = parts[i].contains(QLatin1Char('('))
            ? parts[i].left(parts[i].indexOf(QLatin1Char('('))).trimmed()
            : parts[i].trimmed();
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.simplified());
    }
    return filters.join(QStringLiteral(";;"));
}

QString chooseOpenFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                       const QString& startFolder)
{
    return runFileDialog(title, filter, defaultSuffix, startFolder, QString(), false);
}

QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                       const QString& startFolder, const QString& suggestedName)
{
    return runFileDialog(title, filter, defaultSuffix, startFolder, suggestedName, true);
}

QString personalStartFolder()
{
    // When paths::personalFolder throws Error, the home folder is returned instead.
    try {
        return paths::personalFolder();
    } catch (const Error&) {
        return QDir::homePath();
    }
}

// These getters are meant to be read while a file choice runs, which is when a file hook calls
// them.
QString fileDialogFolder()
{
    return currentRequest().folder;
}

QString fileDialogFilter()
{
    return currentRequest().filter;
}

QString fileDialogSuggestedName()
{
    return currentRequest().suggestedName;
}

void setFileDialogHook(FileDialogHook hook)
{
    fileHook() = std::move(hook);
}

int execDialog(QDialog& dialog)
{
    // With a hook, the dialog is shown without a modal loop so the hook can work its widgets. It
    // is hidden again before the hook's result is returned.
    if (dialogHook()) {
        dialog.show();
        const int result = dialogHook()(dialog);
        dialog.hide();
        return result;
    }
    return dialog.exec();
}

void setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

} // namespace qvr::widgets
