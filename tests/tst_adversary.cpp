// A job tried as an adversary would: a test run whose log must name exactly
// what the real run then does on the same trees, and a Move whose What file
// changes after its copy was made.

#include <QtTest>

#include "cutilprobe.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "lookpool.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;

// Builds entries below root from lines "f PATH CONTENT SECONDS" (a file),
// "d PATH" (a directory), "l PATH TARGET" (a link), "h PATH TARGET" (a hard
// link to TARGET, relative to root), "p PATH" (a FIFO) and
// "m PATH MODE" (an octal mode given to what is there); PATH is relative to
// root.
void build(const QString &root, const QStringList &spec)
{
    for (const QString &line : spec) {
        const QStringList p = line.split(QLatin1Char(' '));
        const QString path = root + QLatin1Char('/') + p.at(1);
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        if (p.at(0) == QLatin1String("d"))
            QDir().mkpath(path);
        else if (p.at(0) == QLatin1String("l"))
            QFile::link(p.at(2), path);
        else if (p.at(0) == QLatin1String("p"))
            ::mkfifo(native(path).constData(), 0644);
        else if (p.at(0) == QLatin1String("h"))
            ::link(native(root + QLatin1Char('/') + p.at(2)).constData(), native(path).constData());
        else if (p.at(0) == QLatin1String("m"))
            ::chmod(native(path).constData(), mode_t(p.at(2).toInt(nullptr, 8)));
        else
            writeFile(path, p.at(2).toUtf8(), T0 + p.at(3).toLongLong());
    }
}

// Sets the job options named in "name=0|1" words.
void setOptions(CJobStatic &job, const QStringList &options)
{
    const QList<QPair<QString, bool *>> flags = {
        {QStringLiteral("update-dirs"), &job.m_checkBox_UpdateMissingDirectories},
        {QStringLiteral("delete-files"), &job.m_checkBox_DeleteFiles},
        {QStringLiteral("delete-dirs"), &job.m_checkBox_DeleteDirectories},
        {QStringLiteral("archive"), &job.m_checkBox_Archive},
        {QStringLiteral("update-files"), &job.m_checkBox_UpdateMissingfiles},
        {QStringLiteral("permissions"), &job.m_checkBox_UpdatePermissions},
    };
    for (const QString &option : options) {
        const QStringList kv = option.split(QLatin1Char('='));
        if (kv.at(0) == QLatin1String("exclude-file")) {
            job.m_excludeFiles << kv.at(1);
            continue;
        }
        if (kv.at(0) == QLatin1String("exclude-dir")) {
            job.m_excludeDir << kv.at(1);
            continue;
        }
        for (const auto &flag : flags) {
            if (flag.first == kv.at(0))
                *flag.second = kv.at(1) == QLatin1String("1");
        }
    }
}

// Where the log of a test run and that of the real run part.
QString firstLogDifference(const QStringList &tested, const QStringList &done)
{
    for (qsizetype i = 0; i < qMax(tested.size(), done.size()); ++i) {
        if (tested.value(i) != done.value(i))
            return QString("line %1\ntest run: %2\nreal run: %3").arg(i).arg(tested.value(i), done.value(i));
    }
    return QString();
}

} // namespace

class TestAdversary : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void initTestCase();
    void cleanupTestCase();
    void cleanup() { LookPool::setForTests(-1, 0); }

    void testRunNamesWhatRealRunDoes_data();
    void testRunNamesWhatRealRunDoes();
    void testRunNamesWhatRealRunDoesOnRandomTrees_data();
    void testRunNamesWhatRealRunDoesOnRandomTrees();
    void moveKeepsFileChangedAfterItsCopy();
    void moveKeepsFileChangedDuringItsComparison();
    void nameChangedAfterItsCopyStays_data();
    void nameChangedAfterItsCopyStays();
    void secondRunChangesNothing_data();
    void secondRunChangesNothing();
    void pathsLongerThanTheSystemTakes();
    void namesLikeTheEnginesOwn_data();
    void namesLikeTheEnginesOwn();
    void linkSwappedAtEveryStopTest_data();
    void linkSwappedAtEveryStopTest();
};

