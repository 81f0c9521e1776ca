// The rules that keep a job from losing or hiding a file, on real trees:
// Move removes only what Where holds byte for byte, a pair of a directory and
// something else is named and left alone, archives (renamed ones too) are
// never deleted nor copied back, the directory step touches only folders that
// changed and logs in a test run what the real run does, and the two files
// compared for Move are read whole.

#include <QtTest>

#include "contentcompare.h"
#include "engineclock.h"
#include "enginefixture.h"
#include "testsupport.h"

using namespace EngineFixture;

namespace {

const qint64 T0 = 1600000000; // whole seconds

const QString keptLine = QStringLiteral("Due to the previous error, the following file has not been deleted : ");

// The state of the tree below root, limited to the paths below sub.
QMap<QString, QString> subtreeState(const QString &root, const QString &sub)
{
    QMap<QString, QString> all = treeState(root);
    QMap<QString, QString> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.key() == sub || it.key().startsWith(sub + QLatin1Char('/')))
            out.insert(it.key(), it.value());
    }
    return out;
}

} // namespace

class TestRules : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void initTestCase();
    void cleanupTestCase();

    void moveComparesContent_data();
    void moveComparesContent();
    void moveTwinUnreadable();
    void kindPairs_data();
    void kindPairs();
    void archivesKept_data();
    void archivesKept();
    void directoryStepOnlyWhereChanged();
    void directoryStepFolderOfCopies_data();
    void directoryStepFolderOfCopies();
    void directoryStepLinkTwin();
    void permissionsThroughLinkTwin();
    void linkToDirectoryNotRemoved();
    void contentCompare_data();
    void contentCompare();
};

void TestRules::initTestCase()
{
    EngineClock::setSource([] { return QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9)); });
}

void TestRules::cleanupTestCase()
{
    EngineClock::setSource({});
}

// A What file that Move did not copy goes only when its Where twin holds the
// same bytes; size and date alone are no proof.
void TestRules::moveComparesContent_data()
{
    QTest::addColumn<QByteArray>("whatContent");
    QTest::addColumn<QByteArray>("whereContent");
    QTest::addColumn<qint64>("whereTime"); // seconds after the What file's
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<int>("checkState");
    QTest::addColumn<bool>("removed");

    QTest::newRow("same bytes") << QByteArray("same") << QByteArray("same") << qint64(0) << 0 << 2 << true;
    QTest::newRow("same bytes, test run") << QByteArray("same") << QByteArray("same") << qint64(0) << 0 << 1 << true;
    QTest::newRow("other bytes, same size and time")
        << QByteArray("new!") << QByteArray("old.") << qint64(0) << 0 << 2 << false;
    QTest::newRow("other bytes, test run")
        << QByteArray("new!") << QByteArray("old.") << qint64(0) << 0 << 1 << false;
    QTest::newRow("edited 3 s after the backup, tolerance 4")
        << QByteArray("edited") << QByteArray("backup") << qint64(-3) << 4 << 2 << false;
    QTest::newRow("last byte differs in a large file")
        << QByteArray(3 * 1024 * 1024, 'a') + "x" << QByteArray(3 * 1024 * 1024, 'a') + "y" << qint64(0) << 0 << 2
        << false;
    QTest::newRow("large file, same bytes")
        << QByteArray(3 * 1024 * 1024 + 7, 'b') << QByteArray(3 * 1024 * 1024 + 7, 'b') << qint64(0) << 0 << 2
        << true;
}

void TestRules::moveComparesContent()
{
    QFETCH(QByteArray, whatContent);
    QFETCH(QByteArray, whereContent);
    QFETCH(qint64, whereTime);
    QFETCH(int, tolerance);
    QFETCH(int, checkState);
    QFETCH(bool, removed);

    Job job(QStringLiteral("Move"), checkState);
    job.snapshot.m_spinBox_DeltaSecond = tolerance;
    writeFile(job.what + "/f", whatContent, T0);
    writeFile(job.where + "/f", whereContent, T0 + whereTime);
    writeFile(job.what + "/d/new", "new", T0); // copied, then removed

    const QStringList lines = job.run();
    QCOMPARE(lines.contains("Deleting : " + job.what + "/f"), removed);
    QCOMPARE(lines.contains(keptLine + job.what + "/f"), !removed);
    QVERIFY(lines.contains("Deleting : " + job.what + "/d/new"));
    QCOMPARE(contentOf(job.where + "/f"), whereContent);
    if (!removed || checkState != 2)
        QCOMPARE(contentOf(job.what + "/f"), whatContent);
    else
        QVERIFY(!exists(job.what + "/f"));
}

