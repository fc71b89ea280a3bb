#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QStringList>

namespace qvr::widgets {

namespace {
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
QString& currentFolder()
{
    static QString folder;
    return folder;
}

QString runFileDialog(const QString& title, const QString& filter, const QString& defaultSuffix,
                      const QString& startFolder, bool saving)
{
    struct FolderScope {
        QString previous = currentFolder();
        ~FolderScope() { currentFolder() = previous; }
    } scope;
    currentFolder() = startFolder.isEmpty() ? QDir::currentPath() : startFolder;
    if (fileHook())
        return fileHook()(title, saving);
    QFileDialog dialog(QApplication::activeWindow(), title, currentFolder());
    // Qt's own dialog speaks the program's Chinese; a desktop's native one follows the
    // desktop's language instead.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilter(toQtFilter(filter));
    dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (saving)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QString suffix = defaultSuffix;
    suffix.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}
} // namespace

QString toQtFilter(const QString& platformFilter)
{
    const QStringList parts = platformFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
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
    return runFileDialog(title, filter, defaultSuffix, startFolder, false);
}

QString chooseSaveFile(const QString& title, const QString& filter, const QString& defaultSuffix,
                       const QString& startFolder)
{
    return runFileDialog(title, filter, defaultSuffix, startFolder, true);
}

QString fileDialogFolder()
{
    return currentFolder();
}

void setFileDialogHook(FileDialogHook hook)
{
    fileHook() = std::move(hook);
}

int execDialog(QDialog& dialog)
{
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