void TestAdversary::initTestCase()
{
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
}

void TestAdversary::cleanupTestCase()
{
    EngineClock::setSource({});
}

void TestAdversary::testRunNamesWhatRealRunDoes_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("what");
    QTest::addColumn<QStringList>("where");

    QTest::newRow("mirror makes a directory")
        << "Mirror" << QStringList() << QStringList{"f a/g y 0", "f a/new/f x 0"} << QStringList{"d a"};
    QTest::newRow("mirror archives below Where")
        << "Mirror" << QStringList{"archive=1"} << QStringList{"f k k 0"}
        << QStringList{"f x/y/f a 0", "f x/g b 0"};
    QTest::newRow("mirror keeps files, deletes directories")
        << "Mirror" << QStringList{"delete-files=0"} << QStringList{"f k k 0"}
        << QStringList{"f x/y/f a 0", "f x/g b 0"};
    QTest::newRow("mirror makes no directories")
        << "Mirror" << QStringList{"update-dirs=0"} << QStringList{"f n/k k 0"} << QStringList();
    QTest::newRow("move keeps a newer Where twin")
        << "Move" << QStringList() << QStringList{"f d/k k 0", "f d/new n 0"}
        << QStringList{"f d/k other 100"};
    // Without root: a rename reads nothing, so the archive takes a file
    // its user may not read.
    QTest::newRow("mirror archives a file it may not read")
        << "Mirror" << QStringList{"archive=1"} << QStringList{"f k k 0"}
        << QStringList{"f x/secret s 0", "m x/secret 000"};
    QTest::newRow("mirror archives what is no file")
        << "Mirror" << QStringList{"archive=1"} << QStringList{"f k k 0"}
        << QStringList{"p x/fifo", "l x/dead nowhere"};
    // Without root: a directory its owner may not write into.
    QTest::newRow("mirror into a read-only directory")
        << "Mirror" << QStringList() << QStringList{"f k k 0", "f ro/new n 0", "f ro/sub/g g 0"}
        << QStringList{"f ro/old o 0", "d ro/gone", "m ro 555"};
    QTest::newRow("move out of a read-only directory")
        << "Move" << QStringList() << QStringList{"f ro/f f 0", "m ro 555"} << QStringList();
    QTest::newRow("mirror of an unreadable file")
        << "Mirror" << QStringList() << QStringList{"f k k 0", "f secret s 0", "m secret 000"}
        << QStringList();
    QTest::newRow("clean of an unreadable directory")
        << "Clean" << QStringList() << QStringList{"f k k 0"} << QStringList{"f ro/f f 0", "m ro 311"};
    QTest::newRow("mirror over an unreadable empty directory")
        << "Mirror" << QStringList() << QStringList{"f k k 0"} << QStringList{"d ro", "m ro 311"};
    QTest::newRow("move of a link to a file it also moves")
        << "Move" << QStringList() << QStringList{"f g/a a 0", "l g/c a"} << QStringList();
    QTest::newRow("move of hard links")
        << "Move" << QStringList() << QStringList{"f a data 0", "h b a", "h d/c a"} << QStringList();
    QTest::newRow("clean leaves an excluded file")
        << "Clean" << QStringList{"exclude-file=*.bak"} << QStringList{"f k k 0"}
        << QStringList{"f d/e/keep.bak a 0", "f d/x b 0"};
    // What's twin of a Where-only directory is excluded, so it exists in
    // What: once the directory is deleted, it has nothing left to fix.
    QTest::newRow("mirror excludes a directory Where holds")
        << "Mirror" << QStringList{"exclude-dir=build"} << QStringList{"f k k 0", "f build/x x 0"}
        << QStringList{"f build/old o 0"};
    QTest::newRow("mirror excludes directories by a pattern")
        << "Mirror" << QStringList{"exclude-dir=tmp*"} << QStringList{"f k k 0", "f tmpa/x x 0", "f d/tmpb/y y 0"}
        << QStringList{"f tmpa/old o 0", "f d/tmpb/z z 0"};
    // Hidden copies a stopped run left go before any change: a name they
    // hold is free for what the run makes or copies.
    QTest::newRow("synchro over hidden copies")
        << "Synchro" << QStringList()
        << QStringList{"f k k 0", "f .tallowmere-copy.abc123 left 0", "f .tallowmere-copy.xyz789 left 0"}
        << QStringList{"f k k 0", "f .tallowmere-copy.abc123/inner i 0", "l .tallowmere-copy.xyz789 k"};
    QTest::newRow("mirror over hidden copies")
        << "Mirror" << QStringList() << QStringList{"f k k 0", "l .tallowmere-copy.abc123 k", "d .tallowmere-copy.xyz789"}
        << QStringList{"f .tallowmere-copy.abc123 left 0", "f .tallowmere-copy.xyz789 left 0"};
    // A file with a second name: the run that removes that name first sets
    // the mode; one that cannot makes a copy of its own.
    QTest::newRow("mirror fixes a file whose second name goes")
        << "Mirror" << QStringList{"permissions=1"} << QStringList{"f k k 0", "f u/f s 0", "m u/f 644"}
        << QStringList{"f k k 0", "f other s 0", "m other 600", "h u/f other"};
    QTest::newRow("mirror fixes a file whose second name is replaced")
        << "Mirror" << QStringList{"permissions=1"} << QStringList{"f k k 0", "f a/f1 b 100", "m a/f1 644", "f f2 cc 100"}
        << QStringList{"f k k 0", "f f2 a 100", "m f2 600", "h a/f1 f2"};
    QTest::newRow("mirror fixes a file whose second name stays")
        << "Mirror" << QStringList{"permissions=1"} << QStringList{"f k k 0", "f u/f s 0", "m u/f 644", "f v s 0"}
        << QStringList{"f k k 0", "f v s 0", "m v 600", "h u/f v"};
}

