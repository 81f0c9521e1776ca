/*
 * Qt test suite for a log file writer that appends lines to disk, for a path escaper, and for
 * reading a log back as text. Each test builds a `CLogFile` over a `QTemporaryDir`, writes through
 * `addLine`, `addLineLater` or `addTimeStamp`, and compares the raw bytes on disk using
 * `contents`. Tests that need a fixed time install a clock source, and `cleanup` clears it after
 * every test. Failure is driven in two ways: by a hook that refuses chosen lines, or by a real
 * device, file system or file size limit that stops writes part-way.
 */
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clogfile.h"
#include "fstree.h"
#include "engineclock.h"
#include "pathform.h"
#include "testsupport.h"

// Qt Test runs each private slot as a test, with `init` before and `cleanup` after it; a slot
// ending in `_data` supplies the rows for the slot of the same name.
class TestLogFile : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    // `headerLines` and `timeStamp` replace the clock with a fixed moment, so it is cleared here
    // to keep that moment out of later tests.
    void cleanup() { EngineClock::setSource({}); }
    void lineForm();
    void linesKeptBack();
    void nothingBeforeOpen();
    void headerLines();
    void timeStamp_data();
    void timeStamp();
    void readBack_data();
    void readBack();
    void getTextTwice();
    void pathCannotForgeALine();
    void escaped_data();
    void escaped();
    void utf8AndReopen();
    void writeFailureStopsTheLog();
    void fullFileSystem_data();
    void fullFileSystem();
    void privateFile();
};

// Reads the file without text mode, so the bytes are compared exactly as written. An unreadable or
// absent file yields a marker rather than an empty array, so a test that expects an empty file
// also proves the file exists.
static QByteArray contents(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

static const QIODevice::OpenMode Append = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text;

// `addLine` joins its parts with no separator and ends the line with one line feed, so five empty
// parts still write an empty line.
void TestLogFile::lineForm()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("run.log");
    CLogFile log;
    QVERIFY(log.openFile(path, Append));
    log.addLine("Copying : ", "/a/b.txt");
    log.addLine("1", "2", "3", "4", "5");
    log.addLine("", "", "", "", "");
    // Each line is in the file as soon as it is written.
    QCOMPARE(contents(path), QByteArray("Copying : /a/b.txt\n12345\n\n"));
    log.closeFile();
    log.closeFile(); // a second close does nothing
    // With the file closed, this line has nowhere to go, and the file must be unchanged.
    log.addLine("lost");
    QCOMPARE(contents(path), QByteArray("Copying : /a/b.txt\n12345\n\n"));
}

// A line kept back goes out, in its place, with the next line written, or
// when the file is closed or another is opened; a refused one fails the log
// at once.
void TestLogFile::linesKeptBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("held.log");
    CLogFile log;
    QVERIFY(log.openFile(path, Append));
    log.addLine("Deleting : ", "/a");
    log.addLineLater("Creating : ", "/arch");
    // A kept-back line is escaped like any other, which is why the line feed in this path shows up
    // as a backslash and an n.
    log.addLineLater("Copying : ", "/arch/b\nforged");
    QCOMPARE(contents(path), QByteArray("Deleting : /a\n"));
    log.addLine("Deleting : ", "/b");
    QCOMPARE(contents(path),
             QByteArray("Deleting : /a\nCreating : /arch\nCopying : /arch/b\\nforged\nDeleting : /b\n"));
    // This line is still kept back when the file is closed, and closing writes it at the end
    // rather than dropping it.
    log.addLineLater("Creating : ", "/arch");
    log.closeFile();
    QVERIFY(!log.hasFailed());
    QVERIFY(contents(path).endsWith("Deleting : /b\nCreating : /arch\n"));

    const QString second = dir.filePath("second.log");
    QVERIFY(log.openFile(second, Append));
    log.addLineLater("Creating : ", "/c");
    // Opening `third.log` writes the pending "/c" line into `second.log` first.
    QVERIFY(log.openFile(dir.filePath("third.log"), Append));
    QCOMPARE(contents(second), QByteArray("Creating : /c\n"));

    // The hook makes a line count as a failed write when it returns true.
    log.setWriteFailureHook([](const QString &line) { return line.startsWith("Copying : "); });
    log.addLineLater("Creating : ", "/d");
    log.addLineLater("Copying : ", "/d/e");
    // The refusal takes effect when the line is kept back, not later. `third.log` ends up empty,
    // so neither the earlier kept-back "/d" line nor the `Deleting` line after the failure reaches
    // the file.
    QVERIFY(log.hasFailed());
    log.addLine("Deleting : ", "/e");
    log.closeFile();
    QCOMPARE(contents(dir.filePath("third.log")), QByteArray());
}

