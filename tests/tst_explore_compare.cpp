/*
 * Exercises the CUtil job engine through the Engine fixture on real trees built in temporary
 * folders. The cases cover path normalisation and archive naming, exploring with exclusion
 * patterns, and the comparison that sorts each What/Where pair into the toWhere, toWhat, toFix and
 * whereOnly lists. They also cover the root checks that stop a job before it touches the disk.
 * writeFile dates every file at T0 unless a case sets another time, so only the dates a case
 * chooses differ. EngineClock's wall and steady sources are shared by the whole process; tests
 * that fake them depend on cleanup to restore them, and CUtilProbe's stop hook lets a test act at
 * a chosen count during a run.
 */
#include <QtTest>

#include <memory>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cutil.h"
#include "cutilprobe.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "fstree.h"
#include "testsupport.h"

using EngineFixture::Engine;

// Exploring and comparing real trees, the job's control flow and its stops.
// Jobs run as test runs (check state 1) unless a case needs the disk changed.
class TestExploreCompare : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    // Each clock gets an empty source after every test, so a fixed time set by one case does not
    // carry into the next.
    void cleanup()
    {
        EngineClock::setSource({});
        EngineClock::setSteadySource({});
    }

    void paths_data();
    void paths();
    void archiveNameAndFolder();
    void explorePatterns_data();
    void explorePatterns();
    void explorePreOrderAndCounters();
    void compareTable_data();
    void compareTable();
    void wholeSeconds_data();
    void wholeSeconds();
    void farDates_data();
    void farDates();
    void caseOnlyNamesAndOrder();
    void synchroOrder();
    void kindMismatchPairs();

    void bothRootsMissing();
    void cleanWithMissingWhere();
    void cleanIgnoresWhat();
    void cancelWhileExploring();
    void rootLostWhileExploring_data();
    void rootLostWhileExploring();
    void unknownType();

    void rootForms_data();
    void rootForms();
    void refusedRoots_data();
    void refusedRoots();
    void fileRoot();
    void overlappingRoots_data();
    void overlappingRoots();
    void linkedRoot();
    void emptyMountPoint();
    void moveRemovesOnlyWhatWhereHolds();
    void modificationDateOfCopies();

    // Need a user that cannot read everything (see the unprivileged run).
    void unreadableDirectory_data();
    void unreadableDirectory();
    void unsearchableDirectory();
};

// ---- Fixture ------------------------------------------------------------------

static const QDateTime T0(QDate(2020, 3, 1), QTime(12, 0, 0));

// Creates missing parent folders, replaces the file's content and sets its modification time; by
// default the file holds ten bytes dated T0. The flush comes before setFileTime so that no
// buffered data reaches the disk afterwards and moves the date again. A failed QVERIFY here only
// returns from this helper, but the failure is still recorded against the test.
static void writeFile(const QString &path, const QByteArray &data = "0123456789",
                      const QDateTime &mtime = T0)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(data);
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(mtime, QFileDevice::FileModificationTime));
}

static void makeDir(const QString &path)
{
    // mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(path));
}


// The engine's log lines for a lost root and for overlapping roots. Tests compare whole lines, so
// this text has to stay identical to the engine's, spacing included.
static const QString whatLine =
    "Error : the \"What\" directory has been unmounted during the process of this job.";
static const QString whereLine =
    "Error : the \"Where\"directory has been unmounted during the process of this job.";
static const QString overlapLine =
    "Error : the \"What\" and \"Where\" directories overlap, nothing has been done for this job.";

// Paths of a list relative to root, in list order.
static QStringList rel(const QList<EngineEntry> *list, const QString &root)
{
    QStringList out;
    for (const EngineEntry &fi : *list)
        out.append(CUtilProbe::relativePath(fi.absoluteFilePath(), root));
    return out;
}

static QStringList sorted(QStringList l)
{
    // Works on a copy, for checks where only the set of paths matters and not their order.
    l.sort();
    return l;
}

static bool runsAsRoot()
{
    // An effective user id of 0 bypasses permission bits, so the unreadable-directory cases cannot
    // be built and are skipped.
    return ::geteuid() == 0;
}

// ---- Paths and names --------------------------------------------------------

void TestExploreCompare::paths_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("mappedToBk");
    // Each row gives a root as typed, its normalised form, a path below it, that path relative to
    // the root and the same path under /bk. For example, "/data/./src/." normalises to
    // "/data/src", and the root itself has the relative path "" and maps to "/bk".
    QTest::newRow("plain") << "/data/src" << "/data/src" << "/data/src/a/b" << "/a/b" << "/bk/a/b";
    QTest::newRow("trailing slash") << "/data/src/" << "/data/src" << "/data/src/a" << "/a" << "/bk/a";
    QTest::newRow("double slash") << "/data//src" << "/data/src" << "/data/src/a" << "/a" << "/bk/a";
    QTest::newRow("dot") << "/data/./src/." << "/data/src" << "/data/src/a" << "/a" << "/bk/a";
    QTest::newRow("the root itself") << "/data/src" << "/data/src" << "/data/src" << "" << "/bk";
    // With "/" as the root, nothing is stripped: "/etc/x" stays "/etc/x" as a relative path and
    // becomes "/bk/etc/x".
    QTest::newRow("slash root") << "/" << "/" << "/etc/x" << "/etc/x" << "/bk/etc/x";
    QTest::newRow("slash root itself") << "//" << "/" << "/" << "" << "/bk";
}

void TestExploreCompare::paths()
{
    QFETCH(QString, text);
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(QString, relative);
    QFETCH(QString, mappedToBk);
    QCOMPARE(CUtilProbe::normalizedRoot(text), root);
    QCOMPARE(CUtilProbe::relativePath(path, root), relative);
    QCOMPARE(CUtilProbe::mapPath(path, root, "/bk"), mappedToBk);
    // And back, also into the root directory.
    QCOMPARE(CUtilProbe::mapPath(mappedToBk, "/bk", root), path);
    // Maps into "/" itself: "/bk/a/b" becomes "/a/b", and "/bk" alone becomes "/" rather than an
    // empty string.
    QCOMPARE(CUtilProbe::mapPath("/bk" + relative, "/bk", "/"), relative.isEmpty() ? "/" : relative);
}

