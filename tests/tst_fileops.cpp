// The engine's file operations on real trees: copying, replacing, archiving,
// removing, fixing permissions and directories, test runs, and what a job
// refuses to do (write through links, copy what is not a regular file,
// overwrite what it did not compare, remove from What what Where lacks).
//
// This program also runs as an unprivileged user (see tst_fileops.cmake);
// the cases that need such a user skip themselves when run as root.

#include <QtTest>

#include <csignal>
#include <sys/wait.h>

#include "copyqueue.h"
#include "cutilprobe.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "testsupport.h"

#include <pwd.h>

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000; // whole seconds
const QString archiveName = QStringLiteral("Archive_2024_06_07_14H_05'_09");

bool isRoot()
{
    return ::geteuid() == 0;
}

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { CopyQueue::setWorkerCount(0); }

    void testRunMirrorWithArchive();
    void testRunCopy();
    void archiving();
    void archiveLevelNotADirectory_data();
    void archiveLevelNotADirectory();
    void updateReplacesContent_data();
    void updateReplacesContent();
    void failedUpdateKeepsOldContent_data();
    void failedUpdateKeepsOldContent();
    void existingUnpairedDestinationKept();
    void moveRule_data();
    void moveRule();
    void moveWithFailedCopy();
    void cleanWithExcludedFile();
    void linkToDirectoryInWhat();
    void fixPermissionsDropsRoot();
    void fixDirectoriesWalksAncestors();
    void parallelCopiesKeepTheLog();
    void logFailureStopsCopies_data();
    void logFailureStopsCopies();
    void stopInMiddleOfCopy_data();
    void stopInMiddleOfCopy();
    void modificationTimesKept();
    void linkInsideWhereNotWrittenThrough_data();
    void linkInsideWhereNotWrittenThrough();
    void fifoInWhatDoesNotHang_data();
    void fifoInWhatDoesNotHang();
    void readOnlyWhatDirectory();
    void readOnlyDirectoryChanges_data();
    void readOnlyDirectoryChanges();
    void killedRunLeavesReadOnlyDirectory_data();
    void killedRunLeavesReadOnlyDirectory();
    void emptyListsDoNothing();
    void archiveDirectoriesTakeTheirModes_data();
    void archiveDirectoriesTakeTheirModes();
    void archiveFolderNameTaken_data();
    void archiveFolderNameTaken();
    void fileWithSeveralNames_data();
    void fileWithSeveralNames();
    void treeSetsNothingOnAFileWithSeveralNames();
    void treeCallCarriesItsError_data();
    void treeCallCarriesItsError();
    void staleShortageClosesNoHeldFolder_data();
    void staleShortageClosesNoHeldFolder();
    void linkOfAnotherUser_data();
    void linkOfAnotherUser();
};

void TestFileOps::initTestCase()
{
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
}

void TestFileOps::cleanupTestCase()
{
    EngineClock::setSource({});
}

// A test run of a Mirror job that archives: the lines a real run would
// write, in order, and not one change on disk.
void TestFileOps::testRunMirrorWithArchive()
{
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_Archive = true;
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.where + "/x/f.txt", "abc", T0);
    const auto whatBefore = treeState(job.what);
    const auto whereBefore = treeState(job.where);

    const QStringList lines = job.run();
    const QString archive = job.where + "/_._Archives/" + archiveName;
    QCOMPARE(lines, QStringList()
                        << "Creating : " + archive
                        << "Creating : " + archive + "/x"
                        << "Copying : " + archive + "/x/f.txt"
                        << "Archiving : " + job.where + "/x/f.txt"
                        << "Deleting : " + job.where + "/x/f.txt"
                        << "Deleting : " + job.where + "/x"
                        << "Fixing permissions : " + job.where);
    QCOMPARE(treeState(job.what), whatBefore);
    QCOMPARE(treeState(job.where), whereBefore);
}

// A test run's copy: the lines of success, nothing written, progress counted.
void TestFileOps::testRunCopy()
{
    Job job(QStringLiteral("Mirror"), 1);
    writeFile(job.what + "/new.txt", "12345", T0);
    QDir().mkpath(job.what + "/d");
    writeFile(job.what + "/d/g.txt", "xy", T0);
    const auto whereBefore = treeState(job.where);

    CUtil util(&job.snapshot, &job.log);
    QList<EngineEntry> list{QFileInfo(job.what + "/new.txt"), QFileInfo(job.what + "/d"),
                          QFileInfo(job.what + "/d/g.txt")};
    util.copyEntries(&list, job.what, job.where);
    QCOMPARE(job.newLines(), QStringList()
                                 << "Copying : " + job.where + "/new.txt"
                                 << "Fixing permissions : " + job.where + "/new.txt"
                                 << "Creating : " + job.where + "/d"
                                 << "Fixing permissions : " + job.where + "/d"
                                 << "Copying : " + job.where + "/d/g.txt"
                                 << "Fixing permissions : " + job.where + "/d/g.txt");
    QCOMPARE(treeState(job.where), whereBefore);
    qint64 done = 0, total = 0;
    util.progressCounters(&done, &total);
    QCOMPARE(done, qint64(7));
}

// Archiving a file directly in Where and one below a/b when the archive
// folder already holds a (made for a/x.txt, archived first); earlier
// archives are never touched.
void TestFileOps::archiving()
{
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    const QString archive = job.where + "/_._Archives/" + archiveName;
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.where + "/top.txt", "top", T0 + 1);
    writeFile(job.where + "/a/b/f.txt", "deep", T0 + 2);
    writeFile(job.where + "/a/x.txt", "beside", T0 + 3);
    writeFile(job.where + "/_._Archives/Archive_old/old.txt", "old", T0);
    writeFile(job.where + "/_._Archives/loose.txt", "loose", T0);

    const QStringList lines = job.run();
    QCOMPARE(lines.mid(0, 16), QStringList()
                                   << "Creating : " + archive
                                   << "Copying : " + archive + "/top.txt"
                                   << "Archiving : " + job.where + "/top.txt"
                                   << "Deleting : " + job.where + "/top.txt"
                                   << "Creating : " + archive
                                   << "Creating : " + archive + "/a"
                                   << "Copying : " + archive + "/a/x.txt"
                                   << "Archiving : " + job.where + "/a/x.txt"
                                   << "Deleting : " + job.where + "/a/x.txt"
                                   << "Creating : " + archive
                                   << "Creating : " + archive + "/a/b"
                                   << "Copying : " + archive + "/a/b/f.txt"
                                   << "Archiving : " + job.where + "/a/b/f.txt"
                                   << "Deleting : " + job.where + "/a/b/f.txt"
                                   << "Deleting : " + job.where + "/a/b"
                                   << "Deleting : " + job.where + "/a");
    QCOMPARE(contentOf(archive + "/top.txt"), QByteArray("top"));
    QCOMPARE(contentOf(archive + "/a/x.txt"), QByteArray("beside"));
    QCOMPARE(contentOf(archive + "/a/b/f.txt"), QByteArray("deep"));
    QCOMPARE(mtimeOf(archive + "/a/b/f.txt"), (T0 + 2) * 1000000000);
    QVERIFY(!exists(job.where + "/top.txt"));
    QVERIFY(!exists(job.where + "/a"));
    QCOMPARE(contentOf(job.where + "/_._Archives/Archive_old/old.txt"), QByteArray("old"));
    QCOMPARE(contentOf(job.where + "/_._Archives/loose.txt"), QByteArray("loose"));
    for (const QString &l : lines) {
        QVERIFY2(!l.contains("Archive_old") && !l.contains("loose.txt"), qPrintable(l));
    }
}