// The same trees, a test run first, then the real run: one log, line for
// line, and the test run changes nothing.
void TestAdversary::testRunNamesWhatRealRunDoes()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, what);
    QFETCH(QStringList, where);

    Job job(type, 1);
    setOptions(job.snapshot, options);
    build(job.what, what);
    build(job.where, where);
    const auto whatBefore = treeState(job.what);
    const auto whereBefore = treeState(job.where);

    const QStringList tested = job.run();
    QCOMPARE(treeState(job.what), whatBefore);
    QCOMPARE(treeState(job.where), whereBefore);

    job.snapshot.m_checkState = 2;
    const QStringList done = job.run();
    for (const QString &root : {job.what, job.where})
        ::chmod(native(root + "/ro").constData(), 0755);
    QVERIFY(!done.isEmpty());
    QVERIFY2(tested == done, qPrintable(firstLogDifference(tested, done)));
}

// Generated trees for the same comparison: both trees draw from one set of
// folders and names, so that pairs, one-sided entries, pairs of two kinds,
// excluded folders on either side, hidden copies a stopped run left and
// names like theirs that belong to the user all meet; for a Mirror job that
// fixes permissions, files with two names too.
namespace {

// withSecondNames: some files get a second name (a hard link).
QStringList randomTree(QRandomGenerator &random, const QString &outside, bool withSecondNames)
{
    static const QStringList folders{"", "a/", "a/b/", "build/", "a/build/", "tmp1/", "d/", "d/tmpx/"};
    static const QStringList names{"f1", "f2", "x.bak", "g", ".tallowmere-copy.abc123", ".tallowmere-copy.Zz9999"};
    static const QStringList contents{"a", "bb", "ccc"};
    QStringList spec;
    QStringList files;
    for (const QString &folder : folders) {
        for (const QString &name : names) {
            const QString path = folder + name;
            const int pick = int(random.bounded(100));
            if (pick < 45)
                continue;
            if (pick < 50 && withSecondNames && !files.isEmpty()) {
                // A second name of a file made before.
                spec << QString("h %1 %2").arg(path, files.at(int(random.bounded(files.size()))));
            } else if (pick < 80) {
                spec << QString("f %1 %2 %3").arg(path, contents.at(int(random.bounded(3))))
                            .arg(random.bounded(2) * 100);
                if (random.bounded(4) == 0)
                    spec << QString("m %1 600").arg(path);
                files << path;
            } else if (pick < 86)
                spec << QString("l %1 %2").arg(path, outside + "/target");
            else if (pick < 89)
                spec << QString("l %1 %2").arg(path, outside + "/nowhere");
            else if (pick < 95)
                spec << QString("f %1/inner %2 0").arg(path, contents.at(int(random.bounded(3))));
            else
                spec << QString("d %1").arg(path);
        }
    }
    return spec;
}

} // namespace

