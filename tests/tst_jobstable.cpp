/*
 * Drives the main window's jobs table through a WindowFixture and checks it from end to end: the
 * columns and the width of the State column, the readiness labels and their timer, adding,
 * deleting, moving and swapping jobs, the directory choosers, type changes made from a row's box,
 * and wheel events over boxes. Each test queues its dialog answers on the fixture's seam before
 * the call that asks, then compares the questions, buttons, captions and start folders the seam
 * recorded. Helpers give each job paths that tell it apart after a move. HungVolume and Watchdog
 * provide a FUSE mount that never answers, with a time limit so that a blocked look cannot hang
 * the run.
 */
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <QElapsedTimer>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

#include "cjob.h"
#include <QSpinBox>
#include <QTableWidget>
#include "ui_mainwindow.h"
#include "windowfixture.h"
#include "testsupport.h"

namespace {

// Looks the table up by its object name on each call rather than keeping a pointer.
QTableWidget *table(const WindowFixture &w)
{
    return w.child<QTableWidget>("tableWidget_Jobs");
}

// Row numbers index the window's job list directly, so the row must lie between 0 and the job
// count minus one.
CJob *job(const WindowFixture &w, int row)
{
    return w->jobs()->at(row);
}

// Adds `count` jobs; job i gets What "/w<i>" and Where "/d<i>" so that the
// jobs can be told apart after a move.
void addJobs(WindowFixture &w, int count)
{
    // Each job is read back with last() right after addJob(), so this relies on addJob appending
    // at the end. With count 3 the What texts are "/w0", "/w1", "/w2" and the Where texts "/d0",
    // "/d1", "/d2".
    for (int i = 0; i < count; ++i) {
        w->addJob();
        CJob *j = w->jobs()->last();
        j->m_labelWhatToBackup->setText(QStringLiteral("/w%1").arg(i));
        j->m_labelWhereToBackup->setText(QStringLiteral("/d%1").arg(i));
    }
}

// Gives the What texts in job-list order, which is how the delete and move tests compare the order
// of the jobs.
QStringList whats(const WindowFixture &w)
{
    QStringList list;
    for (CJob *j : *w->jobs())
        list << j->m_labelWhatToBackup->text();
    return list;
}

// One notch of the wheel at the centre of `widget`, delivered to the window as
// the windowing system delivers it: the widget under the pointer gets it
// first (sendEvent would make it a synthetic event, which never goes on to
// the parent).
void wheelOver(const WindowFixture &w, QWidget *widget, int delta)
{
    // The position is mapped into window coordinates because the event is handed to the top-level
    // window, which routes it to the widget under that point.
    const QPoint at = widget->mapTo(w.get(), widget->rect().center());
    // Only the angle delta is set, with no pixel delta; 120 is one notch of a standard wheel, and
    // a negative value turns it towards the user (downwards).
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Marking the event as spontaneous lets it go on to the parent when the box under the pointer
    // ignores it, as a real wheel would.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(w->windowHandle(), &wheel);
}

// A volume that stops answering, as a network share that hangs: a FUSE
// mount whose server never replies, so that every look at a path below it
// blocks until the volume goes (release(), which makes those looks fail).
// Mounting needs root and /dev/fuse.
class HungVolume
{
public:
    explicit HungVolume(const QString &dir)
        : m_dir(QFile::encodeName(dir))
    {
        // On failure m_fd stays negative, and isMounted() reports false so that the test skips.
        m_fd = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (m_fd < 0)
            return;
        // The options give the kernel the open device descriptor and the caller's user and group.
        // Nothing ever reads requests from that descriptor, so every request to the mount waits
        // for a reply that does not come.
        const QByteArray options = "fd=" + QByteArray::number(m_fd) + ",rootmode=40000,user_id="
                                   + QByteArray::number(::getuid()) + ",group_id="
                                   + QByteArray::number(::getgid());
        // When the mount fails, the descriptor is closed and m_fd reset, leaving the object
        // unmounted; release() then returns at once.
        if (::mount("tallowmere-test", m_dir.constData(), "fuse.tallowmere-test", MS_NOSUID | MS_NODEV,
                    options.constData())
            != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // The destructor releases too, so the mount never outlives the test even when the test ends
    // early.
    ~HungVolume() { release(); }
    bool isMounted() const { return m_fd >= 0; }
    // Can be called from the test thread and from the Watchdog thread; the mutex and the m_fd
    // check make the second call return without unmounting or closing again.
    void release()
    {
        // The lazy detach takes the mount out of the tree even while looks are blocked in it, and
        // closing the device then makes those waiting looks fail.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fd < 0)
            return;
        ::umount2(m_dir.constData(), MNT_DETACH);
        ::close(m_fd);
        m_fd = -1;
    }

private:
    QByteArray m_dir;
    int m_fd = -1;
    std::mutex m_mutex;
};

// Lets a hung volume go after `seconds` unless stopped first: a window that
// waits for a look then fails its test instead of hanging it.
class Watchdog
{
public:
    Watchdog(HungVolume &volume, int seconds)
        : m_thread([this, &volume, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            // wait_for with a predicate returns false only when the time ran out with m_stopped
            // still false; only then is the volume released, which unblocks any look that the
            // window is stuck in.
            if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stopped; }))
                volume.release();
        })
    {
    }
    // Sets the flag under the lock before notifying so that the thread cannot miss the wake-up,
    // and joins so that the thread is gone before the volume it refers to is destroyed.
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopped = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopped = false;
    std::thread m_thread;
};

} // namespace