// Every archive level must be a real directory, or the file stays in Where
// and nothing is written outside it. A level inside the job's own archive
// folder can only be put in the way while the job runs: it is, once that
// folder exists (z.txt, archived first, makes it).
void TestFileOps::archiveLevelNotADirectory_data()
{
    QTest::addColumn<QString>("blocked");  // relative to Where
    QTest::addColumn<bool>("asLink");      // a link to the outside folder, else a file
    QTest::addColumn<QString>("errorPath"); // relative to Where
    const QString archive = "/_._Archives/" + archiveName;
    QTest::newRow("file at a level") << archive + "/a" << false << archive + "/a";
    QTest::newRow("link at a level") << archive + "/a" << true << archive + "/a";
    QTest::newRow("archives folder is a link") << "/_._Archives" << true << archive;
    QTest::newRow("archives folder is a file") << "/_._Archives" << false << archive;
}

void TestFileOps::archiveLevelNotADirectory()
{
    QFETCH(QString, blocked);
    QFETCH(bool, asLink);
    QFETCH(QString, errorPath);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.where + "/a/f.txt", "precious", T0);
    const QString blocker = job.where + blocked;
    const QString folder = blocker.left(blocker.lastIndexOf('/'));
    auto block = [&] {
        if (asLink)
            QVERIFY(QFile::link(job.outside, blocker));
        else
            writeFile(blocker, "in the way", T0);
    };
    const bool duringRun = folder != job.where;
    if (duringRun)
        writeFile(job.where + "/z.txt", "first", T0);
    else
        block();

    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (duringRun && exists(folder) && !exists(blocker))
                block();
        });
    });
    QVERIFY(exists(blocker));
    QVERIFY2(lines.contains("Error while creating : " + job.where + errorPath), qPrintable(lines.join('\n')));
    QVERIFY(lines.contains("Due to the previous error, the following file has not been deleted : "
                           + job.where + "/a/f.txt"));
    QVERIFY(!lines.contains("Deleting : " + job.where + "/a/f.txt"));
    QCOMPARE(contentOf(job.where + "/a/f.txt"), QByteArray("precious"));
    QVERIFY(QDir(job.outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
}

// An updated file is replaced whole: new content, its source's time, no
// temporary file left; a link in Where is replaced, never written through.
void TestFileOps::updateReplacesContent_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("regular file") << "file";
    QTest::newRow("read-only file") << "readonly";
    QTest::newRow("link to a file outside") << "link";
}

void TestFileOps::updateReplacesContent()
{
    QFETCH(QString, kind);
    Job job(QStringLiteral("Mirror"));
    writeFile(job.what + "/f.txt", "new content", T0 + 100);
    const QString target = job.where + "/f.txt";
    if (kind == "link") {
        writeFile(job.outside + "/target.txt", "outside", T0);
        QVERIFY(QFile::link(job.outside + "/target.txt", target));
    } else {
        writeFile(target, "old", T0);
        if (kind == "readonly")
            QVERIFY(::chmod(native(target).constData(), 0444) == 0);
    }
    QVERIFY(::chmod(native(job.what + "/f.txt").constData(), 0640) == 0);

    const QStringList lines = job.run();
    QVERIFY(lines.contains("Copying : " + target));
    QVERIFY(!isLink(target));
    QCOMPARE(contentOf(target), QByteArray("new content"));
    QCOMPARE(mtimeOf(target), mtimeOf(job.what + "/f.txt"));
    QCOMPARE(modeOf(target), 0640);
    QCOMPARE(hiddenCopies(job.where), QStringList());
    if (kind == "link") {
        QCOMPARE(contentOf(job.outside + "/target.txt"), QByteArray("outside"));
        QCOMPARE(mtimeOf(job.outside + "/target.txt"), T0 * 1000000000);
    }
}

// A copy that fails leaves the old file as it was.
void TestFileOps::failedUpdateKeepsOldContent_data()
{
    QTest::addColumn<bool>("unreadable"); // else the source vanishes before its copy
    QTest::newRow("source vanished") << false;
    QTest::newRow("source unreadable") << true;
}

void TestFileOps::failedUpdateKeepsOldContent()
{
    QFETCH(bool, unreadable);
    if (unreadable && isRoot())
        QSKIP("root reads every file; run as an unprivileged user");
    Job job(QStringLiteral("Mirror"));
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.what + "/f.txt", "new content", T0 + 100);
    writeFile(job.where + "/f.txt", "old", T0);
    if (unreadable)
        QVERIFY(::chmod(native(job.what + "/f.txt").constData(), 0) == 0);

    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (!unreadable && util.getCurrentStep() == "Copying")
                QFile::remove(job.what + "/f.txt");
        });
    });
    QVERIFY(lines.contains("Error while copying : " + job.where + "/f.txt"));
    QCOMPARE(contentOf(job.where + "/f.txt"), QByteArray("old"));
    QCOMPARE(mtimeOf(job.where + "/f.txt"), T0 * 1000000000);
    QCOMPARE(hiddenCopies(job.where), QStringList());
}

// A destination that appears after the comparison (or that another name
// stands for, on a case-insensitive volume) was not compared: it stays.
void TestFileOps::existingUnpairedDestinationKept()
{
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/new.txt", "older copy in What", T0);
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (util.getCurrentStep() == "Copying" && !exists(job.where + "/new.txt"))
                writeFile(job.where + "/new.txt", "newer, made meanwhile", T0 + 500);
        });
    });
    QVERIFY(lines.contains("Error while copying : " + job.where + "/new.txt"));
    QCOMPARE(contentOf(job.where + "/new.txt"), QByteArray("newer, made meanwhile"));
    // And Move keeps its file.
    QCOMPARE(contentOf(job.what + "/new.txt"), QByteArray("older copy in What"));
    QVERIFY(lines.contains("Due to the previous error, the following file has not been deleted : "
                           + job.what + "/new.txt"));
}

// Move removes a What file only when Where is known to hold its content.
void TestFileOps::moveRule_data()
{
    QTest::addColumn<QString>("twin");     // none, same, newer, older, bigger, link
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("copyFiles");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<QString>("dirPattern");
    QTest::addColumn<bool>("removed");

    QTest::newRow("copied") << "none" << true << true << 2 << "" << true;
    QTest::newRow("copied in a test run") << "none" << true << true << 1 << "" << true;
    QTest::newRow("older twin, updated") << "older" << true << true << 2 << "" << true;
    QTest::newRow("same size and date") << "same" << true << true << 2 << "" << true;
    QTest::newRow("same size and date, dates not compared") << "same" << false << true << 2 << "" << true;
    QTest::newRow("older twin, dates not compared") << "older" << false << true << 2 << "" << false;
    QTest::newRow("newer twin") << "newer" << true << true << 2 << "" << false;
    QTest::newRow("sizes differ") << "bigger" << true << true << 2 << "" << false;
    QTest::newRow("copy option off") << "none" << true << false << 2 << "" << false;
    QTest::newRow("twin is a link to the What file") << "link" << true << true << 2 << "" << false;
    QTest::newRow("nothing compared") << "same" << true << true << 2 << "where" << false;
}

