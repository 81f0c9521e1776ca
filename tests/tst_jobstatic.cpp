/*
 * Checks that CJobStatic takes a detached copy of a job's settings. setJob copies one CJob's check
 * state, type word, paths, option flags, tolerance and exclude lists into plain fields. setJobs
 * fills the holder's m_snapshots list with one new CJobStatic per job, in project order. The tests
 * edit or delete the source jobs after copying to show the copies stay as taken, and use QPointer
 * to show that a second setJobs call, or deleting the holder, destroys the earlier snapshots. Each
 * test owns and deletes the CJob objects it builds.
 */
#include <QtTest>
#include <QApplication>

#include "cjob.h"
#include "cjobstatic.h"
#include "testsupport.h"

class TestJobStatic : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void everyValueCopied();
    void snapshotsInProjectOrder();
    void laterEditsNotSeen();
    void secondRunFreesFirstSnapshots();
    void emptyProject();
};

// Builds a job whose row widgets hold the given values, and the caller must delete it. typeIndex
// selects the combo entry, so in the checks below 0 gives Mirror, 1 Synchro, 2 Clean and 3 Move.
static CJob *makeJob(Qt::CheckState state, int typeIndex, const QString &what, const QString &where)
{
    CJob *job = new CJob;
    job->m_checkBoxeYN->setCheckState(state);
    job->m_comboBoxBackupType->setCurrentIndex(typeIndex);
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    return job;
}

void TestJobStatic::everyValueCopied()
{
    CJob *job = makeJob(Qt::PartiallyChecked, 1, "/data/what", "/data/where");
    // Every flag the opposite of its default, so a missed copy shows.
    job->m_checkBox_UpdatePermissions = true;
    job->m_checkBox_UpdateMissingDirectories = false;
    job->m_checkBox_UpdateMissingfiles = false;
    job->m_checkBox_DeleteDirectories = false;
    job->m_checkBox_DeleteFiles = false;
    job->m_checkBox_Archive = true;
    job->m_checkBox_UpdateOnFileSize = false;
    job->m_checkBox_UpdateOnModifiedDate = false;
    job->m_spinBox_DeltaSecond = 17;
    job->m_excludeDir = QStringList{"tmp", "*.cache"};
    job->m_excludeFiles = QStringList{"*.bak"};

    CJobStatic s;
    s.setJob(job);
    // The check state is stored as the integer of Qt::CheckState (Unchecked 0, PartiallyChecked 1,
    // Checked 2), while the type is stored as the combo box's word rather than its index.
    QCOMPARE(s.m_checkState, 1);
    QCOMPARE(s.m_backupType, QStringLiteral("Synchro"));
    QCOMPARE(s.m_whatToBackup, QStringLiteral("/data/what"));
    QCOMPARE(s.m_whereToBackup, QStringLiteral("/data/where"));
    QCOMPARE(s.m_checkBox_UpdatePermissions, true);
    QCOMPARE(s.m_checkBox_UpdateMissingDirectories, false);
    QCOMPARE(s.m_checkBox_UpdateMissingfiles, false);
    QCOMPARE(s.m_checkBox_DeleteDirectories, false);
    QCOMPARE(s.m_checkBox_DeleteFiles, false);
    QCOMPARE(s.m_checkBox_Archive, true);
    QCOMPARE(s.m_checkBox_UpdateOnFileSize, false);
    QCOMPARE(s.m_checkBox_UpdateOnModifiedDate, false);
    QCOMPARE(s.m_spinBox_DeltaSecond, 17);
    QCOMPARE(s.m_excludeDir, (QStringList{"tmp", "*.cache"}));
    QCOMPARE(s.m_excludeFiles, QStringList{"*.bak"});
    // A single setJob leaves the snapshot list empty; only setJobs fills it.
    QVERIFY(s.m_snapshots->isEmpty());

    // And the defaults the other way round.
    CJob *plain = makeJob(Qt::Checked, 0, "/a", "/b");
    // The same object is reused, so setJob must overwrite every field from the new job; values
    // from the first job, such as its exclude list, must not linger.
    s.setJob(plain);
    QCOMPARE(s.m_checkBox_UpdatePermissions, false);
    QCOMPARE(s.m_checkBox_UpdateMissingDirectories, true);
    QCOMPARE(s.m_checkBox_UpdateMissingfiles, true);
    QCOMPARE(s.m_checkBox_DeleteDirectories, true);
    QCOMPARE(s.m_checkBox_DeleteFiles, true);
    QCOMPARE(s.m_checkBox_Archive, false);
    QCOMPARE(s.m_checkBox_UpdateOnFileSize, true);
    QCOMPARE(s.m_checkBox_UpdateOnModifiedDate, true);
    // 4 is what a fresh job starts with, since the plain job's tolerance was never set.
    QCOMPARE(s.m_spinBox_DeltaSecond, 4);
    QVERIFY(s.m_excludeDir.isEmpty());
    delete job;
    delete plain;
}

