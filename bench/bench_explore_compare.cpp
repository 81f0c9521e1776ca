// Times exploring and comparing two trees of growing size, as a Mirror job
// does before it touches the disk. The time per entry should stay nearly flat
// from one size to the next (the comparison is O(N log N)).
//
// Usage: bench_explore_compare [entries of the smallest tree, default 20000]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cutil.h"
#include "cutilprobe.h"

// Spreads `files` files over folders of 100 files each, fifty folders to a parent: file 12345 goes
// to d2/e123/f12345.dat. When changedEvery is above zero, each file whose index it divides holds
// "changed" (7 bytes) instead of "same" (4 bytes), so its size differs from the same file in the
// other tree.
static void makeTree(const QString &root, int files, int changedEvery)
{
    const int perDir = 100;
    for (int i = 0; i < files; ++i) {
        const QString dir = QStringLiteral("%1/d%2/e%3").arg(root).arg(i / (perDir * 50)).arg(i / perDir);
        // A folder is made only with its first file, since the indices reach each folder in order.
        if (i % perDir == 0)
            QDir().mkpath(dir);
        QFile f(QStringLiteral("%1/f%2.dat").arg(dir).arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(changedEvery > 0 && i % changedEvery == 0 ? "changed" : "same");
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int base = argc > 1 ? QByteArray(argv[1]).toInt() : 20000;
    std::printf("%10s %10s %12s %14s\n", "entries", "ms", "us/entry", "queued");
    // Each size is twice the last, three in all: with the default 20000, trees of 20000, 40000 and
    // 80000 files.
    for (int n = base; n <= base * 4; n *= 2) {
        QTemporaryDir tmp;
        const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
        makeTree(what, n, 0);
        // Where differs from What only in files 0, 97, 194 and so on.
        makeTree(where, n, 97);

        CJobStatic job;
        job.m_checkState = 1;
        job.m_backupType = QStringLiteral("Mirror");
        job.m_whatToBackup = what;
        job.m_whereToBackup = where;
        job.m_checkBox_UpdateOnModifiedDate = true;
        job.m_checkBox_UpdateOnFileSize = true;
        job.m_checkBox_UpdatePermissions = true;
        job.m_spinBox_DeltaSecond = 4;
        // None of the generated names (f<i>.dat) match these patterns, so they cost matching time
        // without dropping any entry.
        job.m_excludeFiles = QStringList{"*.tmp", "*.bak", "~*", "Thumbs.db"};
        CLogFile log;
        CUtil util(&job, &log);

        // The timer leaves out making the trees and covers both explorations and the comparison.
        QElapsedTimer timer;
        timer.start();
        util.explore(util.m_whatList, {QFileInfo(CUtilProbe::whatToBackup(util))}, job.m_excludeDir,
                     job.m_excludeFiles);
        util.explore(util.m_whereList, {QFileInfo(CUtilProbe::whereToBackup(util))}, {}, {});
        util.compare(util.m_whatList, util.m_whereList, util.m_whereOnlyList, util.m_toWhatList,
                     util.m_toWhereList, util.m_toFixList);
        const qint64 ms = timer.elapsed();
        const qsizetype entries = util.m_whatList->size() + util.m_whereList->size();
        // qMax keeps the per-entry figure from dividing by zero when nothing was explored; the
        // queued column adds the toWhere and whereOnly lists.
        std::printf("%10lld %10lld %12.2f %14lld\n", qlonglong(entries), qlonglong(ms),
                    1000.0 * ms / qMax<qsizetype>(entries, 1),
                    qlonglong(util.m_toWhereList->size() + util.m_whereOnlyList->size()));
    }
    return 0;
}