void TestFileOps::moveRule()
{
    QFETCH(QString, twin);
    QFETCH(bool, byDate);
    QFETCH(bool, copyFiles);
    QFETCH(int, checkState);
    QFETCH(QString, dirPattern);
    QFETCH(bool, removed);

    Job job(QStringLiteral("Move"), checkState);
    job.snapshot.m_checkBox_UpdateOnModifiedDate = byDate;
    job.snapshot.m_checkBox_UpdateMissingfiles = copyFiles;
    job.snapshot.m_spinBox_DeltaSecond = 4;
    if (!dirPattern.isEmpty())
        job.snapshot.m_excludeDir = QStringList{dirPattern};
    const QString file = job.what + "/f.txt";
    writeFile(file, "content", T0);
    const QString w = job.where + "/f.txt";
    if (twin == "same")
        writeFile(w, "content", T0 + 3);
    else if (twin == "newer")
        writeFile(w, "content", T0 + 100);
    else if (twin == "older")
        writeFile(w, "content", T0 - 100);
    else if (twin == "bigger")
        writeFile(w, "content, longer", T0);
    else if (twin == "link")
        QVERIFY(QFile::link(file, w));

    const QStringList lines = job.run();
    const QString kept =
        "Due to the previous error, the following file has not been deleted : " + file;
    QCOMPARE(lines.contains("Deleting : " + file), removed);
    QCOMPARE(lines.contains(kept), !removed);
    QCOMPARE(exists(file), !removed || checkState != 2);
    if (removed && checkState == 2)
        QCOMPARE(contentOf(w), QByteArray("content"));
    if (twin == "link")
        QCOMPARE(contentOf(file), QByteArray("content"));
}

// A Move job in which one file cannot be copied (a FIFO): it stays, with the
// directory that holds it; everything else goes; What itself stays.
void TestFileOps::moveWithFailedCopy()
{
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/a/ok.txt", "ok", T0);
    writeFile(job.what + "/top.txt", "top", T0);
    QDir().mkpath(job.what + "/e");
    QVERIFY(::mkfifo(native(job.what + "/a/pipe").constData(), 0644) == 0);

    const QStringList lines = job.run();
    QVERIFY(lines.contains("Error while copying : " + job.where + "/a/pipe"));
    QVERIFY(lines.contains("Due to the previous error, the following file has not been deleted : "
                           + job.what + "/a/pipe"));
    QVERIFY(lines.contains("Error while deleting : " + job.what + "/a"));
    QVERIFY(lines.contains("Deleting : " + job.what + "/e"));
    QVERIFY(exists(job.what + "/a/pipe"));
    QVERIFY(!exists(job.what + "/a/ok.txt"));
    QVERIFY(!exists(job.what + "/top.txt"));
    QVERIFY(!exists(job.what + "/e"));
    QVERIFY(QFileInfo(job.what).isDir());
    QCOMPARE(contentOf(job.where + "/a/ok.txt"), QByteArray("ok"));
    QCOMPARE(contentOf(job.where + "/top.txt"), QByteArray("top"));
    QVERIFY(!exists(job.where + "/a/pipe"));
}

// Clean: an excluded file survives with its directory; a link to a directory
// is not followed and stays; Where itself stays.
void TestFileOps::cleanWithExcludedFile()
{
    Job job(QStringLiteral("Clean"));
    job.snapshot.m_excludeFiles = QStringList{"*.TMP"};
    writeFile(job.where + "/d/keep.tmp", "keep", T0);
    writeFile(job.where + "/d/x.txt", "x", T0);
    writeFile(job.where + "/y.txt", "y", T0);
    writeFile(job.outside + "/o.txt", "outside", T0);
    QVERIFY(QFile::link(job.outside, job.where + "/L"));

    const QStringList lines = job.run();
    QVERIFY(lines.contains("Error while deleting : " + job.where + "/d"));
    QVERIFY(lines.contains("Deleting : " + job.where + "/d/x.txt"));
    QVERIFY(lines.contains("Deleting : " + job.where + "/y.txt"));
    QVERIFY(lines.contains("Error while deleting : " + job.where + "/L"));
    QCOMPARE(contentOf(job.where + "/d/keep.tmp"), QByteArray("keep"));
    QVERIFY(!exists(job.where + "/d/x.txt"));
    QVERIFY(!exists(job.where + "/y.txt"));
    QVERIFY(isLink(job.where + "/L"));
    QCOMPARE(contentOf(job.outside + "/o.txt"), QByteArray("outside"));
    QVERIFY(QFileInfo(job.where).isDir());
}

// A link to a directory in What is not a regular file: not copied.
void TestFileOps::linkToDirectoryInWhat()
{
    Job job(QStringLiteral("Mirror"));
    writeFile(job.outside + "/o.txt", "outside", T0);
    QVERIFY(QFile::link(job.outside, job.what + "/L"));
    writeFile(job.what + "/f.txt", "f", T0);

    const QStringList lines = job.run();
    QVERIFY(lines.contains("Error while copying : " + job.where + "/L"));
    QVERIFY(!exists(job.where + "/L"));
    QCOMPARE(contentOf(job.where + "/f.txt"), QByteArray("f"));
}

void TestFileOps::fixPermissionsDropsRoot()
{
    Job job(QStringLiteral("Mirror"));
    writeFile(job.what + "/f", "f", T0);
    writeFile(job.where + "/f", "f", T0);
    QVERIFY(::chmod(native(job.what + "/f").constData(), 0600) == 0);
    QVERIFY(::chmod(native(job.where + "/f").constData(), 0644) == 0);

    CUtil util(&job.snapshot, &job.log);
    QList<EngineEntry> list{QFileInfo(job.what), QFileInfo(job.what + "/f")};
    util.fixPermissions(&list);
    QCOMPARE(job.newLines(), QStringList{"Fixing permissions : " + job.where + "/f"});
    QCOMPARE(modeOf(job.where + "/f"), 0600);
    qint64 done = 0, total = 0;
    util.progressCounters(&done, &total);
    QCOMPARE(total, qint64(1));
    QCOMPARE(done, qint64(100));
}

// Given only a/b (and c, whose twin is missing), the walk adds a and What;
// twins are handled deepest first and get their What directory's time and
// permissions.
void TestFileOps::fixDirectoriesWalksAncestors()
{
    Job job(QStringLiteral("Mirror"));
    QDir().mkpath(job.what + "/a/b");
    QDir().mkpath(job.what + "/c");
    QDir().mkpath(job.where + "/a/b");
    QVERIFY(::chmod(native(job.what + "/a/b").constData(), 0750) == 0);
    QVERIFY(::chmod(native(job.what + "/a").constData(), 0705) == 0);
    setTime(job.what + "/a/b", T0);
    setTime(job.what + "/a", T0 + 1);
    setTime(job.what, T0 + 2);

    CUtil util(&job.snapshot, &job.log);
    util.fixDirectories(QStringList{job.what + "/a/b", job.what + "/c"}, job.what, job.where);
    QCOMPARE(job.newLines(), QStringList()
                                 << "Fixing permissions : " + job.where + "/a/b"
                                 << "Fixing permissions : " + job.where + "/a"
                                 << "Fixing permissions : " + job.where);
    qint64 done = 0, total = 0;
    util.progressCounters(&done, &total);
    QCOMPARE(total, qint64(4 + 400));
    QCOMPARE(done, qint64(400));
    QCOMPARE(modeOf(job.where + "/a/b"), 0750);
    QCOMPARE(modeOf(job.where + "/a"), 0705);
    QCOMPARE(mtimeOf(job.where + "/a/b"), T0 * 1000000000);
    QCOMPARE(mtimeOf(job.where + "/a"), (T0 + 1) * 1000000000);
    QCOMPARE(mtimeOf(job.where), (T0 + 2) * 1000000000);
    QVERIFY(!exists(job.where + "/c"));
}

