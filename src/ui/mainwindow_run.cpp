// Running and following a backup.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_action_Exec_Project_triggered()
{
}

void MainWindow::on_pushButton_ProjectExec_clicked()
{
}

bool MainWindow::hasCheckedJob()
{
    return false;
}

bool MainWindow::checkedJobsReady()
{
    return false;
}

void MainWindow::showProgress(int percent, const QString &text)
{
    Q_UNUSED(percent);
    Q_UNUSED(text);
}

void MainWindow::handleBackupProgress()
{
}

void MainWindow::handleBackupEnd(bool stopped)
{
    Q_UNUSED(stopped);
}

void MainWindow::stopRunningWorker()
{
    // TODO: once the worker exists: if m_process is running, ask it to cancel and wait for its thread to end.
}
