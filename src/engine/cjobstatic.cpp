/*
 * Copies a job's settings into plain values so they can be read without its widgets. setJob reads
 * each widget only when its pointer is set, falling back to 0 or an empty string, then copies the
 * option fields and exclude lists. setJobs, in the holder role, deletes the earlier snapshots and
 * builds one new object per job. The destructor frees those snapshots and then the vector.
 */
#include "cjobstatic.h"

#include "cjob.h"

CJobStatic::CJobStatic()
    : QObject(nullptr)
    , m_snapshots(new QVector<CJobStatic *>)
    , m_checkState(0)
    , m_checkBox_UpdatePermissions(false)
    , m_checkBox_UpdateMissingDirectories(false)
    , m_checkBox_UpdateMissingfiles(false)
    , m_checkBox_DeleteDirectories(false)
    , m_checkBox_DeleteFiles(false)
    , m_checkBox_Archive(false)
    , m_checkBox_UpdateOnFileSize(false)
    , m_checkBox_UpdateOnModifiedDate(false)
    , m_spinBox_DeltaSecond(0)
{
}

CJobStatic::~CJobStatic()
{
    // Must run before the vector is deleted, because it reads through m_snapshots to delete each
    // snapshot.
    clearSnapshots();
    delete m_snapshots;
}

void CJobStatic::clearSnapshots()
{
    qDeleteAll(*m_snapshots);
    m_snapshots->clear();
}

void CJobStatic::setJob(const CJob *job)
{
    m_checkState = job->m_checkBoxeYN ? int(job->m_checkBoxeYN->checkState()) : 0;
    m_backupType = job->m_comboBoxBackupType ? job->m_comboBoxBackupType->currentText() : QString();
    m_whatToBackup = job->m_labelWhatToBackup ? job->m_labelWhatToBackup->text() : QString();
    m_whereToBackup = job->m_labelWhereToBackup ? job->m_labelWhereToBackup->text() : QString();
    m_checkBox_UpdatePermissions = job->m_checkBox_UpdatePermissions;
    m_checkBox_UpdateMissingDirectories = job->m_checkBox_UpdateMissingDirectories;
    m_checkBox_UpdateMissingfiles = job->m_checkBox_UpdateMissingfiles;
    m_checkBox_DeleteDirectories = job->m_checkBox_DeleteDirectories;
    m_checkBox_DeleteFiles = job->m_checkBox_DeleteFiles;
    m_checkBox_Archive = job->m_checkBox_Archive;
    m_checkBox_UpdateOnFileSize = job->m_checkBox_UpdateOnFileSize;
    m_checkBox_UpdateOnModifiedDate = job->m_checkBox_UpdateOnModifiedDate;
    m_spinBox_DeltaSecond = job->m_spinBox_DeltaSecond;
    m_excludeDir = job->m_excludeDir;
    m_excludeFiles = job->m_excludeFiles;
}

void CJobStatic::setJobs(const QVector<CJob *> *jobs)
{
    // Cleared first, so a null jobs pointer leaves the holder empty instead of keeping an older
    // run's list.
    clearSnapshots();
    if (!jobs)
        return;
    m_snapshots->reserve(jobs->size());
    for (const CJob *job : *jobs) {
        // Created without a QObject parent; this holder's vector is what deletes it.
        CJobStatic *snapshot = new CJobStatic;
        snapshot->setJob(job);
        m_snapshots->append(snapshot);
    }
}