// Copies made on several threads write the log that one thread writes, line
// for line and in the same order, on a tree where many things fail, and
// leave the same tree behind.
void TestFileOps::parallelCopiesKeepTheLog()
{
    Job job(QStringLiteral("Mirror"));
    const QString where2 = job.tmp.path() + "/where2";
    for (int d = 0; d < 5; ++d) {
        for (int f = 0; f < 40; ++f) {
            const QString path = job.what + QString("/d%1/f%2.txt").arg(d).arg(f);
            writeFile(path, QByteArray::number(d * 100 + f), T0 + f);
            // Unreadable to anyone but root.
            if (f % 7 == 3)
                QVERIFY(::chmod(native(path).constData(), 0) == 0);
        }
    }
    QVERIFY(::mkfifo(native(job.what + "/d1/pipe").constData(), 0644) == 0);
    QVERIFY(::symlink("nowhere", native(job.what + "/d2/dangling").constData()) == 0);
    writeFile(job.what + "/d3/big", QByteArray(3 << 20, 'b'), T0); // copied by the job's thread
    writeFile(job.what + "/d4/kind", "a file here, a folder there", T0);
    writeFile(job.what + "/closed/inside.txt", "beyond reach unless root", T0);
    QVERIFY(::chmod(native(job.what + "/closed").constData(), 0) == 0);
    for (const QString &w : {job.where, where2}) {
        writeFile(w + "/d0/f5.txt", "older", T0 - 100);
        writeFile(w + "/d4/kind/x", "x", T0);
        setTime(w + "/d4/kind", T0);
        writeFile(w + "/gone/old.txt", "old", T0);
    }

    auto run = [&](const QString &where, int workers) {
        CopyQueue::setWorkerCount(workers);
        job.snapshot.m_whereToBackup = where;
        QStringList lines = job.run();
        lines.replaceInStrings(where, "<where>");
        return lines;
    };
    const QStringList one = run(job.where, 1);
    const QStringList four = run(where2, 4);
    QVERIFY(::chmod(native(job.what + "/closed").constData(), 0755) == 0);

    QVERIFY(withPrefix(one, "Copying : ").size() >= 160);
    QVERIFY(withPrefix(one, "Error while copying : ").size() >= 3);
    if (!isRoot()) {
        QCOMPARE(withPrefix(one, "Error while copying : ").size(), 3 + 5 * 6);
        QCOMPARE(withPrefix(one, "Error while exploring : "), QStringList{"Error while exploring : " + job.what + "/closed"});
    }
    QCOMPARE(four, one);
    const QMap<QString, QString> a = treeState(job.where), b = treeState(where2);
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        QCOMPARE(it.key() + " " + b.value(it.key()), it.key() + " " + it.value());
    QCOMPARE(b.keys(), a.keys());
    QCOMPARE(hiddenCopies(where2), QStringList());
}

// A log line that cannot be written stops the copies: besides the file of
// that line, only those already named by a copy thread (at most the copies
// handed over at once) may still be made, and no later one.
// The copies made by the job's own thread, and on four copy threads.
static void addWorkerRows()
{
    QTest::addColumn<int>("workers");
    QTest::newRow("one thread") << 1;
    QTest::newRow("four copy threads") << 4;
}

void TestFileOps::logFailureStopsCopies_data()
{
    addWorkerRows();
}

void TestFileOps::logFailureStopsCopies()
{
    QFETCH(int, workers);
    CopyQueue::setWorkerCount(workers);
    Job job(QStringLiteral("Mirror"));
    const int files = 3 * CopyQueue::window;
    for (int i = 0; i < files; ++i)
        writeFile(job.what + QString("/d/f%1.txt").arg(i, 3, 10, QChar('0')), "data", T0);
    int copyLines = 0;
    job.log.setWriteFailureHook([&](const QString &line) {
        return line.startsWith("Copying : ") && ++copyLines == 10;
    });
    const QStringList lines = job.run();
    job.log.setWriteFailureHook({});
    QVERIFY(job.log.hasFailed());
    QCOMPARE(withPrefix(lines, "Copying : ").size(), 9);
    const int copied = QDir(job.where + "/d").entryList(QDir::Files).size();
    QVERIFY(copied >= 10);
    QVERIFY(copied <= (workers > 1 ? 9 + CopyQueue::window : 10));
    QCOMPARE(hiddenCopies(job.where), QStringList());
}

// A stop in the middle of the copy: later entries are neither made nor
// copied, every copy made is in the log, and a Move job removes nothing.
// Beyond the files already copied when the stop came, only those a copy
// thread had started may still be finished: at most one per thread.
void TestFileOps::stopInMiddleOfCopy_data()
{
    addWorkerRows();
}

void TestFileOps::stopInMiddleOfCopy()
{
    QFETCH(int, workers);
    CopyQueue::setWorkerCount(workers);
    Job job(QStringLiteral("Move"));
    const int files = 40;
    for (int i = 1; i <= files; ++i)
        writeFile(job.what + QString("/f%1.txt").arg(i), "data", T0);
    QDir().mkpath(job.what + "/z");

    int copiedAtStop = -1;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (copiedAtStop < 0 && util.getCurrentStep() == "Copying"
                && !QDir(job.where).entryList(QDir::Files).isEmpty()) {
                util.cancel();
                // What was copied by now; the copy threads go on with the
                // files they had started only.
                copiedAtStop = QDir(job.where).entryList(QDir::Files).size();
            }
        });
    });
    QVERIFY(copiedAtStop > 0);
    const int copied = QDir(job.where).entryList(QDir::Files).size();
    QVERIFY(copied >= copiedAtStop);
    QVERIFY(copied <= copiedAtStop + (workers > 1 ? workers : 0));
    QVERIFY(copied < files);
    QCOMPARE(withPrefix(lines, "Copying : ").size(), copied);
    QCOMPARE(withPrefix(lines, "Fixing permissions : ").filter(QRegularExpression("\\.txt$")).size(), copied);
    // The folder, listed anywhere among the files, is made only when it
    // came before the stop, and then with its lines.
    QCOMPARE(withPrefix(lines, "Creating : ").size(), QFileInfo::exists(job.where + "/z") ? 1 : 0);
    QCOMPARE(withPrefix(lines, "Deleting : "), QStringList());
    QCOMPARE(QDir(job.what).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), files + 1);
    QCOMPARE(hiddenCopies(job.where), QStringList());
}

// Copies keep their source's modification time, so a second Mirror run
// copies nothing and Synchro copies nothing back.
void TestFileOps::modificationTimesKept()
{
    {
        Job job(QStringLiteral("Mirror"));
        writeFile(job.what + "/a.txt", "a", T0);
        writeFile(job.what + "/d/b.txt", "b", T0 + 7);
        QDir().mkpath(job.what + "/empty");
        setTime(job.what + "/empty", T0 + 9);
        QCOMPARE(withPrefix(job.run(), "Copying : ").size(), 2);
        QCOMPARE(mtimeOf(job.where + "/a.txt"), mtimeOf(job.what + "/a.txt"));
        QCOMPARE(mtimeOf(job.where + "/d/b.txt"), mtimeOf(job.what + "/d/b.txt"));
        QCOMPARE(mtimeOf(job.where + "/empty"), mtimeOf(job.what + "/empty"));
        QCOMPARE(withPrefix(job.run(), "Copying : "), QStringList());
    }
    {
        Job job(QStringLiteral("Synchro"));
        writeFile(job.what + "/a.txt", "a", T0);
        writeFile(job.where + "/b.txt", "b", T0 + 7);
        QCOMPARE(withPrefix(job.run(), "Copying : ").size(), 2);
        QCOMPARE(mtimeOf(job.what + "/b.txt"), mtimeOf(job.where + "/b.txt"));
        QCOMPARE(withPrefix(job.run(), "Copying : "), QStringList());
    }
}