void TestExploreCompare::archiveNameAndFolder()
{
    // A fixed clock makes the timestamped archive name predictable: 09:07:03 becomes "09H_07'_03".
    EngineClock::setSource([] { return QDateTime(QDate(2014, 1, 5), QTime(9, 7, 3)); });
    Engine e("Mirror", "/w/what", "/w/where/");
    CUtil *u = e.make();
    QCOMPARE(u->m_archiveName, QStringLiteral("Archive_2014_01_05_09H_07'_03"));
    // Where's trailing slash is dropped before "/_._Archives" is appended.
    QCOMPARE(u->m_archivesRoot, QStringLiteral("/w/where/_._Archives"));
    QCOMPARE(u->m_archivePath, QStringLiteral("/w/where/_._Archives/Archive_2014_01_05_09H_07'_03"));
    QVERIFY(u->isInArchives("/w/where/_._Archives"));
    QVERIFY(u->isInArchives("/w/where/_._Archives/Archive_x/f"));
    // A renamed archives folder, or a file beside it, is still an archive.
    QVERIFY(u->isInArchives("/w/where/_._ArchivesOld/f"));
    QVERIFY(u->isInArchives("/w/where/_._Archives.txt"));
    // Only names beginning with "_._Archives" directly below Where count. "a/_._Archives" lies one
    // level deeper, and "_._Archive" is one character short.
    QVERIFY(!u->isInArchives("/w/where/a/_._Archives/f"));
    QVERIFY(!u->isInArchives("/w/where/_._Archive"));

    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
    Engine r("Mirror", "/w/what", "/");
    // With Where "/", the archives folder is "/_._Archives", without a doubled slash.
    QCOMPARE(r.make()->m_archivePath, QStringLiteral("/_._Archives/Archive_2024_06_07_14H_05'_09"));
    QVERIFY(r.util->isInArchives("/_._Archives/x"));
}

// ---- Exploring --------------------------------------------------------------------

// root/ a.tmp B.Tmp keep.txt .hidden TMP/inner.txt tmp2/x.txt .hd/h.txt
//       lfile -> keep.txt  ldir -> tmp2  broken -> nowhere
static QString makePatternTree(const QString &base)
{
    const QString r = base + "/root";
    writeFile(r + "/a.tmp");
    writeFile(r + "/B.Tmp");
    writeFile(r + "/keep.txt");
    writeFile(r + "/.hidden");
    writeFile(r + "/TMP/inner.txt");
    writeFile(r + "/tmp2/x.txt");
    writeFile(r + "/.hd/h.txt");
    // The link results are not checked here. "nowhere" is never created, so broken is a dangling
    // link.
    QFile::link(r + "/keep.txt", r + "/lfile");
    QFile::link(r + "/tmp2", r + "/ldir");
    QFile::link(r + "/nowhere", r + "/broken");
    return r;
}

void TestExploreCompare::explorePatterns_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("missing"); // relative paths left out
    const QStringList none;
    // Each row gives directory patterns, file patterns and the relative paths that must be absent
    // after exploring.
    QTest::newRow("no pattern lists everything") << none << none << none;
    // "*.TMP" removes a.tmp and B.Tmp, so file patterns match regardless of case.
    QTest::newRow("file pattern ignores case") << none << QStringList{"*.TMP"} << QStringList{"/a.tmp", "/B.Tmp"};
    // "tmp" takes TMP and everything in it but not tmp2, so a pattern has to match the whole name.
    QTest::newRow("dir pattern takes the content")
        << QStringList{"tmp"} << none << QStringList{"/TMP", "/TMP/inner.txt"};
    // Links, dangling or not, are tested against directory patterns: "l*" takes both lfile and
    // ldir.
    QTest::newRow("links meet directory patterns")
        << QStringList{"l*", "broken"} << none << QStringList{"/lfile", "/ldir", "/broken"};
    // These patterns would match the names of links and directories, yet nothing goes missing
    // because file patterns are applied to files only.
    QTest::newRow("file patterns never reject links or dirs")
        << none << QStringList{"l*", "tmp*", "broken"} << none;
    QTest::newRow("dir patterns never reject files") << QStringList{"*.txt", "*.tmp"} << none << none;
    // ".*" as a file pattern removes .hidden only; the folder .hd needs its own directory pattern.
    QTest::newRow("hidden entries by name")
        << QStringList{".hd"} << QStringList{".*"} << QStringList{"/.hd", "/.hd/h.txt", "/.hidden"};
    // "[ab].tmp" also takes B.Tmp, so character sets ignore case as well.
    QTest::newRow("question mark and set")
        << none << QStringList{"?eep.txt", "[ab].tmp"} << QStringList{"/keep.txt", "/a.tmp", "/B.Tmp"};
}

void TestExploreCompare::explorePatterns()
{
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    QFETCH(QStringList, missing);
    QTemporaryDir tmp;
    const QString root = makePatternTree(tmp.path());
    // The full tree's 14 paths, where "" is the root itself.
    const QStringList all{"", "/a.tmp", "/B.Tmp", "/keep.txt", "/.hidden", "/TMP", "/TMP/inner.txt",
                          "/tmp2", "/tmp2/x.txt", "/.hd", "/.hd/h.txt", "/lfile", "/ldir", "/broken"};
    QStringList expected;
    for (const QString &p : all) {
        if (!missing.contains(p))
            expected.append(p);
    }
    Engine e("Mirror", root, tmp.path());
    e.job.m_excludeDir = dirs;
    e.job.m_excludeFiles = files;
    CUtil *u = e.make();
    u->explore(u->m_whatList, {QFileInfo(root)}, dirs, files);
    // Links are listed and never descended: nothing below ldir.
    QCOMPARE(sorted(rel(u->m_whatList, root)), sorted(expected));
    // The root is always the first entry.
    QCOMPARE(u->m_whatList->first().absoluteFilePath(), root);
    QCOMPARE(e.count("Error"), 0);

    // The same answers from the test itself, entry by entry.
    for (const EngineEntry &fi : *u->m_whatList) {
        // Links are judged by the directory patterns, like directories, matching what explore did.
        const bool isDirLike = fi.isDir() || fi.isSymLink();
        QVERIFY(u->isAccepted(fi, isDirLike ? dirs : files));
    }

    // The root is tested by its own name: rejected, nothing is listed.
    Engine r("Mirror", root, tmp.path());
    CUtil *ur = r.make();
    // "ROOT" matches the root's name "root" regardless of case, so the root is rejected and
    // nothing below it is visited.
    ur->explore(ur->m_whatList, {QFileInfo(root)}, QStringList{"ROOT"}, files);
    QVERIFY(ur->m_whatList->isEmpty());
}

