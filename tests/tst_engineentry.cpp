// The engine keeps explored entries as EngineEntry records instead of
// QFileInfo values. Every answer the engine reads must be the one QFileInfo
// gives for the same entry, whether the entry is looked at by path or found
// while reading its directory.

#include <QtTest>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engineentry.h"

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
    void answersAsQFileInfo_data();
    void answersAsQFileInfo();
    void rootOfFileSystem();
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

QTEST_GUILESS_MAIN(TestEngineEntry)
#include "tst_engineentry.moc"