// Before any `openFile`, these calls are expected to do nothing and `getText` to give empty text.
void TestLogFile::nothingBeforeOpen()
{
    CLogFile log;
    log.addLine("nowhere");
    log.addTimeStamp();
    log.closeFile();
    QCOMPARE(log.getText(), QString());
}

// The line feeds here sit in the first and last parts of a line and reach the file as real line
// breaks. The project call writes three line ends and the end-of-job call two, so eight line ends
// split into nine pieces.
void TestLogFile::headerLines()
{
    EngineClock::setSource([] { return QDateTime(QDate(2009, 7, 4), QTime(9, 5, 3, 42)); });
    QTemporaryDir dir;
    const QString path = dir.filePath("h.log");
    CLogFile log;
    QFileInfo info(path);
    QVERIFY(log.openFileInfo(&info, Append));
    // `openFileInfo` keeps the absolute path in `m_fileName`.
    QCOMPARE(log.m_fileName, info.absoluteFilePath());
    // Written as the main window writes the header at the start of a run.
    log.addLine("This is a file log of Tallowmere backup");
    log.addLine("Name of this file log : ", info.absoluteFilePath());
    log.addTimeStamp();
    log.addLine("Tallowmere project : \n", "C:/p/a.xml", "\n");
    log.addLine("End of Job #1", "\n");
    const QList<QByteArray> lines = contents(path).split('\n');
    QCOMPARE(lines.size(), 9);
    QCOMPARE(lines[0], QByteArray("This is a file log of Tallowmere backup"));
    QCOMPARE(lines[1], QByteArray("Name of this file log : ") + info.absoluteFilePath().toUtf8());
    QCOMPARE(lines[2], QByteArray("Time stamp : 2009_07_04 09h 05mn 03s 42ms"));
    QCOMPARE(lines[3], QByteArray("Tallowmere project : "));
    QCOMPARE(lines[4], QByteArray("C:/p/a.xml"));
    QCOMPARE(lines[5], QByteArray(""));
    QCOMPARE(lines[6], QByteArray("End of Job #1"));
    QCOMPARE(lines[7], QByteArray(""));
    QCOMPARE(lines[8], QByteArray("")); // after the last line end
}

// The rows pin the padding. Month, day, hour, minute and second take two digits; milliseconds take
// at least two (5 gives 05, 0 gives 00, 123 stays 123); the year is not padded (987).
void TestLogFile::timeStamp_data()
{
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("line");
    QTest::newRow("summer morning") << QDateTime(QDate(2009, 7, 4), QTime(9, 5, 3, 42))
                                    << "Time stamp : 2009_07_04 09h 05mn 03s 42ms";
    QTest::newRow("ms below ten") << QDateTime(QDate(2014, 1, 5), QTime(0, 0, 0, 5))
                                  << "Time stamp : 2014_01_05 00h 00mn 00s 05ms";
    QTest::newRow("ms three digits") << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 123))
                                     << "Time stamp : 2024_12_31 23h 59mn 59s 123ms";
    QTest::newRow("ms zero") << QDateTime(QDate(2024, 6, 7), QTime(14, 5, 9, 0))
                             << "Time stamp : 2024_06_07 14h 05mn 09s 00ms";
    QTest::newRow("short year") << QDateTime(QDate(987, 10, 11), QTime(12, 34, 56, 100))
                                << "Time stamp : 987_10_11 12h 34mn 56s 100ms";
}