void TestExploreCompare::explorePreOrderAndCounters()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + "/t";
    writeFile(root + "/a/b/c/f1", "123");
    writeFile(root + "/a/f2", "12345");
    writeFile(root + "/d/f3", "1");
    writeFile(root + "/skip.bak", "1234567");
    QFile::link(root + "/a/f2", root + "/l"); // counts its target's size

    // What and Where are the same folder here. Only explore is called, so no overlap check takes
    // part.
    for (const QString type : {"Mirror", "Synchro", "Clean", "Move"}) {
        Engine e(type, root, root);
        e.job.m_excludeFiles = QStringList{"*.bak"};
        CUtil *u = e.make();
        u->explore(u->m_whatList, {QFileInfo(root)}, e.job.m_excludeDir, e.job.m_excludeFiles);
        const QStringList paths = rel(u->m_whatList, root);
        QCOMPARE(paths.first(), QString());
        // The 9 entries are root, a, a/b, a/b/c, a/b/c/f1, a/f2, d, d/f3 and l; skip.bak is
        // excluded by "*.bak".
        QCOMPARE(paths.size(), 9);
        // Every entry comes after its parent directory.
        for (int i = 1; i < paths.size(); ++i) {
            // The parent is cut at the last slash: "/a/b/c/f1" gives "/a/b/c", and "/a" gives "",
            // the root.
            const QString parent = paths[i].left(paths[i].lastIndexOf('/'));
            QVERIFY2(paths.indexOf(parent) >= 0 && paths.indexOf(parent) < i, qPrintable(paths[i]));
        }
        qint64 done, total;
        u->progressCounters(&done, &total);
        QCOMPARE(done, qint64(0));
        // Clean and Move add sizes while exploring: f1 is 3, f2 is 5, f3 is 1 and l is 5 through
        // its target, 14 bytes in all, and the excluded 7 bytes are not counted. Mirror and
        // Synchro count nothing at this stage.
        QCOMPARE(total, (type == QLatin1String("Clean") || type == QLatin1String("Move")) ? qint64(3 + 5 + 1 + 5) : qint64(0));
    }
}

// ---- Comparing --------------------------------------------------------------------

void TestExploreCompare::compareTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("bySize");
    QTest::addColumn<bool>("byPermissions");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("whereOffset");  // seconds, Where file against What file
    QTest::addColumn<bool>("otherSize");
    QTest::addColumn<bool>("otherPermissions");
    QTest::addColumn<QString>("list");     // where the pair ends, "" for nowhere

    for (const QString type : {"Mirror", "Synchro", "Move"}) {
        const QByteArray t = type.toLatin1();
        // With a tolerance of 4 for every type, a gap of 4 s either way counts as equal. At 5 s, a
        // Where copy that is older goes toWhere and a newer one goes toWhat, even for Mirror and
        // Move.
        QTest::newRow(t + ": 4 s older is the same") << type << true << false << false << 4 << -4 << false << false << "";
        QTest::newRow(t + ": 4 s newer is the same") << type << true << false << false << 4 << 4 << false << false << "";
        QTest::newRow(t + ": 5 s older is updated") << type << true << false << false << 4 << -5 << false << false << "toWhere";
        QTest::newRow(t + ": 5 s newer goes back") << type << true << false << false << 4 << 5 << false << false << "toWhat";
        // Without the date option, even a 500 s gap counts as equal.
        QTest::newRow(t + ": no date option") << type << false << false << false << 4 << -500 << false << false << "";
        // -3 acts like 0, so equal dates queue nothing, while a tolerance of 0 turns a 1 s gap
        // into an update.
        QTest::newRow(t + ": negative tolerance counts as 0") << type << true << false << false << -3 << 0 << false << false << "";
        QTest::newRow(t + ": zero tolerance") << type << true << false << false << 0 << 1 << false << false << "toWhat";
    }
    // Size is compared only by Mirror: one extra byte in Where queues the pair toWhere, at the
    // same date or with the date option off.
    QTest::newRow("Mirror: same date, other size") << "Mirror" << true << true << false << 4 << 0 << true << false << "toWhere";
    QTest::newRow("Mirror: other size, no date option") << "Mirror" << false << true << false << 4 << 300 << true << false << "toWhere";
    QTest::newRow("Mirror: other size, no size option") << "Mirror" << true << false << false << 4 << 0 << true << false << "";
    QTest::newRow("Synchro: size never tested") << "Synchro" << true << true << false << 4 << 0 << true << false << "";
    QTest::newRow("Move: size never tested") << "Move" << true << true << false << 4 << 0 << true << false << "";
    // A newer Where copy takes precedence over both size and permission differences and goes
    // toWhat.
    QTest::newRow("Mirror: Where newer, other size and permissions")
        << "Mirror" << true << true << true << 4 << 60 << true << true << "toWhat";
    // Permissions are compared only after date and size match; a size difference takes priority
    // and goes toWhere, as the next rows show.
    QTest::newRow("Mirror: permissions") << "Mirror" << true << true << true << 4 << 0 << false << true << "toFix";
    QTest::newRow("Mirror: same permissions") << "Mirror" << true << true << true << 4 << 0 << false << false << "";
    QTest::newRow("Mirror: size before permissions") << "Mirror" << true << true << true << 4 << 0 << true << true << "toWhere";
    QTest::newRow("Synchro: permissions never tested") << "Synchro" << true << true << true << 4 << 0 << false << true << "";
}

void TestExploreCompare::compareTable()
{
    QFETCH(QString, type);
    QFETCH(bool, byDate);
    QFETCH(bool, bySize);
    QFETCH(bool, byPermissions);
    QFETCH(int, tolerance);
    QFETCH(int, whereOffset);
    QFETCH(bool, otherSize);
    QFETCH(bool, otherPermissions);
    QFETCH(QString, list);

    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/d/f.txt", "0123456789", T0);
    // Where's copy is 11 bytes when otherSize is set, 10 bytes otherwise.
    writeFile(where + "/d/f.txt", otherSize ? "0123456789A" : "0123456789", T0.addSecs(whereOffset));
    const QFile::Permissions rw = QFile::ReadOwner | QFile::WriteOwner;
    QVERIFY(QFile::setPermissions(what + "/d/f.txt", rw | QFile::ReadGroup | QFile::ReadOther));
    // What's file is rw-r--r--; Where's is rw------- when otherPermissions is set, otherwise the
    // same as What's.
    QVERIFY(QFile::setPermissions(where + "/d/f.txt", otherPermissions ? rw : rw | QFile::ReadGroup | QFile::ReadOther));

    Engine e(type, what, where);
    e.job.m_checkBox_UpdateOnModifiedDate = byDate;
    e.job.m_checkBox_UpdateOnFileSize = bySize;
    e.job.m_checkBox_UpdatePermissions = byPermissions;
    e.job.m_spinBox_DeltaSecond = tolerance;
    e.exploreAndCompare();
    CUtil *u = e.util.get();

    const QStringList one{"/d/f.txt"};
    // toWhere and toFix hold What's entries, relative to what; toWhat holds Where's, relative to
    // where.
    QCOMPARE(rel(u->m_toWhereList, what), list == "toWhere" ? one : QStringList());
    QCOMPARE(rel(u->m_toWhatList, where), list == "toWhat" ? one : QStringList());
    QCOMPARE(rel(u->m_toFixList, what), list == "toFix" ? one : QStringList());
    QVERIFY(u->m_whereOnlyList->isEmpty());
    // Every queued entry counts its own size.
    qint64 done, total;
    u->progressCounters(&done, &total);
    // The total is the queued file's size. toWhat counts Where's file, 11 bytes when otherSize is
    // set; toWhere and toFix count What's 10 bytes; nothing queued gives 0.
    const qint64 queued = list == "toWhat" ? QFileInfo(where + "/d/f.txt").size()
                          : list.isEmpty() ? 0 : 10;
    QCOMPARE(total, queued);
}

