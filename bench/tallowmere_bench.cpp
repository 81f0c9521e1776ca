// tallowmere-bench: makes reproducible trees and runs one backup job on them
// exactly as the program runs it, so that bench/compare.sh can time the
// engine against other tools on the same trees.
//
//   tallowmere-bench generate DIR --files N --dirs D --size BYTES [--seed S]
//                    [--shape generate|random|chains] [--depth L]
//   tallowmere-bench run TYPE WHAT WHERE [options]
//
// generate makes DIR (which must not exist or be empty) with D nested
// directories and N files of BYTES bytes each, spread over them. Names hold
// blanks and non-ASCII letters; contents come from a seeded generator and
// every modification time is a whole second, so the same arguments give the
// same tree, byte for byte and second for second. The shape of the
// directories:
//   generate  (the default) directory i sits in directory (i - 1) / 6: six
//             wide and a few levels deep; the files go to directories drawn
//             at random, the root among them
//   random    each directory sits in one drawn among those made before it
//             (the root among them), no deeper than level L (default 14);
//             every name holds accented Latin letters
//   chains    chains of L nested directories (default 50) side by side in
//             the root, names as for random
// In the last two the files are dealt out in turn over the D directories.
//
// run builds one job snapshot (CJobStatic) of TYPE (mirror, synchro, clean or
// move) with the options a job of that type takes by default, changed by the
// options given (see usage: the Y/N state, the date tolerance, each of the
// eight option flags, the exclude patterns), hands it to a worker thread
// (CProcess), which runs the job through the engine (CUtil) and writes the
// run log, and waits for the worker's end event. It then prints the wall time
// of the run, the number of entries explored, the copies made (the
// "Copying : " lines of the log, archive copies included), the bytes of the
// files copied between the trees, the error lines of the log and the
// process's peak memory. SIGTERM, SIGINT and SIGHUP stop the run as the
// program's Stop button does (the output then ends with " stopped"). It
// exits with 0 when the run ended, 1 when it could
// not run or its log could not be written (the run then stops), 2 on a usage
// error.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cprocess.h"
#include "customevents.h"
#include "cutil.h"
#include "cutilprobe.h"
#include "fstree.h"
#include "stopsignals.h"

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: tallowmere-bench generate DIR --files N --dirs D --size BYTES [--seed S]\n"
                 "                                 [--shape generate|random|chains] [--depth L]\n"
                 "       shape generate (default): six wide; random: each directory in one made\n"
                 "       before it, at most L deep (default 14); chains: chains of L directories\n"
                 "       (default 50)\n"
                 "       tallowmere-bench run TYPE WHAT WHERE [options]\n"
                 "       TYPE: mirror, synchro, clean or move\n"
                 "run options (each absent one keeps the default of TYPE):\n"
                 "       --state 1|2                 1: test run, only the log (--test: the same)\n"
                 "                                   2: carried out (default)\n"
                 "       --tolerance SECONDS         date tolerance\n"
                 "       --update-permissions 0|1    fix the permissions of Where copies\n"
                 "       --update-dirs 0|1           make missing directories\n"
                 "       --update-files 0|1          copy missing and updated files\n"
                 "       --delete-dirs 0|1           delete Where-only directories (mirror)\n"
                 "       --delete-files 0|1          delete Where-only files (mirror)\n"
                 "       --archive 0|1               archive deleted files first (mirror)\n"
                 "       --by-size 0|1               compare sizes (mirror)\n"
                 "       --by-date 0|1               compare modification dates\n"
                 "       --exclude-dir P, --exclude-file P   exclude patterns, repeatable\n"
                 "       --log FILE                  the run log (default: a temporary file)\n");
    return 2;
}

// ---- generate ---------------------------------------------------------------

