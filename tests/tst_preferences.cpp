// Preferences of the main window: what is written to the preferences file,
// in which order, and how a file is applied again.

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QtTest>

#include "cprocess.h"
#include "projectsupport.h"
#include "ui_mainwindow.h"
#include "testsupport.h"

namespace {

const QString SaveFailedMessage = QStringLiteral("Unable to save the initialisation file.");
const QString DamagedMessage = QStringLiteral(
    "Unable to read the preferences file :\n%1\n%2\n"
    "The default preferences are used. The file will be replaced with the preferences shown "
    "when Tallowmere is closed.");

// A worker whose thread stays up until the test lets it go: a run going on.
class HeldProcess : public CProcess
{
public:
    explicit HeldProcess(QObject *parent) : CProcess(nullptr, nullptr, parent) {}
    ~HeldProcess() override { letGo(); }
    void letGo()
    {
        if (isRunning()) {
            m_gate.release();
            wait();
        }
    }

protected:
    void run() override { m_gate.acquire(); }

private:
    QSemaphore m_gate;
};

QStringList linesOf(const QString &path)
{
    QStringList lines = QString::fromUtf8(contentOf(path)).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool writePreferences(const QString &path, const QStringList &elements)
{
    QByteArray text = "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n";
    for (const QString &e : elements)
        text += " " + e.toUtf8() + "\n";
    text += "</TallowmerePreferences>\n";
    return writeText(path, text);
}

// The language of the window, by its checked action; "none" when none is.
QString checkedLanguage(MainWindow *window)
{
    Ui_MainWindowClass *ui = window->form();
    QStringList checked;
    if (ui->action_English->isChecked())
        checked << "English";
    if (ui->action_French->isChecked())
        checked << "French";
    if (ui->action_Czech->isChecked())
        checked << "Czech";
    return checked.isEmpty() ? QStringLiteral("none") : checked.join('+');
}

void checkLanguages(MainWindow *window, bool english, bool french, bool czech)
{
    window->form()->action_English->setChecked(english);
    window->form()->action_French->setChecked(french);
    window->form()->action_Czech->setChecked(czech);
}

// Puts the program back into English when a test has changed its language:
// the catalogues are installed in the application, not in the window.
struct EnglishAfterwards
{
    MainWindow *window;
    ~EnglishAfterwards() { window->on_action_English_triggered(); }
};

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void savedFile();
    void roundTrip();
    void savedLanguage_data();
    void savedLanguage();
    void loadedLanguage_data();
    void loadedLanguage();
    void languageLeftAloneDuringRun();
    void priority_data();
    void priority();
    void loadFailure_data();
    void loadFailure();
    void loadTwice();
    void bundleReadAsHome();
    void sessionSurvivesProjectLoad_data();
    void sessionSurvivesProjectLoad();
    void damagedFileReportedOnce();
    void saveFailure();
    void writtenOnClose();
    void otherWindowKept_data();
    void otherWindowKept();
    void defaultProjectField();
};

// Every element in its order, each on its own line; recent entries whose
// files are gone are left out.
void TestPreferences::savedFile()
{
    ProjectWindow w;
    w.start();
    QVERIFY(!QFile::exists(w.preferences()));
    Ui_MainWindowClass *ui = w->form();
    const QString p1 = w.project("Tallowmere.xml");
    const QString p2 = w.project("Two & <more>.xml");
    const QString log1 = w.tallowmere() + "/log/tallowmereLog_20260101_1200000.log";
    QVERIFY(writeText(p2, "x"));
    QVERIFY(writeText(log1, "x"));

    ui->lineEdit_IniFileName->setText("Mine.xml");
    checkLanguages(w.get(), false, true, false);
    w->m_recentFiles = QStringList{p1, w.project("gone.xml"), p2};
    ui->radioButton_LogFileBundle->setChecked(true);
    ui->checkBox_ShowLog->setChecked(true);
    w->m_recentLogFiles = QStringList{w.tallowmere() + "/log/gone.log", log1};
    ui->spinBox_Priority->setValue(5);

    QVERIFY(w->savePreferences());

    QCOMPARE(w->preferencesFilePath(), w.preferences());
    QCOMPARE(linesOf(w.preferences()), QStringList({
        "<!DOCTYPE Tallowmere_Preferences>",
        "<TallowmerePreferences>",
        " <defaultProjectName text=\"Mine.xml\"/>",
        " <saveProjectInBundle bool=\"0\"/>",
        " <language text=\"French\"/>",
        " <recentFile text=\"" + p1 + "\"/>",
        " <recentFile text=\"" + w.projects() + "/Two &amp; &lt;more>.xml\"/>",
        " <saveLogFileInBundle bool=\"1\"/>",
        " <checkBox_ShowLog bool=\"1\"/>",
        " <recentLogFile text=\"" + log1 + "\"/>",
        " <spinBox_Priority int=\"5\"/>",
        "</TallowmerePreferences>"}));
    QVERIFY(w.seam.messages.isEmpty());
}

// What was saved comes back into every control it came from.
void TestPreferences::roundTrip()
{
    ProjectWindow w;
    w.start();
    EnglishAfterwards english{w.get()};
    Ui_MainWindowClass *ui = w->form();
    const QString p1 = w.project("Tallowmere.xml");
    const QString log1 = w.tallowmere() + "/log/a.log";
    QVERIFY(writeText(log1, "x"));

    ui->lineEdit_IniFileName->setText(QString::fromUtf8("Projet été.xml"));
    ui->radioButton_IniFileBundle->setChecked(true);
    checkLanguages(w.get(), false, false, true);
    w->m_recentFiles = QStringList{p1};
    ui->radioButton_LogFileBundle->setChecked(true);
    ui->checkBox_ShowLog->setChecked(true);
    w->m_recentLogFiles = QStringList{log1};
    ui->spinBox_Priority->setValue(0);
    QVERIFY(w->savePreferences());

    // Everything back to the start-up state.
    ui->lineEdit_IniFileName->setText("Tallowmere.xml");
    ui->radioButton_IniFileHome->setChecked(true);
    checkLanguages(w.get(), true, false, false);
    w->m_recentFiles.clear();
    ui->radioButton_LogFileHome->setChecked(true);
    ui->checkBox_ShowLog->setChecked(false);
    w->m_recentLogFiles.clear();
    ui->spinBox_Priority->setValue(3);

    QVERIFY(w->loadPreferences());

    QCOMPARE(ui->lineEdit_IniFileName->text(), QString::fromUtf8("Projet été.xml"));
    // Beside the executable is not a place of this build: read as Home.
    QVERIFY(!ui->radioButton_IniFileBundle->isChecked());
    QVERIFY(ui->radioButton_IniFileHome->isChecked());
    QCOMPARE(checkedLanguage(w.get()), QString("Czech"));
    QCOMPARE(w->m_recentFiles, QStringList{p1});
    QVERIFY(!ui->radioButton_LogFileBundle->isChecked());
    QVERIFY(ui->radioButton_LogFileHome->isChecked());
    QVERIFY(ui->checkBox_ShowLog->isChecked());
    QCOMPARE(w->m_recentLogFiles, QStringList{log1});
    QCOMPARE(ui->spinBox_Priority->value(), 0);

    // And back to Home, from a file that says so.
    ui->radioButton_IniFileHome->setChecked(true);
    ui->radioButton_LogFileHome->setChecked(true);
    QVERIFY(w->savePreferences());
    ui->radioButton_IniFileBundle->setChecked(true);
    ui->radioButton_LogFileBundle->setChecked(true);
    QVERIFY(w->loadPreferences());
    QVERIFY(ui->radioButton_IniFileHome->isChecked());
    QVERIFY(!ui->radioButton_IniFileBundle->isChecked());
    QVERIFY(ui->radioButton_LogFileHome->isChecked());
    QVERIFY(!ui->radioButton_LogFileBundle->isChecked());
}

void TestPreferences::savedLanguage_data()
{
    QTest::addColumn<bool>("english");
    QTest::addColumn<bool>("french");
    QTest::addColumn<bool>("czech");
    QTest::addColumn<QString>("element");  // empty: no language element

    QTest::newRow("none checked") << false << false << false << "";
    QTest::newRow("English") << true << false << false << "English";
    QTest::newRow("French") << false << true << false << "French";
    QTest::newRow("Czech") << false << false << true << "Czech";
    QTest::newRow("English and Czech") << true << false << true << "English";
    QTest::newRow("French and Czech") << false << true << true << "French";
}

void TestPreferences::savedLanguage()
{
    QFETCH(bool, english);
    QFETCH(bool, french);
    QFETCH(bool, czech);
    QFETCH(QString, element);

    ProjectWindow w;
    w.start();
    checkLanguages(w.get(), english, french, czech);
    QVERIFY(w->savePreferences());

    const QStringList lines = linesOf(w.preferences());
    const QStringList languages = lines.filter("<language ");
    if (element.isEmpty()) {
        QVERIFY(languages.isEmpty());
    } else {
        QCOMPARE(languages, QStringList{" <language text=\"" + element + "\"/>"});
        QCOMPARE(lines.indexOf(languages.first()), 4);  // after the project location
    }
}

void TestPreferences::loadedLanguage_data()
{
    QTest::addColumn<QString>("element");  // empty: no language element
    QTest::addColumn<QString>("language");

    QTest::newRow("French") << "<language text=\"French\"/>" << "French";
    QTest::newRow("Czech") << "<language text=\"Czech\"/>" << "Czech";
    QTest::newRow("English") << "<language text=\"English\"/>" << "English";
    QTest::newRow("letter case differs") << "<language text=\"french\"/>" << "English";
    QTest::newRow("unknown") << "<language text=\"German\"/>" << "English";
    QTest::newRow("no element") << "" << "English";
    QTest::newRow("last one wins") << "<language text=\"Czech\"/><language text=\"French\"/>" << "French";
}

void TestPreferences::loadedLanguage()
{
    QFETCH(QString, element);
    QFETCH(QString, language);

    ProjectWindow w;
    w.start();
    EnglishAfterwards english{w.get()};
    if (language == "Czech")
        checkLanguages(w.get(), false, true, false);
    else
        checkLanguages(w.get(), false, false, true);
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"Tallowmere.xml\"/>", element}));

    QVERIFY(w->loadPreferences());

    QCOMPARE(checkedLanguage(w.get()), language);
}

