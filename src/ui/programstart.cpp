#include "programstart.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSplashScreen>

#include "customevents.h"
#include "mainwindow.h"
#include "stopsignals.h"

int runProgram()
{
    const QPixmap pixmap(QStringLiteral(":/images/tallowmere.jpg"));
    QApplication::setWindowIcon(QIcon(pixmap));

    const QPixmap splashPixmap(QStringLiteral(":/images/tallowmereSplash.png"));
    QSplashScreen splash(splashPixmap, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    splash.show();

    MainWindow window;
    // The window has posted its start-up work to itself. Closing the splash
    // screen runs events while it waits for the window to appear, and a
    // message of that work would then sit under the splash, which stays on
    // top: the work is held back until the splash has gone.
    QCoreApplication::removePostedEvents(&window, StartupEvent);
    window.setWindowIcon(QIcon(pixmap));
    window.show();
    splash.finish(&window);
    QCoreApplication::postEvent(&window, new QEvent(StartupEvent));

    // SIGTERM, SIGINT and SIGHUP end the program as closing it during a run
    // and stopping the run would: the window, as it goes, stops the run
    // and waits for it, so the run ends with its lines and puts back the
    // modes of the folders it opened.
    const StopSignals stop([] { QCoreApplication::quit(); });
    return QApplication::exec();
}
