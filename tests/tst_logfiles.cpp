/*
 * Drives the main window's log features through a recording UI seam: the recent-log list and its
 * five menu entries, opening a recent, chosen or just-finished log in the viewer, and deleting
 * chosen logs after a confirmation. RecordingSeam stands in for the modal calls, so message boxes,
 * file choosers and viewers return scripted answers and leave records that the tests compare. init
 * builds a fresh temporary home, puts the seam in place through a ScopedUiSeam and only then
 * creates the window; cleanup tears these down in reverse. HeldProcess keeps a worker thread
 * running so that a run counts as going on while a delete is tried.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTranslator>
#include <QtTest>

#include <unistd.h>

#include "cprocess.h"
#include "dialoglog.h"
#include "logfiles.h"
#include "logviewersupport.h"
#include "mainwindow.h"
#include "testsupport.h"
#include "uiseam.h"

namespace {

// Answers the window's file dialogs from a script and records every message
// and every viewer it would have shown.
class RecordingSeam : public UiSeam
{
public:
    // What one viewer would have shown: its window title and its whole text as shownLogText reads
    // it from the dialog.
    struct Viewer
    {
        QString title;
        QString text;
    };

    // Records the informative text and the standard button marked as default, then answers without
    // showing the box, so tests can check both the wording and which button Return would pick.
    int execMessageBox(QMessageBox &box) override
    {
        messages << box.informativeText();
        defaults << box.standardButton(box.defaultButton());
        // A question is answered with questionAnswer; a message with Ok.
        return (box.standardButtons() & QMessageBox::Yes) ? int(questionAnswer) : int(QMessageBox::Ok);
    }
    // Never shows the dialog: its title and text are captured, then it counts as accepted.
    int execDialog(QDialog &dialog) override
    {
        viewers.append({dialog.windowTitle(), shownLogText(dialog)});
        return QDialog::Accepted;
    }
    // Records caption, start folder and filter as one entry of dialogs; with openAnswer left empty
    // it answers as a cancelled choice, which openChosenLog relies on.
    QString getOpenFileName(QWidget *, const QString &caption, const QString &dir,
                            const QString &filter, QFileDialog::Options) override
    {
        dialogs << QStringList{caption, dir, filter};
        return openAnswer;
    }
    // Same record for the multi-file chooser, plus the accept label; an empty openManyAnswer reads
    // as a cancelled choice.
    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &dir,
                                 const QString &filter, const QString &acceptLabel,
                                 QFileDialog::Options) override
    {
        dialogs << QStringList{caption, dir, filter};
        acceptLabels << acceptLabel;
        return openManyAnswer;
    }

    // The answers are set by a test before the click that opens the dialog; the record lists only
    // grow, and the seam is rebuilt for each test.
    QString openAnswer;
    QStringList openManyAnswer;
    QStringList acceptLabels;
    // Consulted only for boxes that offer Yes; it defaults to Yes, so a delete goes ahead unless a
    // test answers No.
    QMessageBox::StandardButton questionAnswer = QMessageBox::Yes;
    QStringList messages;
    QList<QMessageBox::StandardButton> defaults;
    QList<QStringList> dialogs;
    QList<Viewer> viewers;
};

// A worker whose thread stays up until the test lets it go: a run going on.
class HeldProcess : public CProcess
{
public:
    HeldProcess() : CProcess(nullptr, nullptr, nullptr) {}
    // Releases a still-running thread before destruction, so a test that stops early never
    // destroys a running QThread.
    ~HeldProcess() override { letGo(); }
    void letGo()
    {
        // Only a running thread is released and joined; a second call, such as the destructor's
        // after a test's own letGo, does nothing.
        if (isRunning()) {
            m_gate.release();
            wait();
        }
    }

protected:
    // Blocks until letGo releases the one permit, so isRunning stays true for as long as the test
    // needs a run going on.
    void run() override { m_gate.acquire(); }

private:
    QSemaphore m_gate;
};

// True only when the file opened and every byte was written; the default content is one line.
bool writeFile(const QString &path, const QByteArray &data = QByteArray("a log line\n"))
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Joins each name to dir with a slash, keeping order and repeats, so test rows can name files
// briefly.
QStringList prefixed(const QString &dir, const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths << dir + QLatin1Char('/') + name;
    return paths;
}

// k counts from zero, so entry k carries the number k + 1 in its caption, as recentMenu expects; a
// missing action gives a null pointer.
QAction *logAction(MainWindow &window, int k)
{
    return window.findChild<QAction *>(QStringLiteral("action_LogFile%1").arg(k));
}

// Looks a widget up by object name and stops the whole run with qFatal when it is absent, so a
// renamed widget fails loudly rather than through a null pointer.
template<typename T>
T *child(MainWindow *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no %s in the main window", name);
    return found;
}

} // namespace

// Each test slot runs between init and cleanup against a new window, temporary home and seam; each
// data slot feeds the matching test one row at a time.
class TestLogFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void recentList_data();
    void recentList();
    void recentMenu_data();
    void recentMenu();
    void recentDeletedOutside();

    void openRecent();
    void openRecentMissing();
    void runLogAtEnd_data();
    void runLogAtEnd();
    void openChosenLog();

    void deleteLogs();
    void deleteDialogInEachLanguage_data();
    void deleteDialogInEachLanguage();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void deleteDialogNamesItsButton();
    void deleteRunningLog_data();
    void deleteRunningLog();
    void deleteNonLogFile();
    void deleteUnwritableFolder();

private:
    void setRecent(const QStringList &paths, const QString &current);
    QString makeLogs(const QStringList &names);

    // Owned here and deleted in cleanup, in the reverse of init's order.
    TemporaryHome *m_home = nullptr;
    MainWindow *m_window = nullptr;
    RecordingSeam *m_seam = nullptr;
    ScopedUiSeam *m_seamGuard = nullptr;
    // The window's own log folder, checked in init to lie inside the temporary home, so the files
    // the tests write and delete stay there.
    QString m_logDir;
};

void TestLogFiles::initTestCase()
{
    MainWindow::setStartupWait(0);
}

void TestLogFiles::init()
{
    failOnAnyWarning();
    m_home = new TemporaryHome;
    QVERIFY(m_home->isValid());
    // The seam is set up before the window exists, so the window is created with the recorder
    // already in place.
    m_seam = new RecordingSeam;
    m_seamGuard = new ScopedUiSeam(m_seam);
    m_window = new MainWindow;
    // Lets the start-up event run now, so its effects are not mixed into the test's own records.
    QCoreApplication::processEvents(); // the start-up event
    m_logDir = m_window->logDirectory();
    QVERIFY(m_logDir.startsWith(m_home->path()));
    // Start-up may have recorded messages, viewers or file dialogs; clearing them makes each
    // test's counts start from zero.
    m_seam->messages.clear();
    m_seam->viewers.clear();
    m_seam->dialogs.clear();
}

void TestLogFiles::cleanup()
{
    // Tests point m_process at a HeldProcess on their own stack, which is gone by now; the pointer
    // is cleared before the window is deleted.
    m_window->m_process = nullptr;
    // The window goes first, while the seam is still in place, then the guard, the seam and last
    // the home folder the window's files lived in.
    delete m_window;
    delete m_seamGuard;
    delete m_seam;
    delete m_home;
}

// Sets the window's private state directly, as a run start would leave it; the list is pruned and
// reordered only at the next updateRecentLogMenu.
void TestLogFiles::setRecent(const QStringList &paths, const QString &current)
{
    m_window->m_recentLogFiles = paths;
    m_window->m_currentLogFile = std::make_unique<QFileInfo>(current);
}

// Returns the first name that could not be written, or an empty string when all were, so a failing
// QCOMPARE names the file.
QString TestLogFiles::makeLogs(const QStringList &names)
{
    for (const QString &name : names) {
        if (!writeFile(m_logDir + QLatin1Char('/') + name))
            return name;
    }
    return QString();
}

// Each row gives the files that exist, the stored recent list and the current log, all by name,
// and the list updatedRecentLogFiles must return. Together the rows require: current first,
// repeats and missing files dropped, at most five kept, and a current log named exactly null left
// out while names that merely contain null stay.
void TestLogFiles::recentList_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("expected");

    const QStringList abcd{"a.log", "b.log", "c.log", "d.log"};
    QTest::newRow("new log first, repeats dropped")
        << abcd << QStringList{"b.log", "c.log", "b.log", "d.log"} << "a.log" << abcd;
    QTest::newRow("current moves to the front")
        << abcd << QStringList{"b.log", "a.log", "c.log"} << "a.log" << QStringList{"a.log", "b.log", "c.log"};
    QTest::newRow("placeholder before any run")
        << QStringList{"b.log", "null"} << QStringList{"b.log"} << "null" << QStringList{"b.log"};
    QTest::newRow("the word null elsewhere stays")
        << QStringList{"null.log", "nullrun.log", "a_null"} << QStringList{"nullrun.log", "a_null"}
        << "null.log" << QStringList{"null.log", "nullrun.log", "a_null"};
    QTest::newRow("missing files dropped")
        << QStringList{"b.log"} << QStringList{"gone.log", "b.log"} << "a.log" << QStringList{"b.log"};
    // Trace: 1.log goes first, then 2.log; missing.log is dropped; 3, 4 and 5 fill the five
    // places, and 6 and 7 are cut.
    QTest::newRow("five at most")
        << QStringList{"1.log", "2.log", "3.log", "4.log", "5.log", "6.log", "7.log"}
        << QStringList{"2.log", "missing.log", "3.log", "4.log", "5.log", "6.log", "7.log"} << "1.log"
        << QStringList{"1.log", "2.log", "3.log", "4.log", "5.log"};
    QTest::newRow("no current log") << QStringList{"b.log"} << QStringList{"b.log", "b.log"} << QString()
                                    << QStringList{"b.log"};
}

// Uses its own temporary folder, since updatedRecentLogFiles is a free function and needs no
// window.
void TestLogFiles::recentList()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, recent);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : existing)
        QVERIFY(writeFile(dir.filePath(name)));
    // Keeps an empty current empty instead of turning it into a path under the folder, which is
    // the case the last row checks.
    const QString currentPath = current.isEmpty() ? QString() : dir.filePath(current);
    QCOMPARE(updatedRecentLogFiles(prefixed(dir.path(), recent), currentPath), prefixed(dir.path(), expected));
}

// Captions put &N before the file name, giving entry N its mnemonic; an ampersand inside a name is
// doubled so that it shows as a character.
void TestLogFiles::recentMenu_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("texts");

    const QStringList abcd{"a.log", "b.log", "c.log", "d.log"};
    QTest::newRow("four entries")
        << abcd << QStringList{"b.log", "c.log", "b.log", "d.log"} << "a.log"
        << QStringList{"&1 a.log", "&2 b.log", "&3 c.log", "&4 d.log"};
    QTest::newRow("placeholder never shown")
        << QStringList{"b.log"} << QStringList{"b.log"} << "null" << QStringList{"&1 b.log"};
    QTest::newRow("nothing to show") << QStringList() << QStringList{"x.log"} << "null" << QStringList();
    QTest::newRow("ampersand shown as it stands")
        << QStringList{"a&b.log", "c.log"} << QStringList{"c.log"} << "a&b.log"
        << QStringList{"&1 a&&b.log", "&2 c.log"};
    QTest::newRow("five of seven")
        << QStringList{"1.log", "2.log", "3.log", "4.log", "5.log", "6.log", "7.log"}
        << QStringList{"2.log", "3.log", "4.log", "5.log", "6.log", "7.log"} << "1.log"
        << QStringList{"&1 1.log", "&2 2.log", "&3 3.log", "&4 4.log", "&5 5.log"};
}

// All five entries are checked: those past the list must be hidden, and each shown one carries its
// bare file name, without the folder, as data.
void TestLogFiles::recentMenu()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, recent);
    QFETCH(QString, current);
    QFETCH(QStringList, texts);
    QCOMPARE(makeLogs(existing), QString());
    setRecent(prefixed(m_logDir, recent), m_logDir + QLatin1Char('/') + current);

    m_window->updateRecentLogMenu();
    // The pruned list and the captions must agree in length; with five of seven, the list itself
    // is cut to five.
    QCOMPARE(m_window->m_recentLogFiles.size(), texts.size());
    for (int k = 0; k < 5; ++k) {
        QAction *action = logAction(*m_window, k);
        QCOMPARE(action->isVisible(), k < texts.size());
        if (k < texts.size()) {
            QCOMPARE(action->text(), texts.at(k));
            QCOMPARE(action->data().toString(), QFileInfo(m_window->m_recentLogFiles.at(k)).fileName());
        }
    }
}

void TestLogFiles::recentDeletedOutside()
{
    QCOMPARE(makeLogs({"a.log", "b.log"}), QString());
    setRecent(prefixed(m_logDir, {"b.log"}), m_logDir + QStringLiteral("/a.log"));
    m_window->updateRecentLogMenu();
    QVERIFY(logAction(*m_window, 1)->isVisible());

    QVERIFY(QFile::remove(m_logDir + QStringLiteral("/b.log")));
    m_window->updateRecentLogMenu();
    QCOMPARE(m_window->m_recentLogFiles, QStringList{m_logDir + QStringLiteral("/a.log")});
    QVERIFY(logAction(*m_window, 0)->isVisible());
    QVERIFY(!logAction(*m_window, 1)->isVisible());
}

// After the update the list is a.log, b.log, so entry 1 opens b.log; the viewer's title is the
// bare file name.
void TestLogFiles::openRecent()
{
    QVERIFY(writeFile(m_logDir + QStringLiteral("/a.log"), "first\n"));
    QVERIFY(writeFile(m_logDir + QStringLiteral("/b.log"), "second\n"));
    setRecent(prefixed(m_logDir, {"b.log"}), m_logDir + QStringLiteral("/a.log"));
    m_window->updateRecentLogMenu();

    logAction(*m_window, 1)->trigger();
    QCOMPARE(m_seam->viewers.size(), 1);
    QCOMPARE(m_seam->viewers.at(0).title, QStringLiteral("b.log"));
    QCOMPARE(m_seam->viewers.at(0).text, QStringLiteral("second\n"));

    // Entries beyond the list do nothing.
    m_window->openRecentLog(3);
    // With two entries, indexes 2 and 3 lie past the list; they must open nothing and show no
    // message.
    m_window->openRecentLog(2);
    logAction(*m_window, 4)->trigger();
    QCOMPARE(m_seam->viewers.size(), 1);
    QVERIFY(m_seam->messages.isEmpty());
}

// The file is removed after the update, so the list still names it; opening it must then report
// the full path instead of showing a viewer.
void TestLogFiles::openRecentMissing()
{
    QVERIFY(writeFile(m_logDir + QStringLiteral("/a.log")));
    setRecent({}, m_logDir + QStringLiteral("/a.log"));
    m_window->updateRecentLogMenu();
    QVERIFY(QFile::remove(m_logDir + QStringLiteral("/a.log")));

    m_window->openRecentLog(0);
    QCOMPARE(m_seam->messages,
             QStringList{QStringLiteral("Unable to open log file:\n") + m_logDir + QStringLiteral("/a.log")});
    QVERIFY(m_seam->viewers.isEmpty());
}

// viewers is how many viewers openRunLogIfAsked may show for each state of the Show log box and of
// the run's log file.
void TestLogFiles::runLogAtEnd_data()
{
    QTest::addColumn<bool>("showLog");
    QTest::addColumn<bool>("logExists");
    QTest::addColumn<int>("viewers");
    QTest::newRow("asked") << true << true << 1;
    QTest::newRow("not asked") << false << true << 0;
    QTest::newRow("asked, log vanished") << true << false << 0;
}

void TestLogFiles::runLogAtEnd()
{
    QFETCH(bool, showLog);
    QFETCH(bool, logExists);
    QFETCH(int, viewers);
    const QString runLog = m_logDir + QStringLiteral("/tallowmereLog_20261214_15300001.log");
    // older.log exists but is not in the recent list, so a viewer showing its text would mean the
    // wrong file was opened.
    QVERIFY(writeFile(m_logDir + QStringLiteral("/older.log")));
    if (logExists)
        QVERIFY(writeFile(runLog, "This is a file log of Tallowmere backup\n"));
    // As a run start leaves it: the run's log made the first recent log.
    setRecent({}, runLog);
    m_window->updateRecentLogMenu();
    // A vanished run log is pruned by the update and leaves no first entry: nothing is opened and,
    // as checked below, no message appears either.
    if (!logExists)
        QVERIFY(m_window->m_recentLogFiles.isEmpty());
    child<QCheckBox>(m_window, "checkBox_ShowLog")->setChecked(showLog);

    m_window->openRunLogIfAsked();
    QCOMPARE(m_seam->viewers.size(), viewers);
    QVERIFY(m_seam->messages.isEmpty());
    if (viewers) {
        QCOMPARE(m_seam->viewers.at(0).title, QFileInfo(runLog).fileName());
        QCOMPARE(m_seam->viewers.at(0).text, QStringLiteral("This is a file log of Tallowmere backup\n"));
    }
}

// Three clicks on the same button: a cancelled choice, an existing file, and a path with no file
// behind it.
void TestLogFiles::openChosenLog()
{
    const QString path = m_logDir + QStringLiteral("/chosen.log");
    QVERIFY(writeFile(path, "Copying : /x\nError while copying : /y\n"));

    // Cancelled: nothing at all.
    child<QPushButton>(m_window, "pushButton_EditLog")->click();
    QCOMPARE(m_seam->dialogs.size(), 1);
    QCOMPARE(m_seam->dialogs.at(0),
             (QStringList{"Open a log file", m_logDir, "Tallowmere file log (*.log)"}));
    QVERIFY(m_seam->viewers.isEmpty() && m_seam->messages.isEmpty());

    m_seam->openAnswer = path;
    child<QPushButton>(m_window, "pushButton_EditLog")->click();
    QCOMPARE(m_seam->viewers.size(), 1);
    QCOMPARE(m_seam->viewers.at(0).title, QStringLiteral("chosen.log"));
    QCOMPARE(m_seam->viewers.at(0).text, QStringLiteral("Copying : /x\nError while copying : /y\n"));

    // none.log was never written, so no second viewer may appear and the message quotes the chosen
    // path.
    m_seam->openAnswer = m_logDir + QStringLiteral("/none.log");
    child<QPushButton>(m_window, "pushButton_EditLog")->click();
    QCOMPARE(m_seam->viewers.size(), 1);
    QCOMPARE(m_seam->messages, QStringList{QStringLiteral("Unable to open log file:\n") + m_seam->openAnswer});

    // The console button is hidden even relative to the window, and disabled as well.
    QVERIFY(!child<QPushButton>(m_window, "pushButton_EditLog_Console")->isVisibleTo(m_window));
    QVERIFY(!child<QPushButton>(m_window, "pushButton_EditLog_Console")->isEnabled());
}

void TestLogFiles::deleteDialogInEachLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("fr") << "fr";
    QTest::newRow("cs") << "cs";
}

// The translator is installed only around the click, yet its translate still answers afterwards,
// which gives the expected texts below.
void TestLogFiles::deleteDialogInEachLanguage()
{
    // Caption and file type both speak the language shown.
    QFETCH(QString, lang);
    QTranslator translator;
    // Loads the catalogue from the program's resources; a missing catalogue fails here rather than
    // in a comparison.
    QVERIFY(translator.load(QStringLiteral("Tallowmere_%1.qm").arg(lang), QStringLiteral(":/translations")));
    QVERIFY(QCoreApplication::installTranslator(&translator));
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(m_seam->dialogs.size(), 1);
    const QString filter = m_seam->dialogs.at(0).value(2);
    QCOMPARE(filter, translator.translate("MainWindow", "Log files (*.log)"));
    // It must also differ from the English text, so a catalogue lacking this string cannot pass by
    // falling back to it.
    QVERIFY(filter != QLatin1String("Log files (*.log)"));
    QVERIFY(filter.endsWith(QLatin1String("(*.log)")));
    // The button that ends the choice says what it does, in that language.
    QCOMPARE(m_seam->acceptLabels, QStringList{translator.translate("MainWindow", "Delete")});
    QVERIFY(m_seam->acceptLabels.value(0) != QLatin1String("Delete"));
}

// Rows pair a choice with an answer: one file is named in the question, several are counted; left
// lists the folder's .log files afterwards, in name order.
void TestLogFiles::deleteAsksFirst_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("one, No") << QStringList{"b.log"} << int(QMessageBox::No)
                             << "Do you want to delete the log file b.log ?" << QStringList{"a.log", "b.log", "c.log"};
    QTest::newRow("one, Yes") << QStringList{"b.log"} << int(QMessageBox::Yes)
                              << "Do you want to delete the log file b.log ?" << QStringList{"a.log", "c.log"};
    QTest::newRow("three, No") << QStringList{"a.log", "b.log", "c.log"} << int(QMessageBox::No)
                               << "Do you want to delete these 3 log files ?" << QStringList{"a.log", "b.log", "c.log"};
    QTest::newRow("three, Yes") << QStringList{"a.log", "b.log", "c.log"} << int(QMessageBox::Yes)
                                << "Do you want to delete these 3 log files ?" << QStringList{};
}

void TestLogFiles::deleteAsksFirst()
{
    // The dialog ends on Return after a typed name, or on a double-click:
    // the files go only after a question that counts them, whose default
    // keeps them.
    QFETCH(QStringList, chosen);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    QCOMPARE(makeLogs({"a.log", "b.log", "c.log"}), QString());
    m_seam->openManyAnswer = prefixed(m_logDir, chosen);
    m_seam->questionAnswer = QMessageBox::StandardButton(answer);
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCOMPARE(m_seam->messages, QStringList{question});
    // Exactly one box appears, and its default is No, so pressing Return keeps the files.
    QCOMPARE(m_seam->defaults, QList<QMessageBox::StandardButton>{QMessageBox::No});
    // QDir sorts by name unless told otherwise, which is why left is written in alphabetical
    // order.
    QCOMPARE(QDir(m_logDir).entryList({"*.log"}, QDir::Files), left);
}

void TestLogFiles::deleteDialogNamesItsButton()
{
    // The real chooser, not the script: its accept button reads the label
    // given, and Cancel chooses nothing.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeFile(dir.filePath(QStringLiteral("x.log"))));
    QString shownLabel;
    QString buttonText;
    // Fires once the modal loop is running, reads the accept label and the Open button's text,
    // then rejects so that the call returns.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // With no file dialog active, both texts stay empty and the comparisons below fail.
        if (!dialog)
            return;
        shownLabel = dialog->labelText(QFileDialog::Accept);
        if (auto *buttons = dialog->findChild<QDialogButtonBox *>())
            if (QPushButton *accept = buttons->button(QDialogButtonBox::Open))
                buttonText = accept->text();
        dialog->reject();
    });
    // The base UiSeam is the real chooser; DontUseNativeDialog brings up the widget dialog, whose
    // buttons can be looked up.
    UiSeam real;
    const QStringList chosen =
        real.getOpenFileNames(m_window, QStringLiteral("caption"), dir.path(), QStringLiteral("Log files (*.log)"),
                              QStringLiteral("Delete"), QFileDialog::DontUseNativeDialog);
    QVERIFY(chosen.isEmpty());
    QCOMPARE(shownLabel, QStringLiteral("Delete"));
    QCOMPARE(buttonText, QStringLiteral("Delete"));
}

// After the update the recent list is a.log, b.log, c.log; the first click, cancelled, must delete
// nothing and leave all three in the list.
void TestLogFiles::deleteLogs()
{
    QCOMPARE(makeLogs({"a.log", "b.log", "c.log"}), QString());
    setRecent(prefixed(m_logDir, {"b.log", "c.log"}), m_logDir + QStringLiteral("/a.log"));
    m_window->updateRecentLogMenu();

    // Cancelled: nothing is deleted.
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCOMPARE(m_seam->dialogs.size(), 1);
    QCOMPARE(m_seam->dialogs.at(0),
             (QStringList{"Select one or more log files to delete.", m_logDir, "Log files (*.log)"}));
    QCOMPARE(m_window->m_recentLogFiles.size(), 3);

    m_seam->openManyAnswer = prefixed(m_logDir, {"a.log", "c.log"});
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    // One label per chooser opened: the cancelled one and this one.
    QCOMPARE(m_seam->acceptLabels, (QStringList{"Delete", "Delete"}));
    QCOMPARE(m_seam->messages, QStringList{QStringLiteral("Do you want to delete these 2 log files ?")});
    QVERIFY(!QFile::exists(m_logDir + QStringLiteral("/a.log")));
    QVERIFY(QFile::exists(m_logDir + QStringLiteral("/b.log")));
    QVERIFY(!QFile::exists(m_logDir + QStringLiteral("/c.log")));
    // The deleted logs leave the menu.
    QCOMPARE(m_window->m_recentLogFiles, prefixed(m_logDir, {"b.log"}));
    // The menu is rebuilt after the delete: b.log moves to entry 0, captioned &1, and entry 1 is
    // hidden.
    QCOMPARE(logAction(*m_window, 0)->text(), QStringLiteral("&1 b.log"));
    QVERIFY(!logAction(*m_window, 1)->isVisible());
}

// run.log is the current log and the one running. menuUpdated tells whether the recent menu must
// be rebuilt, seen through gone.log, which only a rebuild drops; question is empty when nothing is
// left to ask about.
void TestLogFiles::deleteRunningLog_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<bool>("menuUpdated");
    QTest::addColumn<QString>("question");  // asked for the files left to delete
    QTest::newRow("only the running log") << QStringList{"run.log"} << QStringList{"run.log", "old.log"} << false
                                          << QString();
    QTest::newRow("running log and another") << QStringList{"old.log", "run.log"} << QStringList{"run.log"} << true
                                             << "Do you want to delete the log file old.log ?";
    // Both paths are expected to count as run.log itself, one reaching it through ../ and ./
    // steps, the other through the symbolic link made below, so each is refused and nothing is
    // asked.
    QTest::newRow("running log by another path")
        << QStringList{"../log/./run.log", "link.log"} << QStringList{"run.log", "old.log"} << false << QString();
}

void TestLogFiles::deleteRunningLog()
{
    QFETCH(QStringList, chosen);
    QFETCH(QStringList, left);
    QFETCH(bool, menuUpdated);
    QFETCH(QString, question);
    QCOMPARE(makeLogs({"run.log", "old.log", "gone.log"}), QString());
    // link.log is a symbolic link to run.log.
    QVERIFY(QFile::link(m_logDir + QStringLiteral("/run.log"), m_logDir + QStringLiteral("/link.log")));
    setRecent(prefixed(m_logDir, {"gone.log", "old.log"}), m_logDir + QStringLiteral("/run.log"));
    m_window->updateRecentLogMenu();
    // Removed behind the program's back: only a menu update drops it.
    QVERIFY(QFile::remove(m_logDir + QStringLiteral("/gone.log")));

    // Started before it is handed to the window, so isRunning is already true at the click.
    HeldProcess run;
    run.start();
    m_window->m_process = &run;

    m_seam->openManyAnswer = prefixed(m_logDir, chosen);
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    // The refusal comes first and names only the file.
    QCOMPARE(m_seam->messages.value(0),
             QStringLiteral("Unable to delete the current log file :\nrun.log\nas a job is currently processing."));
    // The question that follows counts only the files that may go.
    QCOMPARE(m_seam->messages.mid(1), question.isEmpty() ? QStringList() : QStringList{question});
    // System also lists a symbolic link whose target is gone; link.log is dropped by name either
    // way, so that only real logs are compared.
    QStringList remaining = QDir(m_logDir).entryList({"*.log"}, QDir::Files | QDir::System);
    remaining.removeAll(QStringLiteral("link.log"));
    QStringList expected = left;
    remaining.sort();
    expected.sort();
    QCOMPARE(remaining, expected);
    // gone.log is still listed only when no rebuild happened.
    QCOMPARE(m_window->m_recentLogFiles.contains(m_logDir + QStringLiteral("/gone.log")), !menuUpdated);

    // Once the run has ended the same log may go.
    run.letGo();
    m_seam->messages.clear();
    m_seam->openManyAnswer = prefixed(m_logDir, {"run.log"});
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCOMPARE(m_seam->messages, QStringList{QStringLiteral("Do you want to delete the log file run.log ?")});
    QVERIFY(!QFile::exists(m_logDir + QStringLiteral("/run.log")));
    // Cleared before run goes out of scope, as well as in cleanup.
    m_window->m_process = nullptr;
}

// The question counts all three chosen files, .log or not, but only a.log is removed, and a single
// message then says some could not be deleted.
void TestLogFiles::deleteNonLogFile()
{
    QCOMPARE(makeLogs({"a.log", "notes.txt", "a.log.bak"}), QString());
    m_seam->openManyAnswer = prefixed(m_logDir, {"notes.txt", "a.log", "a.log.bak"});
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCOMPARE(m_seam->messages, (QStringList{QStringLiteral("Do you want to delete these 3 log files ?"),
                                            QStringLiteral("Unable to delete one or more log files.")}));
    QVERIFY(!QFile::exists(m_logDir + QStringLiteral("/a.log")));
    QVERIFY(QFile::exists(m_logDir + QStringLiteral("/notes.txt")));
    QVERIFY(QFile::exists(m_logDir + QStringLiteral("/a.log.bak")));
}

// Removing a file needs write access to its folder; with the locked folder readable and searchable
// only, x.log stays, y.log is deleted, and one failure message follows the question.
void TestLogFiles::deleteUnwritableFolder()
{
    if (geteuid() == 0)
        QSKIP("root deletes in any folder; this case runs in the unprivileged test entry");
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString locked = other.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(locked));
    QVERIFY(writeFile(locked + QStringLiteral("/x.log")));
    QVERIFY(writeFile(m_logDir + QStringLiteral("/y.log")));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    m_seam->openManyAnswer = {locked + QStringLiteral("/x.log"), m_logDir + QStringLiteral("/y.log")};
    child<QPushButton>(m_window, "pushButton_ClearLogFiles")->click();
    QCOMPARE(m_seam->messages, (QStringList{QStringLiteral("Do you want to delete these 2 log files ?"),
                                            QStringLiteral("Unable to delete one or more log files.")}));
    QVERIFY(QFile::exists(locked + QStringLiteral("/x.log")));
    QVERIFY(!QFile::exists(m_logDir + QStringLiteral("/y.log")));
    // Write access is given back so that QTemporaryDir can remove the folder.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QTEST_MAIN(TestLogFiles)
#include "tst_logfiles.moc"