void TestAdversary::testRunNamesWhatRealRunDoesOnRandomTrees_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<quint32>("seed");
    const QStringList excludes{"exclude-dir=build", "exclude-dir=tmp*", "exclude-file=*.bak"};
    for (quint32 seed = 1; seed <= 30; ++seed) {
        QTest::addRow("mirror %u", seed) << "Mirror" << excludes << seed;
        QTest::addRow("mirror with permissions %u", seed) << "Mirror" << (excludes + QStringList{"permissions=1"}) << seed;
        QTest::addRow("mirror with archives %u", seed) << "Mirror" << (excludes + QStringList{"archive=1"}) << seed;
        QTest::addRow("synchro %u", seed) << "Synchro" << excludes << seed;
        QTest::addRow("move %u", seed) << "Move" << excludes << seed;
        QTest::addRow("clean %u", seed) << "Clean" << excludes << seed;
    }
}

void TestAdversary::testRunNamesWhatRealRunDoesOnRandomTrees()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(quint32, seed);

    Job job(type, 1);
    setOptions(job.snapshot, options);
    writeFile(job.outside + "/target", "outside", T0);
    QRandomGenerator random(seed);
    const bool secondNames = job.snapshot.m_checkBox_UpdatePermissions;
    const QStringList what = randomTree(random, job.outside, secondNames);
    const QStringList where = randomTree(random, job.outside, secondNames);
    build(job.what, what);
    build(job.where, where);
    const auto whatBefore = treeState(job.what);
    const auto whereBefore = treeState(job.where);

    // One of the two runs shares the looks at every directory's entries
    // with helper threads, the other looks at them alone: neither what is
    // found nor its order may depend on that.
    LookPool::setForTests(seed % 2 ? 3 : 0, 1);
    const QStringList tested = job.run();
    QCOMPARE(treeState(job.what), whatBefore);
    QCOMPARE(treeState(job.where), whereBefore);

    LookPool::setForTests(seed % 2 ? 0 : 3, 1);
    job.snapshot.m_checkState = 2;
    const QStringList done = job.run();
    QVERIFY2(tested == done, qPrintable(firstLogDifference(tested, done) + "\nWhat:\n" + what.join('\n')
                                        + "\nWhere:\n" + where.join('\n')));
}

// A What file rewritten after its copy was made, same size and same time:
// the Move must not remove it, for Where does not hold these bytes.
void TestAdversary::moveKeepsFileChangedAfterItsCopy()
{
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/f", "first", T0);
    bool changed = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (changed || !exists(job.where + "/f"))
                return;
            writeFile(job.what + "/f", "later", T0);
            changed = true;
        });
    });
    QVERIFY(changed);
    QCOMPARE(contentOf(job.where + "/f"), QByteArray("first"));
    QVERIFY2(exists(job.what + "/f"), qPrintable(lines.join('\n')));
    QCOMPARE(contentOf(job.what + "/f"), QByteArray("later"));
    QVERIFY(lines.contains(
        "Due to the previous error, the following file has not been deleted : " + job.what + "/f"));
}