// Dates a file system holds far from now: before 1970 and after 2262 (where
// one count of nanoseconds since 1970 wraps), up to ext4's 2446. Each pair
// is ordered as its dates are, and a real run copies the newer file.
void TestExploreCompare::farDates_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qint64>("whatSecs");
    QTest::addColumn<qint64>("whereSecs");
    QTest::addColumn<QString>("newer"); // "what", "where" or "" for the same date
    const qint64 y1902 = -2145916800; // 1902-01-01
    const qint64 y1969 = -31536000;   // 1969-01-01
    const qint64 y2020 = 1577836800;
    const qint64 y2300 = 10413792000;
    const qint64 y2400 = 13569465600;
    const struct
    {
        const char *name;
        qint64 what;
        qint64 where;
        const char *newer;
    } rows[] = {
        {"What 2300, Where 2020", y2300, y2020, "what"},
        {"What 2020, Where 2300", y2020, y2300, "where"},
        {"What 2400, Where 2300", y2400, y2300, "what"},
        {"What 2300, Where 2400", y2300, y2400, "where"},
        {"both 2400", y2400, y2400, ""},
        {"What 1902, Where 2020", y1902, y2020, "where"},
        {"What 2020, Where 1902", y2020, y1902, "what"},
        {"What 1902, Where 2400", y1902, y2400, "where"},
        {"What 2400, Where 1902", y2400, y1902, "what"},
        {"What 1969, Where 1902", y1969, y1902, "what"},
    };
    // Every row runs once for Mirror and once for Synchro.
    for (const QString type : {"Mirror", "Synchro"}) {
        for (const auto &r : rows)
            QTest::addRow("%s: %s", qPrintable(type), r.name) << type << r.what << r.where << QString(r.newer);
    }
}

void TestExploreCompare::farDates()
{
    QFETCH(QString, type);
    QFETCH(qint64, whatSecs);
    QFETCH(qint64, whereSecs);
    QFETCH(QString, newer);
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/k", "keep");
    writeFile(what + "/f", "from What.");
    writeFile(where + "/f", "from Where");
    // Sets both the access and modification times to whole seconds, then reads them back. It
    // yields false when the call fails or the file system stores another value, so that row is
    // skipped instead of failed.
    auto setSecs = [](const QString &path, qint64 secs) {
        struct timespec times[2] = {{time_t(secs), 0}, {time_t(secs), 0}};
        struct stat st;
        const QByteArray p = QFile::encodeName(path);
        return ::utimensat(AT_FDCWD, p.constData(), times, 0) == 0 && ::stat(p.constData(), &st) == 0
               && qint64(st.st_mtim.tv_sec) == secs;
    };
    if (!setSecs(what + "/f", whatSecs) || !setSecs(where + "/f", whereSecs))
        QSKIP("the file system here does not hold these dates");

    Engine e(type, what, where);
    // Check state 2 makes a real run that changes the disk, and a tolerance of 0 makes any
    // difference count.
    e.job.m_checkState = 2;
    e.job.m_spinBox_DeltaSecond = 0;
    e.make()->execute();
    const QStringList lines = e.lines();
    // Mirror copies What's newer file; Synchro the newer one either way.
    const QByteArray expectedWhere = newer == "what" ? "from What." : "from Where";
    const QByteArray expectedWhat = newer == "where" && type == "Synchro" ? "from Where" : "from What.";
    auto content = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    };
    QCOMPARE(content(where + "/f"), expectedWhere);
    QCOMPARE(content(what + "/f"), expectedWhat);
    // Each copy is logged under its destination path.
    QCOMPARE(lines.contains("Copying : " + where + "/f"), newer == "what");
    QCOMPARE(lines.contains("Copying : " + what + "/f"), newer == "where" && type == "Synchro");
    // The copy keeps its date, so a second run has nothing to do.
    Engine again(type, what, where);
    again.job.m_checkState = 2;
    again.job.m_spinBox_DeltaSecond = 0;
    again.make()->execute();
    // The copies kept their dates, so the second run finds every pair equal.
    QCOMPARE(again.count("Copying : "), 0);
}

void TestExploreCompare::wholeSeconds_data()
{
    QTest::addColumn<int>("whatMs");
    QTest::addColumn<int>("whereMs"); // from the same whole second T0
    QTest::addColumn<QString>("list");
    // Times are given in milliseconds after the whole second T0.
    QTest::newRow("4.999 s apart, same second count") << 0 << 4999 << "";
    // Dates are compared in whole seconds. 0.999 s and 5.000 s count as 0 and 5, five apart,
    // though only 4.001 s separate them, while 0 and 4.999 s count as 0 and 4.
    QTest::newRow("4.001 s apart across 5 seconds") << 999 << 5000 << "toWhat";
    QTest::newRow("What newer by 4.9 s") << 4900 << 0 << "";
    QTest::newRow("What newer across 5 seconds") << 5000 << 999 << "toWhere";
}

void TestExploreCompare::wholeSeconds()
{
    QFETCH(int, whatMs);
    QFETCH(int, whereMs);
    QFETCH(QString, list);
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/f", "x", T0.addMSecs(whatMs));
    writeFile(where + "/f", "x", T0.addMSecs(whereMs));
    // Synchro can queue in both directions, so both lists are checked.
    Engine e("Synchro", what, where);
    e.exploreAndCompare();
    QCOMPARE(rel(e.util->m_toWhereList, what), list == "toWhere" ? QStringList{"/f"} : QStringList());
    QCOMPARE(rel(e.util->m_toWhatList, where), list == "toWhat" ? QStringList{"/f"} : QStringList());
}