class TestJobsTable : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void setup();
    void stateColumnFollowsRows();
    void readinessLabels();
    void hungVolumeLeavesWindowAnswering();
    void tickTouchesOnlyChangedLabels();
    void rowWidgetsGone();
    void addJob();
    void deleteJob_data();
    void deleteJob();
    void deleteAll_data();
    void deleteAll();
    void move_data();
    void move();
    void moveKeepsStatesAndOptions();
    void swapCurrent_data();
    void swapCurrent();
    void swapAll_data();
    void swapAll();
    void swapOnJobTabs_data();
    void swapOnJobTabs();
    void chooser_data();
    void chooser();
    void chooserStartFolder();
    void doubleClickChooses();
    void typeChangeActsOnItsOwnRow();
    void wheelOverTypeBox_data();
    void wheelOverTypeBox();
    void wheelOverSpinBox_data();
    void wheelOverSpinBox();
};

// Checks the fixed layout of the table as loaded: five columns, their widths, no horizontal scroll
// bar, and the header texts, tool tips and What's This texts.
void TestJobsTable::setup()
{
    WindowFixture w;
    QTableWidget *t = table(w);
    QCOMPARE(t->columnCount(), 5);
    QCOMPARE(t->rowCount(), 0);
    const int widths[] = {45, 95, 280, 280, 123};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(t->columnWidth(c), widths[c]);
    QCOMPARE(t->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QStringList headers = {"Y/N", "Type", "What", "Where", "State"};
    for (int c = 0; c < 5; ++c)
        QCOMPARE(t->horizontalHeaderItem(c)->text(), headers.at(c));
    QCOMPARE(t->horizontalHeaderItem(2)->toolTip(), QString("Source directory in case of mirror."));
    QCOMPARE(t->horizontalHeaderItem(2)->whatsThis(),
             QString("Source directory in case of Mirror, Synchro or Move job."));
    QCOMPARE(t->horizontalHeaderItem(3)->whatsThis(),
             QString("Destination directory in case of Mirror, Synchro, Clean or Move job."));
    QCOMPARE(t->horizontalHeaderItem(4)->toolTip(),
             QString("Ready : Directories are mounted.\nNot ready : at least one directory not mounted."));
    QCOMPARE(t->horizontalHeaderItem(0)->whatsThis(), t->horizontalHeaderItem(0)->toolTip());
    QVERIFY(t->horizontalHeaderItem(1)->toolTip().startsWith("Choose the backup type"));
}

// Adds 101 jobs one by one and checks the State column's width at chosen counts: 107 up to 7 rows,
// 94 from 8 to 10, 81 from 11 to 100 and 68 at 101.
void TestJobsTable::stateColumnFollowsRows()
{
    WindowFixture w;
    QMap<int, int> expected = {{1, 107}, {2, 107}, {7, 107}, {8, 94}, {10, 94},
                               {11, 81}, {100, 81}, {101, 68}};
    for (int n = 1; n <= 101; ++n) {
        w->on_pushButton_NewJob_clicked();
        QCOMPARE(table(w)->rowCount(), n);
        if (expected.contains(n))
            QCOMPARE(table(w)->columnWidth(4), expected.value(n));
    }
    // Deleting back down to 7 rows leaves the width of 8 rows.
    while (table(w)->rowCount() > 7) {
        // Each delete asks a question, so one Ok is queued per call; the current row after each
        // delete keeps the next one valid.
        w.seam.answers << QMessageBox::Ok;
        w->on_pushButton_DeleteJob_clicked();
    }
    QCOMPARE(w->jobs()->size(), 7);
    QCOMPARE(table(w)->columnWidth(4), 94);
    // Delete all keeps the width; the next single job gives 107.
    w.seam.answers << QMessageBox::Yes;
    // The width is only recomputed when a job is added: deleting down to 7 rows, or deleting all
    // rows, keeps 94, while adding a single job to an empty table gives 107 again.
    w->on_action_Delete_All_triggered();
    QCOMPARE(table(w)->rowCount(), 0);
    QCOMPARE(table(w)->columnWidth(4), 94);
    w->on_pushButton_NewJob_clicked();
    QCOMPARE(table(w)->columnWidth(4), 107);
}

// Checks the readiness label of four jobs with real folders in a temporary tree, then removes a
// folder and waits for the timer to notice.
void TestJobsTable::readinessLabels()
{
    WindowFixture w;
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath("what"));
    QVERIFY(QDir(tree.path()).mkpath("where"));
    const QString what = tree.path() + "/what";
    const QString where = tree.path() + "/where";

    // The jobs are built as follows. Job 0 is a Mirror with What only, so it is not ready. Job 1
    // is a Clean job; it is ready, and the check blanks its What text but keeps the tool tip. Job
    // 2 is a Move job with both folders and is ready. Job 3 has type -1 and is not ready even with
    // both folders.
    addJobs(w, 4);
    // 0: Mirror with What only. 1: Clean with both. 2: Move with both.
    // 3: both, but no type (a stored type outside the four).
    job(w, 0)->m_labelWhatToBackup->setText(what);
    job(w, 0)->m_labelWhereToBackup->setText(QString());
    job(w, 1)->m_labelWhatToBackup->setText(what);
    job(w, 1)->m_labelWhatToBackup->setToolTip(what);
    job(w, 1)->m_labelWhereToBackup->setText(where);
    CJob::m_swapInProgress = true;  // set the type without the type-change reaction
    job(w, 1)->m_comboBoxBackupType->setCurrentIndex(2);
    job(w, 2)->m_comboBoxBackupType->setCurrentIndex(3);
    job(w, 3)->m_comboBoxBackupType->setCurrentIndex(-1);
    CJob::m_swapInProgress = false;
    job(w, 3)->m_labelWhatToBackup->setText(what);
    job(w, 3)->m_labelWhereToBackup->setText(where);
    job(w, 2)->m_labelWhatToBackup->setText(what);
    job(w, 2)->m_labelWhereToBackup->setText(where);

    w->checkReadiness();
    QCOMPARE(job(w, 0)->m_labelState->text(), QString("Not ready !"));
    QCOMPARE(job(w, 1)->m_labelState->text(), QString("Ready"));
    QCOMPARE(job(w, 1)->m_labelWhatToBackup->text(), QString());
    QCOMPARE(job(w, 1)->m_labelWhatToBackup->toolTip(), what);
    QCOMPARE(job(w, 2)->m_labelState->text(), QString("Ready"));
    QCOMPARE(job(w, 3)->m_labelState->text(), QString("Not ready !"));
    // Side room only: a vertical margin would cut the text in a row of 30 px.
    QCOMPARE(job(w, 2)->m_labelState->margin(), 0);
    QCOMPARE(job(w, 2)->m_labelState->contentsMargins().top(), 0);
    QVERIFY(job(w, 2)->m_labelState->contentsMargins().left() > 0);

    // The 400 ms timer notices a folder that goes away.
    QVERIFY(QDir(where).removeRecursively());
    // Jobs 1 and 2 share the removed Where folder, so once the timer turns job 2 to Not ready job
    // 1 reads the same without another wait.
    QTRY_COMPARE_WITH_TIMEOUT(job(w, 2)->m_labelState->text(), QString("Not ready !"), 3000);
    QCOMPARE(job(w, 1)->m_labelState->text(), QString("Not ready !"));
}