// While a run is going the language stays as it is; the rest is applied.
void TestPreferences::languageLeftAloneDuringRun()
{
    ProjectWindow w;
    w.start();
    EnglishAfterwards english{w.get()};
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"Tallowmere.xml\"/>",
                                               "<language text=\"French\"/>",
                                               "<spinBox_Priority int=\"1\"/>"}));
    auto *process = new HeldProcess(w.get());
    w->m_process = process;
    process->start();
    // Lets the run end before the window goes, whatever the test's outcome.
    struct LetGo
    {
        HeldProcess *process;
        ~LetGo() { process->letGo(); }
    } letGo{process};

    QVERIFY(w->loadPreferences());
    QCOMPARE(checkedLanguage(w.get()), QString("English"));
    QCOMPARE(w->form()->spinBox_Priority->value(), 1);

    process->letGo();
    QVERIFY(w->loadPreferences());
    QCOMPARE(checkedLanguage(w.get()), QString("French"));
}

void TestPreferences::priority_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("shown");

    QTest::newRow("in range") << "2" << 2;
    QTest::newRow("above the range") << "9" << 6;
    QTest::newRow("below the range") << "-4" << 0;
    QTest::newRow("not a number") << "high" << 0;
}

// The spin box keeps the priority in its range, and that value is written.
void TestPreferences::priority()
{
    QFETCH(QString, stored);
    QFETCH(int, shown);

    ProjectWindow w;
    w.start();
    QVERIFY(writePreferences(w.preferences(), {"<spinBox_Priority int=\"" + stored + "\"/>"}));
    QVERIFY(w->loadPreferences());
    QCOMPARE(w->form()->spinBox_Priority->value(), shown);
    QVERIFY(w->savePreferences());
    QCOMPARE(linesOf(w.preferences()).filter("spinBox_Priority"),
             QStringList{QString(" <spinBox_Priority int=\"%1\"/>").arg(shown)});
}

