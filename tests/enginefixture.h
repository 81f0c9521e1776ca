#ifndef ENGINEFIXTURE_H
#define ENGINEFIXTURE_H

// Real trees for engine tests: a temporary folder holding a What and a Where
// directory, a folder outside both, a run log, and the snapshot of one job.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cutil.h"
#include "cutilprobe.h"

namespace EngineFixture {

inline QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// Writes a file (making its directory) and gives it a whole-second
// modification time.
inline void writeFile(const QString &path, const QByteArray &content, qint64 mtime)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    f.close();
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1].tv_sec = mtime;
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

inline void setTime(const QString &path, qint64 mtime)
{
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1].tv_sec = mtime;
    times[1].tv_nsec = 0;
    ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

inline QByteArray contentOf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// The modification time in nanoseconds, links not followed; -1 when missing.
inline qint64 mtimeOf(const QString &path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

inline int modeOf(const QString &path)
{
    struct stat st;
    if (::lstat(native(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

inline bool exists(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0;
}

inline bool isLink(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every entry below root, by relative path: its kind, content and time.
// Used to show that a run left a tree as it found it.
inline QMap<QString, QString> treeState(const QString &root)
{
    QMap<QString, QString> state;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat st;
        ::lstat(native(path).constData(), &st);
        QString value = QString::number(st.st_mode, 8) + QLatin1Char(' ')
                        + QString::number(mtimeOf(path));
        if (S_ISREG(st.st_mode))
            value += QLatin1Char(' ') + QString::fromLatin1(contentOf(path).toHex());
        state.insert(path.mid(root.size()), value);
    }
    return state;
}

// The lines that start with prefix.
inline QStringList withPrefix(const QStringList &lines, const QString &prefix)
{
    QStringList out;
    for (const QString &l : lines) {
        if (l.startsWith(prefix))
            out << l;
    }
    return out;
}

// Every copy in progress (the engine's hidden name) below dir, at any depth.
inline QStringList hiddenCopies(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QStringList() << QStringLiteral(".tallowmere-copy*"),
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

// Removes everything below the directory dirFd through descriptors, one
// level at a time, however long its paths grow (QTemporaryDir gives up on
// paths longer than the system takes at once).
inline void removeBelow(int dirFd)
{
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    QList<QByteArray> names;
    while (const struct dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    for (const QByteArray &name : std::as_const(names)) {
        const int sub = ::openat(dirFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0) {
            removeBelow(sub);
            ::close(sub);
            ::unlinkat(dirFd, name.constData(), AT_REMOVEDIR);
        } else {
            ::unlinkat(dirFd, name.constData(), 0);
        }
    }
}

// Empties the directory at path when it goes out of scope.
struct TreeEmptier
{
    QStringList roots;
    ~TreeEmptier()
    {
        for (const QString &root : std::as_const(roots)) {
            const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                removeBelow(fd);
                ::close(fd);
            }
        }
    }
};

// An engine object for a job of type from what to where (a test run
// unless checkState says otherwise), with its log; make() gives a new one.
struct Engine
{
    QTemporaryDir logDir;
    CJobStatic job;
    CLogFile log;
    std::unique_ptr<CUtil> util;

    Engine(const QString &type, const QString &what, const QString &where, int checkState = 1)
    {
        job.m_checkState = checkState;
        job.m_backupType = type;
        job.m_whatToBackup = what;
        job.m_whereToBackup = where;
        // The defaults of a new job.
        job.m_checkBox_UpdatePermissions = false;
        job.m_checkBox_UpdateMissingDirectories = true;
        job.m_checkBox_UpdateMissingfiles = true;
        job.m_checkBox_DeleteDirectories = true;
        job.m_checkBox_DeleteFiles = true;
        job.m_checkBox_Archive = false;
        job.m_checkBox_UpdateOnFileSize = true;
        job.m_checkBox_UpdateOnModifiedDate = true;
        job.m_spinBox_DeltaSecond = 4;
        log.openFile(logDir.filePath("run.log"), QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    CUtil *make()
    {
        util.reset(new CUtil(&job, &log));
        return util.get();
    }
    QStringList lines() const
    {
        QFile f(logDir.filePath("run.log"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            return {};
        QStringList l = QString::fromUtf8(f.readAll()).split('\n');
        if (!l.isEmpty() && l.last().isEmpty())
            l.removeLast();
        return l;
    }
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &l : lines())
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
    // Explores both trees as the job would, then compares them.
    void exploreAndCompare(const QStringList &whereDirs = {}, const QStringList &whereFiles = {})
    {
        CUtil *u = util ? util.get() : make();
        u->explore(u->m_whatList, {QFileInfo(CUtilProbe::whatToBackup(*u))}, job.m_excludeDir,
                   job.m_excludeFiles);
        u->explore(u->m_whereList, {QFileInfo(CUtilProbe::whereToBackup(*u))}, whereDirs, whereFiles);
        CUtilProbe::setCounters(*u, 0, 0); // what follows counts the comparison alone
        u->compare(u->m_whatList, u->m_whereList, u->m_whereOnlyList, u->m_toWhatList, u->m_toWhereList,
                   u->m_toFixList);
    }
};

// A job on a fresh What and Where, with its run log.
struct Job
{
    QTemporaryDir tmp;
    QString what;
    QString where;
    QString outside;
    QString logPath;
    CJobStatic snapshot;
    CLogFile log;
    int linesRead = 0;

    explicit Job(const QString &type, int checkState = 2)
    {
        what = tmp.path() + QStringLiteral("/what");
        where = tmp.path() + QStringLiteral("/where");
        outside = tmp.path() + QStringLiteral("/outside");
        logPath = tmp.path() + QStringLiteral("/run.log");
        QDir().mkpath(what);
        QDir().mkpath(where);
        QDir().mkpath(outside);
        snapshot.m_backupType = type;
        snapshot.m_checkState = checkState;
        snapshot.m_whatToBackup = what;
        snapshot.m_whereToBackup = where;
        snapshot.m_checkBox_UpdateMissingDirectories = true;
        snapshot.m_checkBox_UpdateMissingfiles = true;
        snapshot.m_checkBox_DeleteDirectories = true;
        snapshot.m_checkBox_DeleteFiles = true;
        snapshot.m_checkBox_Archive = false;
        snapshot.m_checkBox_UpdateOnFileSize = true;
        snapshot.m_checkBox_UpdateOnModifiedDate = true;
        snapshot.m_checkBox_UpdatePermissions = false;
        snapshot.m_spinBox_DeltaSecond = 0;
        log.openFile(logPath, QIODevice::WriteOnly | QIODevice::Text);
    }

    // The lines written since the last call.
    QStringList newLines()
    {
        QFile f(logPath);
        f.open(QIODevice::ReadOnly | QIODevice::Text);
        QStringList all = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        const QStringList fresh = all.mid(linesRead);
        linesRead = all.size();
        return fresh;
    }

    // Runs the job with a new engine object; returns the lines it wrote.
    QStringList run(const std::function<void(CUtil &)> &prepare = {})
    {
        CUtil util(&snapshot, &log);
        if (prepare)
            prepare(util);
        util.execute();
        return newLines();
    }
};

// Runs the job in a child process, which the parent kills (SIGKILL) at the
// first stop test where `when` holds (asked in the child, of its engine).
// Whether the child got there and died of the signal.
inline bool killJobWhen(Job &job, const std::function<bool(CUtil &)> &when)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(ready[0]);
        CUtil util(&job.snapshot, &job.log);
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (when(util)) {
                (void)::write(ready[1], "k", 1);
                for (;;)
                    ::pause();
            }
        });
        util.execute();
        ::_exit(3);
    }
    ::close(ready[1]);
    char c = 0;
    const bool signalled = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    return signalled && WIFSIGNALED(status);
}

} // namespace EngineFixture

#endif