// A Where on a volume that stops answering: the window goes on answering,
// that job reads "Not ready !" and the others keep their state.
void TestJobsTable::hungVolumeLeavesWindowAnswering()
{
    // The tree holds a working What, a working Where and the mount point nas; job 0 writes below
    // the hung mount, job 1 to the working Where.
    QTemporaryDir tree;
    QVERIFY(QDir(tree.path()).mkpath("what"));
    QVERIFY(QDir(tree.path()).mkpath("where"));
    QVERIFY(QDir(tree.path()).mkpath("nas"));
    HungVolume nas(tree.path() + "/nas");
    if (!nas.isMounted())
        QSKIP("no FUSE mount here: it needs root and /dev/fuse");
    // Declared after the volume so that it is destroyed first and joins its thread while the
    // volume still exists. After 20 seconds it lets the volume go, which turns a blocked window
    // into a failed time check rather than a hung test.
    Watchdog watchdog(nas, 20);

    WindowFixture w;
    addJobs(w, 2);
    for (int i = 0; i < 2; ++i)
        job(w, i)->m_labelWhatToBackup->setText(tree.path() + "/what");
    job(w, 0)->m_labelWhereToBackup->setText(tree.path() + "/nas/backup");
    job(w, 1)->m_labelWhereToBackup->setText(tree.path() + "/where");

    // Each check, and the ticks in between, come back at once although the
    // look at the share does not.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        w->checkReadiness();
        // Two seconds is far below the watchdog's 20, so the check has to return without waiting
        // for the look at the share.
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(job(w, 0)->m_labelState->text(), QString("Not ready !"));
        QCOMPARE(job(w, 1)->m_labelState->text(), QString("Ready"));
        timer.restart();
        // The wait runs the event loop. Taking well over its 900 ms would mean a timer tick had
        // blocked the loop on the share.
        QTest::qWait(900);  // two ticks
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    // A run is refused for it, after a bounded wait.
    QElapsedTimer timer;
    timer.start();
    w->on_pushButton_ProjectExec_clicked();
    // The run waits for the looks, but only for a bounded time: four seconds covers that wait
    // while staying far below the watchdog's limit.
    QVERIFY2(timer.elapsed() < 4000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(w.seam.messages.size(), 1);
    QVERIFY(w.seam.messages.first().startsWith("Jobs with unavailable directories"));
    // Released before the window is destroyed, so any look still blocked on the share fails and
    // returns before the window goes.
    nas.release();
}

// The tick writes a State label only when its state changed: steady states
// cost no layout.
void TestJobsTable::tickTouchesOnlyChangedLabels()
{
    WindowFixture w;
    QTemporaryDir tree;
    // Even-numbered jobs point their Where at a missing folder and odd ones at the tree, giving a
    // mix of Not ready and Ready that should stay the same over the ticks.
    addJobs(w, 20);
    for (int i = 0; i < 20; ++i) {
        job(w, i)->m_labelWhatToBackup->setText(tree.path());
        job(w, i)->m_labelWhereToBackup->setText(i % 2 ? tree.path() : tree.path() + "/none");
    }
    w->show();
    w->checkReadiness();
    // The first check and the events it posts are handled before counting starts, so its own label
    // writes are not counted.
    QCoreApplication::processEvents();

    // Counts the LayoutRequest events that reach the viewport, the parent of the cell widgets; a
    // label whose text is rewritten asks there for a layout.
    struct Counter : QObject
    {
        int layouts = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            layouts += event->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter;
    QWidget *viewport = table(w)->viewport();
    viewport->installEventFilter(&counter);
    for (int tick = 0; tick < 5; ++tick) {
        // Calls the tick directly five times, without waiting, and processes events after each so
        // that any layout request it posted arrives at the filter.
        w->refreshReadiness(MainWindow::ReadinessWait::None);
        QCoreApplication::processEvents();
    }
    viewport->removeEventFilter(&counter);
    QCOMPARE(counter.layouts, 0);
    QCOMPARE(job(w, 0)->m_labelState->text(), QString("Not ready !"));
    QCOMPARE(job(w, 1)->m_labelState->text(), QString("Ready"));
}

// A job whose row widgets are gone (a row taken down) is left alone by
// every operation on the current job, instead of being used.
void TestJobsTable::rowWidgetsGone()
{
    // Job 1's type box and What label are deleted while its other widgets stay, and each call
    // below then runs with job 1 current.
    WindowFixture w;
    addJobs(w, 3);
    w->selectJobRow(1);
    delete job(w, 1)->m_comboBoxBackupType.data();
    delete job(w, 1)->m_labelWhatToBackup.data();
    // The Ok answers the Swap all question; the two directory answers are there in case a chooser
    // opens.
    w.seam.answers << QMessageBox::Ok;
    w.seam.directoryAnswers << "/chosen" << "/chosen";

    w->chooseWhatDirectory();
    w->chooseWhereDirectory();
    w->on_action_Swap_current_triggered();
    w->on_action_Swap_all_triggered();
    w->setCurrentJobType(2);
    w->moveJobUp();
    w->moveJobDown();
    w->checkReadiness();

    QCOMPARE(job(w, 1)->m_labelWhereToBackup->text(), QString("/d1"));
    // Swap all still swapped jobs 0 and 2 around job 1, and job 1's Where still reading "/d1"
    // shows that neither the choosers nor the swaps wrote to it.
    QCOMPARE(job(w, 0)->m_labelWhatToBackup->text(), QString("/d0"));  // swapped by Swap all
    QCOMPARE(job(w, 2)->m_labelWhatToBackup->text(), QString("/d2"));
}

void TestJobsTable::addJob()
{
    WindowFixture w;
    addJobs(w, 2);
    w->selectJobRow(0);
    // With row 0 current, the new job still goes to the end of the list and becomes the current
    // row, and the Main tab is shown.
    w->on_action_New_Job_triggered();
    QCOMPARE(w->jobs()->size(), 3);
    QCOMPARE(table(w)->rowCount(), 3);
    QCOMPARE(table(w)->currentRow(), 2);
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    CJob *j = job(w, 2);
    QCOMPARE(j->m_checkBoxeYN->checkState(), Qt::Checked);
    // Each of the five columns holds the job's own widget, in the order check box, type, What,
    // Where, State.
    QCOMPARE(table(w)->cellWidget(2, 0), static_cast<QWidget *>(j->m_checkBoxeYN.data()));
    QCOMPARE(table(w)->cellWidget(2, 1), static_cast<QWidget *>(j->m_comboBoxBackupType.data()));
    QCOMPARE(table(w)->cellWidget(2, 2), static_cast<QWidget *>(j->m_labelWhatToBackup.data()));
    QCOMPARE(table(w)->cellWidget(2, 3), static_cast<QWidget *>(j->m_labelWhereToBackup.data()));
    QCOMPARE(table(w)->cellWidget(2, 4), static_cast<QWidget *>(j->m_labelState.data()));
    QCOMPARE(j->m_labelState->text(), QString("Not ready !"));
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobsTable::deleteJob_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    // The answer column also decides whether the test expects OK and Cancel buttons on the
    // question.
    QTest::addColumn<int>("answer");  // 0: no question expected
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<int>("currentAfter");

    const QStringList five = {"/w0", "/w1", "/w2", "/w3", "/w4"};
    // With no jobs, and with jobs but no current row, the window only shows a notice and asks
    // nothing.
    QTest::newRow("no jobs") << 0 << -1 << 0 << "No job to delete." << QStringList() << -1;
    QTest::newRow("no current row") << 3 << -1 << 0 << "Please, select a job to delete."
                                    << QStringList{"/w0", "/w1", "/w2"} << -1;
    QTest::newRow("third of five") << 5 << 2 << int(QMessageBox::Ok)
                                   << "Do you want to delete job number 3, else select another row job."
                                   << QStringList{"/w0", "/w1", "/w3", "/w4"} << 2;
    // Deleting the last row makes the row above current (3), while deleting a middle row keeps the
    // same row number current (2).
    QTest::newRow("last of five") << 5 << 4 << int(QMessageBox::Ok)
                                  << "Do you want to delete job number 5, else select another row job."
                                  << QStringList{"/w0", "/w1", "/w2", "/w3"} << 3;
    QTest::newRow("cancelled") << 5 << 1 << int(QMessageBox::Cancel)
                               << "Do you want to delete job number 2, else select another row job."
                               << five << 1;
    // Deleting the only job leaves an empty table with no current row.
    QTest::newRow("only job") << 1 << 0 << int(QMessageBox::Ok)
                              << "Do you want to delete job number 1, else select another row job."
                              << QStringList() << -1;
}

void TestJobsTable::deleteJob()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, remaining);
    QFETCH(int, currentAfter);

    WindowFixture w;
    addJobs(w, rows);
    w->selectJobRow(current);
    QCOMPARE(table(w)->currentRow(), current);
    // The guarded pointer becomes null once the job object is really destroyed, which lets the
    // test check deletion without touching the object.
    QPointer<CJob> deleted = current >= 0 ? job(w, current) : nullptr;
    if (answer)
        w.seam.answers << answer;

    w->on_action_Delete_Job_triggered();

    QCOMPARE(w.seam.messages, QStringList{message});
    if (answer)
        QCOMPARE(w.seam.buttons.first(), int(QMessageBox::Ok | QMessageBox::Cancel));
    QCOMPARE(whats(w), remaining);
    QCOMPARE(table(w)->rowCount(), remaining.size());
    QCOMPARE(table(w)->currentRow(), currentAfter);
    // After a delete, each remaining row must still show its own job's What label.
    for (int r = 0; r < table(w)->rowCount(); ++r)
        QCOMPARE(table(w)->cellWidget(r, 2), static_cast<QWidget *>(job(w, r)->m_labelWhatToBackup.data()));
    // Runs pending deleteLater calls, so a deleted job is destroyed before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (answer == QMessageBox::Ok)
        QVERIFY(deleted.isNull());
    else if (current >= 0)
        QVERIFY(!deleted.isNull());
}

