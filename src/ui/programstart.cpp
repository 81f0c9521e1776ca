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

    // SIGTERM, SIGINT and SIGHUP end the program without a question: a run
    // is stopped and ends with its lines, the preferences are saved. (A
    // plain quit() would go through the window's close, which asks.)
    const StopSignals stop([&window] { window.endOnSignal(); });
    return QApplication::exec();
}
