/*
 * Merges three snapshots of the preferences: as this window read them, as it holds them now, and
 * as the file holds them now. Each single setting goes through pick, and the two recent lists go
 * through mergedList. Settings are never mixed within a field. The result takes this window's
 * value only where the window changed it.
 */
#include "preferencesmerge.h"

namespace {

// A setting the window left unchanged takes the file's current value. For example, read 3, mine 3
// and on disk 5 gives 5, while mine 4 gives 4 whatever the disk holds.
template <class T>
T pick(const T &read, const T &mine, const T &onDisk)
{
    return mine == read ? onDisk : mine;
}

// For example, read [a, b], mine [c, a] and on disk [a, b, d] gives [c, a, d]. Here b was dropped
// by this window, and d was added elsewhere.
QStringList mergedList(const QStringList &read, const QStringList &mine, const QStringList &onDisk,
                       int maxRecent)
{
    // An unchanged list is taken from the file as it stands, without cutting it to maxRecent.
    if (mine == read)
        return onDisk;
    QStringList merged = mine;
    for (const QString &path : onDisk) {
        // Entries this window had when it read the file and no longer has
        // were dropped here; only the other window's new ones are added.
        if (!merged.contains(path) && !read.contains(path))
            merged << path;
    }
    // This window's entries come first, so the cut drops the other window's additions before its
    // own.
    return merged.mid(0, maxRecent);
}

} // namespace

bool PreferencesValues::operator==(const PreferencesValues &other) const
{
    return defaultProjectName == other.defaultProjectName && projectsInBundle == other.projectsInBundle
        && language == other.language && recentFiles == other.recentFiles
        && logsInBundle == other.logsInBundle && showLog == other.showLog
        && recentLogFiles == other.recentLogFiles && priority == other.priority;
}

PreferencesValues mergedPreferences(const PreferencesValues &read, const PreferencesValues &mine,
                                    const PreferencesValues &onDisk, int maxRecent)
{
    PreferencesValues merged;
    merged.defaultProjectName = pick(read.defaultProjectName, mine.defaultProjectName, onDisk.defaultProjectName);
    merged.projectsInBundle = pick(read.projectsInBundle, mine.projectsInBundle, onDisk.projectsInBundle);
    merged.language = pick(read.language, mine.language, onDisk.language);
    merged.recentFiles = mergedList(read.recentFiles, mine.recentFiles, onDisk.recentFiles, maxRecent);
    merged.logsInBundle = pick(read.logsInBundle, mine.logsInBundle, onDisk.logsInBundle);
    merged.showLog = pick(read.showLog, mine.showLog, onDisk.showLog);
    merged.recentLogFiles = mergedList(read.recentLogFiles, mine.recentLogFiles, onDisk.recentLogFiles, maxRecent);
    merged.priority = pick(read.priority, mine.priority, onDisk.priority);
    return merged;
}