void TestLogFile::timeStamp()
{
    QFETCH(QDateTime, moment);
    QFETCH(QString, line);
    // The lambda captures `moment` by value, so it stays valid after this test function returns.
    EngineClock::setSource([moment] { return moment; });
    QTemporaryDir dir;
    CLogFile log;
    QVERIFY(log.openFile(dir.filePath("t.log"), Append));
    log.addTimeStamp();
    QCOMPARE(QString::fromUtf8(contents(dir.filePath("t.log"))), line + "\n");
}

// Reading back ends every line with a line feed, adding one when the last is missing. It turns CR
// LF into LF, keeps an empty line between two line ends, and drops the leading byte order mark,
// decoding the rest as UTF-8.
void TestLogFile::readBack_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("line feeds") << QByteArray("a\nb\n") << "a\nb\n";
    QTest::newRow("missing last line end") << QByteArray("a\nb") << "a\nb\n";
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n\r\nc") << "a\nb\n\nc\n";
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF\xC3\xA9t\xC3\xA9\n") << QString::fromUtf8("été\n");
}

void TestLogFile::readBack()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("r.log");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    CLogFile reader;
    QVERIFY(reader.openFile(path, QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(reader.getText(), text);
}

// `getText` gives the whole file on each call, not only what was added since the previous call.
void TestLogFile::getTextTwice()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("g.log");
    CLogFile writer;
    QVERIFY(writer.openFile(path, Append));
    writer.addLine("first");
    CLogFile reader;
    QVERIFY(reader.openFile(path, QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(reader.getText(), QStringLiteral("first\n"));
    QCOMPARE(reader.getText(), QStringLiteral("first\n"));
    // A reader sees what a running writer adds later, once.
    writer.addLine("second");
    QCOMPARE(reader.getText(), QStringLiteral("first\nsecond\n"));
    QCOMPARE(reader.getText(), QStringLiteral("first\nsecond\n"));
}

// Splitting on line feeds gives three pieces, the two lines and the empty rest after the last line
// end. This shows that the line feed and carriage return in the paths did not start new lines.
void TestLogFile::pathCannotForgeALine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("f.log");
    CLogFile log;
    QVERIFY(log.openFile(path, Append));
    log.addLine("Copying : ", "/w/evil\nError while deleting : /w/precious");
    log.addLine("Deleting : ", "/w/cr\rtab\t");
    const QList<QByteArray> lines = contents(path).split('\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QByteArray("Copying : /w/evil\\nError while deleting : /w/precious"));
    QCOMPARE(lines[1], QByteArray("Deleting : /w/cr\\rtab\\t"));
}

void TestLogFile::escaped_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << "/a b/c.txt" << "/a b/c.txt";
    QTest::newRow("backslash doubled") << "/a b/c\\d.txt" << "/a b/c\\\\d.txt";
    // A name holding a backslash and an n, and one holding a line feed.
    QTest::newRow("backslash n") << "a\\nb" << "a\\\\nb";
    QTest::newRow("line feed") << "a\nb" << "a\\nb";
    QTest::newRow("bell") << QString("a\x07") << "a\\x07";
    QTest::newRow("delete") << QString("a\x7f") << "a\\x7f";
    QTest::newRow("c1 next line") << QString::fromUtf16(u"a\u0085") << "a\\u0085";
    // For a name that is not valid UTF-8, the escaper gives back the original bytes in `\x` form.
    QTest::newRow("undecodable byte") << FsName::decode(QByteArray("a\xfe\x85")) << "a\\xfe\\x85";
    QTest::newRow("pair kept") << QString::fromUtf8("a\xf0\x9f\x98\x80") << QString::fromUtf8("a\xf0\x9f\x98\x80");
    QTest::newRow("line separator") << QString::fromUtf16(u"a\u2028b") << "a\\u2028b";
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"x\u202Etxt.exe") << "x\\u202etxt.exe";
    QTest::newRow("marks and isolates") << QString::fromUtf16(u"\u200E\u200F\u202A\u2066\u2069")
                                        << "\\u200e\\u200f\\u202a\\u2066\\u2069";
    QTest::newRow("soft hyphen and zero width") << QString::fromUtf16(u"a\u00ADb\u200Dc\uFEFF")
                                                << "a\\u00adb\\u200dc\\ufeff";
    QTest::newRow("format beyond U+FFFF") << QString::fromUtf16(u"t\U000E0001") << "t\\udb40\\udc01";
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + "z" << "\\ud800z";
    QTest::newRow("accents and emoji kept") << QString::fromUtf16(u"été\U0001F600") << QString::fromUtf16(u"été\U0001F600");
}

