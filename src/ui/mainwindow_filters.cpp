// Job Filters tab.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::showJobFilters()
{
}

void MainWindow::storeFilterLists()
{
}

void MainWindow::fillUserFilterList()
{
}

bool MainWindow::listContains(const QString &text, QListWidget *list)
{
    Q_UNUSED(text);
    Q_UNUSED(list);
    return false;
}

void MainWindow::on_pushButton_FilterToUserList_clicked()
{
}

void MainWindow::on_pushButton_FilterFromUserList_clicked()
{
}

void MainWindow::on_pushButton_UserFilterListDelete_clicked()
{
}

void MainWindow::on_pushButton_FilterHelp_clicked()
{
}

void MainWindow::on_pushButton_FilterDefaultList_clicked()
{
}

void MainWindow::on_pushButton_FilterToDirList_clicked()
{
}

void MainWindow::on_pushButton_FilterToFileList_clicked()
{
}

void MainWindow::on_pushButton_DirExcludeDelete_clicked()
{
}

void MainWindow::on_pushButton_FilesExcludeDelete_clicked()
{
}

void MainWindow::on_pushButton_DirExcludeChoose_clicked()
{
}

void MainWindow::on_pushButton_FilesExcludeChoose_clicked()
{
}

void MainWindow::on_pushButton_FilterEditChoose_clicked()
{
}

void MainWindow::on_pushButton_CopyJobFilter_clicked()
{
}

void MainWindow::on_pushButton_ChangeJobUpFilters_clicked()
{
}

void MainWindow::on_pushButton_ChangeJobDownFilters_clicked()
{
}
