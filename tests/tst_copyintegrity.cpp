// A copy is the bytes of one moment of its source, or nothing: a source
// written to, grown or cut while it is read drops its copy and leaves the
// destination as it was, a file that grows faster than the copy does not keep
// it going, the directories a copy reads from and writes into stay its own
// however short of descriptors the process is, and a read-only folder is
// writable only while a name is added to it.

#include <QtTest>

#include <sched.h>
#include <sys/resource.h>

#include "copyqueue.h"
#include "cutilprobe.h"
#include "enginefixture.h"
#include "fscopy.h"
#include "fstree.h"
#include "lookpool.h"
#include "processorcount.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;
// Small chunks: a file of a few MiB has many stop tests inside it.
const qint64 testChunk = qint64(64) << 10;

// A file of size bytes that holds "head" at its start and "tail" at its
// end, and nothing on disk between them.
void makeSparseFile(const QString &path, qint64 size)
{
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QVERIFY(::pwrite(fd, "head", 4, 0) == 4);
    QVERIFY(::pwrite(fd, "tail", 4, size - 4) == 4);
    ::close(fd);
    setTime(path, T0);
}

bool appendAt(const QString &path, const QByteArray &bytes, qint64 offset)
{
    const int fd = ::open(native(path).constData(), O_WRONLY);
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), offset) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return ok;
}

qint64 sizeOf(const QString &path)
{
    struct stat st;
    return ::lstat(native(path).constData(), &st) == 0 ? qint64(st.st_size) : -1;
}

} // namespace

class TestCopyIntegrity : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        failOnAnyWarning();
        FsCopy::setChunkSize(testChunk);
    }
    void cleanup()
    {
        FsCopy::setChunkSize(0);
        FsCopy::setUnnamedFilesAllowed(true);
        CopyQueue::setWorkerCount(0);
    }
    void sourceChangedWhileCopied_data();
    void sourceChangedWhileCopied();
    void borrowedDirectoryKept();
    void readOnlyFolderWhileBytesWritten_data();
    void readOnlyFolderWhileBytesWritten();
    void failureCarriesItsError_data();
    void failureCarriesItsError();
    void poolsSizedByAffinity();
};

void TestCopyIntegrity::sourceChangedWhileCopied_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("replace");
    QTest::newRow("written to at its head, new file") << "write" << true << false;
    QTest::newRow("written to at its head, replacement, hidden-name copy") << "write" << false << true;
    QTest::newRow("grown, replacement") << "grow" << true << true;
    QTest::newRow("grown, new file, hidden-name copy") << "grow" << false << false;
    QTest::newRow("cut short, new file") << "cut" << true << false;
    QTest::newRow("sparse, grows at every look") << "grow sparse" << true << false;
    QTest::newRow("sparse, grows at every look, stopped") << "grow sparse, stop" << true << true;
}

// The source is changed between two chunks of its copy. The copy never
// takes its name: the line says the copy failed, and the destination stays
// as it was (absent, or the older whole copy). A file that grows at every
// look is copied up to the size it had when opened, so the copy ends, and a
// stop asked meanwhile is heard. The next run copies the file whole.
void TestCopyIntegrity::sourceChangedWhileCopied()
{
    QFETCH(QString, change);
    QFETCH(bool, unnamed);
    QFETCH(bool, replace);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    Job job(QStringLiteral("Mirror"));
    const QString source = job.what + "/f";
    const QString copy = job.where + "/f";
    const bool sparse = change.startsWith("grow sparse");
    const bool stop = change.endsWith("stop");
    if (sparse)
        makeSparseFile(source, qint64(4) << 20);
    else
        writeFile(source, QByteArray(qint64(2) << 20, 'a'), T0);
    if (replace)
        writeFile(copy, "older whole copy", T0 - 100);

    int inCopy = 0;
    int changes = 0;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            // Before the phase, before the entry, then inside the copy.
            if (util.getCurrentStep() != "Copying" || ++inCopy < 3 || changes >= 50)
                return;
            if (sparse) {
                ++changes;
                QVERIFY(appendAt(source, "more", sizeOf(source) + (qint64(1) << 20)));
                if (stop)
                    util.cancel();
                return;
            }
            if (changes > 0)
                return;
            ++changes;
            if (change == "write")
                QVERIFY(appendAt(source, "EDIT", 0));
            else if (change == "grow")
                QVERIFY(appendAt(source, QByteArray(qint64(1) << 20, 'b'), sizeOf(source)));
            else if (change == "cut")
                QCOMPARE(::truncate(native(source).constData(), qint64(1) << 20), 0);
        });
    });
    const QByteArray log = lines.join('\n').toUtf8();
    QVERIFY2(changes > 0, log);
    // The copy ended within the size seen at open: a few looks, not one per
    // growth.
    QVERIFY2(changes <= 3, qPrintable(QString::number(changes)));
    QVERIFY2(!lines.contains("Copying : " + copy), log);
    QCOMPARE(lines.contains("Error while copying : " + copy), !stop);
    if (replace)
        QCOMPARE(contentOf(copy), QByteArray("older whole copy"));
    else
        QVERIFY2(!exists(copy), log);
    QCOMPARE(hiddenCopies(job.where), QStringList());

    // Nothing changes it any more: the next run copies it whole.
    const QStringList again = job.run();
    QVERIFY2(again.contains("Copying : " + copy), qPrintable(again.join('\n')));
    QCOMPARE(sizeOf(copy), sizeOf(source));
    QVERIFY(contentOf(copy) == contentOf(source));
}

