/*
 * Holds the pure rules behind the jobs table: a state column width chosen from the row count, and
 * path presence tested with stat. It also recovers on-disk names for paths whose text holds
 * U+FFFD, decides whether a job is ready from its type, normalises a directory picked in a dialog,
 * and maps a 0 to 6 setting onto a thread priority.
 */
#include "jobstablerules.h"

#include <QDir>

#include <dirent.h>
#include <sys/stat.h>

#include "fstree.h"
#include "pathform.h"

namespace JobsTableRules {

int stateColumnWidth(int rows, int currentWidth)
{
    // Widths step down as rows grow: none gives 123, one 107, 8 to 10 give 94, 11 to 100 give 81,
    // and over 100 give 68. From 2 to 7 rows the current width is kept.
    if (rows <= 0)
        return 123;
    if (rows == 1)
        return 107;
    if (rows > 100)
        return 68;
    if (rows > 10)
        return 81;
    if (rows > 7)
        return 94;
    return currentWidth;
}

int stateColumnWidthAfterLoad(int rows, int currentWidth)
{
    if (rows <= 0)
        return currentWidth;
    // The one-row width is applied first, so 2 to 7 rows get 107 rather than whatever the column
    // held. For example, 5 rows gives stateColumnWidth(5, 107), which is 107.
    return stateColumnWidth(rows, stateColumnWidth(1, currentWidth));
}

bool isPathPresent(const QString &path)
{
    struct stat st;
    // Presence only: anything stat reaches counts, whether a file, a directory or another kind of
    // entry.
    return !path.isEmpty() && ::stat(FsName::encode(path).constData(), &st) == 0;
}

QString withNamesOnDisk(const QString &path)
{
    // Returned untouched when the path is relative, holds no U+FFFD, or is already found as
    // written.
    if (!path.startsWith(QLatin1Char('/')) || !path.contains(QChar::ReplacementCharacter) || isPathPresent(path))
        return path;
    QString base; // the levels found so far; empty for "/"
    for (const QString &name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString level = base + QLatin1Char('/') + name;
        // A level is kept as written when it holds no U+FFFD or already exists.
        if (!name.contains(QChar::ReplacementCharacter) || isPathPresent(level)) {
            base = level;
            continue;
        }
        DIR *dir = ::opendir(base.isEmpty() ? "/" : FsName::encode(base).constData());
        if (!dir)
            return path;
        QString found;
        int matches = 0;
        while (const struct dirent *e = ::readdir(dir)) {
            const QByteArray bytes(e->d_name);
            // Entries are compared by their lossy decoding. Only a single match is accepted, and
            // its result text comes from FsName::decode of the entry's bytes.
            if (QFile::decodeName(bytes) == name) {
                ++matches;
                found = FsName::decode(bytes);
            }
        }
        ::closedir(dir);
        if (matches != 1)
            return path; // missing, or not told apart by its text
        base += QLatin1Char('/') + found;
    }
    return base.isEmpty() ? QStringLiteral("/") : base;
}

bool isJobReady(int typeIndex, bool whatPresent, bool wherePresent)
{
    // A job without one of the four types (an empty type box) is never
    // ready: nobody can tell what it would do.
    if (typeIndex < 0 || typeIndex > 3)
        return false;
    // Clean (2) needs no source, only the destination. For example, (2, false, true) is ready,
    // while (0, false, true) is not.
    const bool clean = typeIndex == 2;
    if (!clean && !whatPresent)
        return false;
    return wherePresent;
}

bool isJobReady(int typeIndex, const QString &what, const QString &where)
{
    // For Clean, the source path is not even tested.
    return isJobReady(typeIndex, typeIndex != 2 && isPathPresent(what), isPathPresent(where));
}

QString chosenDirectory(const QString &answer, const QString &old)
{
    QString result;
    // An empty answer keeps the old path. That path still has its trailing slash trimmed below.
    if (answer.isEmpty()) {
        result = old;
    } else {
        result = withNamesOnDisk(PathForm::existingForm(answer));
    }
    // Drops one trailing slash but keeps the root whole: "/a/b/" becomes "/a/b", and "/" stays
    // "/".
    if (result.size() > 1 && result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

QThread::Priority workerPriority(int value)
{
    switch (value) {
    case 0: return QThread::IdlePriority;
    case 1: return QThread::LowestPriority;
    case 2: return QThread::LowPriority;
    case 3: return QThread::NormalPriority;
    case 4: return QThread::HighPriority;
    case 5: return QThread::HighestPriority;
    case 6: return QThread::TimeCriticalPriority;
    // Any value outside 0 to 6 falls back to normal priority.
    default: return QThread::NormalPriority;
    }
}

} // namespace JobsTableRules
