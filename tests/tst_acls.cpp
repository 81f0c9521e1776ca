// Root backing up trees with POSIX ACLs: a copy, a folder the run makes and
// an archive folder carry the ACLs of what they stand for, and nothing they
// would inherit from the folder they are made in; the permission step mends
// ACLs that changed. What the user nobody may open is asked of the kernel,
// in a process of his. Needs root, and a temporary folder whose file system
// keeps ACLs (the cases skip themselves otherwise).

#include <QtTest>

#include "engineclock.h"
#include "enginefixture.h"
#include "fusevolumes.h"
#include "otherusers.h"
#include "testsupport.h"

using namespace EngineFixture;
using namespace OtherUsers;

namespace {

const qint64 T0 = 1600000000; // whole seconds

// Why the cases cannot run here, or empty.
QString whyNot(const QString &probeDir)
{
    if (!isRoot())
        return QStringLiteral("only root can give files to another user");
    if (!nobodyUser())
        return QStringLiteral("no user nobody here");
    const QString probe = probeDir + QStringLiteral("/acl-probe");
    writeFile(probe, "probe", T0);
    errno = 0;
    const bool kept = setAcl(probe, nobodyUser()->pw_uid, 4, 4, 4);
    const int error = errno;
    QFile::remove(probe);
    if (!kept)
        return QStringLiteral("the file system of the temporary folder keeps no ACLs (%1)")
            .arg(QString::fromLocal8Bit(strerror(error)));
    return {};
}

} // namespace

class TestAcls : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void cleanup() { EngineClock::setSource({}); }

    void copiesCarryTheirSourcesAcls_data();
    void copiesCarryTheirSourcesAcls();
    void permissionStepMendsAcls_data();
    void permissionStepMendsAcls();
    void archiveFoldersTakeTheirAcls();
    void ontoAVolumeWithoutAcls_data();
    void ontoAVolumeWithoutAcls();
};

// What nobody may open in Where after a Mirror (or a Move) as root, with
// the permission step on: exactly what he could open in What. A second run
// changes nothing: the comparison reads the ACLs the copies carry.
void TestAcls::copiesCarryTheirSourcesAcls_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("entry");     // below What and Where
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("sourceAcl");    // the source keeps nobody out by its ACL, else by its mode
    QTest::addColumn<bool>("inheritable");  // Where's folder (nobody's, as is What's) grants him all by default
    QTest::newRow("a file kept from him by its ACL") << "Mirror" << "/f" << false << true << false;
    QTest::newRow("a folder kept from him by its ACLs") << "Mirror" << "/d" << true << true << false;
    QTest::newRow("a Move keeps the protection") << "Move" << "/f" << false << true << false;
    QTest::newRow("a copy in his folder inherits nothing") << "Mirror" << "/u/f" << false << false << true;
    QTest::newRow("a folder made in his folder inherits nothing") << "Mirror" << "/u/d" << true << false << true;
}

void TestAcls::copiesCarryTheirSourcesAcls()
{
    QFETCH(QString, type);
    QFETCH(QString, entry);
    QFETCH(bool, directory);
    QFETCH(bool, sourceAcl);
    QFETCH(bool, inheritable);
    Job job(type, 1);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    const QString why = whyNot(job.tmp.path());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const struct passwd *nobody = nobodyUser();
    const uid_t him = nobody->pw_uid;
    // Only the entry itself may keep him out: every folder above it is open.
    for (const QString &open : {job.tmp.path(), job.what, job.where})
        QVERIFY(chmodTo(open, 0755));
    const QString source = job.what + entry;
    const QString copy = job.where + entry;
    if (directory) {
        QDir().mkpath(source);
        writeFile(source + "/inside", "root's", T0);
    } else {
        writeFile(source, "root's secret", T0);
    }
    if (sourceAcl) {
        // Open to all by its mode, closed to him by an entry of his.
        QVERIFY(chmodTo(source, directory ? 0755 : 0644));
        QVERIFY(setAcl(source, him, 0, directory ? 5 : 4, directory ? 5 : 4));
        if (directory)
            QVERIFY(setAcl(source, him, 0, 5, 5, true));
    } else {
        QVERIFY(chmodTo(source, directory ? 0750 : 0640));
    }
    if (inheritable) {
        QVERIFY(chownTo(job.what + "/u", him, nobody->pw_gid));
        QDir().mkpath(job.where + "/u");
        QVERIFY(chownTo(job.where + "/u", him, nobody->pw_gid));
        QVERIFY(setAcl(job.where + "/u", him, 7, 5, 5, true));
    }
    QVERIFY(!mayOpenAs(him, nobody->pw_gid, source));
    const QByteArray access = sourceAcl ? aclOf(source) : QByteArray();
    const QByteArray defaults = sourceAcl && directory ? aclOf(source, true) : QByteArray();

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    QCOMPARE(tested, lines);
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    QVERIFY2(exists(copy), qPrintable(lines.join('\n')));
    QVERIFY2(!mayOpenAs(him, nobody->pw_gid, copy), qPrintable(lines.join('\n')));
    QCOMPARE(aclOf(copy).toHex(), access.toHex());
    QCOMPARE(aclOf(copy, true).toHex(), defaults.toHex());
    if (type == "Move") {
        QVERIFY(!exists(source));
        return;
    }
    const QStringList again = job.run();
    QVERIFY2(withPrefix(again, "Copying : ").isEmpty() && withPrefix(again, "Fixing permissions : ").isEmpty()
                 && withPrefix(again, "Error").isEmpty(),
             qPrintable(again.join('\n')));
}

