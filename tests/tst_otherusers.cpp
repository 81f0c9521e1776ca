// Root backing up trees that another user owns parts of: nothing a run makes
// may let that user (or his group) read what he could not read himself, nor
// replace what root archived. The user is "nobody"; the cases that need root
// to give him files skip themselves without it. The modes a run gives what it
// makes (sticky folders, no setuid or setgid) hold for any user.

#include <QtTest>

#include "engineclock.h"
#include "enginefixture.h"
#include "otherusers.h"
#include "testsupport.h"

using namespace EngineFixture;
using namespace OtherUsers;

namespace {

const qint64 T0 = 1600000000; // whole seconds

// The lines that name an entry at or below path.
QStringList naming(const QStringList &lines, const QString &path)
{
    QStringList out;
    for (const QString &l : lines) {
        if (l.endsWith(": " + path) || l.contains(": " + path + '/'))
            out << l;
    }
    return out;
}

} // namespace

class TestOtherUsers : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void cleanup() { EngineClock::setSource({}); }

    void linkFollowedAsItsOwner_data();
    void linkFollowedAsItsOwner();
    void linkIntoTheSystemsState_data();
    void linkIntoTheSystemsState();
    void folderPrivateUntilItsMode();
    void folderOfAnotherUser_data();
    void folderOfAnotherUser();
    void synchroIntoAUsersFolderOfWhat_data();
    void synchroIntoAUsersFolderOfWhat();
    void permissionStepLeavesAThirdUsersEntries_data();
    void permissionStepLeavesAThirdUsersEntries();
    void archivesFolderOfAnotherUser_data();
    void archivesFolderOfAnotherUser();
    void copyTakesItsSourcesGroup_data();
    void copyTakesItsSourcesGroup();
    void specialBits_data();
    void specialBits();
};

// A link of nobody's in What leads to a file of root's: it is copied only
// when nobody could open that file himself, as the kernel decides it (ACLs
// included), in the test run as in the real one.
void TestOtherUsers::linkFollowedAsItsOwner_data()
{
    QTest::addColumn<QString>("aclOn"); // "folder" or "file"
    QTest::addColumn<bool>("granted");  // the ACL lets nobody read, or keeps him out
    QTest::newRow("an ACL keeps him out of the folder") << "folder" << false;
    QTest::newRow("an ACL keeps him from the file") << "file" << false;
    QTest::newRow("an ACL lets him in where the modes do not") << "folder" << true;
}

void TestOtherUsers::linkFollowedAsItsOwner()
{
    if (!isRoot())
        QSKIP("only root can give a link to another user");
    const struct passwd *nobody = nobodyUser();
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(QString, aclOn);
    QFETCH(bool, granted);
    Job job(QStringLiteral("Mirror"), 1);
    const QString base = job.tmp.path();
    QVERIFY(chmodTo(base, 0755));
    const QString priv = base + "/priv";
    const QString key = priv + "/key";
    writeFile(key, "root's key", T0);
    // Without the ACLs: a folder and a file anyone may read, or, where the
    // ACL grants him, a folder and a file only root may.
    QVERIFY(chmodTo(priv, granted ? 0700 : 0755));
    QVERIFY(chmodTo(key, granted ? 0600 : 0644));
    errno = 0;
    bool set;
    if (granted)
        set = setAcl(priv, nobody->pw_uid, 5, 0, 0) && setAcl(key, nobody->pw_uid, 4, 0, 0);
    else
        set = setAcl(aclOn == "folder" ? priv : key, nobody->pw_uid, 0, aclOn == "folder" ? 5 : 4,
                     aclOn == "folder" ? 5 : 4);
    if (!set && (errno == EOPNOTSUPP || errno == ENOTSUP))
        QSKIP("the file system of the temporary folder keeps no ACLs");
    QVERIFY2(set, strerror(errno));
    writeFile(job.what + "/keep", "same", T0);
    writeFile(job.where + "/keep", "same", T0);
    QDir().mkpath(job.what + "/u");
    QVERIFY(chownTo(job.what + "/u", nobody->pw_uid, nobody->pw_gid));
    QVERIFY(QFile::link(key, job.what + "/u/k"));
    QVERIFY(chownTo(job.what + "/u/k", nobody->pw_uid, nobody->pw_gid));

    const QVector<gid_t> groups = threadGroups();
    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    // His credentials were taken by a thread of its own, never by the others.
    QCOMPARE(threadGroups(), groups);
    QCOMPARE(::geteuid(), uid_t(0));
    const QString to = job.where + "/u/k";
    QVERIFY2(lines.contains((granted ? "Copying : " : "Error while copying : ") + to), qPrintable(lines.join('\n')));
    if (granted)
        QCOMPARE(contentOf(to), QByteArray("root's key"));
    else
        QVERIFY(!exists(to));
}