// A What file paired with an equal Where twin and written to (its start,
// same size and time) while the two are compared: Where does not hold the
// new bytes, so the Move keeps it.
void TestAdversary::moveKeepsFileChangedDuringItsComparison()
{
    Job job(QStringLiteral("Move"));
    const QByteArray content(4 << 20, 'a');
    writeFile(job.what + "/f", content, T0);
    writeFile(job.where + "/f", content, T0);
    int inStep = 0;
    bool changed = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (changed || util.getCurrentStep() != "deleting" || ++inStep < 3)
                return;
            // The phase, the entry, then the first chunk compared.
            const int fd = ::open(native(job.what + "/f").constData(), O_WRONLY);
            QVERIFY(fd >= 0);
            QCOMPARE(::pwrite(fd, "b", 1, 0), ssize_t(1));
            ::close(fd);
            setTime(job.what + "/f", T0);
            changed = true;
        });
    });
    QVERIFY(changed);
    QVERIFY2(exists(job.what + "/f"), qPrintable(lines.join('\n')));
    QCOMPARE(contentOf(job.what + "/f").left(2), QByteArray("ba"));
    QVERIFY(lines.contains(
        "Due to the previous error, the following file has not been deleted : " + job.what + "/f"));
}

// A name whose copy was made (a Move's copy, an archive's copy) and that is
// then given other bytes by the user (an editor saves over a link, a write
// to a file of two names) is not removed: the removal looks at it again
// and keeps it with its line.
void TestAdversary::nameChangedAfterItsCopyStays_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("what");
    QTest::addColumn<QStringList>("where");
    QTest::addColumn<QString>("name");  // the root and the name changed
    QTest::addColumn<QString>("when");  // exists once the copy is made
    QTest::addColumn<bool>("overLink"); // the name was a link, a file is saved there
    QTest::newRow("move, a file saved over a link")
        << "Move" << QStringList{"l doc ../outside/doc"} << QStringList() << "what/doc" << "where/doc" << true;
    QTest::newRow("archive by copy, a file saved over a link")
        << "Mirror" << QStringList{"f k k 0"} << QStringList{"l doc ../outside/doc"} << "where/doc" << "where/_._Archives"
        << true;
    QTest::newRow("archive by copy, a file of two names written to")
        << "Mirror" << QStringList{"f g  0"} << QStringList{"f g  0", "h doc g"} << "where/doc"
        << "where/_._Archives" << false;
}

void TestAdversary::nameChangedAfterItsCopyStays()
{
    QFETCH(QString, type);
    QFETCH(QStringList, what);
    QFETCH(QStringList, where);
    QFETCH(QString, name);
    QFETCH(QString, when);
    QFETCH(bool, overLink);
    Job job(type);
    job.snapshot.m_checkBox_Archive = true;
    // Empty: no stop test comes between reading the bytes and the name.
    writeFile(job.outside + "/doc", "", T0);
    build(job.what, what);
    build(job.where, where);
    const QString root = job.tmp.path() + "/";
    const QString changed = root + name;
    bool saved = false;
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            if (saved || !exists(root + when))
                return;
            if (overLink) {
                // As editors save: a new file renamed over the name.
                writeFile(changed + ".tmp", "EDIT", T0 + 5);
                QVERIFY(::rename(native(changed + ".tmp").constData(), native(changed).constData()) == 0);
            } else {
                writeFile(changed, "EDIT", T0);
            }
            saved = true;
        });
    });
    QVERIFY(saved);
    QVERIFY2(exists(changed), qPrintable(lines.join('\n')));
    QCOMPARE(contentOf(changed), QByteArray("EDIT"));
    QVERIFY(lines.contains("Due to the previous error, the following file has not been deleted : " + changed));
    QVERIFY(!lines.contains("Deleting : " + changed));
}

