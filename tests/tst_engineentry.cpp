// The engine keeps explored entries as EngineEntry records instead of
// QFileInfo values. Every answer the engine reads must be the one QFileInfo
// gives for the same entry, whether the entry is looked at by path or found
// while reading its directory.

#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "enginefixture.h"
#include "engineentry.h"
#include "lookpool.h"
#include "testsupport.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

// The entries of dir as exploring makes them: read from the open directory.
QList<EngineEntry> listed(const QString &dir)
{
    QList<EngineEntry> result;
    DIR *d = ::opendir(QFile::encodeName(dir).constData());
    if (!d)
        return result;
    while (const struct dirent *e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (name == "." || name == "..")
            continue;
        result.append(EngineEntry::inDirectory(::dirfd(d), dir, name));
    }
    ::closedir(d);
    return result;
}

void setTime(const QString &path, qint64 secs, long nsecs)
{
    struct timespec times[2];
    times[0].tv_sec = secs;
    times[0].tv_nsec = nsecs;
    times[1] = times[0];
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

} // namespace

class TestEngineEntry : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void answersAsQFileInfo_data();
    void answersAsQFileInfo();
    void rootOfFileSystem();
    void pathsMadeFromNames_data();
    void pathsMadeFromNames();
    void copiedEntriesByIdentity();
    void entriesByIdentityWithValuesAndFolders();
    void lookPoolRunsEveryCallOnce_data();
    void lookPoolRunsEveryCallOnce();
    void looksSharedOnlyWhenSlow_data();
    void looksSharedOnlyWhenSlow();
    void looksOfAFolderRunOnceFirstOnTheWalk_data();
    void looksOfAFolderRunOnceFirstOnTheWalk();
};

void TestEngineEntry::answersAsQFileInfo_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("file") << "f.txt";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("directory") << "d";
    QTest::newRow("link to a file") << "lf";
    QTest::newRow("link to a directory") << "ld";
    QTest::newRow("dangling link") << "lb";
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("non-ASCII name with blanks") << "café ü 目录.dat";
    QTest::newRow("hidden file, odd mode") << ".hidden";
}

void TestEngineEntry::answersAsQFileInfo()
{
    QFETCH(QString, name);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString root = tmp.path();

    QFile f(root + "/f.txt");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("0123456789");
    f.close();
    QFile e(root + "/empty");
    QVERIFY(e.open(QIODevice::WriteOnly));
    e.close();
    QVERIFY(QDir(root).mkdir("d"));
    QVERIFY(QFile::link(root + "/f.txt", root + "/lf"));
    QVERIFY(QFile::link(root + "/d", root + "/ld"));
    QVERIFY(QFile::link(root + "/missing", root + "/lb"));
    QCOMPARE(::mkfifo(QFile::encodeName(root + "/fifo").constData(), 0640), 0);
    QFile u(root + "/café ü 目录.dat");
    QVERIFY(u.open(QIODevice::WriteOnly));
    u.write("x");
    u.close();
    QFile h(root + "/.hidden");
    QVERIFY(h.open(QIODevice::WriteOnly));
    h.close();
    ::chmod(QFile::encodeName(root + "/.hidden").constData(), 0751);
    // Times with milliseconds, which QFileInfo keeps.
    setTime(root + "/f.txt", 1600000000, 123456789);
    setTime(root + "/d", 1600000100, 999000000);
    setTime(root + "/fifo", 1600000200, 0);

    const QString path = root + "/" + name;
    const QFileInfo expected(path);
    const EngineEntry byPath(path);
    EngineEntry byListing;
    for (const EngineEntry &entry : listed(root)) {
        if (entry.absoluteFilePath() == path)
            byListing = entry;
    }
    QCOMPARE(byListing.absoluteFilePath(), path);

    const QFile::Permissions own = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                   | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                   | QFile::WriteOther | QFile::ExeOther;
    for (const EngineEntry &entry : {byPath, byListing, EngineEntry(expected)}) {
        QCOMPARE(entry.absoluteFilePath(), expected.absoluteFilePath());
        QCOMPARE(entry.absolutePath(), expected.absolutePath());
        QCOMPARE(entry.fileName(), expected.fileName());
        QCOMPARE(entry.exists(), expected.exists());
        QCOMPARE(entry.isSymLink(), expected.isSymLink());
        QCOMPARE(entry.isDir(), expected.isDir());
        QCOMPARE(entry.isFile(), expected.isFile());
        QCOMPARE(entry.size(), expected.size());
        QCOMPARE(entry.lastModified(), expected.lastModified());
        QCOMPARE(entry.lastModified().isValid(), expected.lastModified().isValid());
        QCOMPARE(entry.lastModifiedSecs(),
                 expected.lastModified().isValid() ? expected.lastModified().toSecsSinceEpoch() : 0);
        QCOMPARE(entry.permissions(), expected.permissions() & own);
        QVERIFY(entry.sameModificationTime(EngineEntry(path)));
    }
}

