// The volumes people back up to: what a job learns of each tree's volume,
// and how it acts on it. The FUSE rows mount real volumes (root and
// /dev/fuse needed; skipped with the reason otherwise); the rows in the
// temporary folder hand the job the traits of such a volume.
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cutilprobe.h"
#include "enginefixture.h"
#include "fusevolumes.h"
#include "volumetraits.h"

using namespace EngineFixture;

namespace {

constexpr int inTemporaryFolder = -1;

// A file written through the volume's own driver, with a whole-second time.
void put(const QString &path, const QByteArray &content = QByteArray("bytes"), qint64 mtime = 1500000000)
{
    writeFile(path, content, mtime);
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The lines of a run that name a change or an error: every line the engine
// writes does.
QString joinedLines(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

// The traits of a volume that keeps neither modes nor case.
VolumeTraits withoutCase()
{
    VolumeTraits traits;
    traits.keepsCase = false;
    return traits;
}

} // namespace

// Mounts the row's volume, or skips the row with the reason.
#define MOUNT_OR_SKIP(volume, kind)                                                                 \
    std::unique_ptr<FuseVolume> volume;                                                             \
    if (kind != inTemporaryFolder) {                                                                \
        volume.reset(new FuseVolume(FuseVolume::Kind(kind)));                                       \
        if (!volume->isMounted())                                                                   \
            QSKIP(qPrintable(volume->whyNotMounted()));                                             \
    }

class TestVolumes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void traitsLearnt_data();
    void traitsLearnt();
    void learntByLooking_data();
    void learntByLooking();
    void pairingWithoutCase_data();
    void pairingWithoutCase();
    void exactNameFirst();
    void archivesInAnyCase_data();
    void archivesInAnyCase();
    void namesWithoutCase_data();
    void namesWithoutCase();
    void modesNotKept_data();
    void modesNotKept();
    void copiesFromVolumeWithoutModes_data();
    void copiesFromVolumeWithoutModes();
};

void TestVolumes::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestVolumes::traitsLearnt_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("modes");
    QTest::addColumn<bool>("withCase");
    QTest::addColumn<bool>("links");
    QTest::addColumn<bool>("noReplace");
    QTest::newRow("temporary folder") << inTemporaryFolder << true << true << true << true;
    QTest::newRow("NTFS") << int(FuseVolume::Ntfs) << false << true << true << false;
    QTest::newRow("NTFS with permissions") << int(FuseVolume::NtfsModes) << true << true << true << false;
    QTest::newRow("NTFS without case") << int(FuseVolume::NtfsNoCase) << false << false << true << false;
    QTest::newRow("exFAT") << int(FuseVolume::ExFat) << false << false << false << false;
    QTest::newRow("FAT") << int(FuseVolume::Fat) << false << false << false << false;
}

// Trying on names of its own tells what the volume keeps, leaves no name and
// the root's time as they were; looking only (a test run) tells the same of
// modes and case.
void TestVolumes::traitsLearnt()
{
    QFETCH(int, kind);
    QFETCH(bool, modes);
    QFETCH(bool, withCase);
    QFETCH(bool, links);
    QFETCH(bool, noReplace);
    QTemporaryDir tmp;
    MOUNT_OR_SKIP(volume, kind);
    const QString root = (volume ? volume->path() : tmp.path()) + QStringLiteral("/root");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/Docs")));
    put(root + QStringLiteral("/Notes.txt"));
    setTime(root, 1400000000);
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);

    const int fd = ::open(native(root).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const VolumeTraits tried = VolumeProbe::trial(fd);
    const VolumeTraits looked = VolumeProbe::look(fd);
    ::close(fd);

    QVERIFY(tried.tried);
    QCOMPARE(tried.keepsModes, modes);
    QCOMPARE(tried.keepsCase, withCase);
    QCOMPARE(tried.hardLinks, links);
    QCOMPARE(tried.renameNoReplace, noReplace);
    QVERIFY(!looked.tried);
    QCOMPARE(looked.keepsModes, modes);
    QCOMPARE(looked.keepsCase, withCase);
    QCOMPARE(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), before);
    if (kind != FuseVolume::Fat) // FAT through FUSE keeps no times
        QCOMPARE(mtimeOf(root), qint64(1400000000) * 1000000000);

    // A root of names without letters: the look finds one further down.
    const QString years = (volume ? volume->path() : tmp.path()) + QStringLiteral("/years");
    put(years + QStringLiteral("/2023/12/Trip.jpg"));
    const int yearsFd = ::open(native(years).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(yearsFd >= 0);
    const VolumeTraits deeper = VolumeProbe::look(yearsFd);
    ::close(yearsFd);
    QCOMPARE(deeper.keepsCase, withCase);
}

