// Language switching.
#include "mainwindow.h"
#include "ui_mainwindow.h"

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateDynamicTexts();
    }
}

void MainWindow::retranslateDynamicTexts()
{
}

void MainWindow::on_action_Czech_triggered()
{
}

void MainWindow::on_action_English_triggered()
{
}

void MainWindow::on_action_French_triggered()
{
}
