#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "cjob.h"
#include "clogfile.h"
#include "cprocess.h"
#include "customevents.h"
#include "hunglooks.h"
#include "windowfixture.h"
#include "testsupport.h"

namespace {

const char *const EndText = "End of backup.";
const char *const StoppedText = "The backup has been stopped unfinished.";

void writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(data);
}

// Relative path, size and modification time of every entry under root.
QStringList listing(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        entries << QStringLiteral("%1 %2 %3")
                       .arg(QDir(root).relativeFilePath(info.filePath()))
                       .arg(info.isDir() ? -1 : info.size())
                       .arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

QStringList logFiles(const QString &home)
{
    return QDir(home + "/tallowmere/log").entryList({"*.log"}, QDir::Files);
}

QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

// A What tree with a few files and a Where tree with one file of its own.
struct Trees
{
    Trees()
    {
        what = dir.path() + "/what";
        where = dir.path() + "/where";
        writeFile(what + "/a.txt", "alpha");
        writeFile(what + "/sub/b.txt", "beta");
        writeFile(where + "/extra.txt", "only in where");
    }
    QTemporaryDir dir;
    QString what;
    QString where;
};

CJob *addJob(WindowFixture &w, const QString &what, const QString &where,
             Qt::CheckState state = Qt::Checked)
{
    w->addJob();
    CJob *job = w->jobs()->last();
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    job->m_checkBoxeYN->setCheckState(state);
    return job;
}

QList<bool> runControlsEnabled(const WindowFixture &w)
{
    return {w.child<QPushButton>("pushButton_ProjectExec")->isEnabled(),
            w.child<QAction>("action_Exec_Project")->isEnabled(),
            w.child<QAction>("action_Czech")->isEnabled(),
            w.child<QAction>("action_French")->isEnabled(),
            w.child<QAction>("action_English")->isEnabled()};
}

const QList<bool> AllEnabled = {true, true, true, true, true};
const QList<bool> AllDisabled = {false, false, false, false, false};

bool waitForMessage(WindowFixture &w, const QString &text)
{
    return QTest::qWaitFor([&] { return w.seam.messages.contains(text); }, 30000);
}

} // namespace

class TestRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void refusals_data();
    void refusals();
    void hungLooksHoldOnlyTheirJobs_data();
    void hungLooksHoldOnlyTheirJobs();
    void finishedRun();
    void progressShownDuringRun();
    void stoppedRun();
    void logFailureEndsTheRun();
    void partiallyCheckedLeavesDiskUntouched();
    void logViewerAtEnd_data();
    void logViewerAtEnd();
    void olderLogNeverShownAtEnd();
    void endWaitsForOpenDialog_data();
    void endWaitsForOpenDialog();
    void unopenableLogStopsTheStart();
    void runUsesOptionsShown();
    void workerPriority_data();
    void workerPriority();
};

void TestRun::refusals_data()
{
    QTest::addColumn<QList<int>>("states");  // one job per entry, check states
    QTest::addColumn<QList<bool>>("ready");  // whether each job's paths exist
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("firstType");  // type index of the first job; -1: empty type box
    const QString noChecked = "No checked job in the Y/N column.\nPlease, check at least one job.";
    const QString notReady = "Jobs with unavailable directories\nPlease, check paths of What and Where directories,\nor uncheck the Y/N checkbox of the not ready jobs.";
    QTest::newRow("no jobs") << QList<int>{} << QList<bool>{} << noChecked << 0;
    QTest::newRow("all unchecked") << QList<int>{0, 0} << QList<bool>{true, false} << noChecked << 0;
    QTest::newRow("checked job not ready") << QList<int>{2, 2} << QList<bool>{true, false} << notReady << 0;
    QTest::newRow("test run not ready") << QList<int>{0, 1} << QList<bool>{true, false} << notReady << 0;
    QTest::newRow("job without type") << QList<int>{2} << QList<bool>{true} << notReady << -1;
    QTest::newRow("test run without type") << QList<int>{1} << QList<bool>{true} << notReady << -1;
}