// Under a low descriptor limit a tree keeps only a few directories open. A
// copy looks up its source's directory, then its destination's; that second
// lookup checks the levels above the destination again and closes the
// directories used least lately, the source's among them. The copy still
// reads its own source, from a descriptor of its own.
void TestCopyIntegrity::borrowedDirectoryKept()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    writeFile(root + "/src/f", "SOURCE", T0);
    QVERIFY(QDir().mkpath(root + "/arch/a/b/c"));
    writeFile(root + "/arch/a/b/f", "OTHER", T0);

    struct Limit {
        struct rlimit saved;
        Limit()
        {
            ::getrlimit(RLIMIT_NOFILE, &saved);
            struct rlimit low = saved;
            low.rlim_cur = 64;
            ::setrlimit(RLIMIT_NOFILE, &low);
        }
        ~Limit() { ::setrlimit(RLIMIT_NOFILE, &saved); }
    } limit;
    FsTree tree;
    QVERIFY(tree.open(root));
    QVERIFY(tree.cacheSize() <= 4);
    // The destination's levels are held, then due for a look again.
    QVERIFY(tree.dirFd("arch/a").fd >= 0);
    QVERIFY(tree.dirFd("arch/a/b").fd >= 0);
    QVERIFY(tree.dirFd("arch/a/b/c").fd >= 0);
    tree.recheck();

    const FsCopy::Result result = FsCopy::copyFile(tree, "src/f", tree, "arch/a/b/c/f", false, {}).result;
    QCOMPARE(int(result), int(FsCopy::Result::Done));
    QCOMPARE(contentOf(root + "/arch/a/b/c/f"), QByteArray("SOURCE"));
    QCOMPARE(contentOf(root + "/arch/a/b/f"), QByteArray("OTHER"));
    QCOMPARE(contentOf(root + "/src/f"), QByteArray("SOURCE"));
}

void TestCopyIntegrity::readOnlyFolderWhileBytesWritten_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("unnamed");
    QTest::addColumn<bool>("replace");
    QTest::newRow("Mirror, new file") << "Mirror" << true << false;
    QTest::newRow("Mirror, replacement, hidden-name copy") << "Mirror" << false << true;
    QTest::newRow("Synchro into What, new file, hidden-name copy") << "Synchro" << false << false;
}