// A What directory whose Where twin is a link (or a file): nothing is made,
// copied or given permissions through it.
void TestFileOps::linkInsideWhereNotWrittenThrough_data()
{
    QTest::addColumn<bool>("twinIsLink"); // else a file
    QTest::newRow("twin is a link") << true;
    QTest::newRow("twin is a file") << false;
}

void TestFileOps::linkInsideWhereNotWrittenThrough()
{
    QFETCH(bool, twinIsLink);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = true;
    job.snapshot.m_checkBox_DeleteFiles = false;
    job.snapshot.m_checkBox_DeleteDirectories = false;
    writeFile(job.what + "/d/f.txt", "f", T0);
    writeFile(job.what + "/d/e/g.txt", "g", T0);
    if (twinIsLink)
        QVERIFY(QFile::link(job.outside, job.where + "/d"));
    else
        writeFile(job.where + "/d", "a file", T0);
    // A file whose Where twin is a link to a file outside with other
    // permissions: the permissions are not set through the link.
    writeFile(job.what + "/p.txt", "p", T0);
    writeFile(job.outside + "/p.txt", "p", T0);
    QVERIFY(::chmod(native(job.what + "/p.txt").constData(), 0600) == 0);
    QVERIFY(::chmod(native(job.outside + "/p.txt").constData(), 0644) == 0);
    QVERIFY(QFile::link(job.outside + "/p.txt", job.where + "/p.txt"));

    QStringList lines = job.run();
    QVERIFY(lines.contains("Error while copying : " + job.where + "/d/f.txt"));
    QVERIFY(lines.contains("Error while creating : " + job.where + "/d/e"));
    QVERIFY(lines.contains("Error while copying : " + job.where + "/d/e/g.txt"));
    QVERIFY(lines.contains("Error while fixing permissions : " + job.where + "/p.txt"));
    QStringList outsideNow = QDir(job.outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QCOMPARE(outsideNow, QStringList{"p.txt"});
    QCOMPARE(modeOf(job.outside + "/p.txt"), 0644);
    if (!twinIsLink)
        QCOMPARE(contentOf(job.where + "/d"), QByteArray("a file"));
    // A Move job over the same trees keeps the files it could not copy.
    job.snapshot.m_backupType = "Move";
    lines = job.run();
    QVERIFY(exists(job.what + "/d/f.txt"));
    QVERIFY(exists(job.what + "/d/e/g.txt"));
    QCOMPARE(QDir(job.outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"p.txt"});
}

// A FIFO would block the copy for ever: it is refused, in a real run and in
// a test run alike, and the job goes on.
void TestFileOps::fifoInWhatDoesNotHang_data()
{
    QTest::addColumn<int>("checkState");
    QTest::newRow("real run") << 2;
    QTest::newRow("test run") << 1;
}

void TestFileOps::fifoInWhatDoesNotHang()
{
    QFETCH(int, checkState);
    Job job(QStringLiteral("Mirror"), checkState);
    QVERIFY(::mkfifo(native(job.what + "/pipe").constData(), 0644) == 0);
    writeFile(job.what + "/z.txt", "z", T0);

    const QStringList lines = job.run();
    QVERIFY(lines.contains("Error while copying : " + job.where + "/pipe"));
    QVERIFY(lines.contains("Copying : " + job.where + "/z.txt"));
    QVERIFY(!exists(job.where + "/pipe"));
    QCOMPARE(exists(job.where + "/z.txt"), checkState == 2);
}

// A read-only What directory: its Where twin ends read-only too, and its
// files are copied into it on the first run and on later ones.
void TestFileOps::readOnlyWhatDirectory()
{
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = true;
    writeFile(job.what + "/ro/f.txt", "f", T0);
    writeFile(job.what + "/ro/sub/g.txt", "g", T0);
    QVERIFY(::chmod(native(job.what + "/ro/sub").constData(), 0555) == 0);
    QVERIFY(::chmod(native(job.what + "/ro").constData(), 0555) == 0);

    QStringList lines = job.run();
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QCOMPARE(contentOf(job.where + "/ro/f.txt"), QByteArray("f"));
    QCOMPARE(contentOf(job.where + "/ro/sub/g.txt"), QByteArray("g"));
    QCOMPARE(modeOf(job.where + "/ro"), 0555);
    QCOMPARE(modeOf(job.where + "/ro/sub"), 0555);

    QVERIFY(::chmod(native(job.what + "/ro").constData(), 0755) == 0);
    writeFile(job.what + "/ro/h.txt", "h", T0);
    QVERIFY(::chmod(native(job.what + "/ro").constData(), 0555) == 0);
    lines = job.run();
    QCOMPARE(withPrefix(lines, "Error"), QStringList());
    QCOMPARE(contentOf(job.where + "/ro/h.txt"), QByteArray("h"));
    QCOMPARE(modeOf(job.where + "/ro"), 0555);

    // Let the temporary folders go.
    for (const QString &d : {job.what + "/ro/sub", job.what + "/ro", job.where + "/ro/sub", job.where + "/ro"})
        ::chmod(native(d).constData(), 0755);
}

void TestFileOps::readOnlyDirectoryChanges_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Mirror removes a Where-only file")
        << "Mirror"
        << QStringList{"Deleting : <where>/ro/old", "Copying : <where>/ro/new", "Fixing permissions : <where>/ro/new",
                       "Fixing permissions : <where>/ro", "Fixing permissions : <where>"};
    QTest::newRow("Synchro copies into both")
        << "Synchro"
        << QStringList{"Copying : <where>/ro/new", "Fixing permissions : <where>/ro/new",
                       "Copying : <what>/ro/old", "Fixing permissions : <what>/ro/old"};
    QTest::newRow("Move removes from What")
        << "Move"
        << QStringList{"Copying : <where>/ro/new", "Fixing permissions : <where>/ro/new",
                       "Deleting : <what>/ro/new", "Deleting : <what>/ro"};
}

// Read-only folders of the user's own (one in each tree) take removals as
// they take copies, the test run names exactly what the real run does, and
// each folder has its mode back at the end.
void TestFileOps::readOnlyDirectoryChanges()
{
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    Job job(type, 1);
    writeFile(job.what + "/ro/new", "new", T0);
    writeFile(job.where + "/ro/old", "old", T0);
    const QStringList folders{job.what + "/ro", job.where + "/ro"};
    for (const QString &ro : folders) {
        setTime(ro, T0);
        QVERIFY(::chmod(native(ro).constData(), 0555) == 0);
    }
    struct Reopen {
        QStringList dirs;
        ~Reopen()
        {
            for (const QString &d : dirs)
                ::chmod(native(d).constData(), 0755);
        }
    } reopen{folders};
    QStringList relative;
    const QStringList testRun = job.run();
    for (QString l : testRun)
        relative << l.replace(job.where, "<where>").replace(job.what, "<what>");
    QCOMPARE(relative.join('\n'), expected.join('\n'));

    job.snapshot.m_checkState = 2;
    QCOMPARE(job.run(), testRun);
    for (const QString &ro : folders)
        QCOMPARE(modeOf(ro), exists(ro) ? 0555 : -1);
    if (type == "Mirror")
        QVERIFY(!exists(job.where + "/ro/old"));
    if (type == "Synchro")
        QCOMPARE(contentOf(job.what + "/ro/old"), QByteArray("old"));
    QCOMPARE(contentOf(job.where + "/ro/new"), QByteArray("new"));
    QCOMPARE(exists(job.what + "/ro"), type != "Move");
}

void TestFileOps::killedRunLeavesReadOnlyDirectory_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("workers");
    QTest::newRow("Synchro, into What") << "Synchro" << 1;
    QTest::newRow("Mirror, into Where, copy threads") << "Mirror" << 4;
}