// A twin that cannot be read proves nothing: the What file stays.
void TestRules::moveTwinUnreadable()
{
    if (::geteuid() == 0)
        QSKIP("root reads every file; run as an unprivileged user");
    Job job(QStringLiteral("Move"));
    writeFile(job.what + "/f", "same", T0);
    writeFile(job.where + "/f", "same", T0);
    QVERIFY(::chmod(native(job.where + "/f").constData(), 0) == 0);
    const QStringList lines = job.run();
    QVERIFY(lines.contains(keptLine + job.what + "/f"));
    QCOMPARE(contentOf(job.what + "/f"), QByteArray("same"));
}

// A directory against a file, either way: one copy error naming the Where
// path, on every run; neither side is changed, nothing in the Where
// directory is deleted, and no permission reaches the file.
void TestRules::kindPairs_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("whatKind"); // against a Where directory for a file, else a Where file
    QTest::addColumn<int>("checkState");

    for (const char *type : {"Mirror", "Synchro", "Move"}) {
        for (const char *kind : {"file", "directory", "empty directory", "link to a directory"}) {
            for (int state : {2, 1}) {
                QTest::addRow("%s, What %s, %s", type, kind, state == 2 ? "real run" : "test run")
                    << QString::fromLatin1(type) << QString::fromLatin1(kind) << state;
            }
        }
    }
}

void TestRules::kindPairs()
{
    QFETCH(QString, type);
    QFETCH(QString, whatKind);
    QFETCH(int, checkState);

    Job job(type, checkState);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    writeFile(job.what + "/same", "same", T0);
    writeFile(job.where + "/same", "same", T0);
    if (whatKind == "file") {
        // An older file against a newer directory with content.
        writeFile(job.what + "/doc", "the only copy", T0);
        writeFile(job.where + "/doc/inner/x", "in where", T0 + 500);
        setTime(job.where + "/doc/inner", T0 + 500);
        setTime(job.where + "/doc", T0 + 500);
        QVERIFY(::chmod(native(job.what + "/doc").constData(), 0600) == 0);
    } else {
        if (whatKind == "directory") {
            writeFile(job.what + "/doc/f", "in what", T0 + 500);
        } else if (whatKind == "empty directory") {
            QVERIFY(QDir().mkpath(job.what + "/doc"));
        } else {
            writeFile(job.outside + "/dir/f", "outside", T0 + 500);
            QVERIFY(QFile::link(job.outside + "/dir", job.what + "/doc"));
        }
        writeFile(job.where + "/doc", "a data file", T0);
        QVERIFY(::chmod(native(job.where + "/doc").constData(), 0600) == 0);
    }
    const auto whereDocBefore = subtreeState(job.where, "/doc");
    const auto whatDocBefore = subtreeState(job.what, "/doc");

    for (int run = 0; run < 2; ++run) {
        const QStringList lines = job.run();
        QCOMPARE(lines.count("Error while copying : " + job.where + "/doc"), 1);
        for (const QString &l : lines) {
            QVERIFY2(!l.startsWith("Fixing permissions : " + job.where + "/doc")
                         && !l.startsWith("Deleting : " + job.where + "/doc")
                         && !l.startsWith("Copying : " + job.what + "/doc")
                         && !l.startsWith("Fixing permissions : " + job.what + "/doc"),
                     qPrintable(l));
        }
        QCOMPARE(subtreeState(job.where, "/doc"), whereDocBefore);
        QCOMPARE(subtreeState(job.what, "/doc"), whatDocBefore);
        if (type == "Move")
            QVERIFY(lines.contains(keptLine + job.what + "/doc"));
    }
}

// Archives, under their own name or renamed, are the program's record of
// what Mirror deleted: Mirror never deletes them, Synchro never copies them
// back into What, and nothing inside them gets a line.
void TestRules::archivesKept_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("Mirror") << "Mirror";
    QTest::newRow("Synchro") << "Synchro";
    QTest::newRow("Move") << "Move";
}

