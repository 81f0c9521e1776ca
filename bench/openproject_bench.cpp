// tallowmere-bench-open: how long the main window takes to show a default
// project of many jobs, and then to answer each of the actions a user takes
// on it, as a user would wait for them.
//
//   tallowmere-bench-open [JOBS...]       (default: 1000 10000)
//
// For each number of jobs it makes a home folder of its own and writes there
// a default project of that many jobs (each with a What folder that exists
// and a Where folder that does not, all distinct). It builds the main window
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
// without showing (Ok, Yes).
//
// Runs headless unless QT_QPA_PLATFORM says otherwise; the figures that
// matter are those in an X server (QT_QPA_PLATFORM=xcb under Xvfb), where
// painting costs what it costs on a desktop.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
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
