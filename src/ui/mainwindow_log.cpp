// Log viewer and log files.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::openRecentLog(int index)
{
    Q_UNUSED(index);
}

void MainWindow::updateRecentLogMenu()
{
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
}

void MainWindow::on_pushButton_EditLog_Console_clicked()
{
}

void MainWindow::on_pushButton_ClearLogFiles_clicked()
{
}