void TestRules::archivesKept()
{
    QFETCH(QString, type);
    Job job(type);
    writeFile(job.what + "/k", "k", T0);
    writeFile(job.where + "/_._Archives/Archive_2020_01_01_00H_00'_00/gone.txt", "gone", T0);
    writeFile(job.where + "/_._ArchivesOld/Archive_2019_01_01_00H_00'_00/older.txt", "older", T0);
    writeFile(job.where + "/_._Archives.txt", "notes", T0);
    const auto whereBefore = treeState(job.where);
    auto whatBefore = treeState(job.what);

    const QStringList lines = job.run();
    for (const QString &l : lines)
        QVERIFY2(!l.contains("_._Archives"), qPrintable(l));
    auto whereAfter = treeState(job.where);
    auto whatAfter = treeState(job.what);
    // k is copied (and, for Move, removed from What); all else stays.
    QVERIFY(whereAfter.remove("/k"));
    if (type == "Move")
        QVERIFY(whatBefore.remove("/k"));
    QCOMPARE(whatAfter, whatBefore);
    for (auto it = whereBefore.cbegin(); it != whereBefore.cend(); ++it) {
        if (it.key() != QString())
            QCOMPARE(whereAfter.value(it.key()), it.value());
    }
    QCOMPARE(contentOf(job.where + "/_._ArchivesOld/Archive_2019_01_01_00H_00'_00/older.txt"), QByteArray("older"));
}

// A Mirror over a Where that holds archives and is otherwise up to date
// changes nothing: no line, and Where keeps its time.
void TestRules::directoryStepOnlyWhereChanged()
{
    Job job(QStringLiteral("Mirror"));
    job.snapshot.m_checkBox_UpdatePermissions = true;
    writeFile(job.what + "/a", "a", T0);
    writeFile(job.where + "/a", "a", T0);
    writeFile(job.where + "/_._Archives/Archive_2020_01_01_00H_00'_00/old", "old", T0);
    writeFile(job.where + "/_._Archives.txt", "notes", T0);
    setTime(job.where + "/_._Archives/Archive_2020_01_01_00H_00'_00", T0);
    setTime(job.where + "/_._Archives", T0);
    setTime(job.what, T0 + 10);
    setTime(job.where, T0 + 20);
    const auto whereBefore = treeState(job.where);
    const qint64 whereTime = mtimeOf(job.where);

    QCOMPARE(job.run(), QStringList());
    QCOMPARE(mtimeOf(job.where), whereTime);
    QCOMPARE(treeState(job.where), whereBefore);
}

// A folder gets its time back when anything was copied into it, whatever
// else its entries met (a file paired with a directory is copied nowhere),
// and in whichever order they come; a folder nothing was copied into keeps
// its own time.
void TestRules::directoryStepFolderOfCopies_data()
{
    QTest::addColumn<QStringList>("copied");
    QTest::addColumn<QStringList>("pairedWithDirectory");
    QTest::addColumn<bool>("folderFixed");
    QTest::newRow("copy, then a pair") << QStringList{"a"} << QStringList{"b"} << true;
    QTest::newRow("a pair, then a copy") << QStringList{"b"} << QStringList{"a"} << true;
    QTest::newRow("copies only") << QStringList{"a", "b"} << QStringList() << true;
    QTest::newRow("pairs only") << QStringList() << QStringList{"a", "b"} << false;
}

void TestRules::directoryStepFolderOfCopies()
{
    QFETCH(QStringList, copied);
    QFETCH(QStringList, pairedWithDirectory);
    QFETCH(bool, folderFixed);
    Job job(QStringLiteral("Mirror"));
    QDir().mkpath(job.where + "/d");
    for (const QString &name : copied + pairedWithDirectory)
        writeFile(job.what + "/d/" + name, name.toUtf8(), T0);
    for (const QString &name : pairedWithDirectory)
        QDir().mkpath(job.where + "/d/" + name);
    setTime(job.what + "/d", T0 + 10);
    setTime(job.where + "/d", T0 + 20);
    const qint64 whereBefore = mtimeOf(job.where + "/d");

    const QStringList lines = job.run();
    QCOMPARE(withPrefix(lines, "Copying : ").size(), copied.size());
    QCOMPARE(withPrefix(lines, "Error while copying : ").size(), pairedWithDirectory.size());
    QCOMPARE(mtimeOf(job.where + "/d"), folderFixed ? mtimeOf(job.what + "/d") : whereBefore);
}

// A Where directory that is a link: the test run logs exactly what the real
// run does, and nothing is fixed through the link.
void TestRules::directoryStepLinkTwin()
{
    Job job(QStringLiteral("Mirror"), 1);
    writeFile(job.what + "/d/f", "f", T0);
    QVERIFY(::chmod(native(job.what + "/d").constData(), 0750) == 0);
    QDir().mkpath(job.outside + "/target");
    QVERIFY(::chmod(native(job.outside + "/target").constData(), 0755) == 0);
    QVERIFY(QFile::link(job.outside + "/target", job.where + "/d"));
    const auto outsideBefore = treeState(job.outside);

    const QStringList testLines = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList realLines = job.run();
    QCOMPARE(testLines, realLines);
    QVERIFY(!realLines.contains("Fixing permissions : " + job.where + "/d"));
    QVERIFY(realLines.contains("Error while copying : " + job.where + "/d"));
    QCOMPARE(treeState(job.outside), outsideBefore);
    QCOMPARE(modeOf(job.outside + "/target"), 0755);
}

