// tallowmere-bench-open: how long the main window takes to show a default
// project of many jobs, and then to answer each of the actions a user takes
// on it, as a user would wait for them; or how long the log viewer takes to
// open a big log and answer.
//
//   tallowmere-bench-open [--idle SECONDS] [JOBS...]   (default: 1000 10000)
//   tallowmere-bench-open --log [LINES...]             (default: 250000)
//
// For each number of jobs it makes a home folder of its own and writes there
// a default project of that many jobs (each with a What folder that exists
// and a Where folder that does not, all distinct; every third job
// unchecked). It builds the main window
// as the program does (with its start-up wait), shows it and runs the event
// loop until the start-up has loaded the project (loaded), then until the
// window has been painted and a timer posted after it has fired (shown and
// answering). Then it takes these actions one after the other, each timed
// from the key or click until the window has handled it, painted what it
// changed and fired a timer again: back to Main from Preferences and from
// Job Options (through the tab bar), Page Down, Ctrl+End, Ctrl+Home, a click
// on a row, a job added (New button), the job deleted (Delete button and
// Ok), a save (Ctrl+S); the close (Ctrl+Q) until its question, and from the
// answer Yes until the window is destroyed. Message boxes are answered
// without showing (Ok, Yes). With --idle, before those actions, the window is
// left alone for that many seconds and the processor time the program took
// meanwhile (user and system, all threads) is given as a share of one core.
//
// With --log it writes a run log of that many lines (a first Mirror of as
// many files: about 115 bytes a line, an error line in a thousand) and opens
// it in the log viewer over a shown window, timed until the viewer has
// painted and answers; the processor time of the 2 s after that; then
// "Only errors" on and off, End, Page Up, Ctrl+Home, Page Down and Ctrl+End,
// each timed until painted and answering; and the resident memory before,
// while open and after the viewer is closed.
//
// Runs headless unless QT_QPA_PLATFORM says otherwise; the figures that
// matter are those in an X server (QT_QPA_PLATFORM=xcb under Xvfb), where
// painting costs what it costs on a desktop.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include "dialoglog.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "uiseam.h"

namespace {

bool writeProject(const QString &path, const QString &tree, int jobs)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n");
    for (int i = 1; i <= jobs; ++i) {
        const QByteArray what = (tree + QStringLiteral("/what/job%1").arg(i)).toUtf8();
        const QByteArray where = (tree + QStringLiteral("/where/job%1").arg(i)).toUtf8();
        if (!QDir().mkpath(QString::fromUtf8(what)))
            return false;
        text += " <Job" + QByteArray::number(i) + ">\n"
                "  <m_checkBoxeYN int=\"" + QByteArray(i % 3 == 0 ? "0" : "2") + "\"/>\n"
                "  <m_comboBoxBackupType int=\"" + QByteArray::number(i % 4 == 2 ? 0 : i % 4) + "\"/>\n"
                "  <m_labelWhatToBackup text=\"" + what + "\"/>\n"
                "  <m_labelWhereToBackup text=\"" + where + "\"/>\n"
                "  <m_checkBox_UpdatePermissions bool=\"0\"/>\n"
                "  <m_checkBox_UpdateMissingDirectories bool=\"1\"/>\n"
                "  <m_checkBox_UpdateMissingfiles bool=\"1\"/>\n"
                "  <m_checkBox_DeleteDirectories bool=\"1\"/>\n"
                "  <m_checkBox_DeleteFiles bool=\"1\"/>\n"
                "  <m_checkBox_Archive bool=\"0\"/>\n"
                "  <m_checkBox_UpdateOnFileSize bool=\"1\"/>\n"
                "  <m_checkBox_UpdateOnModifiedDate bool=\"1\"/>\n"
                "  <m_spinBox_DeltaSecond int=\"4\"/>\n"
                "  <m_excludeFiles text=\"*.tmp\"/>\n"
                " </Job" + QByteArray::number(i) + ">\n";
    }
    text += "</TallowmereProject>\n";
    return file.write(text) == text.size();
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

// The processor time this process has taken so far, all threads, in seconds.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The resident memory of this process, in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : -1;
}