void TestExploreCompare::caseOnlyNamesAndOrder()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/Report.txt");
    writeFile(what + "/sub/deep/x");
    writeFile(what + "/same");
    writeFile(where + "/same");
    // Names are compared exactly: What's Report.txt goes toWhere, and Where's report.txt stays as
    // a leftover.
    writeFile(where + "/report.txt");
    // Where-only entries, created in an order unlike the sorted one.
    for (const QString n : {"/b", "/\u00e4", "/a/z", "/B", "/a.txt", "/a/y/q", "/_._Archives/Archive_1/old"})
        writeFile(where + n);

    Engine e("Mirror", what, where);
    e.exploreAndCompare();
    CUtil *u = e.util.get();
    // What pre-order: a directory before its content.
    const QStringList toWhere = rel(u->m_toWhereList, what);
    QCOMPARE(sorted(toWhere), sorted(QStringList{"/Report.txt", "/sub", "/sub/deep", "/sub/deep/x"}));
    QVERIFY(toWhere.indexOf("/sub") < toWhere.indexOf("/sub/deep"));
    QVERIFY(toWhere.indexOf("/sub/deep") < toWhere.indexOf("/sub/deep/x"));
    // Leftovers in ascending UTF-16 order; the archives are leftovers too.
    QCOMPARE(rel(u->m_whereOnlyList, where),
             (QStringList{"/B", "/_._Archives", "/_._Archives/Archive_1", "/_._Archives/Archive_1/old", "/a",
                          "/a.txt", "/a/y", "/a/y/q", "/a/z", "/b", "/report.txt", "/\u00e4"}));
    // In the leftover order above, "/B" comes before "/_._Archives", which comes before "/a", by
    // code unit. "/a.txt" falls between "/a" and "/a/y" because '.' sorts before '/', so a
    // folder's content need not follow it directly. Mirror queues nothing toWhat.
    QVERIFY(u->m_toWhatList->isEmpty());
}

void TestExploreCompare::synchroOrder()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    // Where's copies are 60 s newer, so both pairs go toWhat.
    writeFile(what + "/z/newer", "x", T0);
    writeFile(where + "/z/newer", "x", T0.addSecs(60));
    writeFile(what + "/a/newer", "x", T0);
    writeFile(where + "/a/newer", "x", T0.addSecs(60));
    writeFile(where + "/onlyhere/f");
    writeFile(where + "/b");
    Engine e("Synchro", what, where);
    e.exploreAndCompare();
    CUtil *u = e.util.get();
    const QStringList toWhat = rel(u->m_toWhatList, where);
    // First the Where-newer files in What order, then the leftovers sorted,
    // a directory before its content.
    QCOMPARE(toWhat.size(), 5);
    QCOMPARE(sorted(toWhat.mid(0, 2)), (QStringList{"/a/newer", "/z/newer"}));
    const QStringList whatOrder = rel(u->m_whatList, what);
    // The two newer files follow the order What was explored in, which the file system decides, so
    // only agreement with that order is checked.
    QVERIFY((whatOrder.indexOf("/a/newer") < whatOrder.indexOf("/z/newer")) == (toWhat[0] == "/a/newer"));
    QCOMPARE(toWhat.mid(2), (QStringList{"/b", "/onlyhere", "/onlyhere/f"}));
    // Synchro queues Where's leftovers toWhat, so none remain as whereOnly.
    QVERIFY(u->m_whereOnlyList->isEmpty());
}

void TestExploreCompare::kindMismatchPairs()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    makeDir(what + "/x");
    writeFile(where + "/x", "x", T0.addSecs(-100));
    writeFile(what + "/y", "x", T0.addSecs(-3600));
    makeDir(where + "/y");
    writeFile(where + "/y/inner");
    Engine e("Mirror", what, where);
    e.job.m_checkBox_UpdatePermissions = true;
    e.exploreAndCompare();
    // Both pairs go to the copy step, which names them, whatever their
    // dates; nothing is fixed, and what the Where directory holds is no
    // leftover.
    QCOMPARE(sorted(rel(e.util->m_toWhereList, what)), (QStringList{"/x", "/y"}));
    // The engine records exactly the two pairs of different kinds, and each queued entry is one of
    // them.
    QCOMPARE(CUtilProbe::kindMismatches(*e.util).size(), qsizetype(2));
    for (const EngineEntry &entry : std::as_const(*e.util->m_toWhereList))
        QVERIFY(CUtilProbe::kindMismatches(*e.util).contains(entry));
    QVERIFY(e.util->m_toFixList->isEmpty());
    QVERIFY(e.util->m_toWhatList->isEmpty());
    QVERIFY(e.util->m_whereOnlyList->isEmpty());
}

// ---- Stopping ---------------------------------------------------------------------

void TestExploreCompare::bothRootsMissing()
{
    QTemporaryDir tmp;
    for (const QString type : {"Mirror", "Synchro", "Move"}) {
        Engine e(type, tmp.path() + "/gone1", tmp.path() + "/gone2");
        CUtil *u = e.make();
        u->execute();
        // Only the What line is written: the job stops at the first missing root and never reports
        // Where.
        QCOMPARE(e.lines(), QStringList{whatLine});
        QVERIFY(u->m_whatList->isEmpty());
        QVERIFY(u->m_whereList->isEmpty());
        // A missing root stops the job without counting as a cancel.
        QVERIFY(u->isStopped());
        QVERIFY(!u->isCanceled());
        QCOMPARE(e.lines().size(), 1); // the line is written once
    }
}

void TestExploreCompare::cleanWithMissingWhere()
{
    QTemporaryDir tmp;
    // An empty, an existing and a relative What all lead to the same single Where line, since
    // Clean never checks What.
    for (const QString &what : {QString(), tmp.path(), QString("relative/what")}) {
        Engine e("Clean", what, tmp.path() + "/gone");
        CUtil *u = e.make();
        u->execute();
        QCOMPARE(e.lines(), QStringList{whereLine});
        QVERIFY(u->m_whereList->isEmpty());
    }
}

void TestExploreCompare::cleanIgnoresWhat()
{
    QTemporaryDir tmp;
    const QString where = tmp.path() + "/where";
    writeFile(where + "/keep.bak");
    writeFile(where + "/go.txt", "1234");
    writeFile(where + "/cache/inner");
    writeFile(where + "/d/e.txt", "12");
    Engine e("Clean", tmp.path() + "/never-there", where);
    e.job.m_excludeDir = QStringList{"cache"};
    e.job.m_excludeFiles = QStringList{"*.bak"};
    CUtil *u = e.make();
    u->execute();
    // What does not exist, yet no unmount line is written.
    QVERIFY(!e.lines().join('\n').contains("unmounted"));
    const QStringList listed = rel(u->m_whereList, where);
    // What the patterns name survives: it is not listed for removal. The
    // list may have lost its root once handed to the removal.
    QStringList withoutRoot = listed;
    withoutRoot.removeAll(QString());
    // keep.bak, excluded by the file pattern, and cache with its content, excluded by the
    // directory pattern, are never listed.
    QCOMPARE(sorted(withoutRoot), (QStringList{"/d", "/d/e.txt", "/go.txt"}));
}