void TestRun::refusals()
{
    QFETCH(QList<int>, states);
    QFETCH(QList<bool>, ready);
    QFETCH(QString, message);
    QFETCH(int, firstType);
    WindowFixture w;
    Trees trees;
    for (int i = 0; i < states.size(); ++i)
        addJob(w, trees.what, ready.at(i) ? trees.where : trees.dir.path() + "/missing",
               Qt::CheckState(states.at(i)));
    if (!states.isEmpty()) {
        // As a project file with a type outside the four leaves it.
        CJob::m_swapInProgress = true;
        w->jobs()->first()->m_comboBoxBackupType->setCurrentIndex(firstType);
        CJob::m_swapInProgress = false;
    }
    const QStringList before = listing(trees.dir.path());

    w->on_pushButton_ProjectExec_clicked();

    QCOMPARE(w.seam.messages, QStringList{message});
    QCOMPARE(runControlsEnabled(w), AllEnabled);
    QVERIFY(!w->findChild<CProcess *>());
    QVERIFY(logFiles(w.home.path()).isEmpty());
    QCOMPARE(listing(trees.dir.path()), before);
}

void TestRun::hungLooksHoldOnlyTheirJobs_data()
{
    QTest::addColumn<int>("hung");            // jobs whose Where hangs, unchecked
    QTest::addColumn<bool>("oneHungChecked");  // and the first of them checked
    for (int hung : {0, 7, 8, 20})
        QTest::newRow(qPrintable(QStringLiteral("%1 hung").arg(hung))) << hung << false;
    QTest::newRow("8 hung, one checked") << 8 << true;
}

