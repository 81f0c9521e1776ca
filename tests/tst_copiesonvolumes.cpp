// Copies onto the volumes people back up to, mounted through FUSE as a
// desktop mounts them: an exFAT stick (no unnamed files, no rename flags,
// no hard links) and a FAT one (no modes either). Every file the volume
// can hold takes its name with its bytes, archives are moved into their
// folder, what the volume refuses is one error line per entry, and nothing
// of the engine's own is left behind. Root only, where /dev/fuse and the
// drivers are there (tests/fusevolumes.h says why not otherwise).

#include <QtTest>

#include "cutilprobe.h"
#include "enginefixture.h"
#include "fusevolumes.h"
#include "volumetraits.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000;

// A file of size bytes holding "head" at its start and "tail" at its end,
// nothing on disk between them.
bool makeSparseFile(const QString &path, qint64 size)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const bool ok = fd >= 0 && ::pwrite(fd, "head", 4, 0) == 4 && ::pwrite(fd, "tail", 4, size - 4) == 4;
    if (fd >= 0)
        ::close(fd);
    setTime(path, T0);
    return ok;
}

// Every name below root, relative to it, folders ending with '/'.
QStringList namesBelow(const QString &root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        names << path.mid(root.size() + 1) + (it.fileInfo().isDir() ? QStringLiteral("/") : QString());
    }
    names.sort();
    return names;
}

} // namespace

class TestCopiesOnVolumes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void mirrorOntoVolume_data();
    void mirrorOntoVolume();
    void forgottenFiles_data();
    void forgottenFiles();
};

void TestCopiesOnVolumes::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

void TestCopiesOnVolumes::mirrorOntoVolume_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("exFAT through FUSE") << int(FuseVolume::ExFat);
    QTest::newRow("FAT through FUSE") << int(FuseVolume::Fat);
}

void TestCopiesOnVolumes::mirrorOntoVolume()
{
    QFETCH(int, kind);
    FuseVolume volume{FuseVolume::Kind(kind)};
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNotMounted()));
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_Archive = true;
    const QString what = job.what;
    const QString where = volume.path() + "/where";
    QVERIFY(QDir().mkpath(where));
    job.snapshot.m_whereToBackup = where;

    // New files of every size (a large one is copied by the job's own
    // thread, the small ones by the copy threads), a replacement, a file
    // that only Where holds (archived), and names the volume refuses.
    const QByteArray large((1 << 20) + 1, 'L');
    const QHash<QString, QByteArray> copied{
        {"top.txt", "new top"}, {"d/a.txt", "a"}, {"d/e/b.txt", "b"}, {"large.bin", large}};
    for (auto it = copied.cbegin(); it != copied.cend(); ++it)
        writeFile(what + "/" + it.key(), it.value(), T0 + 100);
    writeFile(where + "/top.txt", "old", T0);
    writeFile(where + "/gone.txt", "only in Where", T0);
    const QStringList refused{"colon:name.txt", "question?.txt"};
    for (const QString &name : refused)
        writeFile(what + "/" + name, "refused", T0);
    QStringList expectedErrors;
    for (const QString &name : refused)
        expectedErrors << "Error while copying : " + where + "/" + name;
    if (kind == FuseVolume::Fat) {
        // Bigger than FAT keeps a file: its copy fails, and leaves nothing.
        QVERIFY(makeSparseFile(what + "/huge.bin", (qint64(4) << 30) + 8));
        expectedErrors << "Error while copying : " + where + "/huge.bin";
    }
    expectedErrors.sort();

    const QStringList lines = job.run();
    const QByteArray log = lines.join('\n').toUtf8();
    QStringList errors = withPrefix(lines, "Error while copying : ");
    errors.sort();
    QVERIFY2(errors == expectedErrors, log);
    QVERIFY2(withPrefix(lines, "Due to the previous error").isEmpty(), log);
    // Neither volume keeps modes: no line about them, the archive folders'
    // included.
    QVERIFY2(withPrefix(lines, "Error while fixing permissions").isEmpty(), log);

    // What the volume kept on its disk, not what its driver held.
    QVERIFY2(volume.remount(), qPrintable(volume.whyNotMounted()));
    for (auto it = copied.cbegin(); it != copied.cend(); ++it) {
        QVERIFY2(lines.contains("Copying : " + where + "/" + it.key()), log);
        QVERIFY2(contentOf(where + "/" + it.key()) == it.value(), log + "\nwrong bytes in " + it.key().toUtf8());
    }
    const QStringList archives = QDir(where + "/_._Archives").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(archives.size(), 1);
    const QString archive = "_._Archives/" + archives.first() + "/";
    QCOMPARE(contentOf(where + "/" + archive + "gone.txt"), QByteArray("only in Where"));
    QVERIFY2(lines.contains("Deleting : " + where + "/gone.txt"), log);
    // Nothing else: no hidden copy, no claim of a name, no refused name.
    QStringList expectedNames{"_._Archives/", archive, archive + "gone.txt", "d/", "d/a.txt", "d/e/",
                              "d/e/b.txt", "large.bin", "top.txt"};
    expectedNames.sort();
    QCOMPARE(namesBelow(where), expectedNames);

    // exFAT keeps what the comparison reads: a second run changes nothing.
    if (kind == FuseVolume::ExFat) {
        const QStringList again = job.run();
        QStringList changes = withPrefix(again, "Copying : ") + withPrefix(again, "Deleting : ")
                              + withPrefix(again, "Creating : ");
        QVERIFY2(changes.isEmpty(), qPrintable(again.join('\n')));
    }
}