// A small generator whose sequence is fixed by its seed on every platform.
struct SplitMix64
{
    quint64 state;
    quint64 next()
    {
        quint64 z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    quint64 below(quint64 n) { return next() % n; }
};

const char *const dirStems[] = {"dir", "Ordner ä", "répertoire", "каталог", "目录 data", "old stuff"};
const char *const fileStems[] = {"file", "report ü", "café menu", "файл", "文件", "notes with spaces"};
const char *const extensions[] = {".txt", ".dat", ".jpg", ".tar.gz", ".odt", ""};
// The random and chains shapes: every name holds an accented Latin letter.
const char *const accentedDirStems[] = {"dossier é", "Bücher", "søknad", "año ñ", "çà et là", "Ångström"};
const char *const accentedFileStems[] = {"résumé", "Übung", "smørbrød", "naïve", "façade", "crème brûlée"};

enum class Shape { Generate, Random, Chains };

bool writeFile(const QByteArray &path, SplitMix64 &rng, qint64 size, qint64 mtime, QByteArray &buffer)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    qint64 left = size;
    while (ok && left > 0) {
        const qint64 chunk = qMin<qint64>(left, buffer.size());
        quint64 *words = reinterpret_cast<quint64 *>(buffer.data());
        for (qint64 i = 0; i < (chunk + 7) / 8; ++i)
            words[i] = rng.next();
        const char *data = buffer.constData();
        qint64 todo = chunk;
        while (todo > 0) {
            const ssize_t n = ::write(fd, data, size_t(todo));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = false;
                break;
            }
            data += n;
            todo -= n;
        }
        left -= chunk;
    }
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    if (ok && ::futimens(fd, times) != 0)
        ok = false;
    if (::close(fd) != 0)
        ok = false;
    return ok;
}

bool setDirTime(const QByteArray &path, qint64 mtime)
{
    struct timespec times[2];
    times[0].tv_sec = mtime;
    times[0].tv_nsec = 0;
    times[1] = times[0];
    return ::utimensat(AT_FDCWD, path.constData(), times, 0) == 0;
}