// A project whose first jobs have their Where on a volume that hangs, then
// three jobs on local folders: the local jobs are ready within the hang
// limit and stay so, the others read "Not ready !", and a run of the local
// jobs starts at once, without waiting for the skipped ones. A checked job
// that hangs refuses the run.
void TestRun::hungLooksHoldOnlyTheirJobs()
{
    QFETCH(int, hung);
    QFETCH(bool, oneHungChecked);
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    Trees trees;
    const QString nas = trees.dir.path() + "/nas";
    HungLooks looks({nas});
    WindowFixture w;
    const int count = hung + 3;
    for (int i = 0; i < count; ++i)
        w->addJob();
    for (int i = 0; i < count; ++i) {
        CJob *job = w->jobs()->at(i);
        const bool local = i >= hung;
        const QString where = QStringLiteral("%1/%2").arg(local ? trees.dir.path() + "/local" : nas).arg(i);
        QVERIFY(QDir().mkpath(where));
        job->m_labelWhatToBackup->setText(trees.what);
        job->m_labelWhereToBackup->setText(where);
        job->m_checkBoxeYN->setCheckState(local ? (i == count - 1 ? Qt::PartiallyChecked : Qt::Checked)
                                          : (i == 0 && oneHungChecked ? Qt::Checked : Qt::Unchecked));
    }
    const auto states = [&] {
        QStringList list;
        for (const CJob *job : *w->jobs())
            list << job->m_labelState->text();
        return list;
    };
    QStringList expected(hung, "Not ready !");
    expected << "Ready" << "Ready" << "Ready";

    QElapsedTimer timer;
    timer.start();
    w->checkReadiness();
    QTRY_COMPARE_WITH_TIMEOUT(states(), expected, PathProbe::HangLimitMs);
    QVERIFY2(timer.elapsed() < PathProbe::HangLimitMs, qPrintable(QString::number(timer.elapsed())));
    QTest::qWait(PathProbe::HangLimitMs + 900 - int(timer.elapsed()));  // ticks past the hang limit
    QCOMPARE(states(), expected);

    timer.restart();
    w->on_pushButton_ProjectExec_clicked();
    if (oneHungChecked) {
        QCOMPARE(w.seam.messages, QStringList{"Jobs with unavailable directories\nPlease, check paths of What and Where directories,\nor uncheck the Y/N checkbox of the not ready jobs."});
        QVERIFY2(timer.elapsed() < PathProbe::HangLimitMs + 500, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(logFiles(w.home.path()).isEmpty());
        return;
    }
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    QCOMPARE(w.seam.messages, QStringList());
    QVERIFY(waitForMessage(w, EndText));
    for (int i = hung; i < count; ++i) {
        const QString copy = QStringLiteral("%1/local/%2/a.txt").arg(trees.dir.path()).arg(i);
        QCOMPARE(QFile::exists(copy), i < count - 1);  // the last job is a test run
    }
}

void TestRun::finishedRun()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where);
    // An unchecked job that is not ready does not stop the run.
    addJob(w, trees.dir.path() + "/missing", trees.dir.path() + "/missing", Qt::Unchecked);
    QList<bool> controlsAtMessage;
    w.seam.onMessage = [&](const QString &) { controlsAtMessage = runControlsEnabled(w); };
    w->setCurrentTab(MainWindow::PreferencesTab);

    w->on_pushButton_ProjectExec_clicked();

    QCOMPARE(runControlsEnabled(w), AllDisabled);
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(w.child<QTabWidget>("tabWidget_Main")->currentIndex(), int(MainWindow::MainTab));
    const QStringList logs = logFiles(w.home.path());
    QCOMPARE(logs.size(), 1);
    QVERIFY(QRegularExpression("^tallowmereLog_\\d{8}_\\d{8,9}\\.log$").match(logs.first()).hasMatch());
    const QString logPath = w.home.path() + "/tallowmere/log/" + logs.first();
    // The run's log is the first recent log as soon as the run starts.
    QAction *recent = w.child<QAction>("action_LogFile0");
    QVERIFY(recent->isVisible());
    QCOMPARE(recent->data().toString(), logs.first());
    // Ctrl+E and the button while the run goes on do nothing.
    w.child<QAction>("action_Exec_Project")->trigger();
    w->on_pushButton_ProjectExec_clicked();

    QVERIFY(waitForMessage(w, EndText));
    QCOMPARE(w.seam.messages, QStringList{EndText});
    QCOMPARE(controlsAtMessage, AllDisabled);
    QCOMPARE(runControlsEnabled(w), AllEnabled);
    QVERIFY(!w.child<QProgressBar>("progressBar_Project")->isVisibleTo(w.get()));
    QVERIFY(!w.child<QLabel>("label_CurrentJob")->isVisibleTo(w.get()));
    QCOMPARE(logFiles(w.home.path()).size(), 1);

    // The Mirror job made Where a copy of What.
    QCOMPARE(QFile(trees.where + "/a.txt").size(), 5);
    QCOMPARE(QFile(trees.where + "/sub/b.txt").size(), 4);
    QVERIFY(!QFile::exists(trees.where + "/extra.txt"));

    const QStringList lines = readLines(logPath);
    QVERIFY(lines.size() > 8);
    QCOMPARE(lines.at(0), QString("This is a file log of Tallowmere backup"));
    QCOMPARE(lines.at(1), "Name of this file log : " + QFileInfo(logPath).absoluteFilePath());
    QVERIFY(lines.at(2).startsWith("Time stamp : "));
    QCOMPARE(lines.at(3), QString("Tallowmere project : "));
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.at(6), QString("Begin of Job #1"));
    QVERIFY(lines.contains("Begin of Job #2"));
    QVERIFY(lines.contains("End of Backup project"));
    QVERIFY(!lines.join('\n').contains("canceled by the user"));

    // The next run gets its own log; the finished worker makes way for a new one.
    w.seam.clear();
    QTest::qWait(5);  // a log name differs by its milliseconds
    w->on_action_Exec_Project_triggered();
    QVERIFY(waitForMessage(w, EndText));
    QCOMPARE(logFiles(w.home.path()).size(), 2);
    QCOMPARE(w->findChildren<CProcess *>().size(), 1);
}

