// Log viewer and log files.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_MACOS
#include <QProcess>
#endif

#include "cprocess.h"
#include "dialoglog.h"
#include "logfiles.h"
#include "uiseam.h"

namespace {

// The viewer shows a log only when it can be read; the open is only a test.
bool logFileReadable(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    file.close();
    return true;
}

#ifdef Q_OS_MACOS
// Hands a log to the system's Console viewer; the path is its own argument.
void startConsoleViewer(const QString &path)
{
    QProcess::startDetached(QStringLiteral("/Applications/Utilities/Console.app/Contents/MacOS/Console"),
                            QStringList() << path);
}
#endif

} // namespace

void MainWindow::showLogFile(const QString &path)
{
    if (!logFileReadable(path)) {
        showMessage(tr("Unable to open log file:\n%1").arg(path), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    DialogLog dialog(path, this);
    dialog.execWithFileTitle();
}

QString MainWindow::runningLogFile() const
{
    // A run is going as long as the worker's thread has not finished.
    if (!m_process || m_process->isFinished() || !m_currentLogFile)
        return QString();
    return m_currentLogFile->absoluteFilePath();
}

void MainWindow::openRecentLog(int index)
{
    // A hidden entry, or the end of a run whose log has vanished.
    if (index < 0 || index >= m_recentLogFiles.size())
        return;
    showLogFile(m_recentLogFiles.at(index));
}

void MainWindow::openRunLogIfAsked()
{
    // The run's log became the first recent log when the run started.
    if (ui->checkBox_ShowLog->isChecked())
        openRecentLog(0);
}

void MainWindow::updateRecentLogMenu()
{
    const QString current = m_currentLogFile ? m_currentLogFile->absoluteFilePath() : QString();
    m_recentLogFiles = updatedRecentLogFiles(m_recentLogFiles, current);

    QAction *const actions[MaxRecentLogFiles] = {ui->action_LogFile0, ui->action_LogFile1,
                                                 ui->action_LogFile2, ui->action_LogFile3,
                                                 ui->action_LogFile4};
    for (int k = 0; k < MaxRecentLogFiles; ++k) {
        if (k < m_recentLogFiles.size()) {
            const QString &path = m_recentLogFiles.at(k);
            actions[k]->setText(recentLogMenuText(k, path));
            actions[k]->setData(QFileInfo(path).fileName());
            actions[k]->setVisible(true);
        } else {
            actions[k]->setVisible(false);
        }
    }
}

void MainWindow::on_action_LogFile0_triggered()
{
    openRecentLog(0);
}

void MainWindow::on_action_LogFile1_triggered()
{
    openRecentLog(1);
}

void MainWindow::on_action_LogFile2_triggered()
{
    openRecentLog(2);
}

void MainWindow::on_action_LogFile3_triggered()
{
    openRecentLog(3);
}

void MainWindow::on_action_LogFile4_triggered()
{
    openRecentLog(4);
}

void MainWindow::on_pushButton_EditLog_clicked()
{
    const QString path = UiSeam::current()->getOpenFileName(
        this, tr("Open a log file"), logDirectory(), tr("Tallowmere file log (*.log)"));
    if (path.isEmpty())
        return;
    showLogFile(path);
}

void MainWindow::on_pushButton_EditLog_Console_clicked()
{
    // The Console viewer exists only on macOS; elsewhere the button is
    // hidden and disabled.
#ifdef Q_OS_MACOS
    const QString path = UiSeam::current()->getOpenFileName(
        this, tr("Open a log file"), logDirectory(), tr("Tallowmere file log (*.log)"));
    if (path.isEmpty())
        return;
    if (!logFileReadable(path)) {
        showMessage(tr("Unable to open log file:\n%1").arg(path), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    startConsoleViewer(path);
    setWindowState(Qt::WindowMinimized);
#endif
}

void MainWindow::on_pushButton_ClearLogFiles_clicked()
{
    QStringList files = UiSeam::current()->getOpenFileNames(
        this, tr("Select one or more log files to delete."), QDir(logDirectory()).absolutePath(),
        tr("Log files (*.log)"), tr("Delete"));
    if (files.isEmpty())
        return;

    // The log a run is writing is never deleted; the others still are.
    const QString running = runningLogFile();
    bool runningChosen = false;
    files = withoutLogFile(files, running, &runningChosen);
    if (runningChosen)
        showMessage(tr("Unable to delete the current log file :\n%1\nas a job is currently processing.")
                        .arg(m_currentLogFile->fileName()),
                    QMessageBox::Ok, QMessageBox::Ok);
    if (files.isEmpty())
        return;

    // A name typed and Return, or a double-click, ends the dialog at once:
    // nothing goes before the user has seen how many files will.
    const QString question =
        files.size() == 1
            ? tr("Do you want to delete the log file %1 ?").arg(QFileInfo(files.first()).fileName())
            : tr("Do you want to delete these %n log files ?", nullptr, int(files.size()));
    if (showMessage(question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;

    if (!removeLogFiles(files))
        showMessage(tr("Unable to delete one or more log files."), QMessageBox::Ok, QMessageBox::Ok);
    updateRecentLogMenu();
}