void TestJobsTable::deleteAll_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("answer");  // -1: the default button
    QTest::addColumn<int>("remaining");
    QTest::newRow("yes") << 4 << int(QMessageBox::Yes) << 0;
    QTest::newRow("no") << 4 << int(QMessageBox::No) << 4;
    // Nothing is queued here, so the question gets its default button, and the four rows remaining
    // show that the default is No.
    QTest::newRow("default is no") << 4 << -1 << 4;
    // With no jobs the question is still asked, and Yes leaves the empty table empty.
    QTest::newRow("empty table still asks") << 0 << int(QMessageBox::Yes) << 0;
}

void TestJobsTable::deleteAll()
{
    QFETCH(int, rows);
    QFETCH(int, answer);
    QFETCH(int, remaining);
    WindowFixture w;
    addJobs(w, rows);
    QList<QPointer<CJob>> jobs;
    for (CJob *j : *w->jobs())
        jobs << j;
    if (answer >= 0)
        w.seam.answers << answer;
    w->on_action_Delete_All_triggered();
    QCOMPARE(w.seam.messages, QStringList{"Do you want to delete all jobs ?"});
    QCOMPARE(w.seam.buttons.first(), int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(w->jobs()->size(), remaining);
    QCOMPARE(table(w)->rowCount(), remaining);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Every job object is destroyed after Yes, and none of them after No.
    for (const QPointer<CJob> &j : jobs)
        QCOMPARE(j.isNull(), remaining == 0);
}

void TestJobsTable::move_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<int>("currentAfter");
    // Moving up goes through the Job menu action and moving down through the push button, so both
    // entry points are covered.
    QTest::newRow("up from the middle") << 3 << 1 << true << QStringList{"/w1", "/w0", "/w2"} << 0;
    QTest::newRow("down from the middle") << 3 << 1 << false << QStringList{"/w0", "/w2", "/w1"} << 2;
    // At the top or bottom edge, and with no current row, the order stays the same and no message
    // is shown.
    QTest::newRow("first up") << 3 << 0 << true << QStringList{"/w0", "/w1", "/w2"} << 0;
    QTest::newRow("last down") << 3 << 2 << false << QStringList{"/w0", "/w1", "/w2"} << 2;
    QTest::newRow("single row up") << 1 << 0 << true << QStringList{"/w0"} << 0;
    QTest::newRow("single row down") << 1 << 0 << false << QStringList{"/w0"} << 0;
    QTest::newRow("no current row") << 3 << -1 << false << QStringList{"/w0", "/w1", "/w2"} << -1;
}