// The event loop left to itself for `secs` seconds: the share of one core
// the process took meanwhile.
double idleShare(double secs)
{
    QElapsedTimer timer;
    timer.start();
    const double before = cpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(secs * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    return (cpuSeconds() - before) / seconds(timer);
}

// Answers every message box with Ok or Yes, without showing it, and notes
// when the last one was asked and answered.
class AnsweringSeam : public UiSeam
{
public:
    QElapsedTimer asked;
    int execMessageBox(QMessageBox &box) override
    {
        asked.start();
        const QMessageBox::StandardButtons offered = box.standardButtons();
        if (offered & QMessageBox::Ok)
            return QMessageBox::Ok;
        if (offered & QMessageBox::Yes)
            return QMessageBox::Yes;
        return QMessageBox::Cancel;
    }
};

// Runs the event loop until everything posted so far and everything that
// posts has been handled: a timer fires twice in a row with the window
// painted in between.
void settle(QWidget *window)
{
    for (int round = 0; round < 2; ++round) {
        bool fired = false;
        QTimer::singleShot(0, [&] { fired = true; });
        while (!fired)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        window->repaint();
    }
}

// The time from `action` until the window has answered it.
double timed(QWidget *window, const std::function<void()> &action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    settle(window);
    return seconds(timer);
}

int measure(int jobs, double idleSeconds)
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    const QString projects = home.path() + QStringLiteral("/tallowmere/projects");
    QDir().mkpath(projects);
    if (!writeProject(projects + QStringLiteral("/Tallowmere.xml"), home.path() + QStringLiteral("/tree"), jobs)) {
        std::fprintf(stderr, "cannot write the project of %d jobs\n", jobs);
        return 1;
    }
    AnsweringSeam seam;
    ScopedUiSeam guard(&seam);

    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    Ui_MainWindowClass *ui = window->form();
    QTableWidget *table = ui->tableWidget_Jobs;
    // Shown and answering: the project's rows are there, the window has
    // been painted and a timer posted after them has fired.
    while (table->rowCount() < jobs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double loaded = seconds(timer);
    settle(window.get());
    const double shown = seconds(timer);

    const double idle = idleSeconds > 0 ? idleShare(idleSeconds) : -1;

    QTabWidget *tabs = ui->tabWidget_Main;
    QTabBar *bar = tabs->tabBar();
    auto clickTab = [&](int index) { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center()); };
    timed(window.get(), [&] { clickTab(MainWindow::PreferencesTab); });
    const double fromPreferences = timed(window.get(), [&] { clickTab(MainWindow::MainTab); });
    timed(window.get(), [&] { clickTab(MainWindow::OptionsTab); });
    const double fromOptions = timed(window.get(), [&] { clickTab(MainWindow::MainTab); });

    table->setFocus();
    const double pageDown = timed(window.get(), [&] { QTest::keyClick(table, Qt::Key_PageDown); });
    const double end = timed(window.get(), [&] { QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier); });
    const double home_ = timed(window.get(), [&] { QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier); });
    const double rowClicked = timed(window.get(), [&] {
        const QRect cell = table->visualRect(table->model()->index(3, 3));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    });
    const bool clickSelected = table->currentRow() == 3;
    const double added = timed(window.get(), [&] { QTest::mouseClick(ui->pushButton_NewJob, Qt::LeftButton); });
    const double deleted = timed(window.get(), [&] { QTest::mouseClick(ui->pushButton_DeleteJob, Qt::LeftButton); });
    const bool sameCount = table->rowCount() == jobs;
    const double saved = timed(window.get(), [&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });

    // Closing: until the question, then from its answer until the window
    // (and every job with it) is gone, as the program's entry destroys it.
    timer.restart();
    window->close();
    const double question = double(seam.asked.nsecsElapsed()) > 0 ? seconds(timer) - seconds(seam.asked) : -1;
    const bool closed = !window->isVisible();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double afterYes = seconds(seam.asked);

    std::printf("%6d jobs: loaded %.2f s, shown and answering %.2f s\n"
                "   back to Main from Preferences %.3f s, from Job Options %.3f s\n"
                "   Page Down %.3f s, Ctrl+End %.3f s, Ctrl+Home %.3f s, a row clicked %.3f s%s\n"
                "   job added %.3f s, deleted %.3f s%s, saved %.3f s\n"
                "   close: question after %.2f s, window destroyed %.2f s after Yes%s\n",
                jobs, loaded, shown, fromPreferences, fromOptions, pageDown, end, home_, rowClicked,
                clickSelected ? "" : " (the click selected no row)", added, deleted,
                sameCount ? "" : " (the row count differs)", saved, question, afterYes,
                closed ? "" : " (the window stayed open)");
    if (idle >= 0)
        std::printf("   left alone %.0f s: %.1f %% of a core\n", idleSeconds, 100 * idle);
    std::fflush(stdout);
    qputenv("HOME", oldHome);
    return 0;
}

