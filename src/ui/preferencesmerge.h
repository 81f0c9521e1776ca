#ifndef PREFERENCESMERGE_H
#define PREFERENCESMERGE_H

#include <QString>
#include <QStringList>

// The settings the preferences file holds, as plain values.
struct PreferencesValues
{
    QString defaultProjectName;
    bool projectsInBundle = false;
    QString language;  // "English", "French", "Czech"; empty: none
    QStringList recentFiles;
    bool logsInBundle = false;
    bool showLog = false;
    QStringList recentLogFiles;
    int priority = 3;

    bool operator==(const PreferencesValues &other) const;
};

// The preferences a window writes when it closes, while other windows may
// have written the file since it read it: each setting this window changed
// (it differs between `read`, what the window had once it read the file, and
// `mine`, what it has now) as this window has it; every other setting as the
// file holds it now (`onDisk`). A recent list changed here keeps this
// window's entries first, then those another window added, up to
// `maxRecent` entries.
PreferencesValues mergedPreferences(const PreferencesValues &read, const PreferencesValues &mine,
                                    const PreferencesValues &onDisk, int maxRecent);

#endif