void TestRun::progressShownDuringRun()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where);
    QProgressBar *bar = w.child<QProgressBar>("progressBar_Project");
    QLabel *label = w.child<QLabel>("label_CurrentJob");
    QVERIFY(!bar->isVisibleTo(w.get()));
    QVERIFY(!label->isVisibleTo(w.get()));

    w->on_pushButton_ProjectExec_clicked();
    // A tick delivered before the end event shows the worker's status.
    QEvent tick(BackupProgressEvent);
    QCoreApplication::sendEvent(w.get(), &tick);
    QVERIFY(bar->isVisibleTo(w.get()));
    QVERIFY(label->isVisibleTo(w.get()));
    QVERIFY2(label->text() == " : " || label->text().startsWith("Processing Job #1 : "),
             qPrintable(label->text()));
    QVERIFY(bar->value() >= 0 && bar->value() <= 100);

    QVERIFY(waitForMessage(w, EndText));
    QVERIFY(!bar->isVisibleTo(w.get()));
    QVERIFY(!label->isVisibleTo(w.get()));
}

void TestRun::stoppedRun()
{
    WindowFixture w;
    Trees trees;
    for (int i = 0; i < 400; ++i)
        writeFile(trees.what + QStringLiteral("/many/f%1.txt").arg(i), QByteArray(64, 'x'));
    addJob(w, trees.what, trees.where);
    addJob(w, trees.what, trees.dir.path() + "/where2");
    QVERIFY(QDir().mkpath(trees.dir.path() + "/where2"));
    QList<bool> controlsAtMessage;
    w.seam.onMessage = [&](const QString &) { controlsAtMessage = runControlsEnabled(w); };

    w->on_pushButton_ProjectExec_clicked();
    w->stopRun();  // what closing the window does on "yes"

    QVERIFY(waitForMessage(w, StoppedText));
    QCOMPARE(w.seam.messages, QStringList{StoppedText});
    QCOMPARE(controlsAtMessage, AllDisabled);
    QCOMPARE(runControlsEnabled(w), AllEnabled);
    const QStringList logs = logFiles(w.home.path());
    QCOMPARE(logs.size(), 1);
    const QStringList lines = readLines(w.home.path() + "/tallowmere/log/" + logs.first());
    QVERIFY(lines.contains("Error : Tallowmere project not totally completed, the backup was canceled by the user."));
    QVERIFY(!lines.contains("Begin of Job #2"));
}

// A log that cannot be written stops the run, and the end message says so.
void TestRun::logFailureEndsTheRun()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where);
    w->runLog()->setWriteFailureHook([](const QString &line) { return line.startsWith("Begin of Job #1"); });

    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(QTest::qWaitFor([&] { return !w.seam.messages.isEmpty(); }, 30000));
    w->runLog()->setWriteFailureHook({});

    const QStringList logs = logFiles(w.home.path());
    QCOMPARE(logs.size(), 1);
    const QString logPath = w.home.path() + "/tallowmere/log/" + logs.first();
    QCOMPARE(w.seam.messages, QStringList{"The log file could not be written:\n" + logPath
                                          + "\nThe backup has been stopped unfinished."});
    QCOMPARE(runControlsEnabled(w), AllEnabled);
    // Nothing was done without a record.
    QVERIFY(QFile::exists(trees.where + "/extra.txt"));
    QVERIFY(!QFile::exists(trees.where + "/a.txt"));
    QVERIFY(!readLines(logPath).contains("Begin of Job #1"));
}

