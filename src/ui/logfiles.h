#ifndef LOGFILES_H
#define LOGFILES_H

#include <QString>
#include <QStringList>

// Widget-free rules of the main window's log file operations: the recent log
// list and the choice of log files that may be deleted.

// The most recent logs the menu offers.
constexpr int MaxRecentLogFiles = 5;

// The recent log list after a run or a change on disk: currentLog (an absolute
// path; none when empty) first, then the earlier entries in order without repeats, without the
// placeholder named "null" that stands for a run not yet made, without files
// that no longer exist, cut to MaxRecentLogFiles entries.
QStringList updatedRecentLogFiles(const QStringList &recent, const QString &currentLog);

// The text of recent log entry index (from 0) in the menu: its number as the
// mnemonic, then the file name, with any "&" in it shown as it stands.
QString recentLogMenuText(int index, const QString &path);

// Whether path names the same file as runningLog, through links and
// relative parts. A path that does not exist is compared as it is written.
bool isSameLogFile(const QString &path, const QString &runningLog);

// Whether a chosen file may be deleted as a log: its name ends in ".log".
bool isLogFileName(const QString &path);

// files without every entry that names the same file as log (isSameLogFile);
// *found tells whether there was one.
QStringList withoutLogFile(const QStringList &files, const QString &log, bool *found);

// Removes every file of the list that is a log (isLogFileName), going on
// after a failure. Returns false when a file could not be removed or was
// not a log, which is then left alone.
bool removeLogFiles(const QStringList &files);

#endif