// A run killed (SIGKILL) between two copies into a read-only folder leaves
// the folder read-only, as the user left it.
void TestFileOps::killedRunLeavesReadOnlyDirectory()
{
    QFETCH(QString, type);
    QFETCH(int, workers);
    CopyQueue::setWorkerCount(workers);
    Job job(type);
    // Synchro copies Where's files into What's read-only folder; Mirror
    // What's files into Where's.
    const bool intoWhat = type == "Synchro";
    const QString from = intoWhat ? job.where : job.what;
    const QString ro = (intoWhat ? job.what : job.where) + "/ro";
    QDir().mkpath(ro);
    QDir().mkpath(from + "/ro");
    // More files than the copy threads take at once: the kill comes
    // between two of them.
    const int files = 2 * CopyQueue::window + 20;
    for (int i = 0; i < files; ++i)
        writeFile(from + QString("/ro/f%1").arg(i, 3, 10, QChar('0')), "f", T0);
    setTime(from + "/ro", T0);
    setTime(ro, T0);
    QVERIFY(::chmod(native(ro).constData(), 0555) == 0);
    struct Reopen {
        QString dir;
        ~Reopen() { ::chmod(native(dir).constData(), 0755); }
    } reopen{ro};

    // Once the first file is in, before the next.
    QVERIFY(killJobWhen(job, [&](CUtil &util) {
        return util.getCurrentStep() == "Copying" && !QDir(ro).entryList(QDir::Files).isEmpty();
    }));
    QCOMPARE(modeOf(ro), 0555);
    const int copied = QDir(ro).entryList(QDir::Files).size();
    QVERIFY(copied > 0 && copied < files);
}

void TestFileOps::emptyListsDoNothing()
{
    Job job(QStringLiteral("Mirror"));
    CUtil util(&job.snapshot, &job.log);
    QList<EngineEntry> empty;
    util.copyEntries(&empty, job.what, job.where);
    util.removeOrArchive(&empty);
    util.removeAll(&empty);
    util.removeEntries(&empty);
    util.fixPermissions(&empty);
    util.fixDirectories(QStringList(), job.what, job.where);
    QCOMPARE(job.newLines(), QStringList());
    qint64 done = -1, total = -1;
    util.progressCounters(&done, &total);
    QCOMPARE(done, qint64(0));
    QCOMPARE(total, qint64(0));
}

// An archive directory gets the mode of the Where directory it stands for,
// and stays private while files go in: a folder only its owner may open
// does not become one anybody may read in the archive.
void TestFileOps::archiveDirectoriesTakeTheirModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("private") << 0700;
    QTest::newRow("group") << 0750;
    QTest::newRow("open") << 0755;
}

void TestFileOps::archiveDirectoriesTakeTheirModes()
{
    QFETCH(int, mode);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.where + "/folder/diary", "dear diary", T0);
    writeFile(job.where + "/folder/inner/notes", "notes", T0);
    QVERIFY(::chmod(native(job.where + "/folder").constData(), mode_t(mode)) == 0);
    QVERIFY(::chmod(native(job.where + "/folder/inner").constData(), mode_t(mode)) == 0);
    QVERIFY(::chmod(native(job.where).constData(), 0751) == 0);
    const QString archives = job.where + "/_._Archives";
    const QString archive = archives + "/" + archiveName;

    // While files go in (until the last of Where's folder is deleted),
    // every archive directory that exists is private.
    QStringList seen;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (!exists(job.where + "/folder"))
                return;
            for (const QString &dir : {archives, archive, archive + "/folder", archive + "/folder/inner"}) {
                if (exists(dir) && modeOf(dir) != 0700)
                    seen << QString("%1 %2").arg(dir).arg(modeOf(dir), 0, 8);
            }
        });
    });
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join('\n')));
    QVERIFY(lines.contains("Archiving : " + job.where + "/folder/diary"));
    QCOMPARE(contentOf(archive + "/folder/inner/notes"), QByteArray("notes"));
    QCOMPARE(modeOf(archive + "/folder"), mode);
    QCOMPARE(modeOf(archive + "/folder/inner"), mode);
    QCOMPARE(modeOf(archive), 0751);
    QCOMPARE(modeOf(archives), 0751);
    QVERIFY(!exists(job.where + "/folder"));
}

// A second job that starts in the same second as an earlier one (whose
// archive folder has its name) archives into a folder of its own, "_2",
// then "_3"; what has the name is never written into. A test run names the
// folder the real run takes.
void TestFileOps::archiveFolderNameTaken_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("an earlier job's folder") << "folder";
    QTest::newRow("a file") << "file";
    QTest::newRow("a link") << "link";
}