// A Where twin with the source's mode but not its ACLs (an ACL given or
// taken in What since the last run, a default ACL added to a folder): the
// permission step gives the twin its source's ACLs, in one "Fixing
// permissions" line, and the next run finds nothing to mend.
void TestAcls::permissionStepMendsAcls_data()
{
    QTest::addColumn<bool>("directory");
    QTest::addColumn<bool>("onSource"); // the ACL is the source's (added), else the twin's (taken away)
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("an ACL given in What") << false << true << false;
    QTest::newRow("an ACL taken away in What") << false << false << false;
    QTest::newRow("a folder's default ACL given in What") << true << true << true;
}

void TestAcls::permissionStepMendsAcls()
{
    QFETCH(bool, directory);
    QFETCH(bool, onSource);
    QFETCH(bool, isDefault);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = true;
    const QString why = whyNot(job.tmp.path());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const struct passwd *nobody = nobodyUser();
    for (const QString &open : {job.tmp.path(), job.what, job.where})
        QVERIFY(chmodTo(open, 0755));
    const QString source = job.what + "/e";
    const QString twin = job.where + "/e";
    for (const QString &side : {source, twin}) {
        if (directory)
            QDir().mkpath(side);
        else
            writeFile(side, "same", T0);
        QVERIFY(chmodTo(side, directory ? 0755 : 0644));
    }
    // Kept from nobody in What; in Where only where the ACL was taken away.
    QVERIFY(setAcl(onSource ? source : twin, nobody->pw_uid, onSource ? 0 : 4, 4, 4, isDefault));
    if (!onSource)
        QVERIFY(chmodTo(source, 0640));
    QVERIFY(chmodTo(twin, onSource || directory ? 0755 : 0640));

    const QStringList lines = job.run();
    QCOMPARE(withPrefix(lines, "Fixing permissions : " + twin), QStringList{"Fixing permissions : " + twin});
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(aclOf(twin).toHex(), aclOf(source).toHex());
    QCOMPARE(aclOf(twin, true).toHex(), aclOf(source, true).toHex());
    if (!directory)
        QVERIFY(!mayOpenAs(nobody->pw_uid, nobody->pw_gid, twin));
    QVERIFY2(withPrefix(job.run(), "Fixing permissions : ").isEmpty(), "the second run mended again");
}

// An archive folder made for a Where folder that keeps nobody out by its
// ACL keeps him out too (that folder then takes What's ACLs: none); the archives folder, made in a Where whose
// default ACL grants him all, takes Where's own ACLs, none inherited.
void TestAcls::archiveFoldersTakeTheirAcls()
{
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    const QString why = whyNot(job.tmp.path());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const struct passwd *nobody = nobodyUser();
    const uid_t him = nobody->pw_uid;
    for (const QString &open : {job.tmp.path(), job.what, job.where})
        QVERIFY(chmodTo(open, 0755));
    QDir().mkpath(job.what + "/d");
    writeFile(job.where + "/d/old", "root's old", T0);
    QVERIFY(chmodTo(job.where + "/d", 0755));
    QVERIFY(setAcl(job.where + "/d", him, 0, 5, 5));
    // Where's default ACL: what is made in it inherits an entry for him.
    QVERIFY(setAcl(job.where, him, 7, 5, 5, true));
    const QByteArray folderAcl = aclOf(job.where + "/d");

    const QStringList lines = job.run();
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), qPrintable(lines.join('\n')));
    const QString archives = job.where + "/_._Archives";
    const QString archive = archives + "/Archive_2024_06_07_14H_05'_09";
    QCOMPARE(contentOf(archive + "/d/old"), QByteArray("root's old"));
    QVERIFY(!mayOpenAs(him, nobody->pw_gid, archive + "/d"));
    QCOMPARE(aclOf(archive + "/d").toHex(), folderAcl.toHex());
    for (const QString &made : {archives, archive})
        QCOMPARE(aclOf(made).toHex(), aclOf(job.where).toHex());
}