void TestPreferences::loadFailure_data()
{
    QTest::addColumn<QByteArray>("content");  // empty: no file
    QTest::addColumn<QString>("reason");       // empty: nothing is said

    QTest::newRow("no file") << QByteArray() << QString();
    QTest::newRow("project file")
        << QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\"/>\n")
        << "This is not a Tallowmere preferences file.";
    QTest::newRow("not well-formed")
        << QByteArray("<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n <spinBox_Priority int=\"1\"/>\n")
        << "Parse Error at line 4, column 0:\nPremature end of document.";
    QTest::newRow("nested too deep")
        << QByteArray("<TallowmerePreferences>\n <spinBox_Priority int=\"1\"><x/></spinBox_Priority>\n</TallowmerePreferences>\n")
        << "Parse Error at line 2, column 31:\nElements are nested more than 2 levels deep.";
}

// A file that cannot be read applies nothing. A missing one is a first
// start; one that is there is said, with its path and why it cannot be read.
void TestPreferences::loadFailure()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    ProjectWindow w;
    w.start();
    Ui_MainWindowClass *ui = w->form();
    if (!content.isEmpty())
        QVERIFY(writeText(w.preferences(), content));
    ui->lineEdit_IniFileName->setText("Kept.xml");
    ui->spinBox_Priority->setValue(4);
    ui->checkBox_ShowLog->setChecked(true);
    checkLanguages(w.get(), false, false, false);
    const QStringList recent = w->m_recentFiles;

    QVERIFY(!w->loadPreferences());

    QCOMPARE(ui->lineEdit_IniFileName->text(), QString("Kept.xml"));
    QCOMPARE(ui->spinBox_Priority->value(), 4);
    QVERIFY(ui->checkBox_ShowLog->isChecked());
    QCOMPARE(checkedLanguage(w.get()), QString("none"));
    QCOMPARE(w->m_recentFiles, recent);
    if (reason.isEmpty())
        QVERIFY(w.seam.messages.isEmpty());
    else
        QCOMPARE(w.seam.messages, QStringList{DamagedMessage.arg(w.preferences(), reason)});
}