// A file whose Where twin is a link to a file with other permissions: no
// permission goes through the link, and the test run says what the real run
// says.
void TestRules::permissionsThroughLinkTwin()
{
    Job job(QStringLiteral("Mirror"), 1);
    job.snapshot.m_checkBox_UpdatePermissions = true;
    writeFile(job.what + "/p", "p", T0);
    writeFile(job.outside + "/p", "p", T0);
    QVERIFY(::chmod(native(job.what + "/p").constData(), 0600) == 0);
    QVERIFY(::chmod(native(job.outside + "/p").constData(), 0644) == 0);
    QVERIFY(QFile::link(job.outside + "/p", job.where + "/p"));

    const QStringList testLines = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList realLines = job.run();
    QCOMPARE(testLines, realLines);
    QVERIFY(realLines.contains("Error while fixing permissions : " + job.where + "/p"));
    QCOMPARE(modeOf(job.outside + "/p"), 0644);
}

// Removing never removes a link to a directory: a Clean test run names the
// failure the real run meets.
void TestRules::linkToDirectoryNotRemoved()
{
    Job job(QStringLiteral("Clean"), 1);
    writeFile(job.outside + "/o", "outside", T0);
    QVERIFY(QFile::link(job.outside, job.where + "/L"));
    const QStringList testLines = job.run();
    job.snapshot.m_checkState = 2;
    const QStringList realLines = job.run();
    QCOMPARE(testLines, realLines);
    QCOMPARE(realLines, QStringList{"Error while deleting : " + job.where + "/L"});
    QVERIFY(isLink(job.where + "/L"));
    QCOMPARE(contentOf(job.outside + "/o"), QByteArray("outside"));
}

// The content comparison itself: byte for byte, never through a link, and it
// gives up when the job is cancelled.
void TestRules::contentCompare_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("secondKind"); // file, link, missing, fifo
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<int>("result");

    using R = ContentCompare::Result;
    const QByteArray big(1024 * 1024 + 3, 'z');
    QByteArray bigOther = big;
    bigOther[300000] = 'y';
    QTest::newRow("equal") << QByteArray("abc") << QByteArray("abc") << "file" << false << int(R::Same);
    QTest::newRow("both empty") << QByteArray() << QByteArray() << "file" << false << int(R::Same);
    QTest::newRow("same size, other bytes") << QByteArray("abc") << QByteArray("abd") << "file" << false
                                            << int(R::Different);
    QTest::newRow("other size") << QByteArray("abc") << QByteArray("abcd") << "file" << false << int(R::Different);
    QTest::newRow("differs inside a chunk") << big << bigOther << "file" << false << int(R::Different);
    QTest::newRow("link to an equal file") << QByteArray("abc") << QByteArray("abc") << "link" << false
                                           << int(R::Unreadable);
    QTest::newRow("missing") << QByteArray("abc") << QByteArray() << "missing" << false << int(R::Unreadable);
    QTest::newRow("fifo") << QByteArray() << QByteArray() << "fifo" << false << int(R::Unreadable);
    QTest::newRow("canceled") << big << big << "file" << true << int(R::Canceled);
}

void TestRules::contentCompare()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, secondKind);
    QFETCH(bool, canceled);
    QFETCH(int, result);

    QTemporaryDir dir;
    const QString a = dir.filePath("a");
    const QString b = dir.filePath("b");
    writeFile(a, first, T0);
    if (secondKind == "file") {
        writeFile(b, second, T0);
    } else if (secondKind == "link") {
        writeFile(dir.filePath("target"), second, T0);
        QVERIFY(QFile::link(dir.filePath("target"), b));
    } else if (secondKind == "fifo") {
        QVERIFY(::mkfifo(native(b).constData(), 0644) == 0);
    }
    const std::atomic<bool> cancel(canceled);
    QCOMPARE(int(ContentCompare::compareFiles(a, b, cancel)), result);
    QCOMPARE(int(ContentCompare::compareFiles(b, a, cancel)), result);
}

QTEST_MAIN(TestRules)
#include "tst_rules.moc"