void TestVolumes::learntByLooking_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("realRunTries");
    QTest::newRow("temporary folder") << inTemporaryFolder << false;
    QTest::newRow("NTFS, a file at the top") << int(FuseVolume::Ntfs) << false;
    QTest::newRow("exFAT, nothing at the top") << int(FuseVolume::ExFat) << true;
}

// A test run writes nothing, not even the names a real run tries on: it
// looks. So does a real run where looking settles what the volume keeps
// (trying would change the root's change time on every run); one that
// tries does so on Where only, never on a Mirror's What, and leaves no name.
void TestVolumes::learntByLooking()
{
    QFETCH(int, kind);
    QFETCH(bool, realRunTries);
    MOUNT_OR_SKIP(volume, kind);
    Job job(QStringLiteral("Mirror"), 1);
    if (volume) {
        job.where = volume->path() + QStringLiteral("/where");
        job.snapshot.m_whereToBackup = job.where;
        QVERIFY(QDir().mkpath(job.where));
    }
    if (kind != FuseVolume::ExFat)
        put(job.where + QStringLiteral("/Kept.txt"));
    struct stat before;
    QVERIFY(::stat(native(job.where).constData(), &before) == 0);
    const QMap<QString, QString> whereBefore = treeState(job.where);
    CUtil util(&job.snapshot, &job.log);
    util.execute();
    QVERIFY(!CUtilProbe::whereTraits(util).tried);
    QVERIFY(!CUtilProbe::whatTraits(util).tried);
    struct stat after;
    QVERIFY(::stat(native(job.where).constData(), &after) == 0);
    QCOMPARE(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
    QCOMPARE(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
    QCOMPARE(treeState(job.where), whereBefore);

    job.snapshot.m_checkState = 2;
    struct stat whatBefore;
    QVERIFY(::stat(native(job.what).constData(), &whatBefore) == 0);
    CUtil real(&job.snapshot, &job.log);
    real.execute();
    QCOMPARE(CUtilProbe::whereTraits(real).tried, realRunTries);
    QVERIFY(!CUtilProbe::whatTraits(real).tried);
    // (With nothing at the top, the look cannot tell the case: nothing
    // there pairs, so nothing depends on it.)
    QCOMPARE(CUtilProbe::whereTraits(real).keepsModes, CUtilProbe::whereTraits(util).keepsModes);
    QCOMPARE(treeState(job.where), whereBefore);
    struct stat whatAfter;
    QVERIFY(::stat(native(job.what).constData(), &whatAfter) == 0);
    QCOMPARE(whatAfter.st_ctim.tv_sec, whatBefore.st_ctim.tv_sec);
    QCOMPARE(whatAfter.st_ctim.tv_nsec, whatBefore.st_ctim.tv_nsec);
}

void TestVolumes::pairingWithoutCase_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("whereWithoutCase");
    QTest::addColumn<QStringList>("expected");
    // What holds Photos/a.txt and Photos/new.txt, Where photos/a.txt (the
    // same file) and photos/old.txt.
    QTest::newRow("Mirror to a Where without case")
        << QStringLiteral("Mirror") << true
        << QStringList{QStringLiteral("Deleting : where/photos/old.txt"), QStringLiteral("Copying : where/photos/new.txt"),
                       QStringLiteral("Fixing permissions : where/photos/new.txt"),
                       QStringLiteral("Fixing permissions : where/photos"), QStringLiteral("Fixing permissions : where")};
    QTest::newRow("Synchro with a What without case")
        << QStringLiteral("Synchro") << false
        << QStringList{QStringLiteral("Copying : where/photos/new.txt"), QStringLiteral("Fixing permissions : where/photos/new.txt"),
                       QStringLiteral("Copying : what/Photos/old.txt"), QStringLiteral("Fixing permissions : what/Photos/old.txt")};
}

// Names pair without case where either volume keeps none, and what goes
// below a pair goes below the twin under the twin's own name.
void TestVolumes::pairingWithoutCase()
{
    QFETCH(QString, type);
    QFETCH(bool, whereWithoutCase);
    QFETCH(QStringList, expected);
    Job job(type);
    put(job.what + QStringLiteral("/Photos/a.txt"));
    put(job.what + QStringLiteral("/Photos/new.txt"));
    put(job.where + QStringLiteral("/photos/a.txt"));
    put(job.where + QStringLiteral("/photos/old.txt"));
    const VolumeTraits withCase;
    const auto withTraits = [&](CUtil &util) {
        CUtilProbe::openRootsWith(util, whereWithoutCase ? withCase : withoutCase(),
                                  whereWithoutCase ? withoutCase() : withCase);
    };
    QStringList lines = job.run(withTraits);
    lines.replaceInStrings(job.tmp.path() + QLatin1Char('/'), QString());
    QCOMPARE(joinedLines(lines), joinedLines(expected));
    QVERIFY(!exists(job.what + QStringLiteral("/photos")));
    QVERIFY(!exists(job.where + QStringLiteral("/Photos")));
    QCOMPARE(job.run(withTraits), QStringList());
}

// A name pairs with its very twin first: a What folder differing from it
// only in case never takes it away.
void TestVolumes::exactNameFirst()
{
    Job job(QStringLiteral("Mirror"));
    put(job.what + QStringLiteral("/Photos/a.txt"), "longer bytes");
    put(job.what + QStringLiteral("/photos/a.txt"), "b");
    put(job.where + QStringLiteral("/photos/a.txt"), "b");
    const auto traits = [](CUtil &util) { CUtilProbe::openRootsWith(util, VolumeTraits(), withoutCase()); };
    const QStringList lines = job.run(traits);
    QCOMPARE(contentOf(job.where + QStringLiteral("/photos/a.txt")), QByteArray("b"));
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("/photos")), qPrintable(line));
}