// Each load appends the stored recent entries again; the menus drop the
// repeats.
void TestPreferences::loadTwice()
{
    ProjectWindow w;
    w.start();
    const QString p1 = w.project("Tallowmere.xml");
    const QString log1 = w.tallowmere() + "/log/a.log";
    QVERIFY(writeText(log1, "x"));
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"Tallowmere.xml\"/>",
                                               "<recentFile text=\"" + p1 + "\"/>",
                                               "<recentLogFile text=\"" + log1 + "\"/>"}));
    w->m_recentFiles.clear();
    w->m_recentLogFiles.clear();

    QVERIFY(w->loadPreferences());
    QVERIFY(w->loadPreferences());
    QCOMPARE(w->m_recentFiles, QStringList({p1, p1}));
    QCOMPARE(w->m_recentLogFiles, QStringList({log1, log1}));

    w->updateRecentProjectMenu();
    w->updateRecentLogMenu();
    QCOMPARE(w->m_recentFiles, QStringList{p1});
    QCOMPARE(w->m_recentLogFiles, QStringList{log1});
}

// A file that asks for projects and logs beside the executable, a place of
// the macOS build only, is read as Home: projects, logs and the preferences
// file stay in the home folder, and the next save says Home.
void TestPreferences::bundleReadAsHome()
{
    ProjectWindow w;
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"Tallowmere.xml\"/>",
                                               "<saveProjectInBundle bool=\"1\"/>",
                                               "<saveLogFileInBundle bool=\"1\"/>",
                                               "<spinBox_Priority int=\"1\"/>"}));
    w.start();
    Ui_MainWindowClass *ui = w->form();
    QVERIFY(ui->radioButton_IniFileHome->isChecked());
    QVERIFY(!ui->radioButton_IniFileBundle->isChecked());
    QVERIFY(ui->radioButton_LogFileHome->isChecked());
    QVERIFY(!ui->radioButton_LogFileBundle->isChecked());
    QCOMPARE(ui->spinBox_Priority->value(), 1);
    QCOMPARE(w->projectDirectory(), w.projects());
    QCOMPARE(w->logDirectory(), w.tallowmere() + "/log");
    QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));
    QVERIFY(QFile::exists(w.project("Tallowmere.xml")));  // the example, written in Home
    QVERIFY(w.seam.messages.isEmpty());

    QVERIFY(w->savePreferences());
    QCOMPARE(w->preferencesFilePath(), w.preferences());
    const QStringList lines = linesOf(w.preferences());
    QVERIFY(lines.contains(" <saveProjectInBundle bool=\"0\"/>"));
    QVERIFY(lines.contains(" <saveLogFileInBundle bool=\"0\"/>"));
}