void TestEngineEntry::rootOfFileSystem()
{
    const EngineEntry root(QStringLiteral("/"));
    QVERIFY(root.isDir());
    QCOMPARE(root.absolutePath(), QStringLiteral("/"));
    const QList<EngineEntry> children = listed(QStringLiteral("/"));
    QVERIFY(!children.isEmpty());
    for (const EngineEntry &child : children) {
        QVERIFY(child.absoluteFilePath().startsWith(QLatin1Char('/')));
        QVERIFY(!child.absoluteFilePath().startsWith(QLatin1String("//")));
        QCOMPARE(child.absolutePath(), QStringLiteral("/"));
        QCOMPARE(child.isDir(), QFileInfo(child.absoluteFilePath()).isDir());
    }
}

void TestEngineEntry::pathsMadeFromNames_data()
{
    // Each path is made below a root, one directory at a time, as a walk
    // finds it: every level is the name as the file system gives it.
    QTest::addColumn<QByteArray>("below");
    QTest::newRow("one level") << QByteArray("f.txt");
    QTest::newRow("three levels") << QByteArray("a/b c/f.txt");
    QTest::newRow("non-ASCII levels") << QByteArray("caf\xc3\xa9/\xe7\x9b\xae\xe5\xbd\x95/\xe2\x82\xac");
    QTest::newRow("names that are not UTF-8") << QByteArray("bad\xff/\xfe\xfdname/x\x80");
    QTest::newRow("deep") << QByteArray("1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/21/22/23/24/25/26/27/28/29/30/"
                                        "31/32/33/34/35/36/37/38/39/40/41/42/43/44/45/46/47/48/49/50/51/52/53/54/55/56/"
                                        "57/58/59/60/61/62/63/64/65/66/67/68/69/70/last");
}

