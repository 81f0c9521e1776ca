/*
 * Applies the main window's log file rules to plain path strings: the recent list is reordered,
 * checked on disk and cut to MaxRecentLogFiles, and files chosen for deletion are compared through
 * comparablePath and removed only when named as logs.
 */
#include "logfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The file name the main window gives its current log before any run.
const QLatin1String PlaceholderLogName("null");

QString comparablePath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // A file that does not exist has no canonical path, so it is compared by its cleaned absolute
    // path instead; "a/../x.log" and "x.log" then still match from the same working directory.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QStringList updatedRecentLogFiles(const QStringList &recent, const QString &currentLog)
{
    QStringList list = recent;
    if (!currentLog.isEmpty()) {
        list.removeAll(currentLog);
        list.prepend(currentLog);
    }
    // removeDuplicates keeps each first occurrence, so the moved current log stays first.
    list.removeDuplicates();

    QStringList kept;
    for (const QString &path : std::as_const(list)) {
        // The cap is checked before the filter, so skipped entries do not take up any of the
        // places.
        if (kept.size() == MaxRecentLogFiles)
            break;
        if (QFileInfo(path).fileName() == PlaceholderLogName || !QFile::exists(path))
            continue;
        kept << path;
    }
    return kept;
}

QString recentLogMenuText(int index, const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // A doubled ampersand is shown as one instead of marking a mnemonic: index 0 with "a&b.log"
    // gives "&1 a&&b.log".
    name.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QStringLiteral("&%1 %2").arg(QString::number(index + 1), name);
}

bool isSameLogFile(const QString &path, const QString &runningLog)
{
    return comparablePath(path) == comparablePath(runningLog);
}

bool isLogFileName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return name.endsWith(QLatin1String(".log"));
}

QStringList withoutLogFile(const QStringList &files, const QString &log, bool *found)
{
    bool seen = false;
    if (log.isEmpty()) {
        if (found)
            *found = false;
        return files;
    }
    QStringList kept;
    for (const QString &path : files) {
        if (isSameLogFile(path, log))
            seen = true;
        else
            kept << path;
    }
    if (found)
        *found = seen;
    return kept;
}

bool removeLogFiles(const QStringList &files)
{
    bool allRemoved = true;
    for (const QString &path : files) {
        if (!isLogFileName(path) || !QFile::remove(path))
            allRemoved = false;
    }
    return allRemoved;
}
