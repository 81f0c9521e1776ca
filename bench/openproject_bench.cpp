// tallowmere-bench-open: how long the main window takes to show a default
// project of many jobs and answer again, as a user starting the program
// would wait for it.
//
//   tallowmere-bench-open [JOBS...]       (default: 1000 10000)
//
// For each number of jobs it makes a home folder of its own, writes there a
// default project of that many jobs (each with a What folder that exists and
// a Where folder that does not, all distinct), builds the main window with
// no start-up wait, shows it and runs the event loop until the start-up has
// loaded the project (loaded), then until a timer posted after it has fired
// and the window has been painted once (shown and answering). It prints
// those times, then the time of one readiness tick, of one explicit
// readiness check, of a repaint of the window and of scrolling the table to
// its last row, and the time taken to destroy the window. Runs headless
// unless QT_QPA_PLATFORM says otherwise.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "mainwindow.h"
#include "ui_mainwindow.h"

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
                "  <m_checkBoxeYN int=\"2\"/>\n"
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

int measure(int jobs)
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

    MainWindow::setStartupWait(0);
    QElapsedTimer timer;
    timer.start();
    auto window = std::make_unique<MainWindow>();
    window->show();
    QTableWidget *table = window->form()->tableWidget_Jobs;
    // Shown and answering: the project's rows are there, and a timer posted
    // after them has fired.
    while (table->rowCount() < jobs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double loaded = seconds(timer);
    bool answered = false;
    QTimer::singleShot(0, [&] { answered = true; });
    while (!answered)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The first painting of the rows is part of showing them.
    window->repaint();
    const double shown = seconds(timer);

    timer.restart();
    window->refreshReadiness(MainWindow::ReadinessWait::None);
    const double tick = seconds(timer);
    timer.restart();
    window->checkReadiness();
    const double check = seconds(timer);
    timer.restart();
    window->repaint();
    const double paint = seconds(timer);
    timer.restart();
    table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum());
    table->viewport()->repaint();
    const double scroll = seconds(timer);
    timer.restart();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double destroyed = seconds(timer);

    std::printf("%6d jobs: loaded %.2f s, shown and answering %.2f s; tick %.1f ms; check %.1f ms; "
                "repaint %.1f ms; scroll to the end %.1f ms; window destroyed %.2f s\n",
                jobs, loaded, shown, tick * 1e3, check * 1e3, paint * 1e3, scroll * 1e3, destroyed);
    std::fflush(stdout);
    qputenv("HOME", oldHome);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        const int n = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "usage: tallowmere-bench-open [JOBS...]\n");
            return 2;
        }
        counts << n;
    }
    if (counts.isEmpty())
        counts = {1000, 10000};
    for (const int n : std::as_const(counts)) {
        if (measure(n) != 0)
            return 1;
    }
    return 0;
}
