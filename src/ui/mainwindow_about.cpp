// About and Help.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::on_action_About_triggered()
{
}

void MainWindow::on_action_Help_triggered()
{
}
