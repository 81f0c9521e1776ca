// Running and following a backup: the start with its refusals, the progress
// shown on every tick of the worker, and the end of the run.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

#include "cjob.h"
#include "cjobstatic.h"
#include "clogfile.h"
#include "cprocess.h"
#include "jobstablerules.h"

namespace {

// How often a run's end that waits for an open dialog looks whether it has
// closed, in milliseconds.
constexpr int EndWaitInterval = 200;

// The controls that must not be used while a run is going, in the order in
// which they are locked and unlocked: the two ways of starting a run, and
// the languages (the engine recognises a job's type by its translated name,
// so the language must not change under a run).
void setRunControlsEnabled(Ui_MainWindowClass *ui, bool enabled)
{
    ui->pushButton_ProjectExec->setEnabled(enabled);
    ui->action_Exec_Project->setEnabled(enabled);
    ui->action_Czech->setEnabled(enabled);
    ui->action_French->setEnabled(enabled);
    ui->action_English->setEnabled(enabled);
}

} // namespace

void MainWindow::on_action_Exec_Project_triggered()
{
    on_pushButton_ProjectExec_clicked();
    checkReadiness();
}

void MainWindow::on_pushButton_ProjectExec_clicked()
{
    // A run is going from the locking of the Exec controls until its end
    // event has been handled; a call that comes meanwhile (a click already
    // queued, a caller in code) never starts a second run.
    if (!ui->pushButton_ProjectExec->isEnabled() || (m_process && m_process->isRunning()))
        return;

    // The state of every job as it is now, not as the last tick saw it.
    refreshReadiness(ReadinessWait::ForFreshAnswers);
    if (!hasCheckedJob()) {
        showMessage(tr("No checked job in the Y/N column.\nPlease, check at least one job."),
                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (!checkedJobsReady()) {
        showMessage(tr("Jobs with unavailable directories\nPlease, check paths of What and Where directories,\nor uncheck the Y/N checkbox of the not ready jobs."),
                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }

    // The user runs what the screen shows: options still being edited on
    // the Job Options tab go into the current job before it is snapshotted.
    if (ui->tabWidget_Main->currentIndex() == OptionsTab && ui->tableWidget_Jobs->currentRow() >= 0)
        storeJobOptions();

    setRunControlsEnabled(ui.get(), false);
    setCurrentTab(MainTab);

    // The last worker has posted its end event, but its thread may not have
    // returned yet: it is waited for and deleted before the log writer and
    // the snapshots it used are touched again.
    if (m_process) {
        m_process->wait();
        delete m_process;
        m_process = nullptr;
    }

    const QString logPath = newLogFilePath();
    if (m_currentLogFile)
        *m_currentLogFile = QFileInfo(logPath);
    else
        m_currentLogFile = std::make_unique<QFileInfo>(logPath);

    // The log is the only record of what a run deleted: no log, no run.
    if (!m_logFile->openFileInfo(m_currentLogFile.get(),
                                 QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        showMessage(tr("Unable to open log file:\n%1").arg(m_currentLogFile->absoluteFilePath()),
                    QMessageBox::Ok, QMessageBox::Ok);
        setRunControlsEnabled(ui.get(), true);
        return;
    }

    m_jobStatic->setJobs(m_jobs.get());

    m_logFile->addLine(tr("This is a file log of Tallowmere backup"));
    m_logFile->addLine(tr("Name of this file log : "), m_currentLogFile->absoluteFilePath());
    m_logFile->addTimeStamp();
    m_logFile->addLine(tr("Tallowmere project : \n"),
                       m_projectFile ? m_projectFile->absoluteFilePath() : QString(),
                       QStringLiteral("\n"));

    m_process = new CProcess(m_jobStatic->m_snapshots, m_logFile.get(), this);
    if (!m_process->startRun(JobsTableRules::workerPriority(ui->spinBox_Priority->value()))) {
        delete m_process;
        m_process = nullptr;
        showMessage(tr("The backup could not start: the system could not make a thread for it."),
                    QMessageBox::Ok, QMessageBox::Ok);
        setRunControlsEnabled(ui.get(), true);
        updateRecentLogMenu();
        return;
    }

    updateRecentLogMenu();
}

bool MainWindow::hasCheckedJob()
{
    for (const CJob *job : *m_jobs) {
        if (job->m_checkBoxeYN && job->m_checkBoxeYN->checkState() != Qt::Unchecked)
            return true;
    }
    return false;
}

bool MainWindow::checkedJobsReady()
{
    if (m_jobs->isEmpty())
        return false;
    const QString notReady = tr("Not ready !");
    for (const CJob *job : *m_jobs) {
        if (job->m_labelState && job->m_labelState->text() == notReady && job->m_checkBoxeYN
            && job->m_checkBoxeYN->checkState() != Qt::Unchecked)
            return false;
    }
    return true;
}

void MainWindow::showProgress(int percent, const QString &text)
{
    ui->progressBar_Project->setValue(percent);
    ui->progressBar_Project->show();
    ui->label_CurrentJob->setText(text);
    ui->label_CurrentJob->show();
}

void MainWindow::handleBackupProgress()
{
    if (!m_process)
        return;
    const QString status = m_process->getStatus();
    const int percent = m_process->getProgress();
    showProgress(percent, m_stopping ? tr("The backup is stopping...") : status);
}

void MainWindow::handleBackupEnd(bool stopped)
{
    // The end is posted by the worker's last statement: its thread is
    // returning. Waiting for it here means that, from now on, the window
    // never takes the run for one still going (a close right after the end
    // message would ask whether to stop it).
    if (m_process)
        m_process->wait();
    // A question whether to stop this run has nothing left to stop: it goes
    // before the end is told.
    if (m_stopQuestion)
        m_stopQuestion->done(QMessageBox::Cancel);
    m_stopping = false;

    ui->progressBar_Project->hide();
    ui->label_CurrentJob->hide();
    tellBackupEnd(stopped);
}

void MainWindow::tellBackupEnd(bool stopped)
{
    // A dialog the user is working in (a file chooser, a question) keeps
    // its keys: a Return or an Escape meant for it must not answer the end
    // message or close the log viewer unseen. The end is told once it has
    // closed; the status bar says so meanwhile, and the run controls stay
    // locked, so no other run can start before this one is told.
    if (QApplication::activeModalWidget()) {
        ui->statusBar->showMessage(tr("The backup has ended. Its message will be shown when the open window is closed."));
        QTimer::singleShot(EndWaitInterval, this, [this, stopped] { tellBackupEnd(stopped); });
        return;
    }
    ui->statusBar->clearMessage();

    QApplication::alert(this, 0);
    QString message = stopped ? tr("The backup has been stopped unfinished.") : tr("End of backup.");
    // A run whose log failed stopped before changing anything unrecorded.
    if (m_process && m_process->logFailed())
        message = tr("The log file could not be written:\n%1\nThe backup has been stopped unfinished.")
                      .arg(m_currentLogFile ? m_currentLogFile->absoluteFilePath() : QString());
    showMessage(message, QMessageBox::Ok, QMessageBox::Ok);
    setRunControlsEnabled(ui.get(), true);

    // Only this run's own log is shown; when it has left the recent list
    // (removed while the run went on), no older log takes its place.
    if (m_currentLogFile && m_recentLogFiles.value(0) == m_currentLogFile->absoluteFilePath())
        openRunLogIfAsked();
}

void MainWindow::stopRun()
{
    if (!m_process || !m_process->isRunning() || m_stopping)
        return;
    // The worker ends at its next stop test, which a large copy may put off
    // for a while; the window is not held up meanwhile.
    m_process->cancel();
    m_stopping = true;
    showProgress(ui->progressBar_Project->value(), tr("The backup is stopping..."));
}

void MainWindow::endOnSignal()
{
    stopRunningWorker();
    savePreferences();
    // Every event loop ends, those of open dialogs too; a dialog opened
    // from here on returns at once.
    QCoreApplication::exit(0);
}

void MainWindow::stopRunningWorker()
{
    if (!m_process || m_process->isFinished())
        return;
    m_process->cancel();
    m_process->wait();
}