void TestJobsTable::move()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(bool, up);
    QFETCH(QStringList, order);
    QFETCH(int, currentAfter);
    WindowFixture w;
    addJobs(w, rows);
    w->selectJobRow(current);
    if (up)
        w->on_action_JobUp_triggered();
    else
        w->on_pushButton_JobDown_clicked();
    QCOMPARE(whats(w), order);
    QCOMPARE(table(w)->currentRow(), currentAfter);
    QVERIFY(w.seam.messages.isEmpty());
}

// Moving exchanges values, never the options by a type reset.
void TestJobsTable::moveKeepsStatesAndOptions()
{
    WindowFixture w;
    addJobs(w, 2);
    // The flag sets job 0's type to index 1 without the type-change reaction, so its options stay
    // as set on the lines below.
    CJob::m_swapInProgress = true;
    job(w, 0)->m_comboBoxBackupType->setCurrentIndex(1);
    CJob::m_swapInProgress = false;
    job(w, 0)->m_checkBoxeYN->setCheckState(Qt::PartiallyChecked);
    job(w, 0)->m_checkBox_Archive = true;
    job(w, 0)->m_spinBox_DeltaSecond = 17;
    job(w, 1)->m_spinBox_DeltaSecond = 3;
    w->selectJobRow(0);
    // Job 0 moves down. Afterwards row 1 holds all of its values: the part check, type 1, the
    // archive option and tolerance 17. Row 0 gets job 1's unchecked-by-default values and
    // tolerance 3. The moved job stays current.
    w->on_pushButton_JobDown_clicked();
    QCOMPARE(job(w, 1)->m_checkBoxeYN->checkState(), Qt::PartiallyChecked);
    QCOMPARE(job(w, 1)->m_comboBoxBackupType->currentIndex(), 1);
    QVERIFY(job(w, 1)->m_checkBox_Archive);
    QCOMPARE(job(w, 1)->m_spinBox_DeltaSecond, 17);
    QCOMPARE(job(w, 0)->m_checkBoxeYN->checkState(), Qt::Checked);
    QCOMPARE(job(w, 0)->m_comboBoxBackupType->currentIndex(), 0);
    QCOMPARE(job(w, 0)->m_spinBox_DeltaSecond, 3);
    QCOMPARE(table(w)->currentRow(), 1);
}

void TestJobsTable::swapCurrent_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("swapped");
    // Types 0 (Mirror) and 3 (Move) swap; type 2 (Clean) is refused with a message; with no
    // current row nothing happens and no message is shown.
    QTest::newRow("mirror") << 2 << 1 << 0 << QString() << true;
    QTest::newRow("move") << 2 << 1 << 3 << QString() << true;
    QTest::newRow("clean refused") << 2 << 1 << 2
                                   << "Swap is not available for jobs with \"clean\" option." << false;
    QTest::newRow("no current row") << 2 << -1 << 0 << QString() << false;
    QTest::newRow("no jobs") << 0 << -1 << 0 << "No job in the current project. Please, add a job." << false;
}

void TestJobsTable::swapCurrent()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, type);
    QFETCH(QString, message);
    QFETCH(bool, swapped);
    WindowFixture w;
    addJobs(w, rows);
    // All jobs get the case's type without the type-change reaction.
    CJob::m_swapInProgress = true;
    for (CJob *j : *w->jobs())
        j->m_comboBoxBackupType->setCurrentIndex(type);
    CJob::m_swapInProgress = false;
    w->selectJobRow(current);
    w->on_pushButton_Swap_clicked();
    QCOMPARE(w.seam.messages, message.isEmpty() ? QStringList() : QStringList{message});
    for (int r = 0; r < rows; ++r) {
        const bool thisOne = swapped && r == current;
        // For row 1 in a swapped case, What becomes "/d1" and Where "/w1"; every other row keeps
        // "/w<r>" and "/d<r>".
        const QString what = QStringLiteral("/%1%2").arg(thisOne ? "d" : "w").arg(r);
        const QString where = QStringLiteral("/%1%2").arg(thisOne ? "w" : "d").arg(r);
        QCOMPARE(job(w, r)->m_labelWhereToBackup->text(), where);
        if (type != 2)  // a Clean job's What is cleared by the readiness check
            QCOMPARE(job(w, r)->m_labelWhatToBackup->text(), what);
        if (thisOne) {
            // A swapped job's tool tips follow the new texts.
            QCOMPARE(job(w, r)->m_labelWhatToBackup->toolTip(), what);
            QCOMPARE(job(w, r)->m_labelWhereToBackup->toolTip(), where);
        }
    }
}