void TestExploreCompare::cancelWhileExploring()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    // Twenty folders, each holding one file, give 41 entries in What with the root.
    for (int i = 0; i < 20; ++i)
        writeFile(QString("%1/d%2/f").arg(what).arg(i));
    writeFile(where + "/f");

    Engine e("Mirror", what, where);
    CUtil *u = e.make();
    // At count 12, the job is canceled and Where is then removed.
    CUtilProbe::setStopTestHook(*u, [&](int n) {
        if (n == 12) {
            u->cancel();
            // Gone after the cancel: no unmount line may follow.
            QDir(where).removeRecursively();
        }
    });
    u->execute();
    QVERIFY(u->isCanceled());
    QVERIFY(u->isStopped());
    // Exploring stopped part way: the list holds more than the root but fewer than all 41 entries.
    QVERIFY(u->m_whatList->size() > 1);
    QVERIFY(u->m_whatList->size() < 41);
    // Exploring Where never started, and nothing was compared.
    QVERIFY(u->m_whereList->isEmpty());
    QVERIFY(u->m_toWhereList->isEmpty());
    QCOMPARE(u->getCurrentStep(), QStringLiteral("exploring what Dir"));
    // A canceled job writes no line, even though its Where root is gone.
    QCOMPARE(e.lines(), QStringList());
}

// The roots are looked at when a phase begins and ends, and within one at
// most every so often: a root lost in the middle of exploring stops the job
// once that time has passed, or at the end of the phase, and never makes
// the comparison take the lost tree for empty.
void TestExploreCompare::rootLostWhileExploring_data()
{
    QTest::addColumn<qint64>("elapsedMs"); // after the removal
    QTest::addColumn<bool>("withinPhase");
    QTest::newRow("interval passed") << CUtilProbe::rootLookIntervalMs << true;
    QTest::newRow("interval not passed") << CUtilProbe::rootLookIntervalMs - 1 << false;
}

void TestExploreCompare::rootLostWhileExploring()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, withinPhase);
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    for (int i = 0; i < 10; ++i)
        writeFile(QString("%1/f%2").arg(what).arg(i));
    writeFile(where + "/x");

    // The steady clock starts at 1000 ms and moves only when the hook advances it.
    qint64 now = 1000;
    EngineClock::setSteadySource([&now] { return now; });
    Engine e("Synchro", what, where);
    CUtil *u = e.make();
    int lostAt = 0;
    CUtilProbe::setStopTestHook(*u, [&](int n) {
        // At count 8, Where is removed and the clock moves on by elapsedMs.
        if (n == 8) {
            QDir(where).removeRecursively();
            lostAt = n;
            now += elapsedMs;
        }
    });
    u->execute();
    QVERIFY(lostAt > 0);
    QCOMPARE(e.lines(), QStringList{whereLine});
    QVERIFY(!u->isCanceled());
    // Once the interval is reached, the check inside the What phase stops exploring before all 11
    // entries (root and ten files). One millisecond short, the phase finishes and its closing
    // check writes the line.
    if (withinPhase)
        QVERIFY(u->m_whatList->size() < 11);
    else
        QCOMPARE(u->m_whatList->size(), 11);
    // The lost tree is never treated as empty, so nothing is queued in either direction.
    QVERIFY(u->m_whereList->isEmpty());
    QVERIFY(u->m_toWhereList->isEmpty());
    QVERIFY(u->m_toWhatList->isEmpty());
}

void TestExploreCompare::unknownType()
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/what/f");
    for (const QString &where : {tmp.path() + "/gone", tmp.path() + "/what2"}) {
        // "Mirrorr" matches no type: nothing is explored, no line is written and the step stays
        // empty, whether or not Where exists.
        Engine e("Mirrorr", tmp.path() + "/what", where);
        CUtil *u = e.make();
        u->execute();
        QCOMPARE(e.lines(), QStringList());
        QVERIFY(u->m_whatList->isEmpty());
        QCOMPARE(u->getCurrentStep(), QString());
    }
}

// ---- Roots ------------------------------------------------------------------------

void TestExploreCompare::rootForms_data()
{
    QTest::addColumn<QString>("whatSuffix");
    QTest::addColumn<QString>("whereSuffix");
    QTest::newRow("trailing slash") << "/what/" << "/where/";
    QTest::newRow("double slash") << "//what" << "/./where//";
    QTest::newRow("dot dot") << "/x/../what" << "/where/.";
}

void TestExploreCompare::rootForms()
{
    QFETCH(QString, whatSuffix);
    QFETCH(QString, whereSuffix);
    QTemporaryDir tmp;
    for (const QString n : {"/a", "/d/b", "/d/e/c"}) {
        writeFile(tmp.path() + "/what" + n);
        writeFile(tmp.path() + "/where" + n);
    }
    // /x is created so that "/x/../what" passes through an existing folder.
    makeDir(tmp.path() + "/x");
    Engine e("Mirror", tmp.path() + whatSuffix, tmp.path() + whereSuffix);
    CUtil *u = e.make();
    // Both roots are stored in normalised form, whichever way they were typed.
    QCOMPARE(CUtilProbe::whatToBackup(*u), tmp.path() + "/what");
    QCOMPARE(CUtilProbe::whereToBackup(*u), tmp.path() + "/where");
    QCOMPARE(u->m_archivesRoot, tmp.path() + "/where/_._Archives");
    u->execute();
    // Identical trees: nothing to delete, nothing to copy.
    QCOMPARE(u->m_whatList->size(), 6);
    QCOMPARE(u->m_whereList->size(), 6);
    QVERIFY(u->m_whereOnlyList->isEmpty());
    QVERIFY(u->m_toWhereList->isEmpty());
    QCOMPARE(e.count("Error"), 0);
}

void TestExploreCompare::refusedRoots_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("line");
    QTest::newRow("empty What") << "Mirror" << "" << "W" << whatLine;
    QTest::newRow("relative What") << "Synchro" << "what" << "W" << whatLine;
    QTest::newRow("empty Where") << "Move" << "W" << "" << whereLine;
    QTest::newRow("relative Where") << "Mirror" << "W" << "./where" << whereLine;
    // Clean also refuses a relative Where.
    QTest::newRow("Clean, relative Where") << "Clean" << "W" << "where" << whereLine;
}

void TestExploreCompare::refusedRoots()
{
    QFETCH(QString, type);
    QFETCH(QString, what);
    QFETCH(QString, where);
    QFETCH(QString, line);
    QTemporaryDir tmp;
    makeDir(tmp.path() + "/what");
    makeDir(tmp.path() + "/where");
    // A relative root would resolve against the working directory.
    const QString old = QDir::currentPath();
    // With the working folder set here, a relative "what" names a folder that exists, so the
    // refusal comes from the form of the path and not from its absence.
    QDir::setCurrent(tmp.path());
    Engine e(type, what == "W" ? tmp.path() + "/what" : what, where == "W" ? tmp.path() + "/what" : where);
    CUtil *u = e.make();
    u->execute();
    // The working folder is restored before any check, so a failing comparison does not leave it
    // changed for later tests.
    QDir::setCurrent(old);
    QCOMPARE(e.lines(), QStringList{line});
    QVERIFY(u->m_whatList->isEmpty());
    QVERIFY(u->m_whereList->isEmpty());
}