void TestFileOps::archiveFolderNameTaken()
{
    QFETCH(QString, kind);
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_Archive = true;
    const QString archive = job.where + "/_._Archives/" + archiveName;
    writeFile(job.what + "/keep.txt", "same", T0);
    writeFile(job.where + "/keep.txt", "same", T0);
    writeFile(job.where + "/d/f.txt", "second", T0);
    if (kind == "folder")
        writeFile(archive + "/d/f.txt", "first", T0);
    else if (kind == "file")
        writeFile(archive, "first", T0);
    else
        QVERIFY(QDir().mkpath(job.where + "/_._Archives") && QFile::link(job.outside, archive));
    const auto before = treeState(job.where + "/_._Archives");

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QVERIFY2(lines.contains("Copying : " + archive + "_2/d/f.txt"), qPrintable(lines.join('\n')));
    QCOMPARE(contentOf(archive + "_2/d/f.txt"), QByteArray("second"));
    QVERIFY(!exists(job.where + "/d/f.txt"));
    auto after = treeState(job.where + "/_._Archives");
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(after.value(it.key()), it.value());
    QVERIFY(QDir(job.outside).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    writeFile(job.where + "/d/f.txt", "third", T0);
    const QStringList third = job.run();
    QVERIFY2(third.contains("Copying : " + archive + "_3/d/f.txt"), qPrintable(third.join('\n')));
    QCOMPARE(contentOf(archive + "_3/d/f.txt"), QByteArray("third"));
    QCOMPARE(contentOf(archive + "_2/d/f.txt"), QByteArray("second"));
}

// A Where file whose permissions differ from its What twin's while it has
// another name (a hard link) gets a copy of its own: a mode set on it would
// show under the other name too, wherever that lies. When the run itself
// removes the other name first, the mode is simply set. A test run says
// what the real run does.
void TestFileOps::fileWithSeveralNames_data()
{
    QTest::addColumn<bool>("otherNameInWhere"); // Where-only, so removed by the run
    QTest::newRow("other name outside Where") << false;
    QTest::newRow("other name removed by the run") << true;
}

void TestFileOps::fileWithSeveralNames()
{
    QFETCH(bool, otherNameInWhere);
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    writeFile(job.what + "/u/f", "same", T0);
    QVERIFY(::chmod(native(job.what + "/u/f").constData(), 0644) == 0);
    const QString other = otherNameInWhere ? job.where + "/other" : job.outside + "/s";
    writeFile(other, "same", T0);
    QVERIFY(::chmod(native(other).constData(), 0600) == 0);
    QDir().mkpath(job.where + "/u");
    QVERIFY(::link(native(other).constData(), native(job.where + "/u/f").constData()) == 0);

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QVERIFY2(lines.contains("Fixing permissions : " + job.where + "/u/f"), qPrintable(lines.join('\n')));
    QCOMPARE(lines.contains("Copying : " + job.where + "/u/f"), !otherNameInWhere);
    QCOMPARE(modeOf(job.where + "/u/f"), 0644);
    QCOMPARE(contentOf(job.where + "/u/f"), QByteArray("same"));
    if (otherNameInWhere) {
        QVERIFY(!exists(other));
    } else {
        QCOMPARE(modeOf(other), 0600);
        QCOMPARE(contentOf(other), QByteArray("same"));
        struct stat st;
        QVERIFY(::stat(native(other).constData(), &st) == 0);
        QCOMPARE(int(st.st_nlink), 1);
    }
}

// Below the job, the held tree itself refuses a mode or a time for a file
// with another name, and still sets them on a directory (whose ".." and
// "." count as names too).
void TestFileOps::treeSetsNothingOnAFileWithSeveralNames()
{
    Job job(QStringLiteral("Mirror"));
    writeFile(job.outside + "/s", "theirs", T0);
    QVERIFY(::chmod(native(job.outside + "/s").constData(), 0600) == 0);
    QVERIFY(::link(native(job.outside + "/s").constData(), native(job.where + "/f").constData()) == 0);
    QDir().mkpath(job.where + "/d/e");
    FsTree tree;
    QVERIFY(tree.open(job.where));

    const FsResult mode = tree.setMode("f", 0666);
    QVERIFY(!mode);
    QCOMPARE(mode.error, EMLINK);
    const struct timespec later = {T0 + 50, 0};
    const FsResult time = tree.setModificationTime("f", later);
    QVERIFY(!time);
    QCOMPARE(time.error, EMLINK);
    QCOMPARE(modeOf(job.outside + "/s"), 0600);
    QCOMPARE(mtimeOf(job.outside + "/s"), T0 * 1000000000);

    QVERIFY(tree.setMode("d", 0750));
    QVERIFY(tree.setModificationTime("d", later));
    QCOMPARE(modeOf(job.where + "/d"), 0750);
    QCOMPARE(mtimeOf(job.where + "/d"), (T0 + 50) * 1000000000);
}

// Every call of the held tree hands back its own error with its result,
// whatever errno held before it: the job decides from it (a missing entry
// or one behind a link, a name taken, a folder it may not change, a
// shortage of descriptors that makes it copy on one thread), never from a
// value an earlier call left. 0: the call fails without an error of its own.
void TestFileOps::treeCallCarriesItsError_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("rel");
    QTest::addColumn<int>("stale");
    QTest::addColumn<int>("error");
    QTest::newRow("look at a missing entry") << "stat" << QByteArray("none") << int(EACCES) << int(ENOENT);
    QTest::newRow("look below a missing folder") << "stat" << QByteArray("none/f") << int(EMFILE) << int(ENOENT);
    QTest::newRow("look below a link") << "stat" << QByteArray("dirlink/f") << int(ENOENT) << int(ELOOP);
    QTest::newRow("look below a file") << "stat" << QByteArray("file/f") << int(ENOENT) << int(ENOTDIR);
    QTest::newRow("folder missing") << "dirFd" << QByteArray("none") << int(EMFILE) << int(ENOENT);
    QTest::newRow("folder behind a link") << "dirFd" << QByteArray("dirlink") << int(ENOENT) << int(ELOOP);
    QTest::newRow("own folder missing") << "ownParentFd" << QByteArray("none/f") << int(EMFILE) << int(ENOENT);
    QTest::newRow("make a taken name") << "makeDir" << QByteArray("dir") << int(ENOENT) << int(EEXIST);
    QTest::newRow("make in a missing folder") << "makeDir" << QByteArray("none/d") << int(EEXIST) << int(ENOENT);
    QTest::newRow("remove a missing file") << "removeFile" << QByteArray("none") << int(EACCES) << int(ENOENT);
    QTest::newRow("remove a folder that holds one")
        << "removeDir" << QByteArray("full") << int(EACCES) << int(ENOTEMPTY);
    QTest::newRow("remove in a read-only folder")
        << "removeFile" << QByteArray("ro/f") << int(ENOENT) << int(EACCES);
    QTest::newRow("move a link") << "moveFile" << QByteArray("link") << int(EXDEV) << int(EINVAL);
    QTest::newRow("mode of a link") << "setMode" << QByteArray("link") << int(EMFILE) << int(ELOOP);
    QTest::newRow("mode of a missing file") << "setMode" << QByteArray("none") << int(EMFILE) << int(ENOENT);
    QTest::newRow("time of a link") << "setModificationTime" << QByteArray("link") << int(EMFILE) << int(ELOOP);
    QTest::newRow("group of a link") << "setGroup" << QByteArray("link") << int(EMFILE) << int(ELOOP);
    QTest::newRow("read a FIFO") << "openRead" << QByteArray("fifo") << int(EMFILE) << 0;
    QTest::newRow("read a folder") << "openRead" << QByteArray("dir") << int(EMFILE) << 0;
    QTest::newRow("read a missing file") << "openRead" << QByteArray("none") << int(EMFILE) << int(ENOENT);
    QTest::newRow("open a FIFO in its folder") << "openReadAt" << QByteArray("fifo") << int(EMFILE) << 0;
    QTest::newRow("open a missing file in its folder")
        << "openReadAt" << QByteArray("none") << int(EMFILE) << int(ENOENT);
    QTest::newRow("open a FIFO for a copy") << "openForCopy" << QByteArray("fifo") << int(EMFILE) << 0;
    QTest::newRow("open a missing file for a copy")
        << "openForCopy" << QByteArray("none") << int(EACCES) << int(ENOENT);
    // The copy's folder check is the caller's: one that made its look again
    // level by level for want of descriptors leaves EMFILE behind.
    QTest::newRow("copy into a folder no longer in place")
        << "copyAt" << QByteArray("file") << int(EMFILE) << int(ENOENT);
}

void TestFileOps::treeCallCarriesItsError()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, rel);
    QFETCH(int, stale);
    QFETCH(int, error);
    if (error == EACCES && isRoot())
        QSKIP("root may change any folder");
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    writeFile(root + "/file", "bytes", T0);
    QVERIFY(QDir().mkpath(root + "/dir"));
    QVERIFY(QDir().mkpath(root + "/full/x"));
    QVERIFY(QDir().mkpath(root + "/ro"));
    writeFile(root + "/ro/f", "kept", T0);
    QCOMPARE(::chmod(native(root + "/ro").constData(), 0555), 0);
    QCOMPARE(::symlink("file", native(root + "/link").constData()), 0);
    QCOMPARE(::symlink("dir", native(root + "/dirlink").constData()), 0);
    QCOMPARE(::mkfifo(native(root + "/fifo").constData(), 0644), 0);
    FsTree tree;
    QVERIFY(tree.open(root));

    struct stat st;
    QByteArray name;
    FsResult result;
    errno = stale;
    if (call == "stat") {
        result = tree.stat(rel, &st, false);
    } else if (call == "dirFd") {
        result = tree.dirFd(rel);
    } else if (call == "ownParentFd") {
        result = tree.ownParentFd(rel, &name);
    } else if (call == "makeDir") {
        result = tree.makeDir(rel);
    } else if (call == "removeFile") {
        result = tree.removeFile(rel);
    } else if (call == "removeDir") {
        result = tree.removeDir(rel);
    } else if (call == "moveFile") {
        result = tree.moveFile(rel, "moved");
    } else if (call == "setMode") {
        result = tree.setMode(rel, 0600);
    } else if (call == "setModificationTime") {
        result = tree.setModificationTime(rel, timespec{T0 + 50, 0});
    } else if (call == "setGroup") {
        result = tree.setGroup(rel, ::getegid());
    } else if (call == "openRead") {
        result = tree.openRead(rel, &st, true);
    } else if (call == "openReadAt") {
        result = FsTree::openReadAt(tree.rootFd(), rel.constData(), &st, true);
    } else if (call == "openForCopy") {
        result = FsTree::openForCopy(tree.rootFd(), rel.constData(), &st);
    } else if (call == "copyAt") {
        const FsCopy::Outcome outcome =
            FsCopy::copyAt(tree.rootFd(), rel.constData(), tree.rootFd(), "copied", false, {}, -1, false, nullptr,
                           nullptr, [stale] {
                               errno = stale;
                               return false;
                           });
        QCOMPARE(outcome.result, FsCopy::Result::Failed);
        result = FsResult::failed(outcome.error);
    } else {
        QFAIL("unknown call");
    }
    QCOMPARE(::chmod(native(root + "/ro").constData(), 0755), 0);
    QVERIFY(!result);
    QCOMPARE(result.fd, -1);
    QCOMPARE(result.error, error);
    // Nothing changed.
    QVERIFY(exists(root + "/ro/f"));
    QVERIFY(!exists(root + "/moved"));
    QVERIFY(!exists(root + "/copied"));
    QVERIFY(QFileInfo(root + "/link").isSymLink());
    QCOMPARE(contentOf(root + "/file"), QByteArray("bytes"));
}

