/*
 * Tests the preferences store: a CIniFile is filled with addElement and written by save, or filled
 * from a file by load, and the tests compare the bytes written or the public fields read back.
 * Each test works in a fresh QTemporaryDir, sets up any previous file with writeAll and reads
 * results with readAll. loadRules feeds rows of child elements under a fixed root and checks the
 * fields against a Prefs record through compareWith. refusals checks that a refused file leaves
 * the fields at their Prefs defaults and gives the expected kind of errorString. The save tests
 * also check that a refused or failed save leaves the previous file as it was, with no other file
 * beside it.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

#include "cinifile.h"
#include "testsupport.h"

namespace {

// Returns the whole file, or a marker text when the file cannot be opened, so a missing file fails
// a byte comparison with a readable value instead of looking like empty content.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return f.readAll();
}

// Succeeds only when the file opens and the write reports every byte written; a short write counts
// as failure, so a QVERIFY around it catches a truncated setup file.
bool writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Expected values for the fields compareWith checks. Its member defaults (false, empty, priority
// 3) are what refusals takes as the state of a CIniFile that loaded nothing.
struct Prefs
{
    QString defaultProjectName;
    bool saveProjectInBundle = false;
    QStringList recentFile;
    bool saveLogFileInBundle = false;
    bool consoleEditorForLogFile = false;
    QStringList recentLogFile;
    bool checkBox_ShowLog = false;
    int spinBox_Priority = 3;
    QString language;
};

// Checks the fields in a fixed order; since QCOMPARE returns on failure, the first mismatch ends
// this helper and later fields are not reported.
void compareWith(const CIniFile &ini, const Prefs &p)
{
    QCOMPARE(ini.defaultProjectName, p.defaultProjectName);
    QCOMPARE(ini.saveProjectInBundle, p.saveProjectInBundle);
    QCOMPARE(ini.recentFile, p.recentFile);
    QCOMPARE(ini.saveLogFileInBundle, p.saveLogFileInBundle);
    QCOMPARE(ini.consoleEditorForLogFile, p.consoleEditorForLogFile);
    QCOMPARE(ini.recentLogFile, p.recentLogFile);
    QCOMPARE(ini.checkBox_ShowLog, p.checkBox_ShowLog);
    QCOMPARE(ini.spinBox_Priority, p.spinBox_Priority);
    QCOMPARE(ini.language, p.language);
}

} // namespace

// QtTest data columns need a registered metatype; this lets loadRules_data put a Prefs in a row
// and loadRules take it back with QFETCH.
Q_DECLARE_METATYPE(Prefs)

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before each test function, and again before each data row of a data-driven
    // one.
    void init() { failOnAnyWarning(); }
    void goldenSave();
    void loadRules_data();
    void loadRules();
    void refusals_data();
    void refusals();
    void saveIntoMissingFolder();
    void failedSaveKeepsPreviousFile();
    void saveRefusesWhatWouldNotReadBack();
};

void TestIniFile::goldenSave()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TallowmerePreferences.xml"));
    // A previous file, with an element the program no longer writes, is replaced whole.
    QVERIFY(writeAll(path, "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n"
                           " <consoleEditorForLogFile bool=\"1\"/>\n" + QByteArray(4000, ' ') + "\n</TallowmerePreferences>\n"));
    {
        // The previous file is longer than the new content by its 4000 padding spaces, so the
        // exact byte comparison below also catches a save that leaves old bytes past the new end.
        CIniFile ini;
        ini.addElement(QStringLiteral("defaultProjectName"), QStringLiteral("text"), QStringLiteral("Tallowmere.xml"));
        ini.addElement(QStringLiteral("saveProjectInBundle"), QStringLiteral("bool"), QStringLiteral("0"));
        ini.addElement(QStringLiteral("language"), QStringLiteral("text"), QStringLiteral("French"));
        // Two elements with the same tag are both written, in insertion order, and the ampersand
        // in this value must come out as an entity in the file.
        ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), QStringLiteral("/home/zoé/projects/a&b.xml"));
        ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), QStringLiteral("/home/zoé/projects/Tallowmere.xml"));
        ini.addElement(QStringLiteral("saveLogFileInBundle"), QStringLiteral("bool"), QStringLiteral("1"));
        ini.addElement(QStringLiteral("checkBox_ShowLog"), QStringLiteral("bool"), QStringLiteral("1"));
        ini.addElement(QStringLiteral("recentLogFile"), QStringLiteral("text"), QStringLiteral("/home/zoé/tallowmere/log/tallowmereLog_20261214_151617123.log"));
        ini.addElement(QStringLiteral("spinBox_Priority"), QStringLiteral("int"), QStringLiteral("5"));
        QFileInfo info(path);
        QVERIFY(ini.save(&info));
    }
    // Elements appear in the order they were added, one per line with one leading space, each as
    // an empty tag whose attribute name is the element's type; the accented letter is expected as
    // its UTF-8 bytes.
    const QByteArray expected =
        "<!DOCTYPE Tallowmere_Preferences>\n"
        "<TallowmerePreferences>\n"
        " <defaultProjectName text=\"Tallowmere.xml\"/>\n"
        " <saveProjectInBundle bool=\"0\"/>\n"
        " <language text=\"French\"/>\n"
        " <recentFile text=\"/home/zo\xc3\xa9/projects/a&amp;b.xml\"/>\n"
        " <recentFile text=\"/home/zo\xc3\xa9/projects/Tallowmere.xml\"/>\n"
        " <saveLogFileInBundle bool=\"1\"/>\n"
        " <checkBox_ShowLog bool=\"1\"/>\n"
        " <recentLogFile text=\"/home/zo\xc3\xa9/tallowmere/log/tallowmereLog_20261214_151617123.log\"/>\n"
        " <spinBox_Priority int=\"5\"/>\n"
        "</TallowmerePreferences>\n";
    QCOMPARE(readAll(path), expected);
    // Hidden files are listed too, so a temporary or backup file left beside the result would fail
    // the check.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TallowmerePreferences.xml")});

    // And it reads back.
    CIniFile ini;
    QFileInfo info(path);
    QVERIFY(ini.load(&info));
    // consoleEditorForLogFile stays false although the old file set it, because the save replaced
    // that file; the "0" written for saveProjectInBundle reads back as false.
    Prefs p;
    p.defaultProjectName = QStringLiteral("Tallowmere.xml");
    p.language = QStringLiteral("French");
    p.recentFile = QStringList{QStringLiteral("/home/zoé/projects/a&b.xml"), QStringLiteral("/home/zoé/projects/Tallowmere.xml")};
    p.saveLogFileInBundle = true;
    p.checkBox_ShowLog = true;
    p.recentLogFile = QStringList{QStringLiteral("/home/zoé/tallowmere/log/tallowmereLog_20261214_151617123.log")};
    p.spinBox_Priority = 5;
    compareWith(ini, p);
}

// Each row gives the bytes loadRules places between the root's start and end tags, and the field
// values load must produce from them.
void TestIniFile::loadRules_data()
{
    QTest::addColumn<QByteArray>("children");
    QTest::addColumn<Prefs>("expected");

    QTest::newRow("root only") << QByteArray() << Prefs();
    {
        Prefs p;
        p.saveProjectInBundle = false;
        p.checkBox_ShowLog = true;
        p.saveLogFileInBundle = false;
        p.consoleEditorForLogFile = true;
        // Only the attribute text "1" gives true: "true" reads as false, and saveLogFileInBundle
        // with no attribute reads as false.
        QTest::newRow("bools: only \"1\" is true")
            << QByteArray("<saveProjectInBundle bool=\"true\"/><checkBox_ShowLog bool=\"1\"/>"
                          "<saveLogFileInBundle/><consoleEditorForLogFile bool=\"1\"/>")
            << p;
    }
    {
        // A priority that is not a number, or has no attribute, becomes 0 rather than the default
        // 3; 9 is kept as read, so load does no range check.
        Prefs p;
        p.spinBox_Priority = 0;
        QTest::newRow("priority not a number") << QByteArray("<spinBox_Priority int=\"high\"/>") << p;
        QTest::newRow("priority without attribute") << QByteArray("<spinBox_Priority/>") << p;
        p.spinBox_Priority = 9;
        QTest::newRow("priority out of range kept") << QByteArray("<spinBox_Priority int=\"9\"/>") << p;
    }
    {
        Prefs p;
        p.language = QStringLiteral("Czech");
        p.defaultProjectName = QStringLiteral("b.xml");
        p.recentFile = QStringList{QStringLiteral("/p/a.xml"), QStringLiteral("/p/a.xml"), QString()};
        p.recentLogFile = QStringList{QStringLiteral("/l/1.log"), QStringLiteral("/l/2.log")};
        // language French then Czech ends as Czech and defaultProjectName a.xml then b.xml as
        // b.xml, while recentFile keeps its duplicate /p/a.xml and gets an empty string for the
        // element with no attribute.
        QTest::newRow("repeats: last scalar wins, lists keep file order")
            << QByteArray("<language text=\"French\"/><recentFile text=\"/p/a.xml\"/><language text=\"Czech\"/>"
                          "<recentLogFile text=\"/l/1.log\"/><defaultProjectName text=\"a.xml\"/>"
                          "<recentFile text=\"/p/a.xml\"/><recentLogFile text=\"/l/2.log\"/>"
                          "<defaultProjectName text=\"b.xml\"/><recentFile/>")
            << p;
    }
    {
        Prefs p;
        p.spinBox_Priority = 2;
        // The comment, the stray text, the unknown colour tag and Language with a capital L are
        // all skipped without error, and the priority after them still loads.
        QTest::newRow("unknown tags, other case ignored")
            << QByteArray("<!-- note --><Language text=\"French\"/><colour text=\"red\"/>"
                          "text<spinBox_Priority int=\"2\"/>")
            << p;
    }
    {
        Prefs p;
        p.defaultProjectName = QStringLiteral("Mine.xml");
        p.saveProjectInBundle = true;
        p.recentFile = QStringList{QStringLiteral("/r/1.xml")};
        p.saveLogFileInBundle = true;
        p.recentLogFile = QStringList{QStringLiteral("/r/1.log")};
        p.checkBox_ShowLog = true;
        p.spinBox_Priority = 6;
        p.language = QStringLiteral("English");
        QTest::newRow("any element order")
            << QByteArray("<spinBox_Priority int=\"6\"/><recentLogFile text=\"/r/1.log\"/><checkBox_ShowLog bool=\"1\"/>"
                          "<saveLogFileInBundle bool=\"1\"/><recentFile text=\"/r/1.xml\"/><language text=\"English\"/>"
                          "<saveProjectInBundle bool=\"1\"/><defaultProjectName text=\"Mine.xml\"/>")
            << p;
    }
}

// The file gets the DOCTYPE line, the root and the row's children; on a failed load the
// errorString is printed with the failure.
void TestIniFile::loadRules()
{
    QFETCH(QByteArray, children);
    QFETCH(Prefs, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TallowmerePreferences.xml"));
    QVERIFY(writeAll(path, "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>" + children + "</TallowmerePreferences>\n"));
    CIniFile ini;
    QFileInfo info(path);
    QVERIFY2(ini.load(&info), qPrintable(ini.errorString()));
    compareWith(ini, expected);
}

// parseError says whether the error must be a parse error with a line number, or another refusal
// such as an absent file or a wrong root.
void TestIniFile::refusals_data()
{
    QTest::addColumn<QByteArray>("content");  // "<missing>": no file at all
    QTest::addColumn<bool>("parseError");
    const QByteArray children = "<language text=\"French\"/><spinBox_Priority int=\"6\"/><checkBox_ShowLog bool=\"1\"/>";
    QTest::newRow("missing file") << QByteArray("<missing>") << false;
    // A project file and a root in another letter case are well-formed XML with the wrong root, so
    // they are refused without a parse error.
    QTest::newRow("project file") << "<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">" + children + "</TallowmereProject>\n" << false;
    QTest::newRow("root in other case") << "<tallowmerepreferences>" + children + "</tallowmerepreferences>" << false;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("cut in the middle") << "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n " + children + "\n <recentFile te" << true;
    QTest::newRow("end tag missing") << "<TallowmerePreferences>\n " + children + "\n" << true;
    QTest::newRow("not XML") << QByteArray("language=French\n") << true;
    // The root is level 1 and a setting level 2, so language inside group is at level 3, past the
    // limit of 2, and is refused as a parse error.
    QTest::newRow("a setting with children")
        << "<TallowmerePreferences>" + children + "<group><language text=\"Czech\"/></group></TallowmerePreferences>" << true;
    // Refused from its first levels, without building the document.
    QTest::newRow("nested 200000 levels")
        << "<TallowmerePreferences>" + QByteArray("<a>").repeated(200000) + QByteArray("</a>").repeated(200000)
               + "</TallowmerePreferences>" << true;
}

// A refused load must leave the fields at their defaults, so a file found bad part-way may not
// keep the settings read before the error.
void TestIniFile::refusals()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, parseError);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TallowmerePreferences.xml"));
    // The "<missing>" row writes nothing, so load meets a path with no file.
    if (content != "<missing>")
        QVERIFY(writeAll(path, content));
    CIniFile ini;
    QFileInfo info(path);
    QVERIFY(!ini.load(&info));
    compareWith(ini, Prefs());
    if (parseError)
        QVERIFY2(ini.errorString().startsWith(QStringLiteral("Parse Error at line ")), qPrintable(ini.errorString()));
    else
        QVERIFY2(!ini.errorString().isEmpty() && !ini.errorString().startsWith(QStringLiteral("Parse Error")),
                 qPrintable(ini.errorString()));
    // Rows tagged "nested…" or containing "children" must end their errorString with the depth
    // message, after the "Parse Error at line " prefix checked above.
    if (QByteArray(QTest::currentDataTag()).startsWith("nested") || QByteArray(QTest::currentDataTag()).contains("children"))
        QVERIFY2(ini.errorString().endsWith(QStringLiteral("Elements are nested more than 2 levels deep.")),
                 qPrintable(ini.errorString()));
}

// The target's folder does not exist: save must fail with an error text and create neither the
// folder nor any file in the temporary directory.
void TestIniFile::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("tallowmere"));
    CIniFile ini;
    ini.addElement(QStringLiteral("spinBox_Priority"), QStringLiteral("int"), QStringLiteral("3"));
    QFileInfo info(folder + QStringLiteral("/TallowmerePreferences.xml"));
    QVERIFY(!ini.save(&info));
    QVERIFY(!ini.errorString().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestIniFile::failedSaveKeepsPreviousFile()
{
    // A file size limit makes the write fail part-way, as a full disk would.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TallowmerePreferences.xml"));
    const QByteArray previous = "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n <language text=\"Czech\"/>\n</TallowmerePreferences>\n";
    QVERIFY(writeAll(path, previous));

    CIniFile ini;
    // Each line written is about 65 bytes, so 1000 of them come to roughly 65 KB, about four times
    // the 16 KiB limit set below.
    for (int i = 0; i < 1000; ++i)
        ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), QStringLiteral("/a/rather/long/path/to/project/number/%1.xml").arg(i));
    struct rlimit old;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    // A write past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process; ignoring it
    // makes the write fail with an error instead. Only the soft limit is lowered, so it can be
    // raised back.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QFileInfo info(path);
    const bool saved = ini.save(&info);
    // Limit and handler are restored before any check, so a failing QVERIFY, which returns at
    // once, cannot leave the process limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QVERIFY(!saved);
    QCOMPARE(readAll(path), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TallowmerePreferences.xml")});
    // With the limit lifted the same object saves, and the file grows past 16 KiB, which shows the
    // first save did reach the limit.
    QVERIFY(ini.save(&info));
    QVERIFY(readAll(path).size() > 16 * 1024);
}

// A recent entry holding a control character would make the whole file
// unreadable: the save is refused and the previous file kept.
void TestIniFile::saveRefusesWhatWouldNotReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TallowmerePreferences.xml"));
    const QByteArray previous = "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n <language text=\"Czech\"/>\n</TallowmerePreferences>\n";
    QVERIFY(writeAll(path, previous));

    CIniFile ini;
    ini.addElement(QStringLiteral("language"), QStringLiteral("text"), QStringLiteral("French"));
    // \x02 is a control character; the literal is split so that the b after it is not read as part
    // of the hex escape.
    ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), QStringLiteral("/p/a\x02" "b.xml"));
    QFileInfo info(path);
    QVERIFY(!ini.save(&info));
    QVERIFY2(ini.errorString().startsWith(QStringLiteral("Line 4 of the text to be written would not read back:\n")),
             qPrintable(ini.errorString()));
    // The message must also quote the refused path, in the form shown here.
    QVERIFY2(ini.errorString().contains(QString::fromUtf8("/p/a\xEF\xBF\xBD" "b.xml")), qPrintable(ini.errorString()));
    QCOMPARE(readAll(path), previous);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("TallowmerePreferences.xml")});
}

// A QCoreApplication is enough, since this test creates no widgets.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