void TestCopiesOnVolumes::forgottenFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("stableInodes");
    QTest::newRow("exFAT through FUSE, Mirror") << int(FuseVolume::ExFat) << "Mirror" << false;
    QTest::newRow("FAT through FUSE, Mirror") << int(FuseVolume::Fat) << "Mirror" << false;
    QTest::newRow("exFAT through FUSE, Move") << int(FuseVolume::ExFat) << "Move" << false;
    // NTFS-3g gives the numbers its volume keeps: they still tell a file.
    QTest::newRow("NTFS through FUSE, Move") << int(FuseVolume::Ntfs) << "Move" << true;
}

// The kernel forgets the files of a FUSE volume whenever memory is short;
// exfat-fuse and fusefat then number each file anew when it is looked up
// again. A file replaced, or removed by a Move, is still the one the job
// saw: the replacement and the removal take place, without an error line.
void TestCopiesOnVolumes::forgottenFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, type);
    QFETCH(bool, stableInodes);
    FuseVolume volume{FuseVolume::Kind(kind)};
    if (!volume.isMounted())
        QSKIP(qPrintable(volume.whyNotMounted()));
    QFile dropCaches(QStringLiteral("/proc/sys/vm/drop_caches"));
    if (!dropCaches.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("the kernel's caches cannot be dropped here");
    Job job(type);
    // The volume's side: where a Mirror replaces, what a Move removes.
    const bool mirror = type == QLatin1String("Mirror");
    const QString onVolume = volume.path() + (mirror ? "/where" : "/what");
    QVERIFY(QDir().mkpath(onVolume));
    if (mirror)
        job.snapshot.m_whereToBackup = onVolume;
    else
        job.snapshot.m_whatToBackup = onVolume;
    const QString what = job.snapshot.m_whatToBackup;
    const QString where = job.snapshot.m_whereToBackup;

    const int rootFd = ::open(native(onVolume).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(rootFd >= 0);
    const bool looked = VolumeProbe::look(rootFd).stableInodes;
    ::close(rootFd);
    QCOMPARE(looked, stableInodes);

    // Small files (the copy threads) and a large one (the job's thread).
    const QByteArray large((1 << 20) + 1, 'L');
    const QHash<QString, QByteArray> files{{"top.txt", "new top"}, {"d/a.txt", "new a"}, {"large.bin", large}};
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        writeFile(what + "/" + it.key(), it.value(), T0 + 100);
        if (mirror)
            writeFile(where + "/" + it.key(), "old", T0);
    }
    // Between every two steps, the kernel forgets every file it may.
    const QStringList lines = job.run([&](CUtil &util) {
        CUtilProbe::setStopTestHook(util, [&](int) {
            ::sync();
            dropCaches.write("2\n");
        });
    });
    const QByteArray log = lines.join('\n').toUtf8();
    QVERIFY2(withPrefix(lines, "Error while").isEmpty(), log);
    QVERIFY2(withPrefix(lines, "Due to the previous error").isEmpty(), log);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QVERIFY2(lines.contains("Copying : " + where + "/" + it.key()), log);
        QVERIFY2(contentOf(where + "/" + it.key()) == it.value(), log + "\nwrong bytes in " + it.key().toUtf8());
        if (!mirror) {
            QVERIFY2(lines.contains("Deleting : " + what + "/" + it.key()), log);
            QVERIFY2(!QFileInfo::exists(what + "/" + it.key()), log);
        }
    }
}

QTEST_MAIN(TestCopiesOnVolumes)
#include "tst_copiesonvolumes.moc"