// A link leads into the system's state: through /proc/self, which is the
// job's own process whoever's credentials look there (its descriptors
// reach the folders it holds open, its memory map is its own), or to a
// file of procfs or sysfs. Nothing there is copied, whoever owns the link
// and whoever runs the job, in the test run as in the real one; a link to
// a file its owner may read still is.
void TestOtherUsers::linkIntoTheSystemsState_data()
{
    QTest::addColumn<bool>("his");       // nobody's link in root's run, else the running user's own
    QTest::addColumn<QString>("target"); // "fds": one link per descriptor number
    QTest::addColumn<bool>("copied");
    QTest::newRow("his, through the folders the job holds open") << true << "fds" << false;
    QTest::newRow("his, to the job's memory map") << true << "/proc/self/maps" << false;
    QTest::newRow("his, to a file of sysfs") << true << "/sys/kernel/uevent_seqnum" << false;
    QTest::newRow("his, to a file he may read") << true << "outside" << true;
    QTest::newRow("one's own, to the job's memory map") << false << "/proc/self/maps" << false;
    QTest::newRow("one's own, to a file of procfs") << false << "/proc/version" << false;
    QTest::newRow("one's own, to a file of sysfs") << false << "/sys/kernel/uevent_seqnum" << false;
}

void TestOtherUsers::linkIntoTheSystemsState()
{
    QFETCH(bool, his);
    QFETCH(QString, target);
    QFETCH(bool, copied);
    const struct passwd *nobody = nobodyUser();
    if (his && !isRoot())
        QSKIP("only root can give a link to another user");
    if (his && !nobody)
        QSKIP("no user nobody here");
    if (target.startsWith('/') && ::access(native(target).constData(), R_OK) != 0)
        QSKIP("no such file here");
    Job job(QStringLiteral("Mirror"), 1);
    QVERIFY(chmodTo(job.tmp.path(), 0755));
    if (isRoot()) {
        // A third user's private tree, which root backs up too.
        const uid_t alice = spareUid();
        writeFile(job.what + "/alice/docs/report", "alice's report", T0);
        QVERIFY(chmodTo(job.what + "/alice", 0700));
        for (const QString &path : {QString("/alice"), QString("/alice/docs"), QString("/alice/docs/report")})
            QVERIFY(chownTo(job.what + path, alice, alice));
    }
    writeFile(job.outside + "/public", "anyone's", T0);
    QVERIFY(chmodTo(job.outside, 0755));
    QDir().mkpath(job.what + "/bob");
    QStringList links;
    if (target == "fds") {
        for (int fd = 3; fd < 64; ++fd)
            links << QString("k%1").arg(fd);
    } else {
        links << "k";
    }
    for (const QString &name : std::as_const(links)) {
        const QString to = target == "fds"       ? "/proc/self/fd/" + name.mid(1) + "/report"
                           : target == "outside" ? job.outside + "/public"
                                                 : target;
        QVERIFY(QFile::link(to, job.what + "/bob/" + name));
        if (his)
            QVERIFY(chownTo(job.what + "/bob/" + name, nobody->pw_uid, nobody->pw_gid));
    }
    if (his)
        QVERIFY(chownTo(job.what + "/bob", nobody->pw_uid, nobody->pw_gid));

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    for (const QString &name : std::as_const(links)) {
        const QString to = job.where + "/bob/" + name;
        const QStringList expected = copied ? QStringList{"Copying : " + to, "Fixing permissions : " + to}
                                            : QStringList{"Error while copying : " + to};
        QCOMPARE(naming(lines, to), expected);
        QCOMPARE(exists(to), copied);
    }
    if (copied)
        QCOMPARE(contentOf(job.where + "/bob/k"), QByteArray("anyone's"));
    if (isRoot())
        QCOMPARE(contentOf(job.where + "/alice/docs/report"), QByteArray("alice's report"));
}

