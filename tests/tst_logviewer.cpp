/*
 * Checks the log viewer and the error filter behind it: logErrorsOnly is fed logs row by row, and
 * DialogLog is built on small files to check its frame, title, text, language switching, copying
 * and line widths. A log of 250,000 lines, written once in initTestCase and reused, lets three
 * tests check the memory held and given back, that no timer work follows once the view is shown,
 * and that navigation keys reach both ends. shownLogText reads back what a dialog holds, and
 * MarkingTranslator stands in for a second language by putting XX before every DialogLog text.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QListView>
#include <QScrollBar>
#include <QTranslator>
#include <QtTest>

#include <memory>

#include <unistd.h>

#include "dialoglog.h"
#include "logerrors.h"
#include "logviewersupport.h"
#include "testsupport.h"

namespace {

// A small but complete log of two jobs: a run with actions and failures, and
// a skipped job.
const char *const SampleLog =
    "This is a file log of Tallowmere backup\n"
    "Name of this file log : /home/u/tallowmere/log/tallowmereLog_2026121_0903040042.log\n"
    "Time stamp : 2026_12_01 09h 03mn 04s 42ms\n"
    "Tallowmere project : \n"
    "/home/u/tallowmere/projects/Tallowmere.xml\n"
    "\n"
    "Begin of Job #1\n"
    "Time stamp : 2026_12_01 09h 03mn 04s 50ms\n"
    "WhatDir : /data/what\n"
    "WhereDir : /data/where\n"
    "Backup type : Mirror\n"
    "Creating : /data/where/sub\n"
    "Copying : /data/where/sub/a.txt\n"
    "Error while copying : /data/where/sub/b.txt\n"
    "Deleting : /data/where/old.txt\n"
    "Archiving : /data/where/old2.txt\n"
    "Due to the previous error, the following file has not been deleted : /data/where/old2.txt\n"
    "Fixing permissions : /data/where/sub\n"
    "Error : the \"Where\"directory has been unmounted during the process of this job.\n"
    "Time stamp : 2026_12_01 09h 03mn 05s 100ms\n"
    "End of Job #1\n"
    "\n"
    "Begin of Job #2\n"
    "WhatDir : /data/w2\n"
    "WhereDir : /data/x2\n"
    "Backup type : Synchro\n"
    "As the Y/N checkbox of the job was not checked, nothing have been done for this job.\n"
    "Time stamp : 2026_12_01 09h 03mn 05s 120ms\n"
    "End of Job #2\n"
    "\n"
    "Time stamp : 2026_12_01 09h 03mn 05s 130ms\n"
    "End of Backup project\n";

// The error view expected for SampleLog: its five action lines removed, and one extra line feed,
// because the empty part after the last line feed is kept as a line of its own.
QString sampleErrors()
{
    QString text = QString::fromLatin1(SampleLog);
    for (const char *action : {"Creating : /data/where/sub\n", "Copying : /data/where/sub/a.txt\n",
                               "Deleting : /data/where/old.txt\n", "Archiving : /data/where/old2.txt\n",
                               "Fixing permissions : /data/where/sub\n"})
        text.remove(QString::fromLatin1(action));
    // The log ends with a line feed, so its empty last part is kept as a line.
    return text + QLatin1Char('\n');
}

// Answers every text of one context with a marked copy, standing in for a
// second language.
class MarkingTranslator : public QTranslator
{
public:
    // Only the DialogLog context is marked; the null string returned for any other context makes
    // Qt fall back to the source text, so other contexts stay English.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "DialogLog") != 0)
            return QString();
        return QStringLiteral("XX") + QString::fromUtf8(sourceText);
    }
    // QCoreApplication::installTranslator returns false, and sends no LanguageChange, for a
    // translator that reports itself empty; this one has no catalogue loaded, so it must claim
    // otherwise.
    bool isEmpty() const override { return false; }
};

// True only when the file opened and every byte was written.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The lines of the big log, as a first run of many files writes them.
const int BigLogLines = 250000;

// A run log of `lines` lines: the header, then jobs of 5,000 lines, mostly
// copies, with an error line among every thousand.
QByteArray bigLog(int lines)
{
    // About 72 bytes per line are reserved up front, so the buffer does not keep growing while the
    // text is built.
    QByteArray log;
    log.reserve(qsizetype(lines) * 72);
    log += "This is a file log of Tallowmere backup\n"
           "Name of this file log : /home/u/tallowmere/log/tallowmereLog_1.log\n"
           "Time stamp : 2026_12_01 09h 03mn 04s 42ms\n"
           "Tallowmere project : \n/home/u/tallowmere/projects/Tallowmere.xml\n\n";
    for (int i = 6; i < lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i == lines - 1)
            log += "End of Backup project\n";
        else if (i % 5000 == 6)
            log += "Begin of Job #" + QByteArray::number(i / 5000 + 1) + "\n";
        else if (i % 1000 == 500)
            log += "Error while copying : /data/where/photos/folder" + n + "/picture_" + n + ".jpg\n";
        else
            log += "Copying : /data/where/photos/2026/folder" + QByteArray::number(i / 100) + "/picture_" + n + ".jpg\n";
    }
    return log;
}

// The resident memory of this process, in bytes.
qint64 residentBytes()
{
    // statm gives sizes in pages; its second field is the resident set, multiplied here by the
    // page size.
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = status.readAll().split(' ');
    // -1 when the file cannot be read or has too few fields, which the caller's before > 0 check
    // catches.
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Counts the timer events that reach `root` or anything inside it.
class TimerCounter : public QObject
{
public:
    // Watches every event of the application, for this object's lifetime only.
    explicit TimerCounter(QObject *root) : m_root(root) { qApp->installEventFilter(this); }
    ~TimerCounter() override { qApp->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            // Walks up the parent chain, so a timer on any widget inside root counts too.
            for (QObject *o = watched; o; o = o->parent()) {
                if (o == m_root) {
                    seen << QString::fromLatin1(watched->metaObject()->className());
                    break;
                }
            }
        }
        // Never consumes an event: counting must not change what the widgets do.
        return false;
    }

private:
    QObject *m_root;
};

} // namespace

// Each slot starts with failOnAnyWarning; the home and the big log last across slots, while each
// dialog is built fresh inside its test.
class TestLogViewer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { failOnAnyWarning(); }
    void errorView_data();
    void errorView();
    void errorViewFollowsLanguage();

    void dialogShowsLogAndErrors();
    void dialogShowsMarkupAsText();
    void dialogFrame();
    void dialogTitle_data();
    void dialogTitle();
    void dialogUnreadable_data();
    void dialogUnreadable();
    void dialogUnreadablePermission();
    void dialogLanguageChange();
    void dialogCopiesSelectedLines();
    void dialogReachesLineEnds_data();
    void dialogReachesLineEnds();

    void bigLogMemoryGivenBack();
    void bigLogNoWorkOnceShown();
    void bigLogKeys_data();
    void bigLogKeys();

private:
    // One instance lives as long as the test object and serves every slot.
    TemporaryHome m_home;
    // The big log is written here once, in initTestCase, and read by the three big-log tests.
    QTemporaryDir m_bigLogDir;
    QString m_bigLog;
};

void TestLogViewer::initTestCase()
{
    QVERIFY(m_bigLogDir.isValid());
    m_bigLog = m_bigLogDir.filePath(QStringLiteral("tallowmereLog_big.log"));
    QVERIFY(writeFile(m_bigLog, bigLog(BigLogLines)));
}

// Rows give a log and the text logErrorsOnly must return. The first six lines are kept whatever
// they hold; after them only empty lines and lines starting with a recognised phrase stay,
// compared in any case; each part between line feeds, the empty last one included, comes back
// followed by a line feed.
void TestLogViewer::errorView_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole log") << QString::fromLatin1(SampleLog) << sampleErrors();
    // An empty log is one empty part, so the result is a single line feed.
    QTest::newRow("empty log") << QString() << QStringLiteral("\n");
    QTest::newRow("three lines") << QStringLiteral("a\nb\nc\n") << QStringLiteral("a\nb\nc\n\n");
    QTest::newRow("header kept whatever it holds")
        << QStringLiteral("Copying : 1\nCreating : 2\n3\n4\n5\n6\nCopying : 7\n")
        << QStringLiteral("Copying : 1\nCreating : 2\n3\n4\n5\n6\n\n");
    QTest::newRow("error lines in any case")
        << QStringLiteral("h\nh\nh\nh\nh\nh\nerror while copying : /x\nERROR : stop\n"
                          "due to the previous error, the following file has not been deleted : /y\n"
                          "end OF Job #3\nbegin of job #4\n")
        << QStringLiteral("h\nh\nh\nh\nh\nh\nerror while copying : /x\nERROR : stop\n"
                          "due to the previous error, the following file has not been deleted : /y\n"
                          "end OF Job #3\nbegin of job #4\n\n");
    // Trace: after the six header lines, the line with a leading space, the phrase placed after
    // Copying, Errors and Error whilecopying all go; the two empty lines and End of stay, and End
    // of gains the closing line feed.
    QTest::newRow("only line starts count")
        << QStringLiteral("h\nh\nh\nh\nh\nh\n Error while copying : /x\nCopying : Error : x\n"
                          "Errors : x\nError whilecopying\n\n\nEnd of")
        << QStringLiteral("h\nh\nh\nh\nh\nh\n\n\nEnd of\n");
    // With no final line feed there is no empty last part, so only one line feed ends the result.
    QTest::newRow("last line without line feed")
        << QStringLiteral("h\nh\nh\nh\nh\nh\nCopying : a\nError : b")
        << QStringLiteral("h\nh\nh\nh\nh\nh\nError : b\n");
}

void TestLogViewer::errorView()
{
    QFETCH(QString, log);
    QFETCH(QString, expected);
    QCOMPARE(logErrorsOnly(log), expected);
}

void TestLogViewer::errorViewFollowsLanguage()
{
    // The starts of the language in force are recognised besides those of
    // the built-in catalogues: a log written in English stays readable under
    // another language, and the other language's lines are kept as well.
    const QString log = QStringLiteral("h\nh\nh\nh\nh\nh\nError while copying : /a\n"
                                       "XXError while copying : /b\nXXBegin of Job #1\nXXCopying : /c\n");
    // Installed only for the one call, so the second call below runs without it.
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString translated = logErrorsOnly(log);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translated, QStringLiteral("h\nh\nh\nh\nh\nh\nError while copying : /a\n"
                                        "XXError while copying : /b\nXXBegin of Job #1\n\n"));
    // Without the translator the XX lines are not recognised and all of them go.
    QCOMPARE(logErrorsOnly(log), QStringLiteral("h\nh\nh\nh\nh\nh\nError while copying : /a\n\n"));
}

void TestLogViewer::dialogShowsLogAndErrors()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path that looks like markup must be shown as it stands.
    const QByteArray markup = "Copying : /data/<b>bold</b>/&amp;.txt\n";
    const QByteArray data = QByteArray(SampleLog) + markup;
    const QString path = dir.filePath(QStringLiteral("tallowmereLog_1.log"));
    QVERIFY(writeFile(path, data));
    const QString full = QString::fromUtf8(data);

    QWidget parent;
    DialogLog dialog(path, &parent);
    // The view named textEdit_Log is a QListView; a null from either lookup fails the QVERIFY
    // below before either pointer is used.
    auto *text = dialog.findChild<QListView *>(QStringLiteral("textEdit_Log"));
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    QVERIFY(text && onlyErrors);
    QVERIFY(!onlyErrors->isChecked());
    QVERIFY(!onlyErrors->isTristate());
    QCOMPARE(text->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(text->font().pointSize(), 10);
    QVERIFY(!text->acceptDrops());
    // The whole file, markup line included, must be shown unchanged, which checks both the reading
    // and the display.
    QCOMPARE(shownLogText(dialog), full);

    onlyErrors->click();
    QVERIFY(onlyErrors->isChecked());
    // Checking the box shows exactly logErrorsOnly of the same text, so the dialog adds no
    // filtering of its own.
    QCOMPARE(shownLogText(dialog), logErrorsOnly(full));
    QVERIFY(!shownLogText(dialog).contains(QLatin1String("Copying : ")));
    QVERIFY(shownLogText(dialog).contains(QLatin1String("Error while copying : /data/where/sub/b.txt")));

    onlyErrors->click();
    QVERIFY(!onlyErrors->isChecked());
    QCOMPARE(shownLogText(dialog), full);
    QVERIFY(shownLogText(dialog).contains(QString::fromUtf8(markup.trimmed())));

    // Changing the file afterwards changes nothing: the log was read once.
    QVERIFY(writeFile(path, "other\n"));
    // Two clicks end on the whole log again, which must still be the text read when the dialog was
    // built.
    onlyErrors->click();
    onlyErrors->click();
    QCOMPARE(shownLogText(dialog), full);
}

void TestLogViewer::dialogShowsMarkupAsText()
{
    // A file whose first line looks like markup, as the toolkit's rich text
    // detection would take it, is still shown character for character.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("markup.log"));
    // All three lines lie within the six-line header, so the error view keeps every one of them.
    const QByteArray data = "<b>Name of this file log : /x/<i>y</i>.log</b>\n&lt;\nError : <br>z\n";
    QVERIFY(writeFile(path, data));

    QWidget parent;
    DialogLog dialog(path, &parent);
    QCOMPARE(shownLogText(dialog), QString::fromUtf8(data));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"))->click();
    // The extra line feed is the empty last part that every error view ends with.
    QCOMPARE(shownLogText(dialog), QString::fromUtf8(data) + QLatin1Char('\n'));
}

void TestLogViewer::dialogFrame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.log"));
    QVERIFY(writeFile(path, "x\n"));

    QWidget parent;
    // The dialog is placed at the parent's position, 45 pixels lower, at the fixed size 850 by 350
    // that is also its minimum.
    parent.move(120, 80);
    DialogLog dialog(path, &parent);
    QCOMPARE(dialog.objectName(), QStringLiteral("DialogLog"));
    QCOMPARE(dialog.parentWidget(), &parent);
    QCOMPARE(dialog.pos(), QPoint(parent.pos().x(), parent.pos().y() + 45));
    QCOMPARE(dialog.minimumSize(), QSize(850, 350));
    QCOMPARE(dialog.size(), QSize(850, 350));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Log file"));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowMaximizeButtonHint);

    auto *console = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_Console"));
    QVERIFY(console);
    dialog.show();
    QVERIFY(!console->isVisible());
    QVERIFY(!console->isEnabled());
    // The hidden button does nothing when triggered anyway.
    dialog.on_pushButton_Console_clicked();
    QVERIFY(dialog.isVisible());
    QVERIFY(!(parent.windowState() & Qt::WindowMinimized));
}

void TestLogViewer::dialogTitle_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("log file") << QStringLiteral("tallowmereLog_20261201_090304042.log");
    QTest::newRow("other name") << QStringLiteral("a.log");
}

// execWithFileTitle runs the dialog modally; the zero timer fires inside its loop, records the
// title and the modality, and clicks OK so that the call returns.
void TestLogViewer::dialogTitle()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(name);
    QVERIFY(writeFile(path, "x\n"));

    QWidget parent;
    DialogLog dialog(path, &parent);
    QString titleWhileOpen;
    bool modal = false;
    QTimer::singleShot(0, &dialog, [&] {
        titleWhileOpen = dialog.windowTitle();
        modal = dialog.isModal() && dialog.isVisible();
        dialog.findChild<QPushButton *>(QStringLiteral("pushButton_LogOk"))->click();
    });
    dialog.execWithFileTitle();
    QVERIFY(modal);
    // While open, the title is the bare file name, whatever its form.
    QCOMPARE(titleWhileOpen, name);
    QVERIFY(!dialog.isVisible());
}

void TestLogViewer::dialogUnreadable_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing file") << QStringLiteral("missing.log");
    QTest::newRow("folder") << QStringLiteral("folder.log");
}

// A missing path and a folder both give an empty view; the error view of that empty text is a
// single line feed, as in the empty log row.
void TestLogViewer::dialogUnreadable()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.log")));

    QWidget parent;
    DialogLog dialog(dir.filePath(relative), &parent);
    QCOMPARE(shownLogText(dialog), QString());
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"))->click();
    QCOMPARE(shownLogText(dialog), QStringLiteral("\n"));
}

void TestLogViewer::dialogUnreadablePermission()
{
    if (geteuid() == 0)
        QSKIP("root reads every file; this case runs in the unprivileged test entry");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("closed.log"));
    QVERIFY(writeFile(path, "secret line\n"));
    // Write-only for the owner; the QVERIFY after it proves the file cannot be read, so the empty
    // view comes from that refusal.
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QVERIFY(!QFile(path).open(QIODevice::ReadOnly));

    QWidget parent;
    DialogLog dialog(path, &parent);
    QCOMPARE(shownLogText(dialog), QString());
}

void TestLogViewer::dialogLanguageChange()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("b.log"));
    // After the header: a marked job end, an English job end, and a marked copy line.
    QVERIFY(writeFile(path, "h\nh\nh\nh\nh\nh\nXXEnd of Job #1\nEnd of Job #1\nXXCopying : /c\n"));

    QWidget parent;
    DialogLog dialog(path, &parent);
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_LogOk"));

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator)); // sends LanguageChange
    // Lets the change event reach the dialog, which must then show its texts in the marked
    // language.
    QCoreApplication::processEvents();
    QCOMPARE(onlyErrors->text(), QStringLiteral("XXOnly errors"));
    QCOMPARE(onlyErrors->toolTip(), QStringLiteral("XXWhen checked, only errors are shown."));
    QCOMPARE(onlyErrors->whatsThis(), QStringLiteral("XXWhen checked, only errors are shown."));
    QCOMPARE(ok->text(), QStringLiteral("XXOK"));
    QCOMPARE(ok->toolTip(), QStringLiteral("XXClose the log window."));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("XXLog file"));
    onlyErrors->click();
    // Under the marked language both job ends stay and the marked copy line goes.
    QCOMPARE(shownLogText(dialog), QStringLiteral("h\nh\nh\nh\nh\nh\nXXEnd of Job #1\nEnd of Job #1\n\n"));

    QCoreApplication::removeTranslator(&translator);
    // Removing the translator sends another change, and the English texts must come back.
    QCoreApplication::processEvents();
    QCOMPARE(onlyErrors->text(), QStringLiteral("Only errors"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Log file"));
}

void TestLogViewer::dialogCopiesSelectedLines()
{
    // Lines chosen with the mouse (a click, then Shift and a click) or all
    // of them (Ctrl+A) go to the clipboard whole, one line feed between two.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("c.log"));
    QVERIFY(writeFile(path, SampleLog));
    QWidget parent;
    DialogLog dialog(path, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QListView *>(QStringLiteral("textEdit_Log"));
    QVERIFY(view);
    // Split on line feeds, the parts match the view's rows one for one, the empty last part
    // included.
    const QStringList lines = QString::fromLatin1(SampleLog).split(QLatin1Char('\n'));
    QApplication::clipboard()->clear();

    // Rows 7 to 9 hold the job's first time stamp, WhatDir and WhereDir.
    const QPoint first = view->visualRect(view->model()->index(7, 0)).center();
    const QPoint last = view->visualRect(view->model()->index(9, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, last);
    QTest::keySequence(view, QKeySequence::Copy);
    // Three rows joined by line feeds, with none after the last.
    QCOMPARE(QApplication::clipboard()->text(), lines.mid(7, 3).join(QLatin1Char('\n')));

    QTest::keySequence(view, QKeySequence::SelectAll);
    QTest::keySequence(view, QKeySequence::Copy);
    // Select-all copies every row, the empty last one too, so joining them rebuilds the file
    // exactly, final line feed included.
    QCOMPARE(QApplication::clipboard()->text(), QString::fromLatin1(SampleLog));
}

void TestLogViewer::dialogReachesLineEnds_data()
{
    QTest::addColumn<QString>("line");
    // Each row makes one line long or hard to measure: plain text, double-width characters,
    // characters stored as surrogate pairs, and tabs.
    QTest::newRow("long path") << QStringLiteral("Error : /data/") + QStringLiteral("a folder/").repeated(60) + QStringLiteral("end.txt");
    QTest::newRow("wide characters") << QStringLiteral("Error : /data/") + QString::fromUtf8("写真と動画の").repeated(50);
    QTest::newRow("characters beyond U+FFFF")
        << QStringLiteral("Error : /data/") + QString::fromUtf8("\xF0\x9F\x93\xB7 photo ").repeated(40);
    QTest::newRow("tabs") << QStringLiteral("Error : ") + QStringLiteral("\tx").repeated(120);
}

// Lines are not cut: the horizontal scroll bar reaches the end of the
// longest line, in the whole log and in its errors.
void TestLogViewer::dialogReachesLineEnds()
{
    QFETCH(QString, line);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("d.log"));
    QVERIFY(writeFile(path, "h\nh\nh\nh\nh\nh\nshort\n" + line.toUtf8() + "\nEnd of Job #1\n"));
    QWidget parent;
    DialogLog dialog(path, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *view = dialog.findChild<QListView *>(QStringLiteral("textEdit_Log"));
    QVERIFY(view);
    QCOMPARE(view->textElideMode(), Qt::ElideNone);
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    // The width the long line needs in the view's font; both its row and the scroll range must
    // reach it.
    const int needed = QFontMetrics(view->font()).horizontalAdvance(line);
    // Steps: whole log, errors, whole log again, so a switch back is measured too.
    for (int step = 0; step < 3; ++step) {
        if (step > 0)
            onlyErrors->click();
        QCoreApplication::processEvents();
        // In the errors, the line before it is left out.
        const QModelIndex row = view->model()->index(onlyErrors->isChecked() ? 6 : 7, 0);
        QCOMPARE(row.data().toString(), line);
        QVERIFY2(view->visualRect(row).width() >= needed,
                 qPrintable(QStringLiteral("%1 < %2").arg(view->visualRect(row).width()).arg(needed)));
        // The scroll range plus the visible width covers the line, so scrolling fully right shows
        // its end.
        QVERIFY2(view->horizontalScrollBar()->maximum() + view->viewport()->width() >= needed,
                 qPrintable(QString::number(view->horizontalScrollBar()->maximum())));
    }
}

// The viewer on a big log holds about its text while open and gives the
// memory back to the system once closed (it kept 265 MB of a 32 MB log).
void TestLogViewer::bigLogMemoryGivenBack()
{
    // Measured first, since the limits below are fractions of the file size: for a 16 MB log, the
    // rise while open must exceed 16 MB and the rise left after closing must stay under 4 MB.
    const qint64 fileSize = QFileInfo(m_bigLog).size();
    // Pending events are handled before the first measure, so their memory is not counted against
    // the dialog.
    QCoreApplication::processEvents();
    const qint64 before = residentBytes();
    QVERIFY(before > 0);
    {
        QWidget parent;
        auto dialog = std::make_unique<DialogLog>(m_bigLog, &parent);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *view = dialog->findChild<QAbstractScrollArea *>(QStringLiteral("textEdit_Log"));
        QVERIFY(view);
        // End, a switch to the errors and back, and End again make the view reach the last rows of
        // both texts before the measure.
        QTest::keyClick(view, Qt::Key_End);
        auto *onlyErrors = dialog->findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
        onlyErrors->click();
        onlyErrors->click();
        QTest::keyClick(view, Qt::Key_End);
        QCoreApplication::processEvents();
        // The measure sees the log: its text is held while it shows.
        const qint64 open = residentBytes();
        QVERIFY2(open - before > fileSize, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(open)));
        dialog.reset();
        // Objects handed to deleteLater are destroyed now, inside the block, before the second
        // measure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const qint64 after = residentBytes();
    QVERIFY2(after - before < fileSize / 4,
             qPrintable(QStringLiteral("%1 MB before, %2 MB after, log of %3 MB")
                            .arg(before >> 20).arg(after >> 20).arg(fileSize >> 20)));
}

// Once shown, the viewer is done: nothing goes on laying out the lines
// behind the user's back (a text view laid out a big log for seconds after
// showing it), after the switch to the errors and back neither.
void TestLogViewer::bigLogNoWorkOnceShown()
{
    QWidget parent;
    DialogLog dialog(m_bigLog, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    // Three steps: just shown, errors shown, whole log again; two clicks leave the box unchecked.
    for (int step = 0; step < 3; ++step) {
        if (step > 0)
            onlyErrors->click();
        // What the switch itself started has run once a timer posted
        // after it fired, twice over.
        for (int round = 0; round < 2; ++round) {
            bool fired = false;
            QTimer::singleShot(0, &dialog, [&fired] { fired = true; });
            QTRY_VERIFY(fired);
        }
        // Counting starts only now, so timers that belonged to the switch itself are not counted;
        // for 300 ms no timer may reach the dialog or any widget inside it.
        TimerCounter counter(&dialog);
        QTest::qWait(300);
        QVERIFY2(counter.seen.isEmpty(), qPrintable(counter.seen.join(QLatin1Char(' '))));
    }
    QVERIFY(!onlyErrors->isChecked());
}

// Each row presses keys in the big log, or in its errors, and names where the vertical scroll bar
// must end.
void TestLogViewer::bigLogKeys_data()
{
    QTest::addColumn<bool>("onlyErrors");
    QTest::addColumn<QKeySequence>("keys");
    // Where the view ends: "top", "bottom", "page above the bottom" or
    // "page below the top".
    QTest::addColumn<QString>("expected");
    QTest::newRow("End") << false << QKeySequence(QStringLiteral("End")) << "bottom";
    QTest::newRow("Ctrl+End") << false << QKeySequence(QStringLiteral("Ctrl+End")) << "bottom";
    QTest::newRow("Ctrl+Home after End") << false << QKeySequence(QStringLiteral("End, Ctrl+Home")) << "top";
    QTest::newRow("Home after Ctrl+End") << false << QKeySequence(QStringLiteral("Ctrl+End, Home")) << "top";
    QTest::newRow("Page Up after End") << false << QKeySequence(QStringLiteral("End, PgUp")) << "page above the bottom";
    QTest::newRow("Page Down") << false << QKeySequence(QStringLiteral("PgDown")) << "page below the top";
    QTest::newRow("only errors, Ctrl+End") << true << QKeySequence(QStringLiteral("Ctrl+End")) << "bottom";
    QTest::newRow("only errors, Page Up after End")
        << true << QKeySequence(QStringLiteral("End, PgUp")) << "page above the bottom";
}

// The keys reach every line of a big log, in the whole log and in its
// errors (Ctrl+End did nothing; End and Page Up froze the window).
void TestLogViewer::bigLogKeys()
{
    QFETCH(bool, onlyErrors);
    QFETCH(QKeySequence, keys);
    QFETCH(QString, expected);
    QWidget parent;
    DialogLog dialog(m_bigLog, &parent);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Switched before the focus is set, so the keys act on the error text.
    if (onlyErrors)
        dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"))->click();
    auto *area = dialog.findChild<QAbstractScrollArea *>(QStringLiteral("textEdit_Log"));
    QVERIFY(area);
    area->setFocus();
    QCoreApplication::processEvents();
    QScrollBar *bar = area->verticalScrollBar();
    // More than a page of range, so top, bottom and the two page positions are all distinct
    // values.
    QVERIFY(bar->maximum() > bar->pageStep());

    QTest::keySequence(area, keys);
    QCoreApplication::processEvents();
    const int value = bar->value();
    if (expected == QLatin1String("top"))
        QCOMPARE(value, 0);
    else if (expected == QLatin1String("bottom"))
        QCOMPARE(value, bar->maximum());
    else if (expected == QLatin1String("page above the bottom"))
        QCOMPARE(value, bar->maximum() - bar->pageStep());
    else
        QCOMPARE(value, bar->pageStep());

    // The lines in view are those the scroll bar says, the last one at the
    // bottom.
    auto *view = qobject_cast<QListView *>(area);
    QVERIFY(view);
    const QAbstractItemModel *model = view->model();
    const QString full = QString::fromLatin1(bigLog(BigLogLines));
    // One row per part between line feeds: the log's lines plus its empty last part, or the error
    // text's line feeds plus one.
    const int rows = onlyErrors ? int(logErrorsOnly(full).count(QLatin1Char('\n'))) + 1 : BigLogLines + 1;
    QCOMPARE(model->rowCount(), rows);
    // The row at the viewport's top left equals the scroll value, so the bar moves one row per
    // step and its value is the first row shown.
    QCOMPARE(view->indexAt(QPoint(2, 2)).row(), value);
    // Trace for the whole log: rows - 1 is the empty last part and rows - 2 the project's end; the
    // error text ends in an extra line feed, which adds one more empty row, so there the end sits
    // at rows - 3.
    const QModelIndex lastRow = model->index(rows - 1, 0);
    // The last row lies fully inside the viewport only when the view is at the bottom.
    const bool lastShown = view->viewport()->rect().contains(view->visualRect(lastRow));
    QCOMPARE(lastShown, expected == QLatin1String("bottom"));
    // The log's last line, then its empty last part (and in the errors, the
    // empty line that ends their text).
    if (expected == QLatin1String("bottom"))
        QCOMPARE(model->data(model->index(rows - (onlyErrors ? 3 : 2), 0)).toString(),
                 QStringLiteral("End of Backup project"));
}

QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
