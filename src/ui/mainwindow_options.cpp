// Job Options tab.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::storeJobOptions()
{
}

void MainWindow::showJobOptions()
{
}

void MainWindow::initNewJobOptions()
{
}

void MainWindow::setDefaultOptionsForType(int type)
{
    Q_UNUSED(type);
}

void MainWindow::enableOptionsForType(int type)
{
    Q_UNUSED(type);
}

void MainWindow::on_checkBox_DeleteFiles_clicked()
{
}

void MainWindow::on_pushButton_ChangeJobUpOptions_clicked()
{
}

void MainWindow::on_pushButton_ChangeJobDownOptions_clicked()
{
}