bool writeLog(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray log;
    log += "This is a file log of Tallowmere backup\n"
           "Name of this file log : /home/user/tallowmere/log/tallowmereLog_20261215_090304042.log\n"
           "Time stamp : 2026_12_15 09h 03mn 04s 42ms\n"
           "Tallowmere project : \n/home/user/tallowmere/projects/Tallowmere.xml\n\n"
           "Begin of Job #1\nTime stamp : 2026_12_15 09h 03mn 04s 50ms\n"
           "WhatDir : /home/user/Pictures\nWhereDir : /media/user/backup/Pictures\nBackup type : Mirror\n";
    for (int i = 11; i < lines - 3; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray folder = QByteArray::number(2000 + i / 10000) + "/Camera uploads/holiday in the mountains/day "
                                  + QByteArray::number(i / 100);
        if (i % 1000 == 500)
            log += "Error while copying : /media/user/backup/Pictures/" + folder + "/IMG_" + n + ".jpg\n";
        else if (i % 100 == 0)
            log += "Creating : /media/user/backup/Pictures/" + folder + "\n";
        else
            log += "Copying : /media/user/backup/Pictures/" + folder + "/IMG_20190812_" + n + "_HDR.jpg\n";
    }
    log += "Time stamp : 2026_12_15 09h 43mn 05s 100ms\nEnd of Job #1\n\nEnd of Backup project\n";
    return file.write(log) == log.size();
}

int measureLog(int lines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tallowmereLog_20261215_090304042.log"));
    if (!dir.isValid() || !writeLog(path, lines)) {
        std::fprintf(stderr, "cannot write a log of %d lines\n", lines);
        return 1;
    }
    QWidget window;
    window.resize(900, 600);
    window.show();
    settle(&window);
    const double before = residentMb();

    QElapsedTimer timer;
    timer.start();
    auto dialog = std::make_unique<DialogLog>(path, &window);
    dialog->show();
    settle(dialog.get());
    const double opened = seconds(timer);
    const double afterwards = idleShare(2.0) * 2.0;
    auto *view = dialog->findChild<QWidget *>(QStringLiteral("textEdit_Log"));
    auto *onlyErrors = dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    view->setFocus();
    const double errorsOn = timed(dialog.get(), [&] { onlyErrors->click(); });
    const double errorsOff = timed(dialog.get(), [&] { onlyErrors->click(); });
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        return timed(dialog.get(), [&] { QTest::keyClick(view, k, mods); });
    };
    const double end = key(Qt::Key_End);
    const double pageUp = key(Qt::Key_PageUp);
    const double ctrlHome = key(Qt::Key_Home, Qt::ControlModifier);
    const double pageDown = key(Qt::Key_PageDown);
    const double ctrlEnd = key(Qt::Key_End, Qt::ControlModifier);
    const double open = residentMb();
    timer.restart();
    dialog.reset();
    settle(&window);
    const double closed = seconds(timer);
    const double after = residentMb();

    std::printf("%d lines (%.1f MB): opened %.2f s, then %.2f s of processor in 2 s\n"
                "   only errors on %.3f s, off %.3f s\n"
                "   End %.3f s, Page Up %.3f s, Ctrl+Home %.3f s, Page Down %.3f s, Ctrl+End %.3f s\n"
                "   closed %.3f s; resident %.0f MB before, %.0f MB open, %.0f MB after\n",
                lines, double(QFileInfo(path).size()) / 1048576.0, opened, afterwards, errorsOn, errorsOff,
                end, pageUp, ctrlHome, pageDown, ctrlEnd, closed, before, open, after);
    std::fflush(stdout);
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: tallowmere-bench-open [--idle SECONDS] [JOBS...]\n"
                         "       tallowmere-bench-open --log [LINES...]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    bool log = false;
    double idleSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        bool ok = false;
        if (arg == QLatin1String("--log")) {
            log = true;
        } else if (arg == QLatin1String("--idle") && i + 1 < argc) {
            idleSeconds = QString::fromLocal8Bit(argv[++i]).toDouble(&ok);
            if (!ok || idleSeconds <= 0)
                return usage();
        } else {
            const int n = arg.toInt(&ok);
            if (!ok || n < 1)
                return usage();
            counts << n;
        }
    }
    if (log) {
        if (idleSeconds > 0)
            return usage();
        if (counts.isEmpty())
            counts = {250000};
        for (const int n : std::as_const(counts)) {
            if (measureLog(n) != 0)
                return 1;
        }
        return 0;
    }
    if (counts.isEmpty())
        counts = {1000, 10000};
    for (const int n : std::as_const(counts)) {
        if (measure(n, idleSeconds) != 0)
            return 1;
    }
    return 0;
}
