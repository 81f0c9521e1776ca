#ifndef STORAGE_H
#define STORAGE_H

#include <QDateTime>
#include <QDir>
#include <QString>

// Where project files, the preferences file and log files live, and how a
// run's log file is named. Two places exist for each kind of file:
//   Bundle: beside the executable, in "projects" or "log";
//   Home:   in "tallowmere/projects" or "tallowmere/log" under the home folder.
// Asking for a folder creates it. The folder is returned even when it could
// not be made; whoever opens a file there meets and reports the failure.
namespace Storage {

// The folder that holds the program's executable.
QDir applicationDir();

// The folder `leaf` ("projects" or "log") in the chosen place, created if
// missing; absolute, without trailing slash. `home` is the user's home folder
// and `bundle` the executable's folder.
QString storageDirectory(bool inBundle, const QString &leaf, const QString &home,
                         const QString &bundle);

QString projectDirectory(bool inBundle);
QString logDirectory(bool inBundle);

// "tallowmereLog_YYYYMMDD_HHMMSSmm.log" from one reading of the clock; the
// milliseconds are padded to two digits only (5 ms gives "05", 123 gives "123").
QString logFileName(const QDateTime &when);

// `logDir` + "/" + logFileName(when).
QString logFilePath(const QString &logDir, const QDateTime &when);

} // namespace Storage

#endif
