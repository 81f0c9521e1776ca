#ifndef CJOB_H
#define CJOB_H

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

#include "jobvalues.h"

// One job of the open project and, at the same time, one row of the jobs
// table. The check state, the type and the two paths live only in the row's
// widgets; the options, the tolerance and the exclude lists are plain members.
//
// The job creates its five widgets without parent. Once the jobs table has
// placed them as cell widgets the table owns them and deletes them with their
// row; a row that leaves the view gives them back to the job, without parent
// again. The job keeps them in guarded pointers and its destructor deletes
// only those that still exist. Jobs that leave the project go with deleteLater(),
// so a row removed in the same operation goes first.
class CJob : public QObject
{
    Q_OBJECT
public:
    CJob();
    ~CJob() override;

    // Row widgets (columns 0 to 4 of the jobs table).
    QPointer<QCheckBox> m_checkBoxeYN;        // Qt::Unchecked skip, PartiallyChecked test run, Checked run
    QPointer<QComboBox> m_comboBoxBackupType; // 0 Mirror, 1 Synchro, 2 Clean, 3 Move
    QPointer<QLabel> m_labelWhatToBackup;     // source directory; tool tip shows the path too
    QPointer<QLabel> m_labelWhereToBackup;    // destination directory; tool tip likewise
    QPointer<QLabel> m_labelState;            // "Ready" / "Not ready !", written by the readiness check

    // Options, in the order they are stored in a project file.
    bool m_checkBox_UpdatePermissions;
    bool m_checkBox_UpdateMissingDirectories;
    bool m_checkBox_UpdateMissingfiles;
    bool m_checkBox_DeleteDirectories;
    bool m_checkBox_DeleteFiles;
    bool m_checkBox_Archive;
    bool m_checkBox_UpdateOnFileSize;
    bool m_checkBox_UpdateOnModifiedDate;
    int m_spinBox_DeltaSecond;   // date tolerance in seconds

    QStringList m_excludeDir;    // wildcard patterns of directory names left out
    QStringList m_excludeFiles;  // wildcard patterns of file names left out

    // The type as a project file gave it when it named none of the four
    // (the attribute's text; none when the element had no attribute). While
    // the type box stays empty the job is written back with it unchanged.
    std::optional<QString> m_typeAsRead;

    // The program-wide user filter list (edited on the Job Filters tab,
    // stored in the project file). No job reads it.
    static QStringList m_userFilterList;
    // True only while swapJobs() runs; no job emits typeChanged meanwhile.
    static bool m_swapInProgress;

    // Second half of construction: the type box's items, the initial values
    // and, last, the connection of the type box.
    void initWidgets();

    // The job's values as a project file keeps them; the paths as shown.
    JobValues values() const;
    // Fills the job from the values a project file gave: each path shows in
    // the form that exists here (JobValues::shown()), its tool tip as the
    // file wrote it.
    void setValues(const JobValues &fromFile);

    // True when the two jobs are the same for the unsaved-changes test
    // (JobValues::sameForSaving()).
    static bool isEqual(const CJob *first, const CJob *second);
    // Exchanges every value of the two jobs; the widgets stay where they are.
    static void swapJobs(CJob *a, CJob *b);

signals:
    void typeChanged(int index);

public slots:
    void on_comboBoxBackupType_currentIndexChanged(int index);

private:
    static void copyValues(CJob *to, const CJob *from);
};

#endif