// A read-only folder of the user's own takes a large copy: while the copy's
// bytes are written (the stop tests between its chunks) the folder is
// read-only, as the user left it, so a run killed then leaves it so; the
// copy is made all the same and the folder keeps its mode.
void TestCopyIntegrity::readOnlyFolderWhileBytesWritten()
{
    QFETCH(QString, type);
    QFETCH(bool, unnamed);
    QFETCH(bool, replace);
    FsCopy::setUnnamedFilesAllowed(unnamed);
    Job job(type);
    const bool intoWhat = type == "Synchro";
    const QString from = (intoWhat ? job.where : job.what) + "/ro";
    const QString ro = (intoWhat ? job.what : job.where) + "/ro";
    writeFile(from + "/big", QByteArray(qint64(2) << 20, 'n'), T0);
    QVERIFY(QDir().mkpath(ro));
    if (replace)
        writeFile(ro + "/big", "old", T0 - 100);
    // Both read-only: a Mirror gives Where's folder the mode of What's.
    struct Reopen {
        QStringList dirs;
        ~Reopen()
        {
            for (const QString &d : dirs)
                ::chmod(native(d).constData(), 0755);
        }
    } reopen{{from, ro}};
    for (const QString &d : reopen.dirs) {
        setTime(d, T0);
        QVERIFY(::chmod(native(d).constData(), 0555) == 0);
    }

    int inCopy = 0;
    QList<int> modes;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (util.getCurrentStep() == "Copying" && ++inCopy >= 3)
                modes << modeOf(ro);
        });
    });
    const QByteArray log = lines.join('\n').toUtf8();
    QVERIFY2(modes.size() >= 4, log); // many chunks, each with its look
    for (int mode : std::as_const(modes))
        QCOMPARE(QString::number(mode, 8), QStringLiteral("555"));
    QVERIFY2(lines.contains("Copying : " + ro + "/big"), log);
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QCOMPARE(contentOf(ro + "/big"), QByteArray(qint64(2) << 20, 'n'));
    QCOMPARE(modeOf(ro), 0555);
    QCOMPARE(hiddenCopies(ro), QStringList());
}

void TestCopyIntegrity::failureCarriesItsError_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("error"); // -1: none in particular, only not a shortage
    QTest::newRow("a FIFO") << "fifo" << -1;
    QTest::newRow("a missing file") << "missing" << int(ENOENT);
    QTest::newRow("a folder") << "folder" << -1;
}

// A failed copy says why with its result. An error left by an earlier call
// (here descriptors that ran out before it) is never taken for its own: a
// job that took it for a shortage would copy the rest on one thread.
void TestCopyIntegrity::failureCarriesItsError()
{
    QFETCH(QString, source);
    QFETCH(int, error);
    QTemporaryDir from;
    QTemporaryDir to;
    QVERIFY(from.isValid() && to.isValid());
    if (source == "fifo")
        QCOMPARE(::mkfifo(native(from.path() + "/fifo").constData(), 0644), 0);
    if (source == "folder")
        QVERIFY(QDir().mkpath(from.path() + "/folder"));
    const int fromDir = ::open(native(from.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int toDir = ::open(native(to.path()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fromDir >= 0 && toDir >= 0);
    errno = EMFILE;
    const FsCopy::Outcome outcome = FsCopy::copyAt(fromDir, source.toUtf8().constData(), toDir, "copy", false,
                                                   [] { return false; }, -1, false);
    ::close(fromDir);
    ::close(toDir);
    QCOMPARE(int(outcome.result), int(FsCopy::Result::Failed));
    QVERIFY2(!FsTree::outOfDescriptors(outcome.error), qPrintable(QString::number(outcome.error)));
    if (error >= 0)
        QCOMPARE(outcome.error, error);
    QVERIFY(!exists(to.path() + "/copy"));
}

// A process bound to one processor (taskset, a container's CPU set) gets one
// copy thread and no look helper, whatever the machine has.
void TestCopyIntegrity::poolsSizedByAffinity()
{
    cpu_set_t saved;
    QCOMPARE(::sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (first < CPU_SETSIZE && !CPU_ISSET(first, &saved))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    QCOMPARE(::sched_setaffinity(0, sizeof one, &one), 0);
    const int processors = usableProcessorCount();
    const int workers = CopyQueue::workerCount();
    const int helpers = LookPool::helperCount();
    QCOMPARE(::sched_setaffinity(0, sizeof saved, &saved), 0);
    QCOMPARE(processors, 1);
    QCOMPARE(workers, 1);
    QCOMPARE(helpers, 0);
    // Unbound, the same count sizes both.
    QCOMPARE(usableProcessorCount(), CPU_COUNT(&saved));
    QCOMPARE(CopyQueue::workerCount(), qBound(1, CPU_COUNT(&saved), 4));
}

QTEST_GUILESS_MAIN(TestCopyIntegrity)
#include "tst_copyintegrity.moc"
