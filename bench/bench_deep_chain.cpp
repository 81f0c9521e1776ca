// Times a chain of nested folders: exploring it alone, then a real Mirror
// of it into an empty Where, each with the peak memory it took (in a child
// process of its own). Both should grow in proportion to the depth.
//
// Usage: bench_deep_chain [levels, default 10000] [explore|mirror|both]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cutil.h"
#include "cutilprobe.h"
#include "deepchain.h"

// Runs work in a child; prints its time and the growth of its peak memory.
template<typename Work>
static void measured(const char *what, int levels, Work work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        struct rusage before;
        ::getrusage(RUSAGE_SELF, &before);
        QElapsedTimer timer;
        timer.start();
        work();
        const qint64 ms = timer.elapsed();
        struct rusage after;
        ::getrusage(RUSAGE_SELF, &after);
        std::printf("%-8s %8d levels %9lld ms %9ld KiB peak growth\n", what, levels, qlonglong(ms),
                    after.ru_maxrss - before.ru_maxrss);
        std::fflush(stdout);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int levels = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    const QByteArray mode = argc > 2 ? QByteArray(argv[2]) : QByteArray("both");
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    const DeepChain::ChainRemover remover{{what, where}};
    if (!DeepChain::makeChain(what, levels) || !QDir().mkpath(where)) {
        std::fprintf(stderr, "cannot make the chain\n");
        return 1;
    }
    auto job = [&](CJobStatic *j, int checkState) {
        j->m_checkState = checkState;
        j->m_backupType = QStringLiteral("Mirror");
        j->m_whatToBackup = what;
        j->m_whereToBackup = where;
        j->m_checkBox_UpdateMissingDirectories = true;
        j->m_checkBox_UpdateMissingfiles = true;
        j->m_checkBox_DeleteDirectories = true;
        j->m_checkBox_DeleteFiles = true;
        j->m_checkBox_UpdateOnFileSize = true;
        j->m_checkBox_UpdateOnModifiedDate = true;
        j->m_spinBox_DeltaSecond = 4;
    };
    if (mode == "explore" || mode == "both") {
        measured("explore", levels, [&] {
            CJobStatic j;
            job(&j, 1);
            CLogFile log;
            CUtil util(&j, &log);
            util.explore(util.m_whatList, {QFileInfo(CUtilProbe::whatToBackup(util))}, {}, {});
            if (util.m_whatList->size() != levels + 1)
                std::printf("explored %lld entries\n", qlonglong(util.m_whatList->size()));
        });
    }
    if (mode == "mirror" || mode == "both") {
        measured("mirror", levels, [&] {
            CJobStatic j;
            job(&j, 2);
            CLogFile log;
            log.openFile(tmp.filePath("run.log"), QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
            CUtil util(&j, &log);
            util.execute();
        });
    }
    return 0;
}