void TestEngineEntry::pathsMadeFromNames()
{
    QFETCH(QByteArray, below);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Names that are not UTF-8 are beyond QTemporaryDir's own removal.
    const EngineFixture::TreeEmptier emptier{{dir.path()}};
    const QByteArray rootBytes = QFile::encodeName(dir.path());
    const QList<QByteArray> levels = below.split('/');
    QByteArray onDisk = rootBytes;
    for (qsizetype i = 0; i < levels.size(); ++i) {
        onDisk += '/' + levels.at(i);
        if (i + 1 < levels.size())
            QVERIFY(::mkdir(onDisk.constData(), 0755) == 0);
        else
            QVERIFY(::close(::open(onDisk.constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    }

    // The walk's chain: each entry made from its directory's entry, the
    // directories dropped once their child is made.
    EngineEntry entry(dir.path());
    EngineEntry parent;
    QByteArray at = rootBytes;
    for (const QByteArray &name : levels) {
        const int fd = ::open(at.constData(), O_RDONLY | O_DIRECTORY);
        QVERIFY(fd >= 0);
        parent = entry;
        entry = EngineEntry::inDirectory(fd, entry, name);
        ::close(fd);
        at += '/' + name;
    }
    const EngineEntry copy = entry;
    entry = EngineEntry();
    // By path, the way the engine names it in its lines.
    const QString directoryPath = FsName::decode(at.left(at.lastIndexOf('/')));
    const EngineEntry byPath(FsName::decode(at));
    QVERIFY(byPath.exists());
    QVERIFY(copy.exists());
    QVERIFY(copy.isFile());
    QCOMPARE(copy.absoluteFilePath(), byPath.absoluteFilePath());
    QCOMPARE(copy.absolutePath(), directoryPath);
    QCOMPARE(copy.absolutePath(), parent.absoluteFilePath());
    QCOMPARE(copy.fileName(), byPath.fileName());
    QCOMPARE(copy.nameBytes(), QByteArrayView(levels.last()));
    QCOMPARE(copy.parentName(), parent.name());
    QCOMPARE(copy.inode(), byPath.inode());
    QCOMPARE(FsName::encode(copy.absoluteFilePath()), at);
    // The entry made from its directory's path says the same.
    const int fd = ::open(at.left(at.lastIndexOf('/')).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    const EngineEntry byDirectoryPath = EngineEntry::inDirectory(fd, directoryPath, levels.last());
    ::close(fd);
    QCOMPARE(byDirectoryPath.absoluteFilePath(), copy.absoluteFilePath());
    QCOMPARE(byDirectoryPath.absolutePath(), copy.absolutePath());
}

void TestEngineEntry::copiedEntriesByIdentity()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("f")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const int fd = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(fd >= 0);
    EngineEntry listed = EngineEntry::inDirectory(fd, EngineEntry(dir.path()), "f");
    const EngineEntry sameName = EngineEntry::inDirectory(fd, EngineEntry(dir.path()), "f");
    ::close(fd);
    EntrySet set;
    QVERIFY(!set.contains(listed));
    set.insert(listed);
    set.insert(listed);
    QCOMPARE(set.size(), qsizetype(1));
    QList<EngineEntry> copies{listed};
    QVERIFY(set.contains(copies.first()));
    // Another entry of the same path is another entry.
    QVERIFY(!set.contains(sameName));
    QVERIFY(!set.contains(EngineEntry()));
    QCOMPARE(copies.first().absoluteFilePath(), dir.filePath(QStringLiteral("f")));
    // The set keeps what it holds: once every copy of the entry is gone, no
    // entry made later stands for it.
    listed = EngineEntry();
    QList<EngineEntry> later;
    {
        const QList<EngineEntry> dropped = std::move(copies);
    }
    const int again = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(again >= 0);
    const EngineEntry root(dir.path());
    for (int i = 0; i < 200; ++i)
        later.append(EngineEntry::inDirectory(again, root, "f"));
    ::close(again);
    for (const EngineEntry &entry : std::as_const(later))
        QVERIFY(!set.contains(entry));
}

// The engine's per-job records keep values by entry, and ask whether an
// entry or a folder it lies in is recorded, without making a path.
void TestEngineEntry::entriesByIdentityWithValuesAndFolders()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("c")));
    const EngineEntry root(dir.path());
    const EngineEntry a = EngineEntry::namedIn(root, "a");
    const EngineEntry b = EngineEntry::namedIn(a, "b");
    const EngineEntry f = EngineEntry::namedIn(b, "f");
    const EngineEntry c = EngineEntry::namedIn(root, "c");
    const EngineEntry apart = EngineEntry::namedIn(root, "a");

    EntrySet folders;
    QVERIFY(!folders.containsAtOrAbove(f));
    folders.insert(a);
    QVERIFY(folders.containsAtOrAbove(a));
    QVERIFY(folders.containsAtOrAbove(b));
    QVERIFY(folders.containsAtOrAbove(f));
    QVERIFY(!folders.containsAtOrAbove(c));
    QVERIFY(!folders.containsAtOrAbove(root));
    // Another entry of the same path, and what lies in it, are others.
    QVERIFY(!folders.containsAtOrAbove(apart));
    QVERIFY(!folders.containsAtOrAbove(EngineEntry::namedIn(apart, "b")));
    // An entry made from a path lies in no folder of the set.
    QVERIFY(!folders.containsAtOrAbove(EngineEntry(dir.filePath(QStringLiteral("a/b")))));

    EntryMap<int> values;
    QVERIFY(!values.find(b));
    values.insert(b, 1);
    values.insert(b, 2);
    values.insert(EngineEntry(), 3);
    QCOMPARE(values.size(), qsizetype(1));
    QList<EngineEntry> copies{b};
    QVERIFY(values.find(copies.first()));
    QCOMPARE(*values.find(copies.first()), 2);
    QVERIFY(!values.contains(EngineEntry::namedIn(a, "b")));
    QVERIFY(!values.contains(f));
    // The map keeps the names it holds: a name made later never takes the
    // place of one whose entries are all gone.
    EntryMap<int> kept;
    {
        const EngineEntry gone = EngineEntry::namedIn(root, "gone");
        kept.insert(gone, 7);
    }
    for (int i = 0; i < 200; ++i)
        QVERIFY(!kept.contains(EngineEntry::namedIn(root, "gone")));
    kept.clear();
    QVERIFY(kept.isEmpty());
}

