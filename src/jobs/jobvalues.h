#ifndef JOBVALUES_H
#define JOBVALUES_H

#include <QString>
#include <QStringList>

#include <optional>

// Everything a project file keeps of one job, as plain values: what the
// file reader makes of a job element, and what a job holds in its row
// widgets and members. A job made without a file holds these defaults.
struct JobValues
{
    // The four types the type box offers, by index.
    enum Type { Mirror = 0, Synchro = 1, Clean = 2, Move = 3, TypeCount = 4 };

    int checkState = 2;          // Qt::CheckState: 0 skip, 1 test run, 2 run
    int type = Mirror;           // -1 when the file named none of the four
    // The type's text as the file gave it when it named none of the four
    // (none when the element had no attribute).
    std::optional<QString> typeAsRead;
    QString whatToBackup;        // as the file gives it, or as the job shows it
    QString whereToBackup;

    bool updatePermissions = false;
    bool updateMissingDirectories = true;
    bool updateMissingfiles = true;
    bool deleteDirectories = true;
    bool deleteFiles = true;
    bool archive = false;
    bool updateOnFileSize = true;
    bool updateOnModifiedDate = true;
    int deltaSecond = 4;

    QStringList excludeDir;
    QStringList excludeFiles;

    // The values a job shows once filled from these, read from a file: each
    // path in the form that exists on this machine (see PathForm).
    JobValues shown() const;

    // True when the two are the same job for the unsaved-changes test. The
    // options a type does not use count only where one of the two is of a
    // type that uses them: all of them for Mirror; permissions, file size,
    // modified date and tolerance for Move.
    static bool sameForSaving(const JobValues &first, const JobValues &second);
};

#endif