void TestVolumes::archivesInAnyCase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("archive");
    // The name the archives folder was made under: lowntfs-3g lists it in
    // lower case; exFAT keeps the case it was given (by another program).
    QTest::addColumn<QString>("madeAs");
    QTest::addColumn<QString>("type");
    QTest::newRow("NTFS without case, Mirror") << int(FuseVolume::NtfsNoCase) << false << QStringLiteral("_._Archives") << QStringLiteral("Mirror");
    QTest::newRow("NTFS without case, archive Mirror") << int(FuseVolume::NtfsNoCase) << true << QStringLiteral("_._Archives") << QStringLiteral("Mirror");
    QTest::newRow("NTFS without case, Clean") << int(FuseVolume::NtfsNoCase) << false << QStringLiteral("_._Archives") << QStringLiteral("Clean");
    QTest::newRow("exFAT, Mirror") << int(FuseVolume::ExFat) << false << QStringLiteral("_._archives") << QStringLiteral("Mirror");
    QTest::newRow("temporary folder without case, archive Mirror") << inTemporaryFolder << true << QStringLiteral("_._archives") << QStringLiteral("Mirror");
}

// The archives folder at the top of Where, in whatever case the volume
// lists it, is neither deleted (by Mirror or Clean) nor moved into the new
// archive.
void TestVolumes::archivesInAnyCase()
{
    QFETCH(int, kind);
    QFETCH(bool, archive);
    QFETCH(QString, madeAs);
    QFETCH(QString, type);
    MOUNT_OR_SKIP(volume, kind);
    Job job(type);
    job.snapshot.m_checkBox_Archive = archive;
    if (volume) {
        job.where = volume->path() + QStringLiteral("/where");
        job.snapshot.m_whereToBackup = job.where;
    }
    const QString oldArchive = job.where + QLatin1Char('/') + madeAs + QStringLiteral("/Archive_2020_01_01_00H_00'_00/old.txt");
    put(oldArchive);
    put(job.what + QStringLiteral("/kept.txt"));
    put(job.where + QStringLiteral("/kept.txt"));
    put(job.where + QStringLiteral("/gone.txt"));
    const auto traits = [&](CUtil &util) {
        if (!volume)
            CUtilProbe::openRootsWith(util, VolumeTraits(), withoutCase());
    };

    const QStringList lines = job.run(traits);
    QVERIFY2(!exists(job.where + QStringLiteral("/gone.txt")), qPrintable(joinedLines(lines)));
    QVERIFY2(exists(oldArchive), qPrintable(joinedLines(lines)));
    for (const QString &line : lines)
        QVERIFY2(!line.contains(QStringLiteral("old.txt")) && !line.contains(QStringLiteral("Archive_2020")), qPrintable(line));
    QCOMPARE(job.run(traits), QStringList());
}

void TestVolumes::namesWithoutCase_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::newRow("NTFS without case, Synchro") << int(FuseVolume::NtfsNoCase) << QStringLiteral("Synchro");
    QTest::newRow("NTFS without case, Mirror") << int(FuseVolume::NtfsNoCase) << QStringLiteral("Mirror");
    QTest::newRow("exFAT, Synchro") << int(FuseVolume::ExFat) << QStringLiteral("Synchro");
    QTest::newRow("exFAT, Mirror") << int(FuseVolume::ExFat) << QStringLiteral("Mirror");
}