int generate(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    const QString root = QFileInfo(args.at(0)).absoluteFilePath();
    qint64 files = -1, dirs = -1, size = -1;
    quint64 seed = 1;
    Shape shape = Shape::Generate;
    int depth = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (i + 1 >= args.size())
            return usage();
        bool ok = false;
        const QString &option = args.at(i);
        const QString &value = args.at(++i);
        if (option == QLatin1String("--files")) {
            files = value.toLongLong(&ok);
        } else if (option == QLatin1String("--dirs")) {
            dirs = value.toLongLong(&ok);
        } else if (option == QLatin1String("--size")) {
            size = value.toLongLong(&ok);
        } else if (option == QLatin1String("--seed")) {
            seed = value.toULongLong(&ok);
        } else if (option == QLatin1String("--depth")) {
            depth = value.toInt(&ok);
            ok = ok && depth > 0;
        } else if (option == QLatin1String("--shape")) {
            ok = true;
            if (value == QLatin1String("generate"))
                shape = Shape::Generate;
            else if (value == QLatin1String("random"))
                shape = Shape::Random;
            else if (value == QLatin1String("chains"))
                shape = Shape::Chains;
            else
                ok = false;
        }
        if (!ok)
            return usage();
    }
    if (files < 0 || dirs < 0 || size < 0 || (depth > 0 && shape == Shape::Generate))
        return usage();
    if (depth == 0)
        depth = shape == Shape::Chains ? 50 : 14;

    QDir rootDir(root);
    if (rootDir.exists() && !rootDir.isEmpty(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        std::fprintf(stderr, "tallowmere-bench: %s is not empty\n", qPrintable(root));
        return 1;
    }
    if (!QDir().mkpath(root)) {
        std::fprintf(stderr, "tallowmere-bench: cannot make %s\n", qPrintable(root));
        return 1;
    }

    SplitMix64 rng{seed};
    // Times between 2020-09-13 and three years later, whole seconds.
    const qint64 firstTime = 1600000000;
    const qint64 timeSpan = 3LL * 365 * 24 * 3600;

    // Directory 0 is the root; directory i > 0 sits in one made before it
    // (see the shapes above). A directory's parent always comes first.
    QVector<QString> dirPaths;
    QVector<int> levels; // the root's is 0
    dirPaths.reserve(int(dirs + 1));
    levels.reserve(int(dirs + 1));
    dirPaths.append(root);
    levels.append(0);
    for (qint64 i = 1; i <= dirs; ++i) {
        qint64 parentIndex = 0;
        const char *stem = nullptr;
        switch (shape) {
        case Shape::Generate:
            parentIndex = (i - 1) / 6;
            stem = dirStems[rng.below(6)];
            break;
        case Shape::Random:
            // A draw that would go deeper than the deepest level draws again
            // (the root is always below it).
            do {
                parentIndex = qint64(rng.below(quint64(i)));
            } while (levels.at(int(parentIndex)) >= depth);
            stem = accentedDirStems[rng.below(6)];
            break;
        case Shape::Chains:
            parentIndex = (i - 1) % depth == 0 ? 0 : i - 1;
            stem = accentedDirStems[rng.below(6)];
            break;
        }
        const QString &parent = dirPaths.at(int(parentIndex));
        const QString name = QStringLiteral("%1 %2").arg(QString::fromUtf8(stem)).arg(i);
        const QString path = parent + QLatin1Char('/') + name;
        if (::mkdir(QFile::encodeName(path).constData(), 0755) != 0) {
            std::fprintf(stderr, "tallowmere-bench: cannot make %s\n", qPrintable(path));
            return 1;
        }
        dirPaths.append(path);
        levels.append(levels.at(int(parentIndex)) + 1);
    }

    QByteArray buffer(1 << 20, Qt::Uninitialized);
    qint64 bytes = 0;
    for (qint64 i = 0; i < files; ++i) {
        const bool dealt = shape != Shape::Generate && dirs > 0;
        const QString &dir = dealt ? dirPaths.at(int(1 + i % dirs))
                                   : dirPaths.at(int(rng.below(quint64(dirPaths.size()))));
        const char *const *stems = shape == Shape::Generate ? fileStems : accentedFileStems;
        const QString name = QStringLiteral("%1 %2%3")
                                 .arg(QString::fromUtf8(stems[rng.below(6)]))
                                 .arg(i)
                                 .arg(QString::fromUtf8(extensions[rng.below(6)]));
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + name);
        SplitMix64 content{seed ^ (quint64(i) * 0x2545f4914f6cdd1dULL)};
        if (!writeFile(path, content, size, firstTime + qint64(rng.below(quint64(timeSpan))), buffer)) {
            std::fprintf(stderr, "tallowmere-bench: cannot write %s: %s\n", path.constData(),
                         std::strerror(errno));
            return 1;
        }
        bytes += size;
    }
    // Directory times last, deepest first: writing into a directory changes
    // its time.
    for (qint64 i = dirs; i >= 0; --i)
        setDirTime(QFile::encodeName(dirPaths.at(int(i))), firstTime + qint64(rng.below(quint64(timeSpan))));

    std::printf("generated %s: %lld directories (deepest level %d), %lld files, %lld bytes\n",
                qPrintable(root), qlonglong(dirs), *std::max_element(levels.cbegin(), levels.cend()),
                qlonglong(files), qlonglong(bytes));
    return 0;
}

// ---- run --------------------------------------------------------------------

// The options a job of the given type keeps when it is given that type in the
// Job Options tab: the type's defaults with the states the type fixes.
bool setTypeDefaults(CJobStatic *job, const QString &type)
{
    struct Defaults {
        const char *word;        // the argument
        const char *text;        // the type box's text
        bool permissions, missingDirs, missingFiles, deleteDirs, deleteFiles, archive, size, date;
    };
    static const Defaults table[] = {
        {"mirror", "Mirror", true, true, true, true, true, false, true, true},
        {"synchro", "Synchro", false, true, true, false, false, false, false, true},
        {"clean", "Clean", false, false, false, false, false, false, false, false},
        {"move", "Move", true, true, true, false, false, false, true, true},
    };
    for (const Defaults &d : table) {
        if (type != QLatin1String(d.word))
            continue;
        // No catalogue is loaded here, so the type box would show the
        // English word, which is also what the engine compares with.
        job->m_backupType = QString::fromLatin1(d.text);
        job->m_checkBox_UpdatePermissions = d.permissions;
        job->m_checkBox_UpdateMissingDirectories = d.missingDirs;
        job->m_checkBox_UpdateMissingfiles = d.missingFiles;
        job->m_checkBox_DeleteDirectories = d.deleteDirs;
        job->m_checkBox_DeleteFiles = d.deleteFiles;
        job->m_checkBox_Archive = d.archive;
        job->m_checkBox_UpdateOnFileSize = d.size;
        job->m_checkBox_UpdateOnModifiedDate = d.date;
        job->m_spinBox_DeltaSecond = 0;
        return true;
    }
    return false;
}