void TestAdversary::secondRunChangesNothing_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("what");
    QTest::addColumn<QStringList>("where");

    QTest::newRow("directory against a file")
        << "Mirror" << QStringList() << QStringList{"f k k 0", "f doc/a a 0"} << QStringList{"f doc d 0"};
    QTest::newRow("Where-only file kept")
        << "Mirror" << QStringList{"delete-files=0"} << QStringList{"f k k 0"}
        << QStringList{"f x/old o 0"};
    QTest::newRow("Where-only directory kept")
        << "Mirror" << QStringList{"delete-dirs=0"} << QStringList{"f k k 0"} << QStringList{"d x/y"};
    QTest::newRow("link to a directory in Where")
        << "Mirror" << QStringList() << QStringList{"f k k 0"} << QStringList{"d x/y", "l x/y/up .."};
    QTest::newRow("FIFO in What")
        << "Mirror" << QStringList() << QStringList{"f k k 0", "p d/fifo"} << QStringList();
    QTest::newRow("dangling link, archives")
        << "Mirror" << QStringList{"archive=1"} << QStringList{"f k k 0"} << QStringList{"l dead nowhere"};
    QTest::newRow("files not copied")
        << "Mirror" << QStringList{"update-files=0"} << QStringList{"f k k 0", "f d/n n 0"}
        << QStringList{"f k k 0"};
}

// A run, then another over what it left: the second one writes no line of
// a change and changes nothing, Where's own directories included.
void TestAdversary::secondRunChangesNothing()
{
    QFETCH(QString, type);
    QFETCH(QStringList, options);
    QFETCH(QStringList, what);
    QFETCH(QStringList, where);

    Job job(type);
    setOptions(job.snapshot, options);
    build(job.what, what);
    build(job.where, where);
    setTime(job.what, T0);
    job.run();
    const auto whatBefore = treeState(job.what);
    const auto whereBefore = treeState(job.where);
    struct stat rootBefore;
    QCOMPARE(::lstat(native(job.where).constData(), &rootBefore), 0);

    const QStringList lines = job.run();
    for (const QString &line : lines) {
        for (const char *change : {"Copying : ", "Creating : ", "Deleting : ", "Fixing permissions : ",
                                   "Archiving : "})
            QVERIFY2(!line.startsWith(QLatin1String(change)), qPrintable(line));
    }
    QCOMPARE(treeState(job.what), whatBefore);
    QCOMPARE(treeState(job.where), whereBefore);
    struct stat rootAfter;
    QCOMPARE(::lstat(native(job.where).constData(), &rootAfter), 0);
    QCOMPARE(rootAfter.st_ctim.tv_nsec, rootBefore.st_ctim.tv_nsec);
}

// A tree deeper than a path the system takes at once (PATH_MAX), its open
// directories checked again before every entry as on a slow disk: every
// level is still reached, and everything is copied.
void TestAdversary::pathsLongerThanTheSystemTakes()
{
    Job job(QStringLiteral("Mirror"));
    const TreeEmptier emptier{{job.what, job.where}};
    const QString level = QString(200, QLatin1Char('d'));
    const int depth = 30;
    {
        const int root = ::open(native(job.what).constData(), O_PATH | O_DIRECTORY);
        int fd = root;
        for (int i = 0; i < depth; ++i) {
            const QByteArray name = (level + QString::number(i)).toUtf8();
            QCOMPARE(::mkdirat(fd, name.constData(), 0755), 0);
            const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
            QVERIFY(next >= 0);
            const int file = ::openat(next, "f", O_WRONLY | O_CREAT, 0644);
            QVERIFY(file >= 0);
            QCOMPARE(::write(file, "x", 1), ssize_t(1));
            ::close(file);
            if (fd != root)
                ::close(fd);
            fd = next;
        }
        ::close(fd);
        ::close(root);
    }
    QVERIFY(depth * (level.size() + 3) > PATH_MAX);
    const QStringList lines = job.run([](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&util](int) {
            CUtilProbe::whatTree(util).recheck();
            CUtilProbe::whereTree(util).recheck();
        });
    });
    QCOMPARE(withPrefix(lines, "Error").join('\n'), QString());
    QCOMPARE(withPrefix(lines, "Copying : ").size(), depth);
}

