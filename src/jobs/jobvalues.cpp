/*
 * Holds two operations on a job's plain values: turning paths read from a file into the form that
 * exists on this machine, and deciding whether two sets of values differ in anything a save keeps.
 */
#include "jobvalues.h"

#include "pathform.h"

JobValues JobValues::shown() const
{
    // Only the two paths change; every other field is copied as it stands.
    JobValues v = *this;
    v.whatToBackup = PathForm::existingForm(whatToBackup);
    v.whereToBackup = PathForm::existingForm(whereToBackup);
    return v;
}

bool JobValues::sameForSaving(const JobValues &first, const JobValues &second)
{
    if (first.checkState != second.checkState)
        return false;
    if (first.type != second.type)
        return false;
    // The types are equal here, so either both are -1 or neither is. Two unknown types still
    // differ when their text differs, for example "Backup" against "Copy".
    if (first.type < 0 && first.typeAsRead != second.typeAsRead)
        return false;
    if (first.whatToBackup != second.whatToBackup)
        return false;
    if (first.whereToBackup != second.whereToBackup)
        return false;

    // Both types are equal by now, so this asks whether the job is a Mirror. Synchro and Clean
    // compare none of these options.
    if (first.type == Mirror || second.type == Mirror) {
        if (first.updatePermissions != second.updatePermissions
            || first.updateMissingDirectories != second.updateMissingDirectories
            || first.updateMissingfiles != second.updateMissingfiles
            || first.deleteDirectories != second.deleteDirectories
            || first.deleteFiles != second.deleteFiles
            || first.archive != second.archive
            || first.updateOnFileSize != second.updateOnFileSize
            || first.updateOnModifiedDate != second.updateOnModifiedDate
            || first.deltaSecond != second.deltaSecond)
            return false;
    }

    if (first.type == Move || second.type == Move) {
        if (first.updatePermissions != second.updatePermissions
            || first.updateOnFileSize != second.updateOnFileSize
            || first.updateOnModifiedDate != second.updateOnModifiedDate
            || first.deltaSecond != second.deltaSecond)
            return false;
    }

    return first.excludeDir == second.excludeDir && first.excludeFiles == second.excludeFiles;
}
