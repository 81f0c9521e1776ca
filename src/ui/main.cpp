#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSplashScreen>

#include "cglobalparams.h"
#include "mainwindow.h"

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Titles of message boxes and windows name the program, not its executable.
    QGuiApplication::setApplicationDisplayName(cglobalparams::getAppName());
    QCoreApplication::processEvents();

    const QPixmap pixmap(QStringLiteral(":/images/tallowmere.jpg"));
    QApplication::setWindowIcon(QIcon(pixmap));

    const QPixmap splashPixmap(QStringLiteral(":/images/tallowmereSplash.png"));
    QSplashScreen splash(splashPixmap, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.show();

    MainWindow window;
    window.setWindowIcon(QIcon(pixmap));
    window.show();
    splash.finish(&window);

    return app.exec();
}