// Where on a volume that keeps owners and modes but no ACLs (NTFS through
// ntfs-3g with permissions): a file and a folder whose ACL keeps nobody out
// land without group or other bits, a file with its mode alone keeps it; the
// test run names what the run does, and a second run finds nothing to mend
// on either side.
void TestAcls::ontoAVolumeWithoutAcls_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Mirror") << "Mirror";
    QTest::newRow("Synchro") << "Synchro";
}

void TestAcls::ontoAVolumeWithoutAcls()
{
    QFETCH(QString, type);
    Job job(type, 1);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    const QString why = whyNot(job.tmp.path());
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    FuseVolume volume(FuseVolume::NtfsModes);
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNotMounted()));
    const QString where = volume.path() + "/where";
    QVERIFY(QDir().mkpath(where));
    job.where = where;
    job.snapshot.m_whereToBackup = where;
    // The volume keeps modes and refuses ACLs, or this shows nothing.
    writeFile(where + "/probe", "probe", T0);
    QVERIFY(chmodTo(where + "/probe", 0640));
    QCOMPARE(modeOf(where + "/probe"), 0640);
    errno = 0;
    QVERIFY(!setAcl(where + "/probe", nobodyUser()->pw_uid, 4, 4, 0));
    QCOMPARE(errno, EOPNOTSUPP);
    QVERIFY(QFile::remove(where + "/probe"));

    const uid_t him = nobodyUser()->pw_uid;
    writeFile(job.what + "/kept.txt", "kept from nobody by an ACL", T0);
    QVERIFY(setAcl(job.what + "/kept.txt", him, 4, 4, 0));
    QVERIFY(chmodTo(job.what + "/kept.txt", 0640)); // u:nobody:r-- stays
    QVERIFY(QDir().mkpath(job.what + "/d"));
    QVERIFY(setAcl(job.what + "/d", him, 5, 5, 0));
    QVERIFY(chmodTo(job.what + "/d", 0750));
    writeFile(job.what + "/d/inside.txt", "its mode alone", T0);
    QVERIFY(chmodTo(job.what + "/d/inside.txt", 0640));
    writeFile(job.what + "/plain.txt", "its mode alone", T0);
    QVERIFY(chmodTo(job.what + "/plain.txt", 0640));
    QVERIFY(!aclOf(job.what + "/kept.txt").isEmpty());
    QVERIFY(!aclOf(job.what + "/d").isEmpty());
    QVERIFY(aclOf(job.what + "/plain.txt").isEmpty());
    const QByteArray keptAcl = aclOf(job.what + "/kept.txt");
    const QByteArray folderAcl = aclOf(job.what + "/d");

    const QStringList tested = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList lines = job.run();
    const QByteArray log = lines.join('\n').toUtf8();
    QCOMPARE(tested, lines);
    QVERIFY2(withPrefix(lines, "Error").isEmpty(), log);
    QVERIFY2(lines.contains("Copying : " + where + "/kept.txt"), log);
    QVERIFY2(lines.contains("Copying : " + where + "/plain.txt"), log);

    // What the volume kept on its disk, not what its driver held.
    QVERIFY2(volume.remount(), qPrintable(volume.whyNotMounted()));
    QCOMPARE(contentOf(where + "/kept.txt"), QByteArray("kept from nobody by an ACL"));
    QCOMPARE(modeOf(where + "/kept.txt"), 0600);
    QCOMPARE(modeOf(where + "/d"), 0700);
    QCOMPARE(modeOf(where + "/d/inside.txt"), 0640);
    QCOMPARE(modeOf(where + "/plain.txt"), 0640);

    const QMap<QString, QString> whatBefore = treeState(job.what);
    const QMap<QString, QString> whereBefore = treeState(where);
    const QStringList again = job.run();
    QStringList changes;
    for (const QString &line : again) {
        if (line.contains(job.what) || line.contains(where) || line.startsWith("Error"))
            changes << line;
    }
    QVERIFY2(changes.isEmpty(), qPrintable(again.join('\n')));
    QCOMPARE(treeState(job.what), whatBefore);
    QCOMPARE(treeState(where), whereBefore);
    QCOMPARE(aclOf(job.what + "/kept.txt").toHex(), keptAcl.toHex());
    QCOMPARE(aclOf(job.what + "/d").toHex(), folderAcl.toHex());
}

QTEST_MAIN(TestAcls)
#include "tst_acls.moc"
