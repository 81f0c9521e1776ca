#include "mainwindow.h"

#include "cglobalparams.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(cglobalparams::getAppName());
    resize(800, 600);
}

MainWindow::~MainWindow() = default;
