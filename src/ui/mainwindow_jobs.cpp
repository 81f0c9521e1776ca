// Jobs table of the main window.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::setupJobsTable()
{
}

void MainWindow::adjustStateColumnWidth()
{
}

void MainWindow::checkReadiness()
{
}

void MainWindow::selectJobRow(int row)
{
    Q_UNUSED(row);
}

void MainWindow::moveJobUp()
{
}

void MainWindow::moveJobDown()
{
}

void MainWindow::setCurrentJobType(int type)
{
    Q_UNUSED(type);
}

void MainWindow::chooseWhatDirectory()
{
}

void MainWindow::chooseWhereDirectory()
{
}

void MainWindow::addJob()
{
}

void MainWindow::deleteCurrentJob()
{
}

void MainWindow::on_action_New_Job_triggered()
{
}

void MainWindow::on_action_Delete_Job_triggered()
{
}

void MainWindow::on_action_Delete_All_triggered()
{
}

void MainWindow::on_action_What_triggered()
{
}

void MainWindow::on_action_Where_triggered()
{
}

void MainWindow::on_action_Swap_current_triggered()
{
}

void MainWindow::on_action_Swap_all_triggered()
{
}

void MainWindow::on_action_JobUp_triggered()
{
}

void MainWindow::on_action_JobDown_triggered()
{
}

void MainWindow::on_pushButton_NewJob_clicked()
{
}

void MainWindow::on_pushButton_DeleteJob_clicked()
{
}

void MainWindow::on_pushButton_JobUp_clicked()
{
}

void MainWindow::on_pushButton_JobDown_clicked()
{
}

void MainWindow::on_pushButton_What_clicked()
{
}

void MainWindow::on_pushButton_Swap_clicked()
{
}

void MainWindow::on_pushButton_Where_clicked()
{
}

void MainWindow::on_tableWidget_Jobs_itemSelectionChanged()
{
}

void MainWindow::on_tableWidget_Jobs_cellClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::on_tableWidget_Jobs_cellDoubleClicked(int row, int column)
{
    Q_UNUSED(row);
    Q_UNUSED(column);
}

void MainWindow::typeSynchroChanged(int index)
{
    Q_UNUSED(index);
}