void TestRun::partiallyCheckedLeavesDiskUntouched()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where, Qt::PartiallyChecked);
    const QStringList before = listing(trees.dir.path());

    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(waitForMessage(w, EndText));

    QCOMPARE(listing(trees.dir.path()), before);
    const QStringList lines = readLines(w.home.path() + "/tallowmere/log/" + logFiles(w.home.path()).value(0));
    QVERIFY(lines.contains("As the Y/N checkbox of the job was partially checked, this is a test of backup. Nothing have been done for this job, only the following log."));
    QVERIFY(lines.contains("End of Backup project"));
}

void TestRun::logViewerAtEnd_data()
{
    QTest::addColumn<bool>("showLog");
    QTest::newRow("asked") << true;
    QTest::newRow("not asked") << false;
}

void TestRun::logViewerAtEnd()
{
    QFETCH(bool, showLog);
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where);
    w.child<QCheckBox>("checkBox_ShowLog")->setChecked(showLog);
    QStringList dialogsAtMessage;
    w.seam.onMessage = [&](const QString &) { dialogsAtMessage = w.seam.dialogTitles; };

    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(waitForMessage(w, EndText));
    QTRY_COMPARE(w.seam.dialogTitles.size(), showLog ? 1 : 0);
    QVERIFY(dialogsAtMessage.isEmpty());  // the viewer follows the end message
    if (showLog)
        QCOMPARE(w.seam.dialogTitles.first(), logFiles(w.home.path()).value(0));
}

// When the run's log has gone from the recent list by the end of the run,
// the viewer does not show the log of an earlier run in its place.
void TestRun::olderLogNeverShownAtEnd()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where, Qt::PartiallyChecked);
    w.child<QCheckBox>("checkBox_ShowLog")->setChecked(false);
    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(waitForMessage(w, EndText));
    const QStringList firstLogs = logFiles(w.home.path());
    QCOMPARE(firstLogs.size(), 1);
    QTest::qWait(5);
    w.seam.clear();
    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(waitForMessage(w, EndText));
    QStringList secondLogs = logFiles(w.home.path());
    QCOMPARE(secondLogs.size(), 2);
    secondLogs.removeAll(firstLogs.first());
    QCOMPARE(secondLogs.size(), 1);
    const QString logDir = w.home.path() + "/tallowmere/log/";

    // The second run's log vanishes; the first run's log is the newest left.
    QVERIFY(QFile::remove(logDir + secondLogs.first()));
    w->updateRecentLogMenu();
    QCOMPARE(w.child<QAction>("action_LogFile0")->data().toString(), firstLogs.first());
    w.child<QCheckBox>("checkBox_ShowLog")->setChecked(true);
    w.seam.clear();
    QEvent end(BackupEndEvent);
    QCoreApplication::sendEvent(w.get(), &end);
    QCOMPARE(w.seam.messages, QStringList{EndText});
    QVERIFY(w.seam.dialogTitles.isEmpty());
}

void TestRun::endWaitsForOpenDialog_data()
{
    QTest::addColumn<int>("modality");
    QTest::newRow("a file chooser (application modal)") << int(Qt::ApplicationModal);
    QTest::newRow("a question (window modal)") << int(Qt::WindowModal);
}

// A run that ends while the user works in another dialog leaves that
// dialog its keys: the end message and the log viewer come once it has
// closed, and the status bar says that the run is over meanwhile.
void TestRun::endWaitsForOpenDialog()
{
    QFETCH(int, modality);
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where, Qt::PartiallyChecked);
    w.child<QCheckBox>("checkBox_ShowLog")->setChecked(true);
    QDialog other(w.get());
    other.setWindowModality(Qt::WindowModality(modality));

    w->on_pushButton_ProjectExec_clicked();
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    const QString waiting =
        QStringLiteral("The backup has ended. Its message will be shown when the open window is closed.");
    QVERIFY(QTest::qWaitFor([&] { return w->statusBar()->currentMessage() == waiting; }, 30000));
    QTest::qWait(600);
    QVERIFY(w.seam.messages.isEmpty());
    QVERIFY(w.seam.dialogTitles.isEmpty());
    QCOMPARE(runControlsEnabled(w), AllDisabled);
    const QStringList logs = logFiles(w.home.path());
    QCOMPARE(logs.size(), 1);
    QVERIFY(readLines(w.home.path() + "/tallowmere/log/" + logs.first()).contains("End of Backup project"));

    other.reject();
    QVERIFY(waitForMessage(w, EndText));
    QTRY_COMPARE(w.seam.dialogTitles, logs);
    QCOMPARE(w.seam.messages, QStringList{EndText});
    QVERIFY(w->statusBar()->currentMessage().isEmpty());
    QCOMPARE(runControlsEnabled(w), AllEnabled);
}

