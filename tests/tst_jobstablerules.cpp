/*
 * Data-driven QtTest checks for the pure rules behind a jobs table: the state column width for a
 * row count, whether a job of a given type has the folders it needs, how a directory chooser's
 * answer becomes the stored path, and how a number maps to a worker thread priority. Each `_data`
 * slot builds a table of rows, and its twin slot fetches one row at a time and compares the rule's
 * result. The readiness rows point into `m_tree`, which `readiness_data` fills and which stays
 * alive while `readiness` runs. The name tests build their own temporary folders to pin down
 * byte-exact and Unicode-normalized paths.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "fstree.h"
#include "jobstablerules.h"
#include "testsupport.h"

using namespace JobsTableRules;

class TestJobsTableRules : public QObject
{
    Q_OBJECT
private slots:
    // init runs before every test function and every data row, so the warning check applies
    // throughout.
    void init() { failOnAnyWarning(); }
    void stateWidth_data();
    void stateWidth();
    void readiness_data();
    void readiness();
    void chosenDirectory_data();
    void chosenDirectory();
    void composedNames();
    void undecodableNames_data();
    void undecodableNames();
    void priority_data();
    void priority();

private:
    // Created with the test object and removed with it, so the paths put into the readiness rows
    // still exist when those rows run.
    QTemporaryDir m_tree;
};

void TestJobsTableRules::stateWidth_data()
{
    // The rows show the width falls in steps as the row count grows: 0 rows gives 123, 1 gives
    // 107, 8 to 10 give 94, 11 to 100 give 81, and 101 or more give 68.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("expected");
    QTest::newRow("empty") << 0 << 50 << 123;
    QTest::newRow("one row") << 1 << 123 << 107;
    // For 2 to 7 rows the current width is returned unchanged, whether it is 107 or 94.
    QTest::newRow("two rows keep") << 2 << 107 << 107;
    QTest::newRow("seven rows keep 94") << 7 << 94 << 94;
    QTest::newRow("seven rows keep 107") << 7 << 107 << 107;
    QTest::newRow("eight") << 8 << 107 << 94;
    QTest::newRow("ten") << 10 << 107 << 94;
    QTest::newRow("eleven") << 11 << 94 << 81;
    QTest::newRow("hundred") << 100 << 94 << 81;
    QTest::newRow("hundred and one") << 101 << 81 << 68;
    QTest::newRow("many") << 5000 << 81 << 68;
}

void TestJobsTableRules::stateWidth()
{
    QFETCH(int, rows);
    QFETCH(int, current);
    QFETCH(int, expected);
    QCOMPARE(stateColumnWidth(rows, current), expected);
}

void TestJobsTableRules::readiness_data()
{
    QVERIFY(m_tree.isValid());
    const QString root = m_tree.path();
    QVERIFY(QDir(root).mkpath("what"));
    QVERIFY(QDir(root).mkpath("where"));
    QFile file(root + "/plain.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString what = root + "/what";
    const QString where = root + "/where";
    // Never created, so it stands for a folder that does not exist.
    const QString gone = root + "/gone";

    // The row names give 0 as mirror, 1 as synchro, 2 as clean and 3 as move. Any value outside 0
    // to 3 is never ready.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("ready");
    QTest::newRow("mirror both present") << 0 << what << where << true;
    QTest::newRow("mirror empty where") << 0 << what << QString() << false;
    QTest::newRow("mirror empty what") << 0 << QString() << where << false;
    QTest::newRow("mirror missing what") << 0 << gone << where << false;
    QTest::newRow("mirror missing where") << 0 << what << gone << false;
    QTest::newRow("synchro both") << 1 << what << where << true;
    QTest::newRow("move missing what") << 3 << gone << where << false;
    // Clean needs only an existing where; its what may be empty or missing.
    QTest::newRow("clean without what") << 2 << QString() << where << true;
    QTest::newRow("clean with missing what") << 2 << gone << where << true;
    QTest::newRow("clean missing where") << 2 << what << gone << false;
    QTest::newRow("clean empty where") << 2 << QString() << QString() << false;
    // A plain file counts as present just as a folder does.
    QTest::newRow("files count as present") << 0 << root + "/plain.txt" << root + "/plain.txt" << true;
    QTest::newRow("root folders") << 0 << "/" << "/" << true;
    QTest::newRow("empty type box") << -1 << what << where << false;
    QTest::newRow("type past the four") << 4 << what << where << false;
}

void TestJobsTableRules::readiness()
{
    QFETCH(int, type);
    QFETCH(QString, what);
    QFETCH(QString, where);
    QFETCH(bool, ready);
    QCOMPARE(isJobReady(type, what, where), ready);
}

void TestJobsTableRules::chosenDirectory_data()
{
    // An empty answer means the chooser was cancelled, so the old path is kept. Either way,
    // exactly one trailing slash is dropped, except for the root "/".
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain answer") << "/data/photos" << "/old" << "/data/photos";
    QTest::newRow("cancel keeps old") << QString() << "/old" << "/old";
    QTest::newRow("cancel with nothing before") << QString() << QString() << QString();
    QTest::newRow("trailing slash dropped") << "/data/photos/" << "" << "/data/photos";
    // "/data/photos//" loses one slash and gives "/data/photos/", so the slash is not stripped
    // repeatedly.
    QTest::newRow("only one slash dropped") << "/data/photos//" << "" << "/data/photos/";
    QTest::newRow("root stays") << "/" << "/old" << "/";
    QTest::newRow("old with trailing slash") << QString() << "/old/" << "/old";
}

void TestJobsTableRules::chosenDirectory()
{
    QFETCH(QString, answer);
    QFETCH(QString, old);
    QFETCH(QString, expected);
    QCOMPARE(JobsTableRules::chosenDirectory(answer, old), expected);
}

// On Linux a name is bytes: the composed and the decomposed spelling of "é"
// are two different folders. The composed form is taken only when it exists.
void TestJobsTableRules::composedNames()
{
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    const QString composed = QString::fromUtf8("caf\xC3\xA9");        // U+00E9
    const QString decomposed = QString::fromUtf8("cafe\xCC\x81");     // e + U+0301
    QVERIFY(composed != decomposed);
    // Makes sure the two spellings really are an NFD/NFC pair, so the later checks test
    // normalization and not two unrelated names.
    QCOMPARE(decomposed.normalized(QString::NormalizationForm_C), composed);

    // Only the decomposed folder exists: keep what the chooser returned.
    QVERIFY(QDir(tree.path()).mkdir(decomposed));
    const QString decomposedPath = tree.path() + "/" + decomposed;
    QCOMPARE(JobsTableRules::chosenDirectory(decomposedPath, QString()), decomposedPath);
    // The trailing slash is dropped, but the decomposed bytes are not normalized.
    QCOMPARE(JobsTableRules::chosenDirectory(decomposedPath + "/", QString()), decomposedPath);
    QVERIFY(QFileInfo(JobsTableRules::chosenDirectory(decomposedPath, QString())).isDir());

    // The composed folder exists as well: the folder chosen is still the
    // one stored, never its composed neighbour.
    QVERIFY(QDir(tree.path()).mkdir(composed));
    QCOMPARE(JobsTableRules::chosenDirectory(decomposedPath, QString()), decomposedPath);
    // A chosen path that is not there (gone meanwhile) is taken composed
    // when only that form exists.
    QVERIFY(QDir(tree.path()).rmdir(decomposed));
    // With only the composed folder left, the stale decomposed path is resolved to its composed
    // neighbour.
    QCOMPARE(JobsTableRules::chosenDirectory(decomposedPath, QString()), tree.path() + "/" + composed);
}

void TestJobsTableRules::undecodableNames_data()
{
    // The folders are listed parent first, because each ::mkdir creates only one level.
    QTest::addColumn<QList<QByteArray>>("folders"); // made in a fresh folder, as bytes
    QTest::addColumn<QByteArray>("chosen");         // the folder chosen, with a level below it
    QTest::addColumn<bool>("found");                // given back its bytes
    QTest::newRow("one name that is not UTF-8") << QList<QByteArray>{"what\xff", "what\xff/sub"}
                                                << QByteArray("what\xff/sub") << true;
    QTest::newRow("two such levels") << QList<QByteArray>{"a\xfe", "a\xfe/b\xff"} << QByteArray("a\xfe/b\xff")
                                     << true;
    // Both names decode to the same text with one replacement character, so the answer cannot be
    // mapped back to a single folder.
    QTest::newRow("two names that read alike") << QList<QByteArray>{"x\xfe", "x\xff"} << QByteArray("x\xff")
                                               << false;
}

// A directory chooser shows each byte of a name that is not UTF-8 as
// U+FFFD; the path kept is the folder of those bytes, present for the
// readiness test and given to the engine byte for byte. Two names that
// read alike are not guessed between.
void TestJobsTableRules::undecodableNames()
{
    QFETCH(QList<QByteArray>, folders);
    QFETCH(QByteArray, chosen);
    QFETCH(bool, found);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    // Works in encoded bytes from here on, so names that are not UTF-8 reach the file system
    // exactly as written.
    const QByteArray base = QFile::encodeName(tree.path()) + '/';
    for (const QByteArray &f : folders)
        QVERIFY(::mkdir((base + f).constData(), 0755) == 0);
    // The destructor runs even when a later QVERIFY returns early. It walks the list in reverse so
    // each subfolder is removed before its parent, and rmdir fails on a folder that is not empty.
    struct Remover {
        QByteArray base;
        QList<QByteArray> folders;
        ~Remover()
        {
            for (auto it = folders.crbegin(); it != folders.crend(); ++it)
                ::rmdir((base + *it).constData());
        }
    } remover{base, folders};
    // What the chooser gives: each byte that is not UTF-8 as U+FFFD.
    const QString answer = QFile::decodeName(base + chosen);
    // Guards the premise: if the bytes happened to decode cleanly, the test would not exercise the
    // lookup at all.
    QVERIFY(answer.contains(QChar::ReplacementCharacter));
    const QString kept = JobsTableRules::chosenDirectory(answer + "/", QString());
    // The same flag drives three checks: whether the kept path encodes back to the original bytes,
    // whether it exists, and whether a mirror job into the temporary folder is ready.
    QCOMPARE(FsName::encode(kept) == base + chosen, found);
    QCOMPARE(isPathPresent(kept), found);
    // Type 0 with the temporary folder as where, so readiness here depends only on the kept path.
    QCOMPARE(isJobReady(0, kept, tree.path()), found);
    if (!found)
        QCOMPARE(kept, answer);
}

void TestJobsTableRules::priority_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("priority");
    // Values 0 to 6 map in order onto QThread's priorities, from idle to time-critical.
    QTest::newRow("0") << 0 << int(QThread::IdlePriority);
    QTest::newRow("1") << 1 << int(QThread::LowestPriority);
    QTest::newRow("2") << 2 << int(QThread::LowPriority);
    QTest::newRow("3") << 3 << int(QThread::NormalPriority);
    QTest::newRow("4") << 4 << int(QThread::HighPriority);
    QTest::newRow("5") << 5 << int(QThread::HighestPriority);
    QTest::newRow("6") << 6 << int(QThread::TimeCriticalPriority);
    // Any value outside 0 to 6, above or below, falls back to normal priority.
    QTest::newRow("out of range") << 7 << int(QThread::NormalPriority);
    QTest::newRow("negative") << -1 << int(QThread::NormalPriority);
}

void TestJobsTableRules::priority()
{
    QFETCH(int, value);
    QFETCH(int, priority);
    QCOMPARE(int(workerPriority(value)), priority);
}

// GUI-less main, because the rules are tested without any widgets.
QTEST_GUILESS_MAIN(TestJobsTableRules)
#include "tst_jobstablerules.moc"