void TestExploreCompare::fileRoot()
{
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/what");
    writeFile(tmp.path() + "/where/precious");
    Engine e("Mirror", tmp.path() + "/what", tmp.path() + "/where");
    CUtil *u = e.make();
    u->execute();
    // A regular file as What counts as a lost root, and Where's content is not queued as leftover.
    QCOMPARE(e.lines(), QStringList{whatLine});
    QVERIFY(u->m_whereOnlyList->isEmpty());

    Engine c("Clean", QString(), tmp.path() + "/what");
    c.make()->execute();
    // For Clean, a regular file as Where gives the Where line.
    QCOMPARE(c.lines(), QStringList{whereLine});
    QVERIFY(c.util->m_whereList->isEmpty());
}

void TestExploreCompare::overlappingRoots_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("what");   // relative to the temporary folder
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("overlap");
    for (const QString type : {"Mirror", "Synchro", "Move"}) {
        const QByteArray t = type.toLatin1();
        QTest::newRow(t + ": same") << type << "/data" << "/data" << true;
        QTest::newRow(t + ": same, other spelling") << type << "/data" << "/data/" << true;
        QTest::newRow(t + ": Where inside What") << type << "/data" << "/data/bk" << true;
        QTest::newRow(t + ": What inside Where") << type << "/data/bk" << "/data" << true;
        // alias is a link to data, so the overlap check has to follow links.
        QTest::newRow(t + ": Where a link to What") << type << "/data" << "/alias" << true;
        QTest::newRow(t + ": Where inside What through a link") << type << "/data" << "/alias/bk" << true;
        // data2 starts with the same letters as data but is not inside it.
        QTest::newRow(t + ": neighbours sharing a prefix") << type << "/data" << "/data2" << false;
    }
    // Clean only removes inside Where, so What inside it is no overlap.
    QTest::newRow("Clean is not concerned") << "Clean" << "/data" << "/data/bk" << false;
}

void TestExploreCompare::overlappingRoots()
{
    QFETCH(QString, type);
    QFETCH(QString, what);
    QFETCH(QString, where);
    QFETCH(bool, overlap);
    QTemporaryDir tmp;
    writeFile(tmp.path() + "/data/f");
    writeFile(tmp.path() + "/data/bk/g");
    writeFile(tmp.path() + "/data2/h");
    QVERIFY(QFile::link(tmp.path() + "/data", tmp.path() + "/alias"));
    Engine e(type, tmp.path() + what, tmp.path() + where);
    CUtil *u = e.make();
    u->execute();
    if (overlap) {
        // A single line is written and neither tree is explored.
        QCOMPARE(e.lines(), QStringList{overlapLine});
        QVERIFY(u->m_whatList->isEmpty());
        QVERIFY(u->m_whereList->isEmpty());
        QVERIFY(u->m_toWhereList->isEmpty());
    } else {
        QCOMPARE(e.count("Error : the"), 0);
        // No root error line is written, and Where is explored.
        QVERIFY(!u->m_whereList->isEmpty());
    }
}

void TestExploreCompare::linkedRoot()
{
    QTemporaryDir tmp;
    const QString real = tmp.path() + "/real", where = tmp.path() + "/where";
    for (const QString n : {"/a", "/d/b"}) {
        writeFile(real + n);
        writeFile(where + n);
    }
    makeDir(real + "/sub");
    QFile::link(real + "/d", real + "/sub/inner-link");
    writeFile(where + "/sub/inner-link/b"); // a link below the root is not descended
    // The What root itself is a link and is followed; the Where root is a link too.
    QVERIFY(QFile::link(real, tmp.path() + "/what"));
    QVERIFY(QFile::link(where, tmp.path() + "/where-link"));

    Engine e("Mirror", tmp.path() + "/what", tmp.path() + "/where-link");
    CUtil *u = e.make();
    u->execute();
    // Six entries: inner-link is listed but nothing below it.
    QCOMPARE(sorted(rel(u->m_whatList, tmp.path() + "/what")),
             sorted(QStringList{"", "/a", "/d", "/d/b", "/sub", "/sub/inner-link"}));
    // A link in What against a directory in Where: a pair of two kinds, so
    // the directory's content is not deleted.
    QVERIFY(u->m_whereOnlyList->isEmpty());
    QCOMPARE(rel(u->m_toWhereList, tmp.path() + "/what"), QStringList{"/sub/inner-link"});
    // Copying onto the Where directory fails and is logged under the Where path.
    QVERIFY(e.lines().contains("Error while copying : " + tmp.path() + "/where-link/sub/inner-link"));
}

void TestExploreCompare::emptyMountPoint()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/mnt", where = tmp.path() + "/where";
    // What is an empty folder while Where holds content.
    makeDir(what);
    writeFile(where + "/precious/a");
    Engine e("Mirror", what, where);
    CUtil *u = e.make();
    u->execute();
    // An empty What facing a non-empty Where is treated as unmounted; the job stops during the
    // step that explores Where.
    QCOMPARE(e.lines(), QStringList{whatLine});
    QVERIFY(u->m_whereOnlyList->isEmpty());
    QVERIFY(u->isStopped());
    QCOMPARE(u->getCurrentStep(), QStringLiteral("Exploring where Dir"));

    // Synchro would copy Where back into What: no harm, no line.
    Engine s("Synchro", what, where);
    s.make()->execute();
    QCOMPARE(s.count("Error"), 0);
    QCOMPARE(rel(s.util->m_toWhatList, where), (QStringList{"/precious", "/precious/a"}));

    // A Where holding nothing but archives loses nothing to a Mirror.
    QDir(where + "/precious").removeRecursively();
    writeFile(where + "/_._Archives/Archive_2020_01_01_00H_00'_00/old");
    Engine a("Mirror", what, where);
    a.make()->execute();
    QCOMPARE(a.count("Error"), 0);
    // The three entries are _._Archives, its Archive folder and old; a Where holding only archives
    // raises no error.
    QCOMPARE(a.util->m_whereOnlyList->size(), 3);
}

static QStringList filesBelow(const QString &root)
{
    QStringList out;
    // Lists every entry, hidden and system ones and folders included, as paths relative to root in
    // sorted order.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next().mid(root.size()));
    out.sort();
    return out;
}