void TestLogFile::escaped()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(PathForm::escaped(in), out);
}

// The file is written as UTF-8, and `one.log` is checked after the reopen, to show that switching
// files leaves the old one as it was.
void TestLogFile::utf8AndReopen()
{
    QTemporaryDir dir;
    CLogFile log;
    QVERIFY(log.openFile(dir.filePath("one.log"), Append));
    log.addLine("Creating : ", QString::fromUtf8("/w/été"));
    // Reopening replaces the file; the old one keeps what it had.
    QVERIFY(log.openFile(dir.filePath("two.log"), Append));
    log.addLine("x");
    QCOMPARE(contents(dir.filePath("one.log")), QByteArray("Creating : /w/\xC3\xA9t\xC3\xA9\n"));
    QCOMPARE(contents(dir.filePath("two.log")), QByteArray("x\n"));
    // Opening in a directory that does not exist fails; the line after it has no file to go to.
    QVERIFY(!log.openFile(dir.filePath("missing/three.log"), Append));
    log.addLine("lost");
}

// Once a write fails, the log says so and records nothing more, so that no
// later line can pass for a complete record; a new file starts afresh.
void TestLogFile::writeFailureStopsTheLog()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("w.log");
    CLogFile log;
    QVERIFY(log.openFile(path, Append));
    log.setWriteFailureHook([](const QString &line) { return line.startsWith("Deleting : "); });
    log.addLine("Copying : ", "/w/a");
    QVERIFY(!log.hasFailed());
    log.addLine("Deleting : ", "/w/b");
    QVERIFY(log.hasFailed());
    // After the failure, this line must not reach the file, and closing does not clear the failed
    // state.
    log.addLine("Copying : ", "/w/c");
    log.closeFile();
    QVERIFY(log.hasFailed());
    // The refused `Deleting` line itself is absent, not half written.
    QCOMPARE(contents(path), QByteArray("Copying : /w/a\n"));

    // An empty hook refuses nothing, and opening a new file clears the failed state.
    log.setWriteFailureHook({});
    QVERIFY(log.openFile(dir.filePath("next.log"), Append));
    QVERIFY(!log.hasFailed());
    log.addLine("Copying : ", "/w/d");
    QVERIFY(!log.hasFailed());
}

// A real full file system: the failure is seen at the first line that does
// not fit, nothing after it is written, and the part of that line that did
// fit is cut off again: the log ends with its last whole line. Lines written
// in groups (one write for several) keep those of the failed write that
// reached the file whole.
void TestLogFile::fullFileSystem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("group"); // lines per write
    QTest::newRow("/dev/full") << "devfull" << 1;
    QTest::newRow("small tmpfs") << "tmpfs" << 1;
    QTest::newRow("file size limit") << "fsize" << 1;
    QTest::newRow("file size limit, ten lines a write") << "fsize" << 10;
}

