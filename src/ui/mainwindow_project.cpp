// Project handling, start-up and closing.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>

void MainWindow::handleStartup()
{
}

void MainWindow::openRecentProject(int index)
{
    Q_UNUSED(index);
}

void MainWindow::loadProject(QFileInfo *file)
{
    Q_UNUSED(file);
}

bool MainWindow::isProjectModified()
{
    return false;
}

void MainWindow::updateProjectLabel()
{
}

void MainWindow::updateRecentProjectMenu()
{
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
}

void MainWindow::on_action_New_Project_triggered()
{
}

void MainWindow::on_action_Open_Project_triggered()
{
}

void MainWindow::on_action_Save_Project_triggered()
{
}

void MainWindow::on_action_Save_Project_as_triggered()
{
}

void MainWindow::on_pushButton_OpenProject_clicked()
{
}

void MainWindow::on_pushButton_ProjectSave_clicked()
{
}

void MainWindow::on_action_Recent0_triggered()
{
    openRecentProject(0);
}

void MainWindow::on_action_Recent1_triggered()
{
    openRecentProject(1);
}

void MainWindow::on_action_Recent2_triggered()
{
    openRecentProject(2);
}

void MainWindow::on_action_Recent3_triggered()
{
    openRecentProject(3);
}

void MainWindow::on_action_Recent4_triggered()
{
    openRecentProject(4);
}