// A folder the run makes is private from the moment it is made until it
// has its mode (and its group): nobody enters it, or reads its names,
// meanwhile, whatever the umask. Its "Creating" line comes in between.
void TestOtherUsers::folderPrivateUntilItsMode()
{
    Job job(QStringLiteral("Mirror"));
    QDir().mkpath(job.what + "/open/private");
    QVERIFY(chmodTo(job.what + "/open", 0755));
    QVERIFY(chmodTo(job.what + "/open/private", 0700));
    struct Umask
    {
        mode_t old = ::umask(0);
        ~Umask() { ::umask(old); }
    } umask;
    QMap<QString, int> whenMade;
    job.log.setWriteFailureHook([&whenMade](const QString &line) {
        const QString prefix = QStringLiteral("Creating : ");
        const qsizetype at = line.indexOf(prefix);
        if (at >= 0) {
            const QString path = line.mid(at + prefix.size()).trimmed();
            whenMade.insert(path, modeOf(path));
        }
        return false;
    });
    const QStringList lines = job.run();
    job.log.setWriteFailureHook({});
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(whenMade.keys(), QStringList() << job.where + "/open" << job.where + "/open/private");
    for (auto it = whenMade.cbegin(); it != whenMade.cend(); ++it)
        QVERIFY2((it.value() & 077) == 0, qPrintable(it.key() + ": " + QString::number(it.value(), 8)));
    QCOMPARE(modeOf(job.where + "/open"), 0755);
    QCOMPARE(modeOf(job.where + "/open/private"), 0700);
}

// A folder of nobody's stands in Where where root's copies would go, its
// twin in What being root's: nothing goes in (neither files nor new
// folders), one error line per entry, in the test run as in the real one,
// and a Move keeps its sources. One whose twin is nobody's own takes his
// files.
void TestOtherUsers::folderOfAnotherUser_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("entry");   // relative to the source root: what would go in
    QTest::addColumn<bool>("directory");  // the entry is a folder
    QTest::addColumn<int>("folderMode");  // of nobody's folder
    QTest::addColumn<bool>("twinHis");    // the source's folder is nobody's too
    QTest::addColumn<bool>("copied");
    QTest::newRow("mirror, his setgid folder") << "Mirror" << "/etc/secret" << false << 02770 << false << false;
    QTest::newRow("mirror, his plain folder") << "Mirror" << "/etc/secret" << false << 0755 << false << false;
    QTest::newRow("mirror, a new folder into his") << "Mirror" << "/etc/sub" << true << 0755 << false << false;
    QTest::newRow("move keeps what it could not copy") << "Move" << "/etc/secret" << false << 0770 << false << false;
    QTest::newRow("synchro, his plain folder") << "Synchro" << "/etc/secret" << false << 0755 << false << false;
    QTest::newRow("mirror, his folder takes his files") << "Mirror" << "/etc/secret" << false << 0755 << true << true;
}