void TestJobsTable::swapAll_data()
{
    QTest::addColumn<int>("answer");  // -1: the default button
    QTest::addColumn<bool>("swapped");
    QTest::newRow("ok") << int(QMessageBox::Ok) << true;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << false;
    // With no answer queued the default button applies, and it leaves the directories unswapped.
    QTest::newRow("default is cancel") << -1 << false;
}

void TestJobsTable::swapAll()
{
    QFETCH(int, answer);
    QFETCH(bool, swapped);
    WindowFixture w;
    addJobs(w, 3);
    CJob::m_swapInProgress = true;
    // Job 1 is made Clean and job 2 Synchro, without the type-change reaction; Swap all swaps jobs
    // 0 and 2 and leaves the Clean job alone.
    job(w, 1)->m_comboBoxBackupType->setCurrentIndex(2);  // Clean
    job(w, 2)->m_comboBoxBackupType->setCurrentIndex(1);  // Synchro
    CJob::m_swapInProgress = false;
    if (answer >= 0)
        w.seam.answers << answer;
    w->on_action_Swap_all_triggered();
    QCOMPARE(w.seam.messages.size(), 1);
    QVERIFY(w.seam.messages.first().startsWith("Do you want to swap \"What\" source"));
    QCOMPARE(w.seam.buttons.first(), int(QMessageBox::Ok | QMessageBox::Cancel));
    // Each swap is checked through both texts of job 2, while job 0 is only checked through its
    // Where.
    QCOMPARE(job(w, 0)->m_labelWhereToBackup->text(), QString(swapped ? "/w0" : "/d0"));
    QCOMPARE(job(w, 2)->m_labelWhereToBackup->text(), QString(swapped ? "/w2" : "/d2"));
    QCOMPARE(job(w, 2)->m_labelWhatToBackup->text(), QString(swapped ? "/d2" : "/w2"));
    QCOMPARE(job(w, 1)->m_labelWhereToBackup->text(), QString("/d1"));  // Clean: untouched

    // With no jobs there is only the notice.
    WindowFixture empty;
    // A second, empty fixture: with no jobs there is no question, only the notice.
    empty->on_action_Swap_all_triggered();
    QCOMPARE(empty.seam.messages, QStringList{"No job in the current project. Please, add a job."});
}

void TestJobsTable::swapOnJobTabs_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<bool>("all");
    // Builds four rows: swap current and swap all, each on the Job Options tab and on the Job
    // Filters tab.
    for (const int tab : {int(MainWindow::OptionsTab), int(MainWindow::FiltersTab)}) {
        const char *name = tab == MainWindow::OptionsTab ? "Job Options" : "Job Filters";
        QTest::addRow("%s, swap current", name) << tab << false;
        QTest::addRow("%s, swap all", name) << tab << true;
    }
}

// The Job menu swaps without leaving the tab shown: a tab that shows the
// current job's directories shows them swapped, and an option changed there
// stays.
void TestJobsTable::swapOnJobTabs()
{
    QFETCH(int, tab);
    QFETCH(bool, all);
    WindowFixture w;
    addJobs(w, 2);
    w->selectJobRow(1);
    w->setCurrentTab(tab);
    Ui_MainWindowClass *ui = w->form();
    const bool options = tab == MainWindow::OptionsTab;
    // Changing the box on the Options tab shows the value without storing it; the swap must keep
    // it, and leaving the tab must then store it.
    if (options)
        ui->checkBox_DeleteFiles->setChecked(false);  // shown, not stored yet
    w.seam.answers << QMessageBox::Ok;

    if (all)
        w->on_action_Swap_all_triggered();
    else
        w->on_action_Swap_current_triggered();

    QCOMPARE(w->currentTab(), tab);
    QCOMPARE(job(w, 1)->m_labelWhatToBackup->text(), QString("/d1"));
    QLabel *what = options ? ui->labelWhatDir : ui->labelWhatDirFilter;
    QLabel *where = options ? ui->labelWhereDir : ui->labelWhereDirFilter;
    QCOMPARE(what->text(), QString("/d1"));
    // The tab shown, either Options or Filters, shows the swapped paths "/d1" and "/w1" in its own
    // labels.
    QCOMPARE(where->text(), QString("/w1"));
    QCOMPARE(ui->checkBox_DeleteFiles->isChecked(), !options);
    w->setCurrentTab(MainWindow::MainTab);
    // Going back to Main stores the shown option into the job: unchecked after the Options case
    // and left checked after the Filters case.
    QCOMPARE(job(w, 1)->m_checkBox_DeleteFiles, !options);
}