// A call that fails without running out of descriptors closes none of the
// folders the tree holds, whatever errno an earlier call left: an old
// EMFILE read after it would make the tree let go of every folder but one
// (and a copy that borrowed one read another's).
void TestFileOps::staleShortageClosesNoHeldFolder_data()
{
    QTest::addColumn<QString>("call");
    QTest::newRow("a FIFO refused for reading") << "openRead";
    QTest::newRow("a held folder replaced") << "stillAt";
}

void TestFileOps::staleShortageClosesNoHeldFolder()
{
    QFETCH(QString, call);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();
    QVERIFY(QDir().mkpath(root + "/a"));
    QVERIFY(QDir().mkpath(root + "/b"));
    QCOMPARE(::mkfifo(native(root + "/b/fifo").constData(), 0644), 0);
    FsTree tree;
    QVERIFY(tree.open(root));
    const FsResult a = tree.dirFd("a");
    QVERIFY(a);
    QVERIFY(tree.dirFd("b"));
    bool answer = true;
    if (call == "openRead") {
        struct stat st;
        errno = EMFILE;
        answer = tree.openRead("b/fifo", &st, true).ok();
    } else {
        // "b" replaced by another folder after it was held.
        QVERIFY(QDir(root).rename("b", "old"));
        QVERIFY(QDir().mkpath(root + "/b"));
        errno = EMFILE;
        answer = tree.stillAt("b");
    }
    QVERIFY(!answer);
    // "a" is still held, on the same descriptor.
    QVERIFY2(::fcntl(a.fd, F_GETFD) >= 0, "a held folder was closed");
    QCOMPARE(tree.dirFd("a").fd, a.fd);
}

// A link that belongs to another user than the one running the job is
// followed only when its owner could open what it leads to himself: root's
// run never copies a file of root's private folder into a tree where the
// link's owner reads it (What to Where, Where to the archive, Where to What).
// A link of root's own is followed as ever.
void TestFileOps::linkOfAnotherUser_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("linkIn");      // "what" or "where"
    // "private": root's, in root's private folder; "own": the other user's;
    // "group": root's, readable by the other user's group along its path;
    // "others' group": root's, readable by its group only, not his.
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("ownedByOther");
    QTest::addColumn<QString>("destination"); // relative to the temporary folder
    QTest::addColumn<bool>("copied");
    const QString archive = "where/_._Archives/" + archiveName;
    QTest::newRow("mirror, root's private file") << "Mirror" << false << "what" << "private" << true << "where/u/k" << false;
    QTest::newRow("mirror, the owner's own file") << "Mirror" << false << "what" << "own" << true << "where/u/k" << true;
    QTest::newRow("mirror, a file of the owner's group") << "Mirror" << false << "what" << "group" << true << "where/u/k" << true;
    QTest::newRow("mirror, a file of another group") << "Mirror" << false << "what" << "others' group" << true << "where/u/k" << false;
    QTest::newRow("mirror, root's own link") << "Mirror" << false << "what" << "private" << false << "where/u/k" << true;
    QTest::newRow("archive, root's private file") << "Mirror" << true << "where" << "private" << true << archive + "/u/k" << false;
    QTest::newRow("archive, the owner's own file") << "Mirror" << true << "where" << "own" << true << archive + "/u/k" << true;
    QTest::newRow("synchro, root's private file") << "Synchro" << false << "where" << "private" << true << "what/u/k" << false;
}

void TestFileOps::linkOfAnotherUser()
{
    if (!isRoot())
        QSKIP("only root can give a link to another user");
    QFETCH(QString, type);
    QFETCH(bool, archive);
    QFETCH(QString, linkIn);
    QFETCH(QString, target);
    QFETCH(bool, ownedByOther);
    QFETCH(QString, destination);
    QFETCH(bool, copied);
    const struct passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        QSKIP("no user nobody here");
    Job job(type, 1);
    job.snapshot.m_checkBox_Archive = archive;
    const QString base = job.tmp.path();
    QVERIFY(::chmod(native(base).constData(), 0755) == 0);
    writeFile(base + "/rootonly/key", "root's secret", T0);
    QVERIFY(::chmod(native(base + "/rootonly").constData(), 0700) == 0);
    writeFile(base + "/home/pub", "his own", T0);
    QVERIFY(::chown(native(base + "/home").constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    QVERIFY(::chown(native(base + "/home/pub").constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    QVERIFY(::chmod(native(base + "/home").constData(), 0700) == 0);
    QVERIFY(::chmod(native(base + "/home/pub").constData(), 0600) == 0);
    writeFile(base + "/shared/key", "the group's", T0);
    QVERIFY(::chown(native(base + "/shared").constData(), 0, nobody->pw_gid) == 0);
    QVERIFY(::chown(native(base + "/shared/key").constData(), 0, nobody->pw_gid) == 0);
    QVERIFY(::chmod(native(base + "/shared").constData(), 0750) == 0);
    QVERIFY(::chmod(native(base + "/shared/key").constData(), 0640) == 0);
    writeFile(base + "/open/key", "root's group's", T0);
    QVERIFY(::chown(native(base + "/open/key").constData(), 0, 0) == 0);
    QVERIFY(::chmod(native(base + "/open").constData(), 0755) == 0);
    QVERIFY(::chmod(native(base + "/open/key").constData(), 0640) == 0);
    const QMap<QString, QString> targets{{"private", base + "/rootonly/key"},
                                         {"own", base + "/home/pub"},
                                         {"group", base + "/shared/key"},
                                         {"others' group", base + "/open/key"}};
    writeFile(job.what + "/keep", "same", T0);
    writeFile(job.where + "/keep", "same", T0);
    const QString dir = base + "/" + linkIn + "/u";
    QDir().mkpath(dir);
    QVERIFY(::chown(native(dir).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    const QString link = dir + "/k";
    QVERIFY(QFile::link(targets.value(target), link));
    if (ownedByOther)
        QVERIFY(::lchown(native(link).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
    const QString to = base + "/" + destination;

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QVERIFY2(lines.contains((copied ? "Copying : " : "Error while copying : ") + to), qPrintable(lines.join('\n')));
    if (copied) {
        QCOMPARE(contentOf(to), contentOf(targets.value(target)));
    } else {
        QVERIFY(!exists(to));
        QVERIFY(isLink(link));
    }
}

QTEST_MAIN(TestFileOps)
#include "tst_fileops.moc"