// Receives the worker's events, as the main window does, and ends the event
// loop when the run is over.
class EndReceiver : public QObject
{
public:
    bool stopped = false;
    bool ended = false;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == BackupEndEvent || event->type() == BackupStoppedEvent) {
            stopped = event->type() == BackupStoppedEvent;
            ended = true;
            QCoreApplication::quit();
            return true;
        }
        if (event->type() == BackupProgressEvent)
            return true;
        return QObject::event(event);
    }
};

struct LogSummary
{
    qint64 copies = 0;
    qint64 errors = 0;
};

// The copies and errors the log reports.
LogSummary readLog(const QString &path)
{
    LogSummary summary;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return summary;
    QTextStream in(&file);
    const QString copying = CUtil::tr("Copying : ");
    QString line;
    while (in.readLineInto(&line)) {
        if (line.startsWith(copying)) {
            ++summary.copies;
        } else if (line.startsWith(QLatin1String("Error :")) || line.startsWith(QLatin1String("Error while "))
                   || line.startsWith(QLatin1String("Due to the previous error"))) {
            ++summary.errors;
        }
    }
    return summary;
}

// A root argument (FsName::decode's text of its bytes) made absolute.
QString absoluteRoot(const QString &argument)
{
    if (argument.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(argument);
    QByteArray here(4096, '\0');
    if (!::getcwd(here.data(), size_t(here.size())))
        return QDir::cleanPath(argument); // refused by the engine as relative
    return QDir::cleanPath(FsName::decode(here.constData(), qsizetype(std::strlen(here.constData())))
                           + QLatin1Char('/') + argument);
}

int run(const QStringList &args)
{
    if (args.size() < 3)
        return usage();
    auto *job = new CJobStatic;
    if (!setTypeDefaults(job, args.at(0).toLower())) {
        delete job;
        return usage();
    }
    // The directory choosers deliver absolute paths without a trailing "/",
    // in the text FsName::decode makes of their bytes.
    job->m_whatToBackup = absoluteRoot(args.at(1));
    job->m_whereToBackup = absoluteRoot(args.at(2));
    job->m_checkState = Qt::Checked;
    // The option flags, by their switch.
    const QList<QPair<QLatin1String, bool *>> flags = {
        {QLatin1String("--update-permissions"), &job->m_checkBox_UpdatePermissions},
        {QLatin1String("--update-dirs"), &job->m_checkBox_UpdateMissingDirectories},
        {QLatin1String("--update-files"), &job->m_checkBox_UpdateMissingfiles},
        {QLatin1String("--delete-dirs"), &job->m_checkBox_DeleteDirectories},
        {QLatin1String("--delete-files"), &job->m_checkBox_DeleteFiles},
        {QLatin1String("--archive"), &job->m_checkBox_Archive},
        {QLatin1String("--by-size"), &job->m_checkBox_UpdateOnFileSize},
        {QLatin1String("--by-date"), &job->m_checkBox_UpdateOnModifiedDate},
    };
    QString logPath;
    for (int i = 3; i < args.size(); ++i) {
        const QString &option = args.at(i);
        if (option == QLatin1String("--test")) {
            job->m_checkState = Qt::PartiallyChecked;
            continue;
        }
        if (i + 1 >= args.size()) {
            delete job;
            return usage();
        }
        const QString &value = args.at(++i);
        bool ok = true;
        bool known = false;
        for (const auto &flag : flags) {
            if (option != flag.first)
                continue;
            known = true;
            ok = value == QLatin1String("0") || value == QLatin1String("1");
            *flag.second = value == QLatin1String("1");
        }
        if (known) {
            // done
        } else if (option == QLatin1String("--state")) {
            ok = value == QLatin1String("1") || value == QLatin1String("2");
            job->m_checkState = value.toInt();
        } else if (option == QLatin1String("--tolerance")) {
            job->m_spinBox_DeltaSecond = value.toInt(&ok);
            ok = ok && job->m_spinBox_DeltaSecond >= 0;
        } else if (option == QLatin1String("--exclude-dir")) {
            job->m_excludeDir.append(value);
        } else if (option == QLatin1String("--exclude-file")) {
            job->m_excludeFiles.append(value);
        } else if (option == QLatin1String("--log")) {
            logPath = value;
        } else {
            ok = false;
        }
        if (!ok) {
            delete job;
            return usage();
        }
    }

    QTemporaryFile temporaryLog(QDir::tempPath() + QStringLiteral("/tallowmere-bench-XXXXXX.log"));
    if (logPath.isEmpty()) {
        if (!temporaryLog.open()) {
            delete job;
            std::fprintf(stderr, "tallowmere-bench: cannot make a temporary log file\n");
            return 1;
        }
        logPath = temporaryLog.fileName();
        temporaryLog.close();
    }
    CLogFile log;
    if (!log.openFile(logPath, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        delete job;
        std::fprintf(stderr, "tallowmere-bench: cannot write the log %s\n", qPrintable(logPath));
        return 1;
    }

    // The holder owns the snapshot, as the main window's holder does.
    CJobStatic holder;
    holder.m_snapshots->append(job);

    EndReceiver receiver;
    auto *worker = new CProcess(holder.m_snapshots, &log, &receiver);
    // SIGTERM, SIGINT and SIGHUP stop the run as the Stop button does: it
    // ends with its lines, and the folders it opened get their modes back.
    const StopSignals stop([worker] { worker->cancel(); });
    QElapsedTimer timer;
    timer.start();
    if (!worker->startRun()) {
        std::fprintf(stderr, "tallowmere-bench: the backup could not start (no thread could be made)\n");
        delete worker;
        return 1;
    }
    QCoreApplication::exec();
    worker->wait();
    const qint64 nanoseconds = timer.nsecsElapsed();

    // What the engine explored, and the bytes of the files it copied from
    // one tree to the other (in a test run: would have copied).
    qint64 entries = 0;
    qint64 copiedBytes = 0;
    if (CUtil *engine = worker->m_util) {
        entries = engine->m_whatList->size() + engine->m_whereList->size();
        for (const QList<EngineEntry> *list : {engine->m_toWhereList, engine->m_toWhatList}) {
            for (const EngineEntry &entry : *list) {
                if (CUtilProbe::copiedFiles(*engine).contains(entry))
                    copiedBytes += entry.size();
            }
        }
    }
    const bool logFailed = worker->logFailed();
    delete worker;

    const LogSummary summary = readLog(logPath);
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("wall_s=%.3f entries=%lld copies=%lld copied_bytes=%lld errors=%lld peak_rss_kb=%ld%s%s\n",
                nanoseconds / 1e9, qlonglong(entries), qlonglong(summary.copies),
                qlonglong(copiedBytes), qlonglong(summary.errors), usage.ru_maxrss,
                receiver.stopped ? " stopped" : "", logFailed ? " log_failed" : "");
    if (logFailed) {
        std::fprintf(stderr, "tallowmere-bench: the log %s could not be written; the run was stopped\n",
                     qPrintable(logPath));
        return 1;
    }
    return receiver.ended ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The arguments as their bytes: a path that is not UTF-8 is the
    // directory of those bytes.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << FsName::decode(argv[i], qsizetype(std::strlen(argv[i])));
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == QLatin1String("generate"))
        return generate(args);
    if (command == QLatin1String("run"))
        return run(args);
    return usage();
}