void TestEngineEntry::lookPoolRunsEveryCallOnce_data()
{
    QTest::addColumn<int>("helpers");
    QTest::addColumn<int>("callers"); // walks sharing the pool
    QTest::addColumn<int>("perHelper");
    QTest::newRow("no helper") << 0 << 1 << 1;
    QTest::newRow("three helpers, one walk") << 3 << 1 << 1;
    QTest::newRow("three helpers, two walks") << 3 << 2 << 1;
    QTest::newRow("one helper, two walks, one per sixteen calls") << 1 << 2 << 16;
}

// However many helpers and walks share the pool, every call of a batch runs
// once, and has returned (what it wrote is seen) when forEach returns.
void TestEngineEntry::lookPoolRunsEveryCallOnce()
{
    QFETCH(int, helpers);
    QFETCH(int, callers);
    QFETCH(int, perHelper);
    LookPool pool(helpers);
    QCOMPARE(pool.threadCount(), helpers);
    std::atomic<int> failures{0};
    const auto walk = [&](int seed) {
        for (int batch = 0; batch < 300; ++batch) {
            const qsizetype count = (batch * 37 + seed * 11) % 97;
            std::vector<int> runs(size_t(count), 0);
            std::unique_ptr<std::atomic<int>[]> started(new std::atomic<int>[size_t(count) + 1]());
            pool.forEach(count, [&](qsizetype i) {
                started[i].fetch_add(1);
                if (i % 5 == 0)
                    std::this_thread::yield();
                ++runs[size_t(i)];
            }, perHelper);
            for (qsizetype i = 0; i < count; ++i) {
                if (runs[size_t(i)] != 1 || started[i].load() != 1)
                    failures.fetch_add(1);
            }
        }
    };
    std::vector<std::thread> walks;
    for (int c = 1; c < callers; ++c)
        walks.emplace_back(walk, c);
    walk(0);
    for (std::thread &t : walks)
        t.join();
    QCOMPARE(failures.load(), 0);
}

void TestEngineEntry::looksSharedOnlyWhenSlow_data()
{
    QTest::addColumn<qlonglong>("looked");
    QTest::addColumn<qlonglong>("tookNs");
    QTest::addColumn<qlonglong>("left");
    QTest::addColumn<bool>("shared");
    const qlonglong slow = LookPool::slowCallNs;
    // A warm local cache: a few microseconds a look.
    QTest::newRow("fast looks, many left") << 16LL << 16 * 4000LL << 10000LL << false;
    QTest::newRow("just under the slow time") << 16LL << 16 * slow - 1 << 10000LL << false;
    QTest::newRow("slow looks, many left") << 16LL << 16 * slow << 10000LL << true;
    QTest::newRow("one very slow look among fast ones") << 16LL << 20 * slow << 32LL << true;
    QTest::newRow("slow looks, fewer left than a helper takes") << 16LL << 16 * slow << 15LL << false;
    QTest::newRow("slow looks, none left") << 16LL << 16 * slow << 0LL << false;
    QTest::newRow("nothing looked at") << 0LL << 0LL << 100LL << false;
}