// `/dev/full` fails every write. The 8k `tmpfs`, with 4096 bytes taken by a filler, runs out of
// space. The `fsize` rows cap the file at 1500 bytes.
void TestLogFile::fullFileSystem()
{
    QFETCH(QString, kind);
    QFETCH(int, group);
    QTemporaryDir dir;
    QString path;
    bool mounted = false;
    if (kind == "devfull") {
        if (!QFileInfo(QStringLiteral("/dev/full")).exists())
            QSKIP("no /dev/full here");
        path = QStringLiteral("/dev/full");
    } else if (kind == "tmpfs") {
        const QString mnt = dir.filePath("mnt");
        QVERIFY(QDir().mkpath(mnt));
        if (::geteuid() != 0 || ::mount("tmpfs", QFile::encodeName(mnt).constData(), "tmpfs", 0, "size=8k") != 0)
            QSKIP("mounting a small tmpfs needs root");
        mounted = true;
        // One page left for the log.
        QFile filler(mnt + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly));
        filler.write(QByteArray(4096, 'f'));
        filler.close();
        path = mnt + "/run.log";
    } else {
        path = dir.filePath("run.log");
    }
    // A file size limit ends a write part-way, as a full disk does.
    struct FileSizeLimit {
        bool set = false;
        struct rlimit saved;
        void (*handler)(int) = SIG_DFL;
        explicit FileSizeLimit(bool on)
        {
            if (!on || ::getrlimit(RLIMIT_FSIZE, &saved) != 0)
                return;
            struct rlimit small = saved;
            small.rlim_cur = 1500;
            // `SIGXFSZ` would end the process by default; ignored, the write over the limit stops
            // short instead.
            handler = std::signal(SIGXFSZ, SIG_IGN);
            set = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
        }
        ~FileSizeLimit()
        {
            if (set)
                ::setrlimit(RLIMIT_FSIZE, &saved);
            if (set)
                std::signal(SIGXFSZ, handler);
        }
    } limit(kind == "fsize");
    {
        // The inner scope destroys the log, closing its file, before the `tmpfs` is unmounted.
        CLogFile log;
        // A character device cannot be appended to (no seek).
        QVERIFY(log.openFile(path, kind == "devfull" ? QIODevice::WriteOnly | QIODevice::Text : Append));
        int written = 0; // the lines of the writes that succeeded
        for (int i = 0; i < 200 && !log.hasFailed(); i += group) {
            if (group > 1)
                log.beginGroup();
            for (int j = i; j < i + group; ++j)
                log.addLine("Deleting : ", QStringLiteral("/where/a file with a rather long name %1").arg(j));
            if (group > 1)
                log.endGroup();
            written += log.hasFailed() ? 0 : group;
        }
        QVERIFY(log.hasFailed());
        if (kind != "devfull") {
            // Nothing written to `/dev/full` can be read back, so only the failure is checked
            // there.
            QVERIFY(written > 10 && written < 200);
            log.closeFile();
            QVERIFY(contents(path).endsWith('\n'));
            const QList<QByteArray> lines = contents(path).split('\n');
            if (group == 1) {
                // The empty piece after the final line end makes the count `written + 1`. Lines
                // are numbered from 0, so the last whole line carries number `written - 1`: 28 in
                // the example above.
                QCOMPARE(lines.size(), written + 1);
                QCOMPARE(lines.at(written - 1), QByteArray("Deleting : /where/a file with a rather long name ")
                                                     + QByteArray::number(written - 1));
                QVERIFY(!contents(path).contains("long name " + QByteArray::number(written + 1)));
            } else {
                // The limit falls inside a write of several lines: the
                // lines before it stay, whole and in order.
                const int kept = int(lines.size()) - 1;
                // With ten lines a write, the first two writes end at 1030 bytes and the third is
                // stopped at 1500. The 470 bytes that fit hold 9 whole lines, so `kept` is 29,
                // between 20 and 30.
                QVERIFY2(kept > written && kept < written + group, qPrintable(QString::number(kept)));
                for (int i = 0; i < kept; ++i)
                    QCOMPARE(lines.at(i), "Deleting : /where/a file with a rather long name " + QByteArray::number(i));
            }
        }
    }
    // The detached unmount has to happen before `QTemporaryDir` removes the directory that holds
    // the mount point.
    if (mounted)
        QCOMPARE(::umount2(QFile::encodeName(dir.filePath("mnt")).constData(), MNT_DETACH), 0);
}

// A log names every path a run touched: it is readable by its owner only.
void TestLogFile::privateFile()
{
    QTemporaryDir dir;
    // With a mask of 022, a file created with default rights would be 0644. Getting 0600 shows the
    // log limits the rights itself, and the old mask is restored right after the open.
    const mode_t mask = ::umask(022);
    CLogFile log;
    QVERIFY(log.openFile(dir.filePath("p.log"), Append));
    ::umask(mask);
    log.addLine("Copying : ", "/w/a");
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(dir.filePath("p.log")).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
}

QTEST_MAIN(TestLogFile)
#include "tst_logfile.moc"