void TestExploreCompare::moveRemovesOnlyWhatWhereHolds()
{
    auto makeTrees = [](const QString &what, const QString &where) {
        writeFile(what + "/new", "x");                     // copied, then removed
        writeFile(what + "/same", "abc");                  // Where holds it: removed
        writeFile(where + "/same", "abc");
        writeFile(what + "/newer", "x", T0.addSecs(100));  // not updated without the date option
        writeFile(where + "/newer", "x", T0);
        writeFile(what + "/resized", "abcd");              // same date, other content
        writeFile(where + "/resized", "ab");
        writeFile(what + "/dir/inner", "x");
        makeDir(where + "/dir");
    };
    {
        QTemporaryDir tmp;
        const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
        makeTrees(what, where);
        // A real Move with the date option off.
        Engine e("Move", what, where);
        e.job.m_checkState = 2;
        e.job.m_checkBox_UpdateOnModifiedDate = false;
        e.make()->execute();
        // What keeps only newer and resized, whose Where copies differ; new was copied and
        // removed, same was removed, and dir with inner was moved.
        QCOMPARE(filesBelow(what), (QStringList{"/newer", "/resized"}));
        // Where gains new and dir/inner and keeps its own newer and resized.
        QCOMPARE(filesBelow(where), (QStringList{"/dir", "/dir/inner", "/new", "/newer", "/resized", "/same"}));
        QCOMPARE(e.count("Error : the"), 0);
    }
    {
        // Where's own name is excluded: nothing is compared, nothing copied,
        // and What loses nothing.
        QTemporaryDir tmp;
        const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
        makeTrees(what, where);
        const QStringList before = filesBelow(what);
        Engine e("Move", what, where);
        e.job.m_checkState = 2;
        // Roots are tested by their own names, as in explorePatterns, so the Where root "where" is
        // rejected.
        e.job.m_excludeDir = QStringList{"where"};
        e.make()->execute();
        QVERIFY(e.util->m_whereList->isEmpty());
        QVERIFY(e.util->m_toWhereList->isEmpty());
        QCOMPARE(filesBelow(what), before);
    }
}

void TestExploreCompare::modificationDateOfCopies()
{
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    const QString src = what + "/src", dst = where + "/dst";
    // The source carries a quarter second past T0, which has to survive the copy of its date.
    writeFile(src, "abc", T0.addMSecs(250));
    makeDir(where);
    QVERIFY(QFile::copy(src, dst));
    QVERIFY(QFile::setPermissions(dst, QFile::ReadOwner)); // read-only copies too

    Engine test("Mirror", what, where);
    QVERIFY(test.make()->setModificationDate(src, dst));
    QVERIFY(QFileInfo(dst).lastModified() != QFileInfo(src).lastModified()); // a test run touches nothing

    Engine real("Mirror", what, where);
    real.job.m_checkState = 2;
    CUtil *u = real.make();
    // The real run sets the date even on the read-only copy.
    QVERIFY(u->setModificationDate(src, dst));
    QCOMPARE(QFileInfo(dst).lastModified(), QFileInfo(src).lastModified());
    // A destination that does not exist gives false.
    QVERIFY(!u->setModificationDate(src, where + "/missing"));
    // Nothing outside the job's two roots is ever changed.
    const QString outside = tmp.path() + "/outside";
    writeFile(outside, "x", T0);
    QVERIFY(!u->setModificationDate(src, outside));
    QCOMPARE(QFileInfo(outside).lastModified(), T0);
}

// ---- Directories that cannot be read --------------------------------------------

void TestExploreCompare::unreadableDirectory_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("whatSide");
    QTest::newRow("Mirror, What unreadable") << "Mirror" << true;
    QTest::newRow("Synchro, What unreadable") << "Synchro" << true;
    QTest::newRow("Mirror, Where unreadable") << "Mirror" << false;
    QTest::newRow("Synchro, Where unreadable") << "Synchro" << false;
    QTest::newRow("Move, What unreadable") << "Move" << true;
}

void TestExploreCompare::unreadableDirectory()
{
    QFETCH(QString, type);
    QFETCH(bool, whatSide);
    if (runsAsRoot())
        QSKIP("root reads every directory; the unprivileged run covers this case");
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/ok", "x");
    writeFile(where + "/ok", "x");
    // What's sub/a is 300 s newer and would be copied if its folder could be read.
    writeFile(what + "/sub/a", "x", T0.addSecs(300));
    writeFile(what + "/sub/deep/b", "x");
    writeFile(where + "/sub/a", "x");
    writeFile(where + "/sub/deep/b", "x");
    writeFile(where + "/sub/c", "x");
    writeFile(where + "/subway", "x"); // a neighbour whose name extends sub
    const QString locked = (whatSide ? what : where) + "/sub";
    // The locked folder gets no permissions at all.
    QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));

    Engine e(type, what, where);
    e.exploreAndCompare();
    // Permissions are restored before any check, so a failing comparison does not leave a folder
    // QTemporaryDir cannot remove.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CUtil *u = e.util.get();
    // Exactly one line is written, naming the locked folder.
    QCOMPARE(e.lines(), QStringList{"Error while exploring : " + locked});
    // Nothing below the directory is queued on either side.
    for (const QList<EngineEntry> *l : {u->m_whereOnlyList, u->m_toWhatList, u->m_toWhereList, u->m_toFixList}) {
        for (const EngineEntry &fi : *l)
            QVERIFY2(!fi.absoluteFilePath().contains("/sub/"), qPrintable(fi.absoluteFilePath()));
    }
    // subway is still handled, since it shares "/sub" but not "/sub/": it is a leftover for Mirror
    // and is copied back for Synchro.
    if (type == "Mirror")
        QCOMPARE(rel(u->m_whereOnlyList, where), QStringList{"/subway"});
    if (type == "Synchro")
        QCOMPARE(rel(u->m_toWhatList, where), QStringList{"/subway"});
}

void TestExploreCompare::unsearchableDirectory()
{
    if (runsAsRoot())
        QSKIP("root reads every directory; the unprivileged run covers this case");
    QTemporaryDir tmp;
    const QString what = tmp.path() + "/what", where = tmp.path() + "/where";
    writeFile(what + "/sub/a", "x");
    writeFile(where + "/sub/a", "x");
    writeFile(where + "/sub/b", "x");
    // Names can be read, but nothing about the entries.
    QVERIFY(QFile::setPermissions(what + "/sub", QFile::ReadOwner));
    Engine e("Mirror", what, where);
    e.exploreAndCompare();
    // Restored before the checks for the same reason as in unreadableDirectory.
    QFile::setPermissions(what + "/sub", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(e.lines(), QStringList{"Error while exploring : " + what + "/sub"});
    // Where's sub/b is not taken for a leftover, and What's sub/a is not queued for copying.
    QVERIFY(e.util->m_whereOnlyList->isEmpty());
    QVERIFY(e.util->m_toWhereList->isEmpty());
}

QTEST_MAIN(TestExploreCompare)
#include "tst_explore_compare.moc"
