// About and Help: both show the About dialog, made for one showing.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "dialogabout.h"
#include "uiseam.h"

void MainWindow::showAboutDialog()
{
    DialogAbout *dialog = new DialogAbout(this);
    UiSeam::current()->execDialog(*dialog);
    delete dialog;
}

void MainWindow::on_action_About_triggered()
{
    showAboutDialog();
}

void MainWindow::on_action_Help_triggered()
{
    showAboutDialog();
}