void TestJobsTable::chooser_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("what");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // An empty caption means that no dialog is expected to open.
    QTest::addColumn<QString>("expected");  // label text afterwards
    QTest::addColumn<QString>("caption");   // empty: no dialog

    QTest::newRow("what chosen") << 2 << 1 << 0 << true << "/data/src" << QString() << "/data/src"
                                 << "Open What Directory";
    QTest::newRow("where chosen") << 2 << 1 << 0 << false << "/data/dst" << QString() << "/data/dst"
                                  << "Open Where Directory";
    // A trailing slash is dropped from the chosen path, while the root "/" is kept as it is.
    QTest::newRow("trailing slash") << 2 << 1 << 0 << false << "/data/dst/" << QString() << "/data/dst"
                                    << "Open Where Directory";
    QTest::newRow("root stays") << 2 << 1 << 0 << true << "/" << QString() << "/"
                                << "Open What Directory";
    // An empty answer stands for a cancelled dialog, and the label keeps "/w1".
    QTest::newRow("cancel keeps old") << 2 << 1 << 0 << true << QString() << QString() << "/w1"
                                      << "Open What Directory";
    // A Clean job refuses a What with a message before any dialog, while its Where can still be
    // chosen.
    QTest::newRow("clean what refused") << 2 << 1 << 2 << true << "/x"
                                        << "No \"What\" source with the Clean option.\nThe \"Where\" destination will be cleaned."
                                        << QString() << QString();
    QTest::newRow("clean where allowed") << 2 << 1 << 2 << false << "/x" << QString() << "/x"
                                         << "Open Where Directory";
    QTest::newRow("what without current row") << 2 << -1 << 2 << true << "/x"
                                              << "Please, select a job to set up What to backup." << QString() << QString();
    QTest::newRow("where without current row") << 2 << -1 << 0 << false << "/x"
                                               << "Please, select a job to set up Where to backup." << QString() << QString();
    QTest::newRow("no jobs") << 0 << -1 << 0 << true << "/x"
                             << "No job in the current project. Please, add a job." << QString() << QString();
    // A chosen name that holds a control character is refused after the dialog and the old text
    // stays. In the message, the \x01 is shown as U+FFFD, and a line feed is shown as it is.
    const QString control = QStringLiteral("This name holds a control character, which Tallowmere cannot store:\n%1\n"
                                           "Please, rename it or choose another one.");
    QTest::newRow("what with a control character kept out")
        << 2 << 1 << 0 << true << "/data/a\x01" "b" << control.arg(QString("/data/a") + QChar(0xFFFD) + "b")
        << "/w1" << "Open What Directory";
    QTest::newRow("where with a line feed kept out")
        << 2 << 1 << 0 << false << "/data/a\nb" << control.arg("/data/a\nb") << "/d1" << "Open Where Directory";
}

void TestJobsTable::chooser()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, type);
    QFETCH(bool, what);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QFETCH(QString, caption);
    WindowFixture w;
    addJobs(w, rows);
    // Every job gets the case's type without the type-change reaction.
    CJob::m_swapInProgress = true;
    for (CJob *j : *w->jobs())
        j->m_comboBoxBackupType->setCurrentIndex(type);
    CJob::m_swapInProgress = false;
    w->selectJobRow(current);
    w.seam.directoryAnswers << answer;
    if (what)
        w->on_action_What_triggered();
    else
        w->on_pushButton_Where_clicked();
    QCOMPARE(w.seam.messages, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(w.seam.directoryCaptions, caption.isEmpty() ? QStringList() : QStringList{caption});
    // The label is checked only when a dialog was expected for a current row. Its tool tip must
    // match only when an answer was accepted without a message.
    if (current >= 0 && !caption.isEmpty()) {
        QLabel *label = what ? job(w, current)->m_labelWhatToBackup : job(w, current)->m_labelWhereToBackup;
        QCOMPARE(label->text(), expected);
        if (!answer.isEmpty() && message.isEmpty())
            QCOMPARE(label->toolTip(), expected);
    }
    // The other job is never touched.
    if (rows > 1 && current >= 0)
        QCOMPARE(job(w, 0)->m_labelWhereToBackup->text(), QString("/d0"));
}

void TestJobsTable::chooserStartFolder()
{
    WindowFixture w;
    QTemporaryDir tree;
    addJobs(w, 1);  // What "/w0" does not exist
    w->selectJobRow(0);
    // Job 0's What "/w0" does not exist, so the chooser starts in the home folder, which is the
    // fixture's own temporary home.
    w->chooseWhatDirectory();
    QCOMPARE(w.seam.directoryStarts.value(0), QDir::homePath());
    QCOMPARE(QDir::homePath(), w.home.path());
    job(w, 0)->m_labelWhereToBackup->setText(tree.path());
    // An existing Where is the start folder. No answer is queued, so the dialog counts as
    // cancelled and the text stays the same.
    w->chooseWhereDirectory();
    QCOMPARE(w.seam.directoryStarts.value(1), tree.path());
    QCOMPARE(job(w, 0)->m_labelWhereToBackup->text(), tree.path());  // cancelled
}

void TestJobsTable::doubleClickChooses()
{
    WindowFixture w;
    addJobs(w, 2);
    w->selectJobRow(0);
    w.seam.directoryAnswers << "/picked";
    // A double click on row 1's Where cell first makes row 1 current and then opens the Where
    // chooser for it.
    w->on_tableWidget_Jobs_cellDoubleClicked(1, 3);
    QCOMPARE(table(w)->currentRow(), 1);
    QCOMPARE(w.seam.directoryCaptions, QStringList{"Open Where Directory"});
    QCOMPARE(job(w, 1)->m_labelWhereToBackup->text(), QString("/picked"));
    // A double click on the Type column only changes the current row; the caption count staying at
    // 1 shows that no dialog opened.
    w->on_tableWidget_Jobs_cellDoubleClicked(0, 1);  // the type column opens nothing
    QCOMPARE(table(w)->currentRow(), 0);
    QCOMPARE(w.seam.directoryCaptions.size(), 1);
}