void TestRun::unopenableLogStopsTheStart()
{
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where);
    const QStringList before = listing(trees.dir.path());
    // No folder can be made and no file created under /proc, whoever runs.
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", "/proc");
    w->on_pushButton_ProjectExec_clicked();
    qputenv("HOME", home);

    QCOMPARE(w.seam.messages.size(), 1);
    QVERIFY2(w.seam.messages.first().startsWith("Unable to open log file:\n/proc/"),
             qPrintable(w.seam.messages.first()));
    QCOMPARE(runControlsEnabled(w), AllEnabled);
    QVERIFY(!w->findChild<CProcess *>());
    QTest::qWait(100);
    QCOMPARE(listing(trees.dir.path()), before);
    QCOMPARE(w.seam.messages.size(), 1);
}

// Options changed on the Job Options tab and not yet stored by leaving the
// tab are the ones the run uses.
void TestRun::runUsesOptionsShown()
{
    WindowFixture w;
    Trees trees;
    CJob *job = addJob(w, trees.what, trees.where);
    QVERIFY(job->m_checkBox_DeleteFiles);
    w->on_action_Job_Options_triggered();
    QCOMPARE(w.child<QTabWidget>("tabWidget_Main")->currentIndex(), int(MainWindow::OptionsTab));
    QCheckBox *deleteFiles = w.child<QCheckBox>("checkBox_DeleteFiles");
    QVERIFY(deleteFiles->isChecked());
    deleteFiles->setChecked(false);

    w.child<QAction>("action_Exec_Project")->trigger();
    QVERIFY(waitForMessage(w, EndText));

    QVERIFY(!job->m_checkBox_DeleteFiles);
    QVERIFY(QFile::exists(trees.where + "/extra.txt"));
    QCOMPARE(QFile(trees.where + "/a.txt").size(), 5);
}

void TestRun::workerPriority_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("priority");
    QTest::newRow("idle") << 0 << int(QThread::IdlePriority);
    QTest::newRow("normal") << 3 << int(QThread::NormalPriority);
    QTest::newRow("time critical") << 6 << int(QThread::TimeCriticalPriority);
}

void TestRun::workerPriority()
{
    QFETCH(int, value);
    QFETCH(int, priority);
    WindowFixture w;
    Trees trees;
    addJob(w, trees.what, trees.where, Qt::PartiallyChecked);
    w.child<QSpinBox>("spinBox_Priority")->setValue(value);
    // A thread reports its priority only while it runs, and this small job
    // may end before the test looks on a loaded machine: run it again until
    // the worker is seen running (a few tries at most).
    bool seenRunning = false;
    for (int attempt = 0; attempt < 5 && !seenRunning; ++attempt) {
        w.seam.messages.clear();
        w->on_pushButton_ProjectExec_clicked();
        CProcess *worker = w->findChild<CProcess *>();
        QVERIFY(worker);
        const int seen = int(worker->priority());
        if (worker->isRunning()) {
            seenRunning = true;
            QCOMPARE(seen, priority);
        }
        QVERIFY(waitForMessage(w, EndText));
    }
    QVERIFY2(seenRunning, "the worker always ended before its priority could be read");
}

QTEST_MAIN(TestRun)
#include "tst_run.moc"
