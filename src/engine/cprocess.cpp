#include "cprocess.h"

#include "cjobstatic.h"
#include "clogfile.h"
#include "customevents.h"
#include "cutil.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutexLocker>
#include <QTimerEvent>

#include <algorithm>
#include <exception>

CProcess::CProcess(QVector<CJobStatic *> *snapshots, CLogFile *log, QObject *parent)
    : QThread(parent),
      m_snapshots(snapshots),
      m_logFile(log),
      m_receiver(parent),
      m_util(nullptr),
      m_stopRequested(false),
      m_logFailed(false),
      m_timerId(0)
{
}

CProcess::~CProcess()
{
    // The main window deletes a worker only after its thread has ended.
    wait();
    delete m_util;
}

void CProcess::run()
{
    if (!m_snapshots || m_snapshots->isEmpty())
        return;

    bool stopped = false;
    for (int i = 0; i < m_snapshots->size(); ++i) {
        const int n = i + 1;
        if (m_testHook)
            m_testHook(n, nullptr);
        // A stop asked for before this job (before the first one, between
        // jobs, during skipped jobs) ends the run here, and so does a log
        // that can no longer be written: nothing may change unrecorded.
        if (m_stopRequested.load() || m_logFile->hasFailed()) {
            stopped = true;
            break;
        }
        CJobStatic *job = m_snapshots->at(i);
        m_logFile->addLine(tr("Begin of Job #%1").arg(n));
        const bool runs = job->m_checkState == 1 || job->m_checkState == 2;
        if (runs)
            m_logFile->addTimeStamp();
        m_logFile->addLine(tr("WhatDir : "), job->m_whatToBackup);
        m_logFile->addLine(tr("WhereDir : "), job->m_whereToBackup);
        m_logFile->addLine(tr("Backup type : "), job->m_backupType);

        if (!runs) {
            m_logFile->addLine(tr("As the Y/N checkbox of the job was not checked, nothing have been done for this job."));
            m_logFile->addTimeStamp();
            m_logFile->addLine(tr("End of Job #%1").arg(n), QStringLiteral("\n"));
            continue;
        }

        if (job->m_checkState == 1)
            m_logFile->addLine(tr("As the Y/N checkbox of the job was partially checked, this is a test of backup. Nothing have been done for this job, only the following log."));

        CUtil *engine = new CUtil(job, m_logFile);
        CUtil *previous = nullptr;
        {
            QMutexLocker locker(&m_utilLock);
            previous = m_util;
            m_util = engine;
            m_statusPrefix = tr("Processing Job #%1").arg(n);
            // A stop that came while the engine was being made.
            if (m_stopRequested.load())
                engine->cancel();
        }
        delete previous;

        QMetaObject::invokeMethod(this, [this] { startTick(); }, Qt::QueuedConnection);
        // Whatever the job throws (memory exhausted on a huge tree, a
        // thread the system could not make) ends that job with its line;
        // the run goes on with the next job and always ends with its end
        // lines and its end event.
        try {
            if (m_testHook)
                m_testHook(n, engine);
            engine->execute();
        } catch (const std::exception &e) {
            m_logFile->addLine(tr("Error : the job failed and was not completed : "),
                               QString::fromLocal8Bit(e.what()));
        } catch (...) {
            m_logFile->addLine(tr("Error : the job failed and was not completed : "),
                               QStringLiteral("?"));
        }
        // The engine stops as for a cancel when the log fails.
        const bool canceled = m_stopRequested.load() || engine->isCanceled() || m_logFile->hasFailed();

        if (canceled)
            m_logFile->addLine(tr("Error : job not completed, the job was canceled by the user."));
        m_logFile->addTimeStamp();
        m_logFile->addLine(tr("End of Job #%1").arg(n), QStringLiteral("\n"));
        QMetaObject::invokeMethod(this, [this] { stopTick(); }, Qt::QueuedConnection);
        if (canceled) {
            stopped = true;
            break;
        }
    }

    m_logFile->addTimeStamp();
    m_logFile->addLine(tr("End of Backup project"));
    if (stopped)
        m_logFile->addLine(tr("Error : Tallowmere project not totally completed, the backup was canceled by the user."));
    m_logFile->closeFile();
    if (m_logFile->hasFailed()) {
        m_logFailed.store(true);
        stopped = true;
    }

    QMetaObject::invokeMethod(this, [this, stopped] { finish(stopped); }, Qt::QueuedConnection);
}

bool CProcess::startRun(QThread::Priority priority)
{
    start(priority);
    // A thread that could not be made is neither running nor finished.
    if (isRunning() || isFinished())
        return true;
    m_logFile->addLine(tr("Error : the backup could not start."));
    m_logFile->closeFile();
    return false;
}

void CProcess::cancel()
{
    m_stopRequested.store(true);
    QMutexLocker locker(&m_utilLock);
    if (m_util)
        m_util->cancel();
}

QString CProcess::getStatus()
{
    QMutexLocker locker(&m_utilLock);
    QString status = m_statusPrefix + QStringLiteral(" : ");
    if (m_util)
        status += m_util->getCurrentStep();
    return status;
}

int CProcess::getProgress()
{
    QMutexLocker locker(&m_utilLock);
    if (!m_util)
        return 0;
    qint64 done = 0;
    qint64 total = 0;
    m_util->progressCounters(&done, &total);
    int p = m_util->m_percent;
    if (done == 0) {
        // Nothing counted yet: the bar sweeps, one step per tick.
        ++p;
        if (p >= 100)
            p = 0;
    } else if (done > 0 && total > 0) {
        p = int(std::clamp<qint64>(done * 100 / total, 0, 100));
    }
    p = std::clamp(p, 0, 100);
    m_util->m_percent = p;
    return p;
}

void CProcess::updateProgressBar()
{
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new QEvent(BackupProgressEvent));
}

void CProcess::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId)
        updateProgressBar();
    else
        QThread::timerEvent(event);
}

void CProcess::startTick()
{
    if (m_timerId == 0)
        m_timerId = startTimer(400);
}

void CProcess::stopTick()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
}

void CProcess::finish(bool stopped)
{
    stopTick();
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new QEvent(stopped ? BackupStoppedEvent : BackupEndEvent));
}