void TestOtherUsers::folderOfAnotherUser()
{
    if (!isRoot())
        QSKIP("only root can give a folder to another user");
    const struct passwd *nobody = nobodyUser();
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(QString, type);
    QFETCH(QString, entry);
    QFETCH(bool, directory);
    QFETCH(int, folderMode);
    QFETCH(bool, twinHis);
    QFETCH(bool, copied);
    Job job(type, 1);
    const QString from = job.what;
    const QString to = job.where;
    QDir().mkpath(from + "/etc");
    QDir().mkpath(to + "/etc");
    if (directory)
        QDir().mkpath(from + entry);
    else
        writeFile(from + entry, "root's secret", T0);
    if (twinHis) {
        QVERIFY(chownTo(from + "/etc", nobody->pw_uid, nobody->pw_gid));
        QVERIFY(chownTo(from + entry, nobody->pw_uid, nobody->pw_gid));
    } else {
        QVERIFY(chmodTo(from + entry, directory ? 0755 : 0640));
    }
    QVERIFY(chmodTo(from + "/etc", 0700));
    QVERIFY(chownTo(to + "/etc", nobody->pw_uid, nobody->pw_gid));
    QVERIFY(chmodTo(to + "/etc", mode_t(folderMode)));
    const auto fromBefore = treeState(from);

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    const QString target = to + entry;
    if (copied) {
        QVERIFY2(lines.contains("Copying : " + target), qPrintable(lines.join('\n')));
        QCOMPARE(contentOf(target), QByteArray("root's secret"));
        return;
    }
    QCOMPARE(withPrefix(lines, "Error while copying : " + to + "/etc"), QStringList{"Error while copying : " + target});
    QVERIFY2(withPrefix(lines, "Creating : ").isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(QDir(to + "/etc").entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    if (type == "Move")
        QCOMPARE(treeState(from), fromBefore);
}

// The owner of a folder of What where a Synchro copies Where's files back
// (nobody, or a third user the user database does not know). One whose
// twin in Where is root's takes nothing (he made it 0777 to have root's
// copies put there): one error line, in the test run as in the real one.
// One whose twin is his own takes his files.
void TestOtherUsers::synchroIntoAUsersFolderOfWhat_data()
{
    QTest::addColumn<bool>("spare");   // the folder is a third user's, else nobody's
    QTest::addColumn<bool>("twinHis"); // its twin in Where is his too
    QTest::newRow("his 0777 folder, its twin root's") << false << false;
    QTest::newRow("a third user's folder, its twin root's") << true << false;
    QTest::newRow("his folder, its twin his own") << false << true;
}

void TestOtherUsers::synchroIntoAUsersFolderOfWhat()
{
    if (!isRoot())
        QSKIP("only root can give a folder to another user");
    const struct passwd *nobody = nobodyUser();
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(bool, spare);
    QFETCH(bool, twinHis);
    const uid_t owner = spare ? spareUid() : nobody->pw_uid;
    if (!owner)
        QSKIP("no spare user id here");
    Job job(QStringLiteral("Synchro"), 1);
    writeFile(job.what + "/etc/mine", "his", T0);
    QVERIFY(chownTo(job.what + "/etc", owner, nobody->pw_gid));
    QVERIFY(chownTo(job.what + "/etc/mine", owner, nobody->pw_gid));
    QVERIFY(chmodTo(job.what + "/etc", 0777));
    writeFile(job.where + "/etc/secret", "root's secret", T0);
    QVERIFY(chmodTo(job.where + "/etc/secret", 0600));
    QVERIFY(chmodTo(job.where + "/etc", 0700));
    if (twinHis)
        QVERIFY(chownTo(job.where + "/etc", owner, nobody->pw_gid));

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    const QString target = job.what + "/etc/secret";
    if (twinHis) {
        QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
        QCOMPARE(contentOf(target), QByteArray("root's secret"));
    } else {
        QCOMPARE(withPrefix(lines, "Error"), QStringList{"Error while copying : " + target});
        QVERIFY(!exists(target));
    }
    QCOMPARE(contentOf(job.where + "/etc/mine"), QByteArray("his"));
}

// A Where entry of nobody's (or a third user's) whose twin in What is
// root's, with other permissions: the permission step leaves it as it is,
// with its error line, in the test run as in the real one (it used to
// open his 0700 folder and his 0600 file to everyone).
void TestOtherUsers::permissionStepLeavesAThirdUsersEntries_data()
{
    QTest::addColumn<bool>("spare");     // a third user's, else nobody's
    QTest::addColumn<bool>("directory"); // a folder, else a file
    QTest::newRow("his private folder") << false << true;
    QTest::newRow("his private file") << false << false;
    QTest::newRow("a third user's private file") << true << false;
}

void TestOtherUsers::permissionStepLeavesAThirdUsersEntries()
{
    if (!isRoot())
        QSKIP("only root can give a file to another user");
    const struct passwd *nobody = nobodyUser();
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(bool, spare);
    QFETCH(bool, directory);
    const uid_t owner = spare ? spareUid() : nobody->pw_uid;
    if (!owner)
        QSKIP("no spare user id here");
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    const QString source = job.what + "/u";
    const QString his = job.where + "/u";
    if (directory) {
        QDir().mkpath(source);
        QDir().mkpath(his);
    } else {
        writeFile(source, "same", T0);
        writeFile(his, "same", T0);
    }
    QVERIFY(chmodTo(source, directory ? 0755 : 0644));
    QVERIFY(chownTo(his, owner, nobody->pw_gid));
    QVERIFY(chmodTo(his, directory ? 0700 : 0600));

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QCOMPARE(lines.filter(his), QStringList{"Error while fixing permissions : " + his});
    QCOMPARE(QString::number(modeOf(his), 8), QString::number(directory ? 0700 : 0600, 8));
}

// The archives folder stands in Where already, another user's (planted
// before root's archiving Mirror: setgid, so that what goes in is his
// group's; with a default ACL for him; 0777, so that he may swap root's
// archive folder for a forged one). Nothing goes in: one "Error while
// creating" line, the files it would have taken stay in place, the same
// in a test run.
void TestOtherUsers::archivesFolderOfAnotherUser_data()
{
    QTest::addColumn<bool>("spare");   // a third user's, else nobody's
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("withAcl"); // a default ACL for him
    QTest::newRow("his setgid folder") << false << 02777 << false;
    QTest::newRow("his folder with a default ACL") << false << 0755 << true;
    QTest::newRow("his 0777 folder") << false << 0777 << false;
    QTest::newRow("a third user's private folder") << true << 0700 << false;
}

void TestOtherUsers::archivesFolderOfAnotherUser()
{
    if (!isRoot())
        QSKIP("only root can give a folder to another user");
    const struct passwd *nobody = nobodyUser();
    if (!nobody)
        QSKIP("no user nobody here");
    QFETCH(bool, spare);
    QFETCH(int, mode);
    QFETCH(bool, withAcl);
    const uid_t owner = spare ? spareUid() : nobody->pw_uid;
    if (!owner)
        QSKIP("no spare user id here");
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_Archive = true;
    const QString archives = job.where + "/_._Archives";
    QDir().mkpath(archives);
    if (withAcl) {
        errno = 0;
        const bool set = setAcl(archives, owner, 7, 5, 5, true);
        if (!set && (errno == EOPNOTSUPP || errno == ENOTSUP))
            QSKIP("the file system of the temporary folder keeps no ACLs");
        QVERIFY2(set, strerror(errno));
    }
    QVERIFY(chownTo(archives, owner, nobody->pw_gid));
    QVERIFY(chmodTo(archives, mode_t(mode)));
    writeFile(job.where + "/d/old", "root's old secret", T0);
    writeFile(job.where + "/older", "root's older secret", T0);
    QVERIFY(chmodTo(job.where + "/d/old", 0600));
    QDir().mkpath(job.what + "/d");

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QCOMPARE(withPrefix(lines, "Error"),
             QStringList{"Error while creating : " + archives + "/Archive_2024_06_07_14H_05'_09"});
    QCOMPARE(withPrefix(lines, "Due to the previous error").size(), 2);
    QCOMPARE(contentOf(job.where + "/d/old"), QByteArray("root's old secret"));
    QCOMPARE(contentOf(job.where + "/older"), QByteArray("root's older secret"));
    QCOMPARE(QDir(archives).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Root's copy into a folder of Where whose group (and setgid bit) is not its
// source's takes its source's group before it takes its name: a new file, one
// replacing an older copy, a new folder.
void TestOtherUsers::copyTakesItsSourcesGroup_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("update");
    QTest::addColumn<int>("mode");
    QTest::newRow("a new copy") << "secret" << false << 0640;
    QTest::newRow("a copy replacing an older one") << "secret" << true << 0640;
    QTest::newRow("a new folder") << "private" << false << 0750;
}

void TestOtherUsers::copyTakesItsSourcesGroup()
{
    if (!isRoot())
        QSKIP("only root can give a folder to another group");
    const struct group *nogroup = ::getgrnam("nogroup");
    if (!nogroup)
        QSKIP("no group nogroup here");
    QFETCH(QString, entry);
    QFETCH(bool, update);
    QFETCH(int, mode);
    Job job(QStringLiteral("Mirror"));
    const QString source = job.what + "/g/" + entry;
    const QString copy = job.where + "/g/" + entry;
    const bool folder = entry == "private";
    if (folder)
        QDir().mkpath(source);
    else
        writeFile(source, "root's group's", T0 + 10);
    QVERIFY(chownTo(source, 0, 0));
    QVERIFY(chmodTo(source, mode_t(mode)));
    QVERIFY(chmodTo(job.what + "/g", 0755));
    QDir().mkpath(job.where + "/g");
    if (update)
        writeFile(copy, "old", T0);
    QVERIFY(chownTo(job.where + "/g", 0, nogroup->gr_gid));
    QVERIFY(chmodTo(job.where + "/g", 02775));

    const QStringList lines = job.run();
    QVERIFY2(lines.contains((folder ? "Creating : " : "Copying : ") + copy), qPrintable(lines.join('\n')));
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    if (!folder)
        QCOMPARE(contentOf(copy), QByteArray("root's group's"));
    QCOMPARE(groupOf(copy), gid_t(0));
    QCOMPARE(QString::number(modeOf(copy), 8), QString::number(mode, 8));
}

// The modes of what a run makes: a folder keeps its sticky bit (a copy, an
// archive folder, the permission step), a copy is never setuid nor setgid,
// and a second run changes nothing.
void TestOtherUsers::specialBits_data()
{
    QTest::addColumn<QString>("kind");   // "copy", "fix" or "archive"
    QTest::addColumn<QString>("entry");  // below What (Where for "archive")
    QTest::addColumn<bool>("directory");
    QTest::addColumn<int>("sourceMode");
    QTest::addColumn<QString>("made");   // the made entry, relative to Where
    QTest::addColumn<int>("madeMode");
    const QString archive = "/_._Archives/Archive_2024_06_07_14H_05'_09";
    QTest::newRow("a sticky folder copied") << "copy" << "/shared" << true << 01777 << "/shared" << 01777;
    QTest::newRow("a setuid file copied") << "copy" << "/bin" << false << 04755 << "/bin" << 0755;
    QTest::newRow("a setgid file copied") << "copy" << "/bin" << false << 02750 << "/bin" << 0750;
    QTest::newRow("a setgid folder copied") << "copy" << "/d" << true << 02755 << "/d" << 0755;
    QTest::newRow("the permission step gives the sticky bit") << "fix" << "/shared" << true << 01777 << "/shared"
                                                              << 01777;
    QTest::newRow("the archive of a sticky folder") << "archive" << "/shared/f" << false << 01777
                                                    << archive + "/shared" << 01777;
}

void TestOtherUsers::specialBits()
{
    QFETCH(QString, kind);
    QFETCH(QString, entry);
    QFETCH(bool, directory);
    QFETCH(int, sourceMode);
    QFETCH(QString, made);
    QFETCH(int, madeMode);
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = kind == "fix";
    job.snapshot.m_checkBox_Archive = kind == "archive";
    if (kind == "archive") {
        // A Where-only file in a sticky Where folder, archived.
        QDir().mkpath(job.what + "/shared");
        writeFile(job.where + entry, "archived", T0);
        QVERIFY(chmodTo(job.what + "/shared", 01777));
        QVERIFY(chmodTo(job.where + "/shared", 01777));
    } else {
        if (directory)
            QDir().mkpath(job.what + entry);
        else
            writeFile(job.what + entry, "bytes", T0);
        if (kind == "fix")
            QDir().mkpath(job.where + entry);
        QVERIFY(chmodTo(job.what + entry, mode_t(sourceMode)));
    }

    const QStringList lines = job.run();
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY2(exists(job.where + made), qPrintable(lines.join('\n')));
    QCOMPARE(QString::number(modeOf(job.where + made), 8), QString::number(madeMode, 8));
    if (kind == "archive")
        return; // a second run would find the archives only
    const QStringList again = job.run();
    QVERIFY2(withPrefix(again, "Copying : ").isEmpty() && withPrefix(again, "Fixing permissions : ").isEmpty(),
             qPrintable(again.join('\n')));
}

QTEST_MAIN(TestOtherUsers)
#include "tst_otherusers.moc"