// Preferences changed in the session survive opening a project, by any way:
// the file is applied at start-up only, and the language never changes on a
// load.
void TestPreferences::sessionSurvivesProjectLoad_data()
{
    QTest::addColumn<QString>("route");
    QTest::newRow("open") << "open";
    QTest::newRow("recent project") << "recent";
}

void TestPreferences::sessionSurvivesProjectLoad()
{
    QFETCH(QString, route);

    ProjectWindow w;
    const QString other = w.project("Other.xml");
    QVERIFY(writeProject(w.project("Tallowmere.xml"), {{0, "/a/what", "/a/where"}}));
    QVERIFY(writeProject(other, {{0, "/o/what", "/o/where"}}));
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"Tallowmere.xml\"/>",
                                               "<language text=\"French\"/>",
                                               "<recentFile text=\"" + other + "\"/>",
                                               "<checkBox_ShowLog bool=\"0\"/>",
                                               "<spinBox_Priority int=\"1\"/>"}));
    const QByteArray stored = contentOf(w.preferences());
    w.start();
    EnglishAfterwards english{w.get()};
    Ui_MainWindowClass *ui = w->form();
    QCOMPARE(checkedLanguage(w.get()), QString("French"));

    w->on_action_English_triggered();
    const QString englishText = ui->action_New_Project->text();
    ui->lineEdit_IniFileName->setText("Mine.xml");
    ui->checkBox_ShowLog->setChecked(true);
    ui->spinBox_Priority->setValue(5);

    if (route == "open") {
        w.seam.fileAnswers << other;
        w->on_action_Open_Project_triggered();
    } else {
        QCOMPARE(w.recentMenu().value(1), QString("&2 Other.xml"));
        w.seam.answers << QMessageBox::No;
        w->on_action_Recent1_triggered();
    }

    QCOMPARE(wherePathsOf(w.get()), QStringList{"/o/where"});
    QCOMPARE(checkedLanguage(w.get()), QString("English"));
    QCOMPARE(ui->action_New_Project->text(), englishText);
    QCOMPARE(ui->lineEdit_IniFileName->text(), QString("Mine.xml"));
    QVERIFY(ui->checkBox_ShowLog->isChecked());
    QCOMPARE(ui->spinBox_Priority->value(), 5);
    // Nothing was written meanwhile; closing writes what the window shows.
    QCOMPARE(contentOf(w.preferences()), stored);
    w.seam.answers << QMessageBox::Yes;
    QVERIFY(w->close());
    const QStringList lines = linesOf(w.preferences());
    QVERIFY(lines.contains(" <language text=\"English\"/>"));
    QVERIFY(lines.contains(" <spinBox_Priority int=\"5\"/>"));
}

