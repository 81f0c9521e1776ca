#ifndef CPROCESS_H
#define CPROCESS_H

#include <QMutex>
#include <QString>
#include <QThread>
#include <QVector>

#include <atomic>
#include <functional>

class CJobStatic;
class CLogFile;
class CUtil;
class QTimerEvent;

// The worker thread of a backup run. The main window makes one for every run
// and starts it; run() goes through the job snapshots in project order,
// frames each job in the run log, has every checked or partially checked job
// carried out by a new engine object, ends the log and tells the main window
// how the run ended with a posted event (BackupEndEvent or
// BackupStoppedEvent).
//
// The object itself lives in the GUI thread, and so does the 400 ms timer
// that posts BackupProgressEvent while a job runs: run() asks for the timer
// to be started and stopped through queued calls, which the GUI thread
// carries out in order. The last of them stops the timer and then posts the
// end event, so no progress event follows it.
class CProcess : public QThread
{
    Q_OBJECT
public:
    CProcess(QVector<CJobStatic *> *snapshots, CLogFile *log, QObject *parent);
    ~CProcess() override;

    // GUI thread: starts the run's thread (QThread::start). False when the
    // system could not make it (a process limit): the log then says that
    // the backup could not start and is closed, and no end event comes.
    bool startRun(QThread::Priority priority = QThread::InheritPriority);

    // GUI thread: stops the run. The running job ends at its next stop test;
    // a job not yet started is not started.
    void cancel();
    // GUI thread: "Processing Job #n : " and the engine's current step.
    QString getStatus();
    // GUI thread: the progress of the running job, 0 to 100.
    int getProgress();
    // Whether the run was stopped because its log could not be written.
    // Meaningful once the end event has been posted.
    bool logFailed() const { return m_logFailed.load(); }

    // Tests only: called on the worker thread at the start of every job
    // with its number and no engine, then, for a job that runs, with its new
    // engine before it executes. Empty in the program.
    void setTestHook(const std::function<void(int, CUtil *)> &hook) { m_testHook = hook; }

    QVector<CJobStatic *> *m_snapshots; // not owned
    CLogFile *m_logFile;                // not owned
    QObject *m_receiver;
    CUtil *m_util;                      // under m_utilLock
    QString m_statusPrefix;             // under m_utilLock

public slots:
    // Posts a BackupProgressEvent to the receiver.
    void updateProgressBar();

protected:
    void run() override;
    void timerEvent(QTimerEvent *event) override;

private:
    // GUI thread, at the worker's request.
    void startTick();
    void stopTick();
    void finish(bool stopped);

    QMutex m_utilLock;
    // Set by cancel() for the whole run; read by the worker.
    std::atomic<bool> m_stopRequested;
    std::atomic<bool> m_logFailed;
    int m_timerId;
    std::function<void(int, CUtil *)> m_testHook;
};

#endif