void TestAdversary::namesLikeTheEnginesOwn_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");    // file, directory or link
    QTest::addColumn<QString>("outcome"); // copied, removed, kept or refused

    QTest::newRow("longer name, synchro") << "Synchro" << ".tallowmere-copy.notes" << "file" << "copied";
    QTest::newRow("longer name, move") << "Move" << ".tallowmere-copy.notes.txt" << "file" << "copied";
    QTest::newRow("bare prefix, mirror") << "Mirror" << ".tallowmere-copy." << "file" << "copied";
    QTest::newRow("other letters, synchro") << "Synchro" << ".tallowmere-copy.ab-d.f" << "file" << "copied";
    QTest::newRow("directory, mirror") << "Mirror" << ".tallowmere-copy.abc123" << "directory" << "copied";
    // A Synchro job copies into What as well: its leftovers go, with their
    // lines. Mirror and Move never copy into What and leave it alone.
    QTest::newRow("left by a copy, synchro") << "Synchro" << ".tallowmere-copy.abc123" << "file" << "removed";
    QTest::newRow("exact form in What, move") << "Move" << ".tallowmere-copy.abc123" << "file" << "kept";
    // Only a regular file is a leftover; a link of that form would become
    // one under a real name if it were copied.
    QTest::newRow("link, mirror") << "Mirror" << ".tallowmere-copy.abc123" << "link" << "refused";
    QTest::newRow("link, move") << "Move" << ".tallowmere-copy.abc123" << "link" << "refused";
    QTest::newRow("link, synchro") << "Synchro" << ".tallowmere-copy.xyz789" << "link" << "refused";
}

// A What entry whose name merely begins like the engine's hidden copies is
// the user's: backed up, and never removed without its bytes in Where. A
// regular file of the exact form is a stopped copy's leftover: removed,
// with its line, only from a tree the job copies into. Any other entry of
// that form is never copied.
void TestAdversary::namesLikeTheEnginesOwn()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);

    for (const bool testRun : {true, false}) {
        Job job(type, testRun ? 1 : 2);
        writeFile(job.what + "/k", "k", T0);
        writeFile(job.outside + "/target", "elsewhere", T0);
        const QString path = job.what + "/" + name;
        if (kind == "directory")
            writeFile(path + "/inside", "mine", T0);
        else if (kind == "link")
            QVERIFY(QFile::link(job.outside + "/target", path));
        else
            writeFile(path, "mine", T0);
        const QStringList lines = job.run();
        const QString label = (testRun ? "test run:\n" : "real run:\n") + lines.join('\n');

        const QString copy = job.where + "/" + name + (kind == "directory" ? "/inside" : "");
        const QStringList named = lines.filter(name);
        if (outcome == "copied") {
            QVERIFY2(lines.contains("Copying : " + copy), qPrintable(label));
            if (!testRun)
                QCOMPARE(contentOf(copy), QByteArray("mine"));
            if (type != QLatin1String("Move") || testRun)
                QVERIFY(exists(path));
        } else if (outcome == "removed") {
            QCOMPARE(named, QStringList() << "Deleting : " + path);
            QCOMPARE(exists(path), testRun);
            QVERIFY(!exists(copy));
        } else if (outcome == "kept") {
            QVERIFY2(named.isEmpty(), qPrintable(label));
            QVERIFY(exists(path));
            QCOMPARE(contentOf(path), QByteArray("mine"));
            QVERIFY(!exists(copy));
        } else {
            QVERIFY2(named.contains("Error while copying : " + copy), qPrintable(label));
            QVERIFY2(!named.contains("Copying : " + copy), qPrintable(label));
            QVERIFY(!exists(copy));
            QVERIFY(isLink(path));
        }
    }
}