// A damaged preferences file is said once, at start-up, with its path and
// the parser's line, column and message. Project loads and saves leave it as
// it is; closing normally replaces it with the preferences shown.
void TestPreferences::damagedFileReportedOnce()
{
    ProjectWindow w;
    const QString other = w.project("Other.xml");
    QVERIFY(writeProject(w.project("Tallowmere.xml"), {{0, "/a/what", "/a/where"}}));
    QVERIFY(writeProject(other, {{0, "/o/what", "/o/where"}}));
    const QByteArray damaged = "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n"
                               " <language text=\"French\"/>\n <spinBox_Priority int=\"1\">\n"
                               "</TallowmerePreferences>\n";
    QVERIFY(writeText(w.preferences(), damaged));
    w.start();

    QCOMPARE(w.seam.messages, QStringList{DamagedMessage.arg(
                                  w.preferences(), "Parse Error at line 5, column 24:\nOpening and ending tag mismatch.")});
    QCOMPARE(wherePathsOf(w.get()), QStringList{"/a/where"});  // the project still opens
    QCOMPARE(checkedLanguage(w.get()), QString("English"));
    QCOMPARE(w->form()->spinBox_Priority->value(), 3);

    w.seam.clear();
    w.seam.fileAnswers << other;
    w->on_action_Open_Project_triggered();
    w->on_action_Save_Project_triggered();
    QCOMPARE(wherePathsOf(w.get()), QStringList{"/o/where"});
    QVERIFY(w.seam.messages.isEmpty());
    QCOMPARE(contentOf(w.preferences()), damaged);

    w->form()->spinBox_Priority->setValue(4);
    w.seam.answers << QMessageBox::Yes;
    QVERIFY(w->close());
    QVERIFY(linesOf(w.preferences()).contains(" <spinBox_Priority int=\"4\"/>"));
    QVERIFY(w.seam.messages.size() == 1);  // the close question only
}

// A file that cannot be written is reported, and the window still closes.
void TestPreferences::saveFailure()
{
    ProjectWindow w;
    w.start();
    QVERIFY(QDir().mkpath(w.preferences()));  // a folder where the file belongs

    QVERIFY(!w->savePreferences());
    QCOMPARE(w.seam.messages.size(), 1);
    QVERIFY2(w.seam.messages.first().startsWith(SaveFailedMessage + "\n"), qPrintable(w.seam.messages.first()));

    w.seam.clear();
    w.seam.answers << QMessageBox::Yes;
    QVERIFY(w->close());
    QCOMPARE(w.seam.messages.size(), 2);
    QCOMPARE(w.seam.messages.first(), QString("Do you want to close Tallowmere ?"));
    QVERIFY(w.seam.messages.last().startsWith(SaveFailedMessage + "\n"));
}

// Closing writes the preferences, which the next start reads back.
void TestPreferences::writtenOnClose()
{
    ProjectWindow w;
    w.start();
    const QString other = w.project("Other.xml");
    QVERIFY(writeProject(other, {{0, "/o/what", "/o/where"}}));
    w->form()->spinBox_Priority->setValue(6);
    w->form()->checkBox_ShowLog->setChecked(true);
    w.seam.fileAnswers << other;
    w->on_pushButton_OpenProject_clicked();
    w.seam.answers << QMessageBox::Yes;
    QVERIFY(w->close());

    w.window.reset();
    w.seam.clear();
    w.start();
    QCOMPARE(w->form()->spinBox_Priority->value(), 6);
    QVERIFY(w->form()->checkBox_ShowLog->isChecked());
    QCOMPARE(w.recentMenu(), QStringList({"&1 Tallowmere.xml", "&2 Other.xml"}));
    QVERIFY(w.seam.messages.isEmpty());
}