// A type box turned in a row that is not current changes that job, and the
// current job keeps its type and its options.
void TestJobsTable::typeChangeActsOnItsOwnRow()
{
    WindowFixture w;
    addJobs(w, 3);
    w->selectJobRow(0);
    CJob *first = job(w, 0);
    CJob *second = job(w, 1);
    // Both jobs get options that a type reset would change, so the test can tell which job was
    // reset.
    first->m_checkBox_Archive = true;
    first->m_checkBox_UpdatePermissions = true;
    first->m_spinBox_DeltaSecond = 9;
    second->m_spinBox_DeltaSecond = 9;
    second->m_checkBox_DeleteFiles = true;
    w->setCurrentTab(MainWindow::PreferencesTab);

    // No swap flag is set, so the type-change reaction runs as it would after a wheel turn on that
    // row's box.
    second->m_comboBoxBackupType->setCurrentIndex(1);  // Synchro, as a wheel would

    // The changed row becomes current and the Main tab is shown in place of Preferences.
    QCOMPARE(table(w)->currentRow(), 1);
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(first->m_comboBoxBackupType->currentIndex(), 0);
    QCOMPARE(second->m_comboBoxBackupType->currentIndex(), 1);
    QCOMPARE(job(w, 2)->m_comboBoxBackupType->currentIndex(), 0);
    // The changed job takes the options of a Synchro job.
    QCOMPARE(second->m_checkBox_DeleteFiles, false);
    QCOMPARE(second->m_checkBox_UpdateMissingfiles, true);
    QCOMPARE(second->m_checkBox_UpdateOnFileSize, false);
    QCOMPARE(second->m_spinBox_DeltaSecond, 0);
    // The job that was current is untouched.
    QCOMPARE(first->m_checkBox_Archive, true);
    QCOMPARE(first->m_checkBox_UpdatePermissions, true);
    QCOMPARE(first->m_spinBox_DeltaSecond, 9);
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobsTable::wheelOverTypeBox_data()
{
    QTest::addColumn<bool>("focused");
    QTest::newRow("box without focus: the table scrolls") << false;
    QTest::newRow("box with focus: the type changes") << true;
}

// A wheel notch over a row's type box, delivered to the window as the
// windowing system delivers it: the box under the pointer gets it first.
void TestJobsTable::wheelOverTypeBox()
{
    QFETCH(bool, focused);
    WindowFixture w;
    // The window is made small enough that 30 rows overflow, which gives the scroll bar a range to
    // show scrolling.
    w->resize(900, 400);
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    addJobs(w, 30);
    w->selectJobRow(0);
    QScrollBar *scroll = table(w)->verticalScrollBar();
    scroll->setValue(0);
    QVERIFY(scroll->maximum() > 0);

    CJob *target = job(w, 1);
    // A type change would reset this option, so the option still being set in the unfocused case
    // shows that no change happened.
    target->m_checkBox_DeleteFiles = true;
    QComboBox *box = target->m_comboBoxBackupType;
    if (focused) {
        // (making a row current gives the focus to its first cell widget)
        w->selectJobRow(1);
        box->setFocus();
        QVERIFY(box->hasFocus());
    }
    // With click focus only, the box does not take the focus from the wheel, so an unfocused box
    // ignores the notch and the table gets it.
    QCOMPARE(box->focusPolicy(), Qt::ClickFocus);
    QSignalSpy typeChanges(target, &CJob::typeChanged);

    wheelOver(w, box, -120);

    if (focused) {
        // A focused box handles the notch itself: one notch down moves it from index 0 to 1, emits
        // one typeChanged and leaves the table at the top.
        QCOMPARE(box->currentIndex(), 1);
        QCOMPARE(typeChanges.count(), 1);
        QCOMPARE(scroll->value(), 0);
    } else {
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(typeChanges.count(), 0);
        QVERIFY(target->m_checkBox_DeleteFiles);
        QVERIFY(scroll->value() > 0);
    }
}

void TestJobsTable::wheelOverSpinBox_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("focused");
    // One spin box on each of the Options, Filters and Preferences tabs, each tried with and
    // without the focus.
    const struct { int tab; const char *name; } boxes[] = {
        {MainWindow::OptionsTab, "spinBox_DeltaSecond"},
        {MainWindow::FiltersTab, "spinBox_CopyBox"},
        {MainWindow::PreferencesTab, "spinBox_Priority"},
    };
    for (const auto &b : boxes) {
        QTest::addRow("%s without focus: unchanged", b.name) << b.tab << QString(b.name) << false;
        QTest::addRow("%s with focus: changed", b.name) << b.tab << QString(b.name) << true;
    }
}

// The tolerance, the job to copy filters from and the priority are changed by
// the wheel only once the user has given their box the focus: a wheel turned
// on its way across the window changes no option and no preference.
void TestJobsTable::wheelOverSpinBox()
{
    QFETCH(int, tab);
    QFETCH(QString, name);
    QFETCH(bool, focused);
    WindowFixture w;
    w->show();
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    addJobs(w, 3);
    w->selectJobRow(0);
    w->setCurrentTab(tab);
    // The name selects the spin box, which starts at 2 so that a change of one step shows.
    QSpinBox *box = w.child<QSpinBox>(name.toLatin1().constData());
    box->setValue(2);
    if (focused) {
        box->setFocus();
        QVERIFY(box->hasFocus());
    } else {
        // In the unfocused case the focus goes to the table, so that the spin box does not keep it
        // from an earlier step.
        table(w)->setFocus();
    }

    wheelOver(w, box, 120);

    // One notch up raises a focused box from 2 to 3; an unfocused box stays at 2 and does not take
    // the focus.
    QCOMPARE(box->value(), focused ? 3 : 2);
    QCOMPARE(box->hasFocus(), focused);
    w->setCurrentTab(MainWindow::MainTab);
    // Going back to Main stores the Options tab's tolerance into job 0, which shows whether the
    // wheel changed the stored option as well as the box.
    if (tab == MainWindow::OptionsTab)
        QCOMPARE(job(w, 0)->m_spinBox_DeltaSecond, focused ? 3 : 2);
}

QTEST_MAIN(TestJobsTable)
#include "tst_jobstable.moc"
