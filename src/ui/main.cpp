#include <QApplication>

#include "cglobalparams.h"
#include "programstart.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Titles of message boxes and windows name the program, not its executable.
    QGuiApplication::setApplicationDisplayName(cglobalparams::getAppName());
    QCoreApplication::processEvents();
    return runProgram();
}
