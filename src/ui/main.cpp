#include <QApplication>

#include "programstart.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::processEvents();
    return runProgram();
}
