// Preferences.
#include "mainwindow.h"
#include "ui_mainwindow.h"

bool MainWindow::savePreferences()
{
    return false;
}

bool MainWindow::loadPreferences()
{
    return false;
}