void TestPreferences::otherWindowKept_data()
{
    QTest::addColumn<bool>("changedHere");  // this window changed its priority and recent list

    QTest::newRow("nothing changed here") << false;
    QTest::newRow("priority and recent project changed here") << true;
}

// Two windows: the one that closes last keeps what the other wrote since it
// read the file, but for the settings it changed itself.
void TestPreferences::otherWindowKept()
{
    QFETCH(bool, changedHere);

    ProjectWindow w;
    const QString a = w.project("A.xml");
    const QString b = w.project("B.xml");
    const QString c = w.project("C.xml");
    for (const QString &path : {a, b, c})
        QVERIFY(writeProject(path, {{0, "/w", "/d"}}));
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"A.xml\"/>",
                                               "<language text=\"English\"/>",
                                               "<recentFile text=\"" + a + "\"/>",
                                               "<checkBox_ShowLog bool=\"0\"/>",
                                               "<spinBox_Priority int=\"3\"/>"}));
    w.start();
    EnglishAfterwards english{w.get()};

    // The other window closes first: French, the log shown, priority 5,
    // and a recent project of its own.
    QVERIFY(writePreferences(w.preferences(), {"<defaultProjectName text=\"A.xml\"/>",
                                               "<language text=\"French\"/>",
                                               "<recentFile text=\"" + b + "\"/>",
                                               "<recentFile text=\"" + a + "\"/>",
                                               "<checkBox_ShowLog bool=\"1\"/>",
                                               "<spinBox_Priority int=\"5\"/>"}));
    if (changedHere) {
        w->form()->spinBox_Priority->setValue(1);
        w.seam.fileAnswers << c;
        w->on_pushButton_OpenProject_clicked();
        QCOMPARE(w.label(), QString("Current project : C.xml"));
    }
    QVERIFY(w->savePreferences());

    const QStringList lines = linesOf(w.preferences());
    QVERIFY(lines.contains(" <language text=\"French\"/>"));
    QVERIFY(lines.contains(" <checkBox_ShowLog bool=\"1\"/>"));
    QVERIFY(lines.contains(" <defaultProjectName text=\"A.xml\"/>"));
    QVERIFY(lines.contains(changedHere ? " <spinBox_Priority int=\"1\"/>" : " <spinBox_Priority int=\"5\"/>"));
    QStringList recent;
    for (const QString &line : lines) {
        if (line.startsWith(" <recentFile "))
            recent << line;
    }
    const auto entry = [](const QString &path) { return " <recentFile text=\"" + path + "\"/>"; };
    const QStringList expected = changedHere ? QStringList{entry(c), entry(a), entry(b)}
                                             : QStringList{entry(b), entry(a)};
    QCOMPARE(recent, expected);
}

// The default project field takes a bare file name: "/" cannot be typed in,
// and a field left empty gets its last name back, also when the window
// closes with the field still being edited.
void TestPreferences::defaultProjectField()
{
    ProjectWindow w;
    w.start();
    QLineEdit *field = w->form()->lineEdit_IniFileName;
    QCOMPARE(field->text(), QString("Tallowmere.xml"));

    field->selectAll();
    QTest::keyClicks(field, "sub/Mine.xml");
    QCOMPARE(field->text(), QString("subMine.xml"));

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QCOMPARE(field->text(), QString());
    QVERIFY(w->savePreferences());
    QVERIFY(linesOf(w.preferences()).contains(" <defaultProjectName text=\"subMine.xml\"/>"));

    // Return ends the edit: the field shows the name again.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(field->text(), QString("subMine.xml"));
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