// What Photos/ against Where's photos/ (made as Photos/ on a volume that
// lists it in lower case, or made so on exFAT): the test run names what the
// real run does, which is nothing: no twin comes into What, nothing is
// deleted and copied again, run after run.
void TestVolumes::namesWithoutCase()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    MOUNT_OR_SKIP(volume, kind);
    Job job(type);
    job.where = volume->path() + QStringLiteral("/where");
    job.snapshot.m_whereToBackup = job.where;
    put(job.what + QStringLiteral("/Photos/p1.jpg"));
    put(job.what + QStringLiteral("/Photos/Trip/p2.jpg"));
    put(job.where + (kind == FuseVolume::NtfsNoCase ? QStringLiteral("/Photos/p1.jpg") : QStringLiteral("/photos/p1.jpg")));
    put(job.where + (kind == FuseVolume::NtfsNoCase ? QStringLiteral("/Photos/Trip/p2.jpg") : QStringLiteral("/photos/trip/p2.jpg")));
    setTime(job.where + QStringLiteral("/photos/trip"), 1500000000);

    job.snapshot.m_checkState = 1;
    const QStringList predicted = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList done = job.run();
    QCOMPARE(joinedLines(predicted), joinedLines(done));
    QCOMPARE(joinedLines(done), QString());
    QCOMPARE(QDir(job.what).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Photos")});
    QCOMPARE(job.run(), QStringList());
}

void TestVolumes::modesNotKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("files");
    QTest::newRow("NTFS") << int(FuseVolume::Ntfs) << true;
    QTest::newRow("exFAT, folders") << int(FuseVolume::ExFat) << false;
    QTest::newRow("FAT, folders") << int(FuseVolume::Fat) << false;
}

// A Mirror with the permission option onto a volume that keeps no modes
// sets none, says it set none, and finds nothing to fix on the next run.
void TestVolumes::modesNotKept()
{
    QFETCH(int, kind);
    QFETCH(bool, files);
    MOUNT_OR_SKIP(volume, kind);
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = true;
    job.where = volume->path() + QStringLiteral("/where");
    job.snapshot.m_whereToBackup = job.where;
    QVERIFY(QDir().mkpath(job.where));
    QVERIFY(QDir().mkpath(job.what + QStringLiteral("/docs/private")));
    ::chmod(native(job.what + QStringLiteral("/docs/private")).constData(), 0700);
    if (files) {
        put(job.what + QStringLiteral("/docs/notes.txt"));
        ::chmod(native(job.what + QStringLiteral("/docs/notes.txt")).constData(), 0640);
    }

    job.snapshot.m_checkState = 1;
    const QStringList predicted = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList first = job.run();
    QCOMPARE(joinedLines(predicted), joinedLines(first));
    QVERIFY2(withPrefix(first, QStringLiteral("Fixing permissions")).isEmpty(), qPrintable(joinedLines(first)));
    QVERIFY2(withPrefix(first, QStringLiteral("Error")).isEmpty(), qPrintable(joinedLines(first)));
    QVERIFY(exists(job.where + QStringLiteral("/docs/private")));
    QCOMPARE(exists(job.where + QStringLiteral("/docs/notes.txt")), files);
    const QStringList second = job.run();
    QCOMPARE(joinedLines(second), QString());
}

void TestVolumes::copiesFromVolumeWithoutModes_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::newRow("Mirror from NTFS") << int(FuseVolume::Ntfs) << QStringLiteral("Mirror");
    QTest::newRow("Synchro back from NTFS") << int(FuseVolume::Ntfs) << QStringLiteral("Synchro");
    QTest::newRow("Mirror from exFAT") << int(FuseVolume::ExFat) << QStringLiteral("Mirror");
}

// Every entry of such a volume shows 0777: its copies, and the folders made
// for them, get the modes of a new file and folder, never world-writable.
void TestVolumes::copiesFromVolumeWithoutModes()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    MOUNT_OR_SKIP(volume, kind);
    Job job(type);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    // Mirror copies from What, Synchro back from Where: that side is the
    // volume's, the other the user's home.
    QString &onVolume = type == QLatin1String("Mirror") ? job.what : job.where;
    const QString &home = type == QLatin1String("Mirror") ? job.where : job.what;
    onVolume = volume->path() + QStringLiteral("/tree");
    job.snapshot.m_whatToBackup = job.what;
    job.snapshot.m_whereToBackup = job.where;
    QVERIFY(QDir().mkpath(onVolume));
    put(onVolume + QStringLiteral("/docs/notes.txt"));
    QCOMPARE(modeOf(onVolume + QStringLiteral("/docs/notes.txt")), 0777);
    const QStringList lines = job.run();
    const mode_t mask = currentUmask();
    QCOMPARE(modeOf(home + QStringLiteral("/docs")), int(0777 & ~mask));
    QCOMPARE(modeOf(home + QStringLiteral("/docs/notes.txt")), int(0666 & ~mask));
    QVERIFY2(withPrefix(lines, QStringLiteral("Error")).isEmpty(), qPrintable(joinedLines(lines)));
    QCOMPARE(job.run(), QStringList());
}

QTEST_GUILESS_MAIN(TestVolumes)
#include "tst_volumes.moc"