void TestAdversary::linkSwappedAtEveryStopTest_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("inWhat");
    QTest::newRow("mirror, Where") << "Mirror" << false;
    QTest::newRow("mirror, What") << "Mirror" << true;
    QTest::newRow("synchro, Where") << "Synchro" << false;
    QTest::newRow("synchro, What") << "Synchro" << true;
    QTest::newRow("move, Where") << "Move" << false;
    QTest::newRow("move, What") << "Move" << true;
    QTest::newRow("clean, Where") << "Clean" << false;
}

// A directory of one tree replaced by a link to a folder outside both roots
// at each stop test in turn, with every option that changes the disk on: the
// folder is never written, its entries never removed nor changed, and no
// What file leaves What without its bytes in Where.
void TestAdversary::linkSwappedAtEveryStopTest()
{
    QFETCH(QString, type);
    QFETCH(bool, inWhat);
    for (int n = 1;; ++n) {
        Job job(type);
        job.snapshot.m_checkBox_Archive = true;
        job.snapshot.m_checkBox_UpdatePermissions = true;
        writeFile(job.what + "/a/same", "same", T0);
        writeFile(job.where + "/a/same", "same", T0);
        ::chmod(native(job.what + "/a/same").constData(), 0600);
        writeFile(job.what + "/a/newer", "newer", T0 + 100);
        writeFile(job.where + "/a/newer", "older", T0);
        writeFile(job.what + "/a/b/new", "new", T0);
        writeFile(job.where + "/a/gone", "gone", T0);
        writeFile(job.where + "/a/c/gone", "gone", T0);
        for (const char *name : {"same", "newer", "new", "gone", "b/new", "c/gone"})
            writeFile(job.outside + "/" + name, "decoy", T0);
        setTime(job.outside + "/b", T0);
        setTime(job.outside + "/c", T0);
        setTime(job.outside, T0);
        const QMap<QString, QString> outsideBefore = treeState(job.outside);
        const int outsideMode = modeOf(job.outside);
        QMap<QString, QByteArray> whatFiles;
        for (const char *name : {"/a/same", "/a/newer", "/a/b/new"})
            whatFiles.insert(name, contentOf(job.what + name));

        const QString a = (inWhat ? job.what : job.where) + "/a";
        bool swapped = false;
        job.run([&](CUtil &util) {
            CUtilProbe::setStopTestHook(util, [&](int test) {
                CUtilProbe::whatTree(util).recheck();
                CUtilProbe::whereTree(util).recheck();
                if (test != n)
                    return;
                QVERIFY(::rename(native(a).constData(), native(a + ".old").constData()) == 0);
                QVERIFY(::symlink(native(job.outside).constData(), native(a).constData()) == 0);
                swapped = true;
            });
        });
        if (!swapped)
            break; // every stop test of the job has been tried
        QCOMPARE(treeState(job.outside), outsideBefore);
        QCOMPARE(mtimeOf(job.outside), T0 * 1000000000);
        QCOMPARE(modeOf(job.outside), outsideMode);
        for (auto it = whatFiles.cbegin(); it != whatFiles.cend(); ++it) {
            const QString moved = "/a.old" + it.key().mid(2);
            const bool kept = contentOf(job.what + it.key()) == it.value()
                              || contentOf(job.what + moved) == it.value()
                              || contentOf(job.where + it.key()) == it.value()
                              || contentOf(job.where + moved) == it.value();
            QVERIFY2(kept, qPrintable(QString("stop test %1: %2").arg(n).arg(it.key())));
        }
    }
}

QTEST_GUILESS_MAIN(TestAdversary)
#include "tst_adversary.moc"