// The helpers are woken only where a look takes far longer than a wake.
void TestEngineEntry::looksSharedOnlyWhenSlow()
{
    QFETCH(qlonglong, looked);
    QFETCH(qlonglong, tookNs);
    QFETCH(qlonglong, left);
    QFETCH(bool, shared);
    QCOMPARE(LookPool::worthSharing(looked, tookNs, left, 16), shared);
}

void TestEngineEntry::looksOfAFolderRunOnceFirstOnTheWalk_data()
{
    QTest::addColumn<int>("folders");
    QTest::addColumn<int>("count");  // looks a folder
    QTest::addColumn<int>("spinUs"); // per look, the walking thread kept busy
    QTest::addColumn<int>("sleepUs"); // per look, asleep (a slow volume)
    QTest::newRow("fewer than the first looks") << 3 << 10 << 0 << 0;
    QTest::newRow("fast looks, many folders") << 48 << 200 << 10 << 0;
    QTest::newRow("slow looks") << 2 << 80 << 0 << 400;
}

// However the looks of a folder are made, each runs once and all have
// returned when forEachLook does. A folder too small to share, and one
// whose first looks were fast (a warm cache, a local disk), is looked at on
// the walking thread alone: the helpers never wake for it. On a slow volume
// the first looks (which tell it slow) are the walking thread's, and the
// rest are shared.
void TestEngineEntry::looksOfAFolderRunOnceFirstOnTheWalk()
{
    QFETCH(int, folders);
    QFETCH(int, count);
    QFETCH(int, spinUs);
    QFETCH(int, sleepUs);
    LookPool pool(2);
    const std::thread::id walker = std::this_thread::get_id();
    using Clock = std::chrono::steady_clock;
    int sharedFolders = 0;
    for (int folder = 0; folder < folders; ++folder) {
        std::vector<int> runs(size_t(count), 0);
        std::vector<std::thread::id> ranOn(static_cast<size_t>(count));
        Clock::time_point firstStart;
        Clock::time_point firstEnd;
        pool.forEachLook(count, [&](qsizetype i) {
            if (i == 0)
                firstStart = Clock::now();
            if (sleepUs > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
            for (const auto until = Clock::now() + std::chrono::microseconds(spinUs); Clock::now() < until;) {
            }
            ranOn[size_t(i)] = std::this_thread::get_id();
            ++runs[size_t(i)];
            if (i == LookPool::firstLooks - 1)
                firstEnd = Clock::now();
        });
        const bool tooFew = count < LookPool::firstLooks + LookPool::callsPerHelper();
        // Whether the first looks were slow as the walk timed them (a busy
        // machine may stall a fast one): only then may the rest be shared.
        const bool firstSlow = !tooFew
                               && std::chrono::duration_cast<std::chrono::nanoseconds>(firstEnd - firstStart).count()
                                      >= LookPool::slowCallNs * LookPool::firstLooks;
        bool shared = false;
        for (int i = 0; i < count; ++i) {
            QCOMPARE(runs[size_t(i)], 1);
            if (i < LookPool::firstLooks || !firstSlow)
                QVERIFY2(ranOn[size_t(i)] == walker, qPrintable(QStringLiteral("look %1 of folder %2").arg(i).arg(folder)));
            shared = shared || ranOn[size_t(i)] != walker;
        }
        sharedFolders += shared ? 1 : 0;
    }
    // Sleeping looks leave the walk's thread idle: the helpers take some.
    if (sleepUs > 0)
        QCOMPARE(sharedFolders, folders);
}

QTEST_GUILESS_MAIN(TestEngineEntry)
#include "tst_engineentry.moc"
