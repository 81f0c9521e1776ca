// Copies onto the volumes people back up to, mounted through FUSE as a
// desktop mounts them: an exFAT stick (no unnamed files, no rename flags,
// no hard links) and a FAT one (no modes either). Every file the volume
// can hold takes its name with its bytes, archives are moved into their
// folder, what the volume refuses is one error line per entry, and nothing
// of the engine's own is left behind. Root only, where /dev/fuse and the
// drivers are there (tests/fusevolumes.h says why not otherwise).

#include <QtTest>

#include "enginefixture.h"
#include "fusevolumes.h"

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

QTEST_MAIN(TestCopiesOnVolumes)
#include "tst_copiesonvolumes.moc"
