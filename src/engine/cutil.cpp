#include "cutil.h"

#include "cjobstatic.h"
#include "clogfile.h"

CUtil::CUtil(CJobStatic *job, CLogFile *log)
    : QObject(nullptr), m_job(job), m_logFile(log), m_canceled(false), m_dirsAvailable(true),
      m_percent(0), m_total(0), m_done(0),
      m_whatList(new QList<QFileInfo>), m_whereList(new QList<QFileInfo>),
      m_whereOnlyList(new QList<QFileInfo>), m_toWhatList(new QList<QFileInfo>),
      m_toWhereList(new QList<QFileInfo>), m_toFixList(new QList<QFileInfo>),
      m_whatRootValid(false), m_whereRootValid(false), m_stopTests(0)
{
}
CUtil::~CUtil()
{
    delete m_whatList; delete m_whereList; delete m_whereOnlyList;
    delete m_toWhatList; delete m_toWhereList; delete m_toFixList;
}
void CUtil::execute() {}
bool CUtil::isCanceled() const { return m_canceled.load(std::memory_order_relaxed); }
void CUtil::cancel() { m_canceled.store(true, std::memory_order_relaxed); }
QString CUtil::getCurrentStep() const { QMutexLocker l(&m_lock); return m_currentStep; }
void CUtil::progressCounters(qint64 *done, qint64 *total) const { QMutexLocker l(&m_lock); *done = m_done; *total = m_total; }
bool CUtil::isStopped() { return isCanceled(); }
bool CUtil::checkDirectories() { return true; }
void CUtil::synchronize(QString, QString) {}
void CUtil::explore(QList<QFileInfo> *, QList<QFileInfo>, QStringList, QStringList) {}
bool CUtil::isAccepted(QFileInfo, QStringList) { return true; }
void CUtil::compare(QList<QFileInfo> *, QList<QFileInfo> *, QList<QFileInfo> *, QList<QFileInfo> *, QList<QFileInfo> *, QList<QFileInfo> *) {}
int CUtil::compareDates(QFileInfo, QFileInfo) { return 1; }
bool CUtil::compareSizes(QFileInfo, QFileInfo) { return true; }
bool CUtil::comparePermissions(QFileInfo, QFileInfo) { return true; }
bool CUtil::isInArchives(QString) { return false; }
bool CUtil::setModificationDate(QString, QString) { return true; }
QString CUtil::normalizedRoot(const QString &text) { return text; }
QString CUtil::relativePath(const QString &path, const QString &root) { return path.mid(root.size()); }
QString CUtil::mapPath(const QString &path, const QString &fromRoot, const QString &toRoot) { return toRoot + path.mid(fromRoot.size()); }
void CUtil::setCurrentStep(const QString &step) { QMutexLocker l(&m_lock); m_currentStep = step; }
void CUtil::addTotal(qint64 a) { QMutexLocker l(&m_lock); m_total += a; }
void CUtil::addDone(qint64 a) { QMutexLocker l(&m_lock); m_done += a; }
void CUtil::setCounters(qint64 d, qint64 t) { QMutexLocker l(&m_lock); m_done = d; m_total = t; }
bool CUtil::isTestRun() const { return m_job->m_checkState != 2; }
CUtil::Type CUtil::type() const { return Unknown; }
bool CUtil::isStoppedQuick() { return isCanceled(); }
void CUtil::callStopTestHook() {}
bool CUtil::rootsOverlap() const { return false; }
void CUtil::exploreEntry(QList<QFileInfo> *, const QFileInfo &, bool, const QVector<QRegExp> &, const QVector<QRegExp> &) {}
bool CUtil::isAcceptedCompiled(const QFileInfo &, const QVector<QRegExp> &) { return true; }
void CUtil::keepOnlySecuredForMove() {}
