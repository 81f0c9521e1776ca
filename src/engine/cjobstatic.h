#ifndef CJOBSTATIC_H
#define CJOBSTATIC_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

class CJob;

// A plain copy of one job, taken in the GUI thread before a run, so that the
// worker thread reads values only and never touches a job's row widgets.
//
// The same class is also the holder of a run's snapshots: the main window
// keeps one instance whose m_snapshots it rebuilds at the start of every run.
// The holder owns the vector and every snapshot in it; a snapshot's own
// vector stays empty.
class CJobStatic : public QObject
{
    Q_OBJECT
public:
    CJobStatic();
    ~CJobStatic() override;

    // Takes one snapshot of the job into this object. GUI thread only: it
    // reads the job's widgets.
    void setJob(const CJob *job);
    // Holder role: deletes the previous snapshots, then takes one new
    // snapshot per job, in vector order, whatever the job's check state.
    // Only while no worker reads the snapshots.
    void setJobs(const QVector<CJob *> *jobs);

    QVector<CJobStatic *> *m_snapshots;

    int m_checkState;       // 0 skipped, 1 test run, 2 carried out
    QString m_backupType;   // the type box's (translated) text
    QString m_whatToBackup;
    QString m_whereToBackup;
    bool m_checkBox_UpdatePermissions;
    bool m_checkBox_UpdateMissingDirectories;
    bool m_checkBox_UpdateMissingfiles;
    bool m_checkBox_DeleteDirectories;
    bool m_checkBox_DeleteFiles;
    bool m_checkBox_Archive;
    bool m_checkBox_UpdateOnFileSize;
    bool m_checkBox_UpdateOnModifiedDate;
    int m_spinBox_DeltaSecond;
    QStringList m_excludeDir;
    QStringList m_excludeFiles;

private:
    void clearSnapshots();
};

#endif
