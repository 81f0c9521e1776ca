// Project and log folders and log file names of the main window.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QDateTime>

#include "storage.h"

QDir MainWindow::applicationDir()
{
    return Storage::applicationDir();
}

// The place is the state of the Preferences tab's radio buttons at the
// moment of the call: Bundle exactly when its button is checked.
QString MainWindow::projectDirectory()
{
    return Storage::projectDirectory(ui->radioButton_IniFileBundle->isChecked());
}

QString MainWindow::logDirectory()
{
    return Storage::logDirectory(ui->radioButton_LogFileBundle->isChecked());
}

QString MainWindow::newLogFilePath()
{
    const QDateTime now = QDateTime::currentDateTime();
    return Storage::logFilePath(logDirectory(), now);
}

// A click only changes the button's checked state, which the next call of
// projectDirectory() or logDirectory() reads.
void MainWindow::on_radioButton_IniFileBundle_clicked()
{
}

void MainWindow::on_radioButton_IniFileHome_clicked()
{
}

void MainWindow::on_radioButton_LogFileBundle_clicked()
{
}

void MainWindow::on_radioButton_LogFileHome_clicked()
{
}