void TestJobStatic::snapshotsInProjectOrder()
{
    QVector<CJob *> jobs{makeJob(Qt::Checked, 0, "/w1", "/d1"), makeJob(Qt::Unchecked, 2, "/w2", "/d2"),
                         makeJob(Qt::PartiallyChecked, 3, "/w3", "/d3")};
    CJobStatic holder;
    // setJobs takes a pointer to the vector. The differing check states and types show that the
    // three snapshots come out in the vector's order.
    holder.setJobs(&jobs);
    QCOMPARE(holder.m_snapshots->size(), 3);
    QCOMPARE(holder.m_snapshots->at(0)->m_checkState, 2);
    QCOMPARE(holder.m_snapshots->at(1)->m_checkState, 0);
    QCOMPARE(holder.m_snapshots->at(2)->m_checkState, 1);
    QCOMPARE(holder.m_snapshots->at(0)->m_backupType, QStringLiteral("Mirror"));
    QCOMPARE(holder.m_snapshots->at(1)->m_backupType, QStringLiteral("Clean"));
    QCOMPARE(holder.m_snapshots->at(2)->m_backupType, QStringLiteral("Move"));
    QCOMPARE(holder.m_snapshots->at(1)->m_whatToBackup, QStringLiteral("/w2"));
    QCOMPARE(holder.m_snapshots->at(2)->m_whereToBackup, QStringLiteral("/d3"));
    qDeleteAll(jobs);
}

void TestJobStatic::laterEditsNotSeen()
{
    QVector<CJob *> jobs{makeJob(Qt::Checked, 0, "/before", "/where")};
    jobs[0]->m_excludeFiles = QStringList{"*.a"};
    CJobStatic holder;
    holder.setJobs(&jobs);
    // Edits made after setJobs, to the label, type, check state, exclude list and tolerance; the
    // snapshot read below must still hold the values from before them.
    jobs[0]->m_labelWhatToBackup->setText("/after");
    jobs[0]->m_comboBoxBackupType->setCurrentIndex(1);
    jobs[0]->m_checkBoxeYN->setCheckState(Qt::Unchecked);
    jobs[0]->m_excludeFiles.append("*.b");
    jobs[0]->m_spinBox_DeltaSecond = 99;
    // The snapshot stays owned by the holder; the test only reads it.
    const CJobStatic *s = holder.m_snapshots->at(0);
    QCOMPARE(s->m_whatToBackup, QStringLiteral("/before"));
    QCOMPARE(s->m_backupType, QStringLiteral("Mirror"));
    QCOMPARE(s->m_checkState, 2);
    QCOMPARE(s->m_excludeFiles, QStringList{"*.a"});
    QCOMPARE(s->m_spinBox_DeltaSecond, 4);
    // A job deleted during the run leaves the snapshot intact.
    qDeleteAll(jobs);
    // This is read after the jobs are freed, so the snapshot's strings cannot depend on the job
    // objects.
    QCOMPARE(s->m_whereToBackup, QStringLiteral("/where"));
}

void TestJobStatic::secondRunFreesFirstSnapshots()
{
    QVector<CJob *> jobs{makeJob(Qt::Checked, 0, "/a", "/b"), makeJob(Qt::Checked, 1, "/c", "/d"),
                         makeJob(Qt::Checked, 2, "/e", "/f")};
    CJobStatic holder;
    holder.setJobs(&jobs);
    // A QPointer turns null when its QObject is destroyed, so it records whether the holder freed
    // these first snapshots.
    QList<QPointer<CJobStatic>> first;
    for (CJobStatic *s : *holder.m_snapshots)
        first.append(s);
    QCOMPARE(first.size(), 3);

    // A second setJobs on the same project must replace the list with three fresh snapshots and
    // destroy the three earlier ones, neither appending to them nor keeping them alive.
    holder.setJobs(&jobs);
    QCOMPARE(holder.m_snapshots->size(), 3);
    for (const QPointer<CJobStatic> &p : first)
        QVERIFY(p.isNull());

    // The holder takes its snapshots with it.
    QList<QPointer<CJobStatic>> second;
    {
        // Made on the heap so that its deletion, and what it takes with it, can be seen within
        // this block.
        CJobStatic *h = new CJobStatic;
        h->setJobs(&jobs);
        for (CJobStatic *s : *h->m_snapshots)
            second.append(s);
        // Deleting the holder must destroy every snapshot it made.
        delete h;
    }
    for (const QPointer<CJobStatic> &p : second)
        QVERIFY(p.isNull());
    qDeleteAll(jobs);
}

void TestJobStatic::emptyProject()
{
    QVector<CJob *> one{makeJob(Qt::Checked, 0, "/a", "/b")};
    QVector<CJob *> none;
    CJobStatic holder;
    holder.setJobs(&one);
    // Going from one job to none must clear the list rather than keep the old snapshot.
    holder.setJobs(&none);
    QVERIFY(holder.m_snapshots->isEmpty());
    qDeleteAll(one);
}

QTEST_MAIN(TestJobStatic)
#include "tst_jobstatic.moc"
