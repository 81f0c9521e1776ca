#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

#include <unistd.h>

#include "dialoglog.h"
#include "logerrors.h"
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
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "DialogLog") != 0)
            return QString();
        return QStringLiteral("XX") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

class TestLogViewer : public QObject
{
    Q_OBJECT
private slots:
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

private:
    TemporaryHome m_home;
};

void TestLogViewer::errorView_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole log") << QString::fromLatin1(SampleLog) << sampleErrors();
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
    QTest::newRow("only line starts count")
        << QStringLiteral("h\nh\nh\nh\nh\nh\n Error while copying : /x\nCopying : Error : x\n"
                          "Errors : x\nError whilecopying\n\n\nEnd of")
        << QStringLiteral("h\nh\nh\nh\nh\nh\n\n\nEnd of\n");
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
    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    const QString translated = logErrorsOnly(log);
    QCoreApplication::removeTranslator(&translator);

    QCOMPARE(translated, QStringLiteral("h\nh\nh\nh\nh\nh\nError while copying : /a\n"
                                        "XXError while copying : /b\nXXBegin of Job #1\n\n"));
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
    auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_Log"));
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    QVERIFY(text && onlyErrors);
    QVERIFY(!onlyErrors->isChecked());
    QVERIFY(!onlyErrors->isTristate());
    QVERIFY(text->isReadOnly());
    QCOMPARE(text->toPlainText(), full);

    onlyErrors->click();
    QVERIFY(onlyErrors->isChecked());
    QCOMPARE(text->toPlainText(), logErrorsOnly(full));
    QVERIFY(!text->toPlainText().contains(QLatin1String("Copying : ")));
    QVERIFY(text->toPlainText().contains(QLatin1String("Error while copying : /data/where/sub/b.txt")));

    onlyErrors->click();
    QVERIFY(!onlyErrors->isChecked());
    QCOMPARE(text->toPlainText(), full);
    QVERIFY(text->toPlainText().contains(QString::fromUtf8(markup.trimmed())));

    // Changing the file afterwards changes nothing: the log was read once.
    QVERIFY(writeFile(path, "other\n"));
    onlyErrors->click();
    onlyErrors->click();
    QCOMPARE(text->toPlainText(), full);
}

void TestLogViewer::dialogShowsMarkupAsText()
{
    // A file whose first line looks like markup, as the toolkit's rich text
    // detection would take it, is still shown character for character.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("markup.log"));
    const QByteArray data = "<b>Name of this file log : /x/<i>y</i>.log</b>\n&lt;\nError : <br>z\n";
    QVERIFY(writeFile(path, data));

    QWidget parent;
    DialogLog dialog(path, &parent);
    auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_Log"));
    QCOMPARE(text->toPlainText(), QString::fromUtf8(data));
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"))->click();
    QCOMPARE(text->toPlainText(), QString::fromUtf8(data) + QLatin1Char('\n'));
}

void TestLogViewer::dialogFrame()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("a.log"));
    QVERIFY(writeFile(path, "x\n"));

    QWidget parent;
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
    QCOMPARE(titleWhileOpen, name);
    QVERIFY(!dialog.isVisible());
}

void TestLogViewer::dialogUnreadable_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("missing file") << QStringLiteral("missing.log");
    QTest::newRow("folder") << QStringLiteral("folder.log");
}

void TestLogViewer::dialogUnreadable()
{
    QFETCH(QString, relative);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.log")));

    QWidget parent;
    DialogLog dialog(dir.filePath(relative), &parent);
    auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_Log"));
    QCOMPARE(text->toPlainText(), QString());
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"))->click();
    QCOMPARE(text->toPlainText(), QStringLiteral("\n"));
}

void TestLogViewer::dialogUnreadablePermission()
{
    if (geteuid() == 0)
        QSKIP("root reads every file; this case runs in the unprivileged test entry");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("closed.log"));
    QVERIFY(writeFile(path, "secret line\n"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    QVERIFY(!QFile(path).open(QIODevice::ReadOnly));

    QWidget parent;
    DialogLog dialog(path, &parent);
    QCOMPARE(dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_Log"))->toPlainText(), QString());
}

void TestLogViewer::dialogLanguageChange()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("b.log"));
    QVERIFY(writeFile(path, "h\nh\nh\nh\nh\nh\nXXEnd of Job #1\nEnd of Job #1\nXXCopying : /c\n"));

    QWidget parent;
    DialogLog dialog(path, &parent);
    auto *onlyErrors = dialog.findChild<QCheckBox *>(QStringLiteral("checkBox_OnlyErrors"));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_LogOk"));
    auto *text = dialog.findChild<QTextEdit *>(QStringLiteral("textEdit_Log"));

    MarkingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator)); // sends LanguageChange
    QCoreApplication::processEvents();
    QCOMPARE(onlyErrors->text(), QStringLiteral("XXOnly errors"));
    QCOMPARE(onlyErrors->toolTip(), QStringLiteral("XXWhen checked, only errors are shown."));
    QCOMPARE(onlyErrors->whatsThis(), QStringLiteral("XXWhen checked, only errors are shown."));
    QCOMPARE(ok->text(), QStringLiteral("XXOK"));
    QCOMPARE(ok->toolTip(), QStringLiteral("XXClose the log window."));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("XXLog file"));
    onlyErrors->click();
    QCOMPARE(text->toPlainText(), QStringLiteral("h\nh\nh\nh\nh\nh\nXXEnd of Job #1\nEnd of Job #1\n\n"));

    QCoreApplication::removeTranslator(&translator);
    QCoreApplication::processEvents();
    QCOMPARE(onlyErrors->text(), QStringLiteral("Only errors"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Log file"));
}

QTEST_MAIN(TestLogViewer)
#include "tst_logviewer.moc"
