// Project handling of the main window: start-up, New, Open, Save, Save As,
// the recent projects, the test for unsaved changes and closing.

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <QtTest>

#include "cjobstatic.h"
#include "clogfile.h"
#include "cprocess.h"
#include "customevents.h"
#include "cutil.h"
#include "jobtabsupport.h"
#include "projectrules.h"
#include "projectsupport.h"
#include "ui_mainwindow.h"
#include "testsupport.h"

namespace {

const QString EmptyProjectMessage = QStringLiteral("Unable to save an empty project.");
const QString SaveFailedMessage = QStringLiteral("Unable to save the current project.");
const QString OpenFailedMessage = QStringLiteral("Unable to open the project file :\n");
const QString RecentQuestion = QStringLiteral("Do you want to save the current project ?");
const QString StopQuestion = QStringLiteral("Do you want to stop the backup of current project ?");
const QString SaveQuestion = QStringLiteral("Do you want to save the current project before to close Tallowmere ?");
const QString CloseQuestion = QStringLiteral("Do you want to close Tallowmere ?");
const QString ReplaceQuestion = QStringLiteral("The file %1 already exists.\nDo you want to replace it ?");

// Counts the widgets made while it lives.
class WidgetsMade : public QObject
{
public:
    WidgetsMade() { qApp->installEventFilter(this); }
    ~WidgetsMade() override { qApp->removeEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Create && watched->isWidgetType())
            ++count;
        return false;
    }
};

const QList<JobSpec> ProjectA = {{0, "/a/what1", "/a/where1"}, {1, "/a/what2", "/a/where2"}};
const QList<JobSpec> ProjectB = {{0, "/b/what", "/b/where"}};

// The first line of each message: a failure's reason follows on the lines
// after it.
QStringList headlines(const QStringList &messages)
{
    QStringList lines;
    for (const QString &m : messages)
        lines << m.section('\n', 0, 0);
    return lines;
}

// Writes the preferences file of a test home from its element lines, after
// the default project name the program writes first.
bool writePreferences(const QString &path, const QStringList &elements,
                      const QString &defaultName = QStringLiteral("Tallowmere.xml"))
{
    QByteArray text = "<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences>\n";
    if (!defaultName.isNull())
        text += " <defaultProjectName text=\"" + defaultName.toUtf8() + "\"/>\n";
    for (const QString &e : elements)
        text += " " + e.toUtf8() + "\n";
    text += "</TallowmerePreferences>\n";
    return writeText(path, text);
}

// A real run of one Mirror job, to be given to the window as its worker,
// whose job is held until the test releases it, cancelled or not (at most ten seconds).
struct HeldRun
{
    explicit HeldRun(MainWindow *window)
    {
        QDir().mkpath(trees.path() + "/what");
        QDir().mkpath(trees.path() + "/where");
        snapshot.m_checkState = 2;
        snapshot.m_backupType = "Mirror";
        snapshot.m_whatToBackup = trees.path() + "/what";
        snapshot.m_whereToBackup = trees.path() + "/where";
        QVERIFY(writer.openFile(logPath(), QIODevice::WriteOnly | QIODevice::Text));
        process = new CProcess(&snapshots, &writer, window);
        process->setTestHook([this](int, CUtil *engine) {
            QElapsedTimer held;
            held.start();
            while (engine && !released.load() && !held.hasExpired(10000))
                QThread::msleep(5);
        });
        process->start();
    }
    ~HeldRun()
    {
        release();
        process->wait();
    }
    void release() { released.store(true); }
    QString logPath() const { return trees.path() + "/run.log"; }

    QTemporaryDir trees;
    CJobStatic snapshot;
    QVector<CJobStatic *> snapshots{&snapshot};
    CLogFile writer;
    CProcess *process = nullptr;
    std::atomic<bool> released{false};
};

} // namespace

class TestProject : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void firstStart();
    void startWithDefaultProject();
    void defaultProjectName_data();
    void defaultProjectName();

    void newProject_data();
    void newProject();
    void saveEmptyProject();
    void saveFailure();
    void choosersRefuseControlCharacters();
    void saveRoundTrip();
    void saveStoresShownOptions();
    void saveAs_data();
    void saveAs();
    void newProjectFirstSave_data();
    void newProjectFirstSave();
    void damagedDefaultProjectFirstSave_data();
    void damagedDefaultProjectFirstSave();

    void open_data();
    void open();
    void openWithCtrlHeld();

    void recentList_data();
    void recentList();
    void recentMenu();
    void openRecent_data();
    void openRecent();
    void openRecentFromEmptyProject_data();
    void openRecentFromEmptyProject();

    void modified_data();
    void modified();

    void loadBuildsRowsAtOnce();
    void saveOverChangedFile_data();
    void saveOverChangedFile();

    void closing_data();
    void closing();
    void closingStoresShownOptions();
    void closingDuringRun_data();
    void closingDuringRun();
    void runEndsDuringStopQuestion();
};

// An empty home: the example project is written where the default project
// belongs, loaded and shown at once.
void TestProject::firstStart()
{
    ProjectWindow w;
    w.start();

    const QString path = w.project("Tallowmere.xml");
    QVERIFY(QFile::exists(path));
    QCOMPARE(contentOf(path).count('\n'), 63);
    QCOMPARE(w.rows(), 4);
    QCOMPARE(w->form()->tableWidget_Jobs->rowCount(), 4);
    QCOMPARE(w->form()->tableWidget_Jobs->currentRow(), 0);
    QCOMPARE(w->jobs()->at(3)->m_checkBoxeYN->checkState(), Qt::PartiallyChecked);
    QCOMPARE(w->jobs()->at(1)->m_comboBoxBackupType->currentIndex(), 1);
    QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));
    QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});
    QCOMPARE(w->m_projectFile->absoluteFilePath(), path);
    QCOMPARE(w->m_currentLogFile->absoluteFilePath(), w.tallowmere() + "/log/null");
    QVERIFY(w.seam.messages.isEmpty());
    // The jobs' type boxes reach the window.
    QCOMPARE(w->jobs()->at(0)->m_checkBox_DeleteFiles, true);
    w->jobs()->at(0)->m_comboBoxBackupType->setCurrentIndex(1);
    QCOMPARE(w->jobs()->at(0)->m_checkBox_DeleteFiles, false);
}

// An existing default project is loaded as it stands and never rewritten.
void TestProject::startWithDefaultProject()
{
    ProjectWindow w;
    const QString path = w.project("Tallowmere.xml");
    QVERIFY(writeProject(path, ProjectA, {"*.tmp", "cache"}));
    const QByteArray before = contentOf(path);

    w.start();

    QCOMPARE(contentOf(path), before);
    QCOMPARE(wherePathsOf(w.get()), QStringList({"/a/where1", "/a/where2"}));
    QCOMPARE(CJob::m_userFilterList, QStringList({"*.tmp", "cache"}));
    QCOMPARE(w->form()->listWidget_UserFilterList->count(), 2);
    QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));
    QVERIFY(w.seam.messages.isEmpty());
}

void TestProject::defaultProjectName_data()
{
    QTest::addColumn<QString>("name");        // defaultProjectName in the preferences
    QTest::addColumn<QString>("used");        // the file name loaded; empty: none
    QTest::addColumn<QString>("lineEdit");    // what the Preferences tab shows

    QTest::newRow("other name") << "Mine.xml" << "Mine.xml" << "Mine.xml";
    QTest::newRow("parent folder") << "../Escape.xml" << "Tallowmere.xml" << "Tallowmere.xml";
    QTest::newRow("absolute path") << "HOME/Escape.xml" << "Tallowmere.xml" << "Tallowmere.xml";
    QTest::newRow("sub folder") << "sub/Escape.xml" << "Tallowmere.xml" << "Tallowmere.xml";
    QTest::newRow("dots alone") << ".." << "Tallowmere.xml" << "Tallowmere.xml";
    QTest::newRow("empty") << "" << "" << "";
}

// The name from the preferences: a bare file name is used as it is; one that
// could lead out of the projects folder falls back to the default name; an
// empty one names the projects folder itself, which is no project.
void TestProject::defaultProjectName()
{
    QFETCH(QString, name);
    QFETCH(QString, used);
    QFETCH(QString, lineEdit);

    ProjectWindow w;
    name.replace("HOME", w.home.path());
    QVERIFY(writePreferences(w.preferences(), {}, name));
    w.start();

    QCOMPARE(w->form()->lineEdit_IniFileName->text(), lineEdit);
    // Only a project that loaded is a recent one: never the projects folder.
    QCOMPARE(w.recentMenu(), used.isEmpty() ? QStringList() : QStringList{"&1 " + used});
    QVERIFY(!QFile::exists(w.tallowmere() + "/Escape.xml"));
    QVERIFY(!QFile::exists(w.home.path() + "/Escape.xml"));
    QVERIFY(!QFile::exists(w.projects() + "/sub"));
    if (used.isEmpty()) {
        QCOMPARE(QDir(w.projects()).entryList(QDir::Files), QStringList());
        QCOMPARE(w.rows(), 0);
        QCOMPARE(w.seam.messages.size(), 1);
        QVERIFY(w.seam.messages.first().startsWith(OpenFailedMessage + w.projects()));
    } else {
        QCOMPARE(QDir(w.projects()).entryList(QDir::Files), QStringList{used});
        QCOMPARE(w.rows(), 4);
        QCOMPARE(w.label(), "Current project : " + used);
        QVERIFY(w.seam.messages.isEmpty());
    }
}

void TestProject::newProject_data()
{
    QTest::addColumn<bool>("open");     // Open a project, else New
    QTest::addColumn<bool>("changed");  // the project differs from its file
    QTest::addColumn<int>("answer");    // to the save question; 0: the default
    QTest::addColumn<bool>("left");     // the other project replaces it
    QTest::addColumn<bool>("saved");    // the change reached the file

    for (const bool open : {false, true}) {
        const char *route = open ? "open" : "new";
        QTest::addRow("%s, unchanged", route) << open << false << 0 << true << false;
        QTest::addRow("%s, changed, default answer", route) << open << true << 0 << false << false;
        QTest::addRow("%s, changed, cancel", route)
            << open << true << int(QMessageBox::Cancel) << false << false;
        QTest::addRow("%s, changed, no", route) << open << true << int(QMessageBox::No) << true << false;
        QTest::addRow("%s, changed, yes", route) << open << true << int(QMessageBox::Yes) << true << true;
    }
}

// New and Open replace the current project; one with unsaved changes is
// replaced only after the save question. New empties the project and names
// "NewTallowmere.xml", which stays out of the recent menu until it exists.
void TestProject::newProject()
{
    QFETCH(bool, open);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, left);
    QFETCH(bool, saved);

    ProjectWindow w;
    QVERIFY(writeProject(w.project("Tallowmere.xml"), ProjectA, {"*.tmp"}));
    const QString chosen = w.project("B.xml");
    QVERIFY(writeProject(chosen, ProjectB));
    w.start();
    if (changed)
        w->jobs()->at(0)->m_labelWhereToBackup->setText("/changed");
    w->setCurrentTab(MainWindow::PreferencesTab);
    if (answer)
        w.seam.answers << answer;
    w.seam.fileAnswers << chosen;

    if (open)
        w->on_action_Open_Project_triggered();
    else
        w->on_action_New_Project_triggered();

    QCOMPARE(w.seam.messages, changed ? QStringList{RecentQuestion} : QStringList());
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(wherePathsIn(w.project("Tallowmere.xml")),
             saved ? QStringList({"/changed", "/a/where2"}) : QStringList({"/a/where1", "/a/where2"}));
    if (!left) {
        QCOMPARE(wherePathsOf(w.get()), QStringList({"/changed", "/a/where2"}));
        QCOMPARE(CJob::m_userFilterList, QStringList{"*.tmp"});
        QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));
        return;
    }
    if (open) {
        QCOMPARE(wherePathsOf(w.get()), QStringList{"/b/where"});
        QCOMPARE(w.label(), QString("Current project : B.xml"));
        return;
    }
    QCOMPARE(w.rows(), 0);
    QCOMPARE(w->form()->tableWidget_Jobs->rowCount(), 0);
    QVERIFY(CJob::m_userFilterList.isEmpty());
    QCOMPARE(w.label(), QString("Current project : NewTallowmere.xml"));
    QVERIFY(!QFile::exists(w.project("NewTallowmere.xml")));
    QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});
}

// Saving a project without jobs writes nothing, by either way of saving.
void TestProject::saveEmptyProject()
{
    ProjectWindow w;
    w.start();
    w->on_action_New_Project_triggered();

    w->on_action_Save_Project_triggered();
    QCOMPARE(w.seam.messages, QStringList{EmptyProjectMessage});

    w.seam.saveAnswers << w.project("Chosen.xml");
    w->on_action_Save_Project_as_triggered();
    QCOMPARE(w.seam.messages, QStringList({EmptyProjectMessage, EmptyProjectMessage}));
    QVERIFY(w.seam.saveDialogs.isEmpty());

    QCOMPARE(QDir(w.projects()).entryList(QDir::Files), QStringList{"Tallowmere.xml"});
    QCOMPARE(w.label(), QString("Current project : NewTallowmere.xml"));
}

// A file that cannot be written gives the message; Save As keeps the
// current name when the chosen one could not be written.
void TestProject::saveFailure()
{
    ProjectWindow w;
    w.start();
    const QString unwritable = w.home.path() + "/missing/folder/Project.xml";

    w->m_projectFile->setFile(unwritable);
    w->on_action_Save_Project_triggered();
    QCOMPARE(headlines(w.seam.messages), QStringList{SaveFailedMessage});
    QVERIFY2(!w.seam.messages.first().section('\n', 1).isEmpty(), "the reason is given");
    QVERIFY(!QFile::exists(unwritable));

    w->m_projectFile->setFile(w.project("Tallowmere.xml"));
    w.seam.clear();
    w.seam.saveAnswers << unwritable;
    w->on_action_Save_Project_as_triggered();
    QCOMPARE(headlines(w.seam.messages), QStringList{SaveFailedMessage});
    QCOMPARE(w->m_projectFile->absoluteFilePath(), w.project("Tallowmere.xml"));
    QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));

    // A project whose text would not read back is not written: the file
    // keeps every job, and the message says which line failed.
    const QByteArray before = contentOf(w.project("Tallowmere.xml"));
    QVERIFY(before.contains("<Job4>"));
    w.seam.clear();
    w->jobs()->at(1)->m_excludeFiles << QStringLiteral("pasted\x07name");
    w->on_action_Save_Project_triggered();
    QCOMPARE(headlines(w.seam.messages), QStringList{SaveFailedMessage});
    QVERIFY2(w.seam.messages.first().section('\n', 1).startsWith("Line "), qPrintable(w.seam.messages.first()));
    QCOMPARE(contentOf(w.project("Tallowmere.xml")), before);
}

// The Open and Save As choosers keep out a path holding a control
// character: the project files and the recent list could not store it.
void TestProject::choosersRefuseControlCharacters()
{
    ProjectWindow w;
    QVERIFY(writeProject(w.project("Tallowmere.xml"), ProjectA));
    w.start();
    const QString opened = w.home.path() + "/a\x01" "b.xml";
    const QString saved = w.home.path() + "/c\nd.xml";
    QVERIFY(writeProject(opened, ProjectB));
    const QString message = QStringLiteral("This name holds a control character, which Tallowmere cannot store:\n%1\n"
                                           "Please, rename it or choose another one.");

    w.seam.fileAnswers << opened;
    w->on_action_Open_Project_triggered();
    QCOMPARE(w.seam.messages, QStringList{message.arg(w.home.path() + "/a" + QChar(0xFFFD) + "b.xml")});
    QCOMPARE(wherePathsOf(w.get()), QStringList({"/a/where1", "/a/where2"}));
    QCOMPARE(w->m_projectFile->absoluteFilePath(), w.project("Tallowmere.xml"));

    w.seam.clear();
    w.seam.saveAnswers << saved;
    w->on_action_Save_Project_as_triggered();
    QCOMPARE(w.seam.messages, QStringList{message.arg(saved)});
    QVERIFY(!QFile::exists(saved));
    QCOMPARE(w->m_projectFile->absoluteFilePath(), w.project("Tallowmere.xml"));
    QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});
}

// A project without jobs has nothing to save: the recent project chosen
// opens without the save question.
void TestProject::openRecentFromEmptyProject_data()
{
    QTest::addColumn<QString>("emptied");
    QTest::newRow("new project") << "new";
    QTest::newRow("all jobs deleted") << "delete all";
}

void TestProject::openRecentFromEmptyProject()
{
    QFETCH(QString, emptied);
    ProjectWindow w;
    const QString a = w.project("Tallowmere.xml");
    const QString b = w.project("B.xml");
    QVERIFY(writeProject(a, ProjectA));
    QVERIFY(writeProject(b, ProjectB));
    QVERIFY(writePreferences(w.preferences(), {"<recentFile text=\"" + b + "\"/>"}));
    w.start();
    if (emptied == "new") {
        w->on_action_New_Project_triggered();
    } else {
        w.seam.answers << QMessageBox::Yes;
        w->on_action_Delete_All_triggered();
        w.seam.clear();
    }
    QCOMPARE(w.rows(), 0);

    w->on_action_Recent1_triggered();

    QVERIFY(w.seam.messages.isEmpty());
    QCOMPARE(wherePathsOf(w.get()), QStringList{"/b/where"});
    QCOMPARE(w.label(), QString("Current project : B.xml"));
    QCOMPARE(wherePathsIn(a), QStringList({"/a/where1", "/a/where2"}));
}

// What is saved reads back as the same project, and then counts as unchanged.
void TestProject::saveRoundTrip()
{
    ProjectWindow w;
    w.start();
    CJob *job = w->jobs()->at(0);
    job->m_checkBox_Archive = true;
    job->m_spinBox_DeltaSecond = 12;
    job->m_excludeDir = QStringList{"Caches", "*.tmp"};
    job->m_labelWhereToBackup->setText(QString::fromUtf8("/Volumes/Sauvegarde/Été"));
    w->jobs()->at(1)->m_checkBoxeYN->setCheckState(Qt::Unchecked);
    CJob::m_userFilterList = QStringList{"b", "a"};
    QVERIFY(w->isProjectModified());

    w->on_action_Save_Project_triggered();
    QVERIFY(w.seam.messages.isEmpty());
    QVERIFY(!w->isProjectModified());

    QVector<CJob *> read;
    QFileInfo file(w.project("Tallowmere.xml"));
    CParameterXML reader;
    QVERIFY(reader.readProject(&read, &file));
    QCOMPARE(read.size(), 4);
    QCOMPARE(CJob::m_userFilterList, QStringList({"b", "a"}));
    QCOMPARE(read.at(0)->m_labelWhereToBackup->text(), QString::fromUtf8("/Volumes/Sauvegarde/Été"));
    QCOMPARE(read.at(0)->m_spinBox_DeltaSecond, 12);
    QCOMPARE(read.at(1)->m_checkBoxeYN->checkState(), Qt::Unchecked);
    for (int i = 0; i < 4; ++i)
        QVERIFY(CJob::isEqual(read.at(i), w->jobs()->at(i)));
    qDeleteAll(read);
}

// An option changed on the Job Options tab, which is still shown, goes into
// the saved file, by Save and by Save As.
void TestProject::saveStoresShownOptions()
{
    ProjectWindow w;
    w.start();
    Ui_MainWindowClass *ui = w->form();
    const QString path = w.project("Tallowmere.xml");

    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    QVERIFY(!ui->checkBox_Archive->isChecked());
    ui->checkBox_Archive->click();
    w->on_action_Save_Project_triggered();
    QVERIFY(w.seam.messages.isEmpty());
    QCOMPARE(w->jobs()->at(0)->m_checkBox_Archive, true);
    QVERIFY(contentOf(path).contains("<m_checkBox_Archive bool=\"1\"/>"));

    ui->checkBox_Archive->click();
    w.seam.saveAnswers << path;
    w->on_action_Save_Project_as_triggered();
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(w->jobs()->at(0)->m_checkBox_Archive, false);
    QVERIFY(!contentOf(path).contains("<m_checkBox_Archive bool=\"1\"/>"));
}

void TestProject::saveAs_data()
{
    QTest::addColumn<QString>("answer");  // relative to the home; empty: cancelled
    QTest::addColumn<QString>("written"); // relative to the home
    QTest::addColumn<bool>("exists");     // another project is there already
    QTest::addColumn<int>("reply");       // to the replace question; 0: none asked
    QTest::addColumn<bool>("replaced");

    QTest::newRow("cancelled: nothing is written")
        << "" << "tallowmere/projects/Tallowmere.xml" << false << 0 << false;
    QTest::newRow("suffix added") << "mine" << "mine.xml" << false << 0 << true;
    QTest::newRow("suffix kept") << "mine.prj" << "mine.prj" << false << 0 << true;
    QTest::newRow("xml kept") << "mine.xml" << "mine.xml" << false << 0 << true;
    // The dialog asks about the name it gives: only a name completed here
    // needs a question of its own.
    QTest::newRow("existing file, named in full") << "second.xml" << "second.xml" << true << 0 << true;
    QTest::newRow("existing file, suffix added, No")
        << "second" << "second.xml" << true << int(QMessageBox::No) << false;
    QTest::newRow("existing file, suffix added, Yes")
        << "second" << "second.xml" << true << int(QMessageBox::Yes) << true;
}

void TestProject::saveAs()
{
    QFETCH(QString, answer);
    QFETCH(QString, written);
    QFETCH(bool, exists);
    QFETCH(int, reply);
    QFETCH(bool, replaced);

    ProjectWindow w;
    w.start();
    const QString current = w.project("Tallowmere.xml");
    const QString path = w.home.path() + "/" + written;
    if (exists)
        QVERIFY(writeProject(path, ProjectB));
    w->jobs()->at(0)->m_labelWhereToBackup->setText("/changed");
    if (!answer.isEmpty())
        w.seam.saveAnswers << w.home.path() + "/" + answer;
    if (reply)
        w.seam.answers << reply;

    w->on_action_Save_Project_as_triggered();

    QCOMPARE(w.seam.saveDialogs.size(), 1);
    QCOMPARE(w.seam.saveDialogs.first(),
             QStringList({"Save a project", current, "Tallowmere file project Files (*.xml)", "xml"}));
    QCOMPARE(w.seam.messages,
             reply ? QStringList{ReplaceQuestion.arg(path)} : QStringList());
    QCOMPARE(wherePathsIn(path).value(0), replaced ? QString("/changed")
                                          : exists ? QString("/b/where")
                                                   : QString("/Volumes/Volume2/Images"));
    const QString named = replaced ? path : current;
    QCOMPARE(w->m_projectFile->absoluteFilePath(), named);
    QCOMPARE(w.label(), "Current project : " + QFileInfo(named).fileName());
    QCOMPARE(wherePathsIn(current).value(0), QString("/Volumes/Volume2/Images"));
    // Save As leaves the recent menu alone.
    QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});
}

void TestProject::newProjectFirstSave_data()
{
    QTest::addColumn<bool>("exists");   // a project is already named NewTallowmere.xml
    QTest::addColumn<int>("reply");     // to the replace question; 0: none asked
    QTest::addColumn<bool>("replaced");

    QTest::newRow("no file yet") << false << 0 << true;
    QTest::newRow("file exists, No") << true << int(QMessageBox::No) << false;
    QTest::newRow("file exists, Yes") << true << int(QMessageBox::Yes) << true;
}

// The name New gives is nobody's choice: the first save of the new project
// asks before it replaces a file of that name.
void TestProject::newProjectFirstSave()
{
    QFETCH(bool, exists);
    QFETCH(int, reply);
    QFETCH(bool, replaced);

    ProjectWindow w;
    w.start();
    const QString path = w.project("NewTallowmere.xml");
    if (exists)
        QVERIFY(writeProject(path, ProjectA));
    w->on_action_New_Project_triggered();
    w->addJob();
    w->jobs()->at(0)->m_labelWhereToBackup->setText("/new/where");
    if (reply)
        w.seam.answers << reply;

    w->on_action_Save_Project_triggered();

    QCOMPARE(w.seam.messages, reply ? QStringList{ReplaceQuestion.arg(path)} : QStringList());
    QCOMPARE(wherePathsIn(path),
             replaced ? QStringList{"/new/where"} : QStringList({"/a/where1", "/a/where2"}));

    // Once written, the file is the project's own: later saves ask nothing.
    w.seam.clear();
    w->on_action_Save_Project_triggered();
    QCOMPARE(w.seam.messages, replaced ? QStringList() : QStringList{ReplaceQuestion.arg(path)});
}

void TestProject::damagedDefaultProjectFirstSave_data()
{
    QTest::addColumn<int>("reply");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
}

// A default project that cannot be read stays the user's file: saving the
// jobs made since asks before it is replaced.
void TestProject::damagedDefaultProjectFirstSave()
{
    QFETCH(int, reply);
    QFETCH(bool, replaced);

    ProjectWindow w;
    const QString path = w.project("Tallowmere.xml");
    const QByteArray damaged = "<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n<Job1>";
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(damaged);
    }
    w.start();
    QCOMPARE(w.rows(), 0);
    QCOMPARE(w.seam.messages.size(), 1); // the file could not be read
    w.seam.clear();

    w->addJob();
    w->jobs()->at(0)->m_labelWhereToBackup->setText("/new/where");
    w.seam.answers << reply;
    w->on_action_Save_Project_triggered();

    QCOMPARE(w.seam.messages, QStringList{ReplaceQuestion.arg(path)});
    if (replaced)
        QCOMPARE(wherePathsIn(path), QStringList{"/new/where"});
    else
        QCOMPARE(contentOf(path), damaged);
}

void TestProject::open_data()
{
    QTest::addColumn<QByteArray>("content");  // of the chosen file; empty: dialog cancelled
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("reason");      // how the reason after the path starts

    const QString notProject = QStringLiteral("This is not a Tallowmere project file.");
    QTest::newRow("cancelled") << QByteArray() << false << "";
    QTest::newRow("a project") << QByteArray("project") << true << "";
    QTest::newRow("other root") << QByteArray("<!DOCTYPE x>\n<Something version=\"1.0\"/>\n") << false
                                << notProject;
    QTest::newRow("other version")
        << QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.00\"/>\n") << false
        << notProject;
    QTest::newRow("preferences file")
        << QByteArray("<!DOCTYPE Tallowmere_Preferences>\n<TallowmerePreferences/>\n") << false << notProject;
    QTest::newRow("not well-formed")
        << QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n <Job1>\n") << false
        << "Parse Error at line 4, column 0:\n";
    QTest::newRow("nested too deep")
        << QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n"
                      " <Job1>\n  <m_labelWhatToBackup text=\"/a\"><x/></m_labelWhatToBackup>\n </Job1>\n"
                      "</TallowmereProject>\n")
        << false << "Parse Error at line 4, column 37:\nElements are nested more than 3 levels deep.";
    QTest::newRow("path with a control character")
        << QByteArray("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n"
                      " <Job1>\n  <m_labelWhatToBackup text=\"/a\x01" "b\"/>\n </Job1>\n</TallowmereProject>\n")
        << false << "Parse Error at line 4, column ";
}

// Open loads a project and makes it current; a file that is not a project
// changes nothing, and a later save never touches it.
void TestProject::open()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QFETCH(QString, reason);

    ProjectWindow w;
    QVERIFY(writeProject(w.project("Tallowmere.xml"), ProjectA, {"keep"}));
    w.start();
    const QString chosen = w.home.path() + "/chosen.xml";
    if (content == "project")
        QVERIFY(writeProject(chosen, ProjectB, {"other"}));
    else if (!content.isEmpty())
        QVERIFY(writeText(chosen, content));
    const QByteArray chosenBefore = contentOf(chosen);
    if (!content.isEmpty())
        w.seam.fileAnswers << chosen;
    w->selectJobRow(1);
    w->setCurrentTab(MainWindow::PreferencesTab);

    w->on_action_Open_Project_triggered();

    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(w.seam.openDialogs.size(), 1);
    QCOMPARE(w.seam.openDialogs.first(), QStringList({"Open a project", w.projects(),
                                                      "Tallowmere file project Files (*.xml)"}));
    if (loads) {
        QVERIFY(w.seam.messages.isEmpty());
        QCOMPARE(wherePathsOf(w.get()), QStringList{"/b/where"});
        QCOMPARE(CJob::m_userFilterList, QStringList{"other"});
        QCOMPARE(w->form()->tableWidget_Jobs->rowCount(), 1);
        QCOMPARE(w.label(), QString("Current project : chosen.xml"));
        QCOMPARE(w.recentMenu(), QStringList({"&1 chosen.xml", "&2 Tallowmere.xml"}));
        return;
    }

    if (content.isEmpty()) {
        QVERIFY(w.seam.messages.isEmpty());
    } else {
        // The path, then why it could not be read.
        QCOMPARE(w.seam.messages.size(), 1);
        QVERIFY2(w.seam.messages.first().startsWith(OpenFailedMessage + chosen + "\n" + reason),
                 qPrintable(w.seam.messages.first()));
    }
    QCOMPARE(wherePathsOf(w.get()), QStringList({"/a/where1", "/a/where2"}));
    QCOMPARE(w->form()->tableWidget_Jobs->rowCount(), 2);
    QCOMPARE(w->form()->tableWidget_Jobs->cellWidget(1, 3), w->jobs()->at(1)->m_labelWhereToBackup.data());
    QCOMPARE(CJob::m_userFilterList, QStringList{"keep"});
    QCOMPARE(w.label(), QString("Current project : Tallowmere.xml"));
    QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});

    // The next save writes the current project to its own file only.
    w->jobs()->at(0)->m_labelWhereToBackup->setText("/saved");
    w->on_action_Save_Project_triggered();
    QCOMPARE(contentOf(chosen), chosenBefore);
    QCOMPARE(wherePathsIn(w.project("Tallowmere.xml")), QStringList({"/saved", "/a/where2"}));
}

// Ctrl+O leaves Ctrl held while the project loads: its first row is made
// current and selected once, not toggled again and again.
void TestProject::openWithCtrlHeld()
{
    ProjectWindow w;
    QVERIFY(writeProject(w.project("Tallowmere.xml"), ProjectB));
    const QString chosen = w.project("A.xml");
    QVERIFY(writeProject(chosen, ProjectA));
    w.start();
    w->show();
    QApplication::setActiveWindow(w.get());
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w.seam.fileAnswers << chosen;

    QTest::keyPress(w.get(), Qt::Key_Control, Qt::ControlModifier);
    w->on_action_Open_Project_triggered();
    QTest::keyRelease(w.get(), Qt::Key_Control, Qt::NoModifier);
    QTest::keyClick(w.get(), Qt::Key_Shift, Qt::NoModifier);

    QCOMPARE(wherePathsOf(w.get()), QStringList({"/a/where1", "/a/where2"}));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().row(), 0);
}

// A project's rows are made in one insertion, not one by one: each
// insertion lays out every row already there.
void TestProject::loadBuildsRowsAtOnce()
{
    ProjectWindow w;
    QList<JobSpec> specs;
    for (int i = 0; i < 60; ++i)
        specs << JobSpec{i % 4, QString("/w%1").arg(i), QString("/d%1").arg(i)};
    const QString big = w.project("Big.xml");
    QVERIFY(writeProject(big, specs));
    w.start();
    w->show();

    QSignalSpy inserted(w->form()->tableWidget_Jobs->model(), &QAbstractItemModel::rowsInserted);
    w.seam.fileAnswers << big;
    w->on_pushButton_OpenProject_clicked();

    QCOMPARE(w.rows(), 60);
    QCOMPARE(w->form()->tableWidget_Jobs->rowCount(), 60);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(w->form()->tableWidget_Jobs->columnWidth(4), 81);
    // The rows in view carry their jobs' widgets; the others none.
    QTableWidget *table = w->form()->tableWidget_Jobs;
    const int lastInView = table->rowAt(table->viewport()->height() - 1);
    QVERIFY(lastInView > 0 && lastInView < 59);
    for (int row = 0; row < 60; ++row) {
        CJob *job = w->jobs()->at(row);
        QCOMPARE(table->cellWidget(row, 2),
                 row <= lastInView ? static_cast<QWidget *>(job->m_labelWhatToBackup.data()) : nullptr);
        QCOMPARE(job->m_labelState->text(), QString("Not ready !"));
    }
    table->scrollToBottom();
    QCOMPARE(table->cellWidget(59, 2), static_cast<QWidget *>(w->jobs()->at(59)->m_labelWhatToBackup.data()));
    QVERIFY(table->updatesEnabled());
}

void TestProject::saveOverChangedFile_data()
{
    QTest::addColumn<QString>("change");  // what happens to the file after the load
    QTest::addColumn<int>("answer");      // to the question; 0: no question expected
    QTest::addColumn<bool>("replaced");   // the window's jobs reach the file

    QTest::newRow("unchanged") << "none" << 0 << true;
    QTest::newRow("saved by this window before") << "own save" << 0 << true;
    QTest::newRow("removed") << "removed" << 0 << true;
    QTest::newRow("another window saved, keep it") << "other save" << int(QMessageBox::No) << false;
    QTest::newRow("another window saved, default answer") << "other save" << -1 << false;
    QTest::newRow("another window saved, replace") << "other save" << int(QMessageBox::Yes) << true;
    QTest::newRow("another window saved after own save") << "own then other save" << int(QMessageBox::No)
                                                         << false;
}

// Two windows on one project: a save never replaces, without a question,
// what another one saved since this one read or wrote the file.
void TestProject::saveOverChangedFile()
{
    QFETCH(QString, change);
    QFETCH(int, answer);
    QFETCH(bool, replaced);

    ProjectWindow w;
    const QString path = w.project("Tallowmere.xml");
    QVERIFY(writeProject(path, {{0, "/a/what", "/a/where"}}));
    w.start();
    QCOMPARE(w.rows(), 1);

    w->jobs()->first()->m_labelWhereToBackup->setText("/mine");
    if (change.startsWith("own")) {
        w->on_action_Save_Project_triggered();
        QCOMPARE(wherePathsIn(path), QStringList{"/mine"});
        w->jobs()->first()->m_labelWhereToBackup->setText("/mine again");
    }
    if (change.endsWith("other save"))
        QVERIFY(writeProject(path, {{0, "/b/what", "/b/where"}, {1, "/c/what", "/c/where"}}));
    if (change == "removed")
        QVERIFY(QFile::remove(path));
    w.seam.clear();
    if (answer > 0)
        w.seam.answers << answer;

    w->on_action_Save_Project_triggered();

    const QString mine = change.startsWith("own") ? "/mine again" : "/mine";
    if (answer != 0) {
        QCOMPARE(w.seam.messages, QStringList{"The file " + path
                                              + " has been changed since it was opened.\nDo you want to replace it ?"});
        QCOMPARE(w.seam.buttons.first(), int(QMessageBox::Yes | QMessageBox::No));
    } else {
        QCOMPARE(w.seam.messages, QStringList());
    }
    const QStringList expected = replaced ? QStringList{mine} : QStringList{"/b/where", "/c/where"};
    QCOMPARE(wherePathsIn(path), expected);
    if (!replaced)
        return;
    // Once written, the file is this window's again: the next save asks nothing.
    w.seam.clear();
    w->on_action_Save_Project_triggered();
    QCOMPARE(w.seam.messages, QStringList());
}

void TestProject::recentList_data()
{
    QTest::addColumn<QStringList>("recent");   // names in a folder; "-" marks a missing file
    QTest::addColumn<QString>("current");      // empty: none
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("current first") << QStringList{"b", "c"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("current moved up") << QStringList{"b", "a", "c"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("duplicates") << QStringList{"b", "b", "a", "c", "b"} << "a" << QStringList{"a", "b", "c"};
    QTest::newRow("missing dropped") << QStringList{"-x", "b", "-y"} << "a" << QStringList{"a", "b"};
    QTest::newRow("current missing") << QStringList{"b", "c"} << "-new" << QStringList{"b", "c"};
    QTest::newRow("at most five") << QStringList{"b", "c", "d", "e", "f", "g"} << "a"
                                  << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("five after drops") << QStringList{"-x", "b", "b", "c", "-y", "d", "e", "f"} << "a"
                                      << QStringList{"a", "b", "c", "d", "e"};
    QTest::newRow("no current") << QStringList{"b", "a"} << "" << QStringList{"b", "a"};
}

void TestProject::recentList()
{
    QFETCH(QStringList, recent);
    QFETCH(QString, current);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    auto path = [&](QString name) {
        if (name.isEmpty())
            return QString();
        const bool missing = name.startsWith('-');
        if (missing)
            name.remove(0, 1);
        const QString p = dir.path() + "/" + name + ".xml";
        if (!missing)
            writeText(p, "x");
        return p;
    };
    QStringList recentPaths;
    for (const QString &name : recent)
        recentPaths << path(name);
    const QString currentPath = path(current);
    QStringList expectedPaths;
    for (const QString &name : expected)
        expectedPaths << dir.path() + "/" + name + ".xml";

    QCOMPARE(ProjectRules::updatedRecentProjects(recentPaths, currentPath), expectedPaths);
}

// The stored entries and the current project, each once whatever is opened
// next; a file deleted meanwhile leaves at the next update.
void TestProject::recentMenu()
{
    ProjectWindow w;
    const QString a = w.project("Tallowmere.xml");
    const QString b = w.project("B.xml");
    const QString c = w.home.path() + "/C&D.xml";
    QVERIFY(writeProject(a, ProjectA));
    QVERIFY(writeProject(b, ProjectB));
    QVERIFY(writeProject(c, ProjectB));
    QVERIFY(writePreferences(w.preferences(), {"<recentFile text=\"" + b + "\"/>",
                                               "<recentFile text=\"" + a + "\"/>",
                                               "<recentFile text=\"" + c.toHtmlEscaped() + "\"/>",
                                               "<recentFile text=\"" + w.home.path() + "/gone.xml\"/>"}));
    w.start();
    QCOMPARE(w.recentMenu(), QStringList({"&1 Tallowmere.xml", "&2 B.xml", "&3 C&&D.xml"}));

    w->on_pushButton_OpenProject_clicked();  // cancelled
    w.seam.fileAnswers << a;
    w->on_pushButton_OpenProject_clicked();
    QCOMPARE(w.recentMenu(), QStringList({"&1 Tallowmere.xml", "&2 B.xml", "&3 C&&D.xml"}));
    QCOMPARE(w->m_recentFiles, QStringList({a, b, c}));

    QVERIFY(QFile::remove(b));
    w->on_action_Save_Project_triggered();
    QCOMPARE(w.recentMenu(), QStringList({"&1 Tallowmere.xml", "&2 C&&D.xml"}));
}

void TestProject::openRecent_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("answer");         // to the save question

    QTest::newRow("no") << "" << int(QMessageBox::No);
    QTest::newRow("yes") << "" << int(QMessageBox::Yes);
    QTest::newRow("yes, save fails") << "unwritable" << int(QMessageBox::Yes);
    QTest::newRow("yes, new project saved first") << "new project" << int(QMessageBox::Yes);
    QTest::newRow("file gone") << "gone" << int(QMessageBox::No);
}

// The save question comes first, whatever the changes, and the entry chosen
// is the one opened, also when saving reorders the list. A failed save keeps
// the project open.
void TestProject::openRecent()
{
    QFETCH(QString, situation);
    QFETCH(int, answer);

    ProjectWindow w;
    const QString a = w.project("Tallowmere.xml");
    const QString b = w.project("B.xml");
    const QString unwritable = w.home.path() + "/missing/A.xml";
    QVERIFY(writeProject(a, ProjectA));
    QVERIFY(writeProject(b, ProjectB));
    QVERIFY(writePreferences(w.preferences(), {"<recentFile text=\"" + b + "\"/>"}));
    w.start();
    QCOMPARE(w->m_recentFiles, QStringList({a, b}));

    w->openRecentProject(2);  // no entry: nothing happens
    QVERIFY(w.seam.messages.isEmpty());

    w->jobs()->at(0)->m_labelWhereToBackup->setText("/edited");
    if (situation == "unwritable") {
        w->m_projectFile->setFile(unwritable);
    } else if (situation == "new project") {
        w.seam.answers << QMessageBox::No;  // the edit is dropped
        w->on_action_New_Project_triggered();
        QCOMPARE(w.seam.messages, QStringList{RecentQuestion});
        w.seam.clear();
        placeJob(w.get(), 0, "/new/what", "/new/where");
    } else if (situation == "gone") {
        QVERIFY(QFile::remove(b));
    }
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    w.seam.answers << answer;

    w->on_action_Recent1_triggered();

    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(w.seam.messages.value(0), RecentQuestion);
    QCOMPARE(w.seam.buttons.value(0), int(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(wherePathsIn(a).value(0),
             QString(answer == QMessageBox::Yes && situation.isEmpty() ? "/edited" : "/a/where1"));

    if (situation == "unwritable") {
        QCOMPARE(headlines(w.seam.messages), QStringList({RecentQuestion, SaveFailedMessage}));
        QCOMPARE(wherePathsOf(w.get()), QStringList({"/edited", "/a/where2"}));
        QCOMPARE(w->m_projectFile->absoluteFilePath(), unwritable);
    } else if (situation == "gone") {
        QCOMPARE(w.seam.messages, QStringList({RecentQuestion, "Unable to open file:\n" + b}));
        QCOMPARE(wherePathsOf(w.get()), QStringList({"/edited", "/a/where2"}));
        QCOMPARE(w->m_projectFile->absoluteFilePath(), a);
        QCOMPARE(w.recentMenu(), QStringList{"&1 Tallowmere.xml"});
    } else {
        QCOMPARE(w.seam.messages.size(), 1);
        QCOMPARE(wherePathsOf(w.get()), QStringList{"/b/where"});
        QCOMPARE(w->m_projectFile->absoluteFilePath(), b);
        QCOMPARE(w.label(), QString("Current project : B.xml"));
        if (situation == "new project") {
            QCOMPARE(wherePathsIn(w.project("NewTallowmere.xml")), QStringList{"/new/where"});
            QCOMPARE(w.recentMenu(), QStringList({"&1 B.xml", "&2 NewTallowmere.xml", "&3 Tallowmere.xml"}));
        } else {
            QCOMPARE(w.recentMenu(), QStringList({"&1 B.xml", "&2 Tallowmere.xml"}));
        }
    }
}

void TestProject::modified_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("modified");

    QTest::newRow("unchanged") << "none" << false;
    QTest::newRow("Mirror option") << "mirror option" << true;
    QTest::newRow("Mirror missing folders") << "mirror missing folders" << true;
    QTest::newRow("Mirror tolerance") << "mirror tolerance" << true;
    QTest::newRow("Synchro flag") << "synchro flag" << false;
    QTest::newRow("Synchro tolerance") << "synchro tolerance" << false;
    QTest::newRow("Move permissions") << "move permissions" << true;
    QTest::newRow("Move tolerance") << "move tolerance" << true;
    QTest::newRow("Move archive") << "move archive" << false;
    QTest::newRow("Y/N state") << "check state" << true;
    QTest::newRow("type") << "type" << true;
    QTest::newRow("What path") << "what" << true;
    QTest::newRow("Where path") << "where" << true;
    QTest::newRow("State text") << "state" << false;
    QTest::newRow("exclude pattern") << "exclude" << true;
    QTest::newRow("exclude folder") << "exclude folder" << true;
    QTest::newRow("jobs swapped") << "swapped" << true;
    QTest::newRow("filters reordered") << "filters reordered" << true;
    QTest::newRow("filter added") << "filter added" << true;
    QTest::newRow("job added") << "job added" << true;
    QTest::newRow("never saved, jobs") << "never saved" << true;
    QTest::newRow("never saved, no jobs") << "never saved, empty" << false;
    QTest::newRow("file not a project, jobs") << "not a project" << true;
}

void TestProject::modified()
{
    QFETCH(QString, change);
    QFETCH(bool, modified);

    ProjectWindow w;
    QVERIFY(writeProject(w.project("Tallowmere.xml"), ProjectA + QList<JobSpec>{{3, "/a/what3", "/a/where3"}},
                         {"a", "b"}));
    w.start();
    QVector<CJob *> &jobs = *w->jobs();

    if (change == "mirror option")
        jobs[0]->m_checkBox_DeleteFiles = true;
    else if (change == "mirror missing folders")
        jobs[0]->m_checkBox_UpdateMissingDirectories = false;
    else if (change == "mirror tolerance")
        jobs[0]->m_spinBox_DeltaSecond = 5;
    else if (change == "synchro flag")
        jobs[1]->m_checkBox_DeleteDirectories = !jobs[1]->m_checkBox_DeleteDirectories;
    else if (change == "synchro tolerance")
        jobs[1]->m_spinBox_DeltaSecond = 9;
    else if (change == "move permissions")
        jobs[2]->m_checkBox_UpdatePermissions = !jobs[2]->m_checkBox_UpdatePermissions;
    else if (change == "move tolerance")
        jobs[2]->m_spinBox_DeltaSecond = 0;
    else if (change == "move archive")
        jobs[2]->m_checkBox_Archive = !jobs[2]->m_checkBox_Archive;
    else if (change == "check state")
        jobs[1]->m_checkBoxeYN->setCheckState(Qt::PartiallyChecked);
    else if (change == "type")
        jobs[1]->m_comboBoxBackupType->setCurrentIndex(2);
    else if (change == "what")
        jobs[1]->m_labelWhatToBackup->setText("/elsewhere");
    else if (change == "where")
        jobs[2]->m_labelWhereToBackup->setText("/a/where3/");
    else if (change == "state")
        jobs[0]->m_labelState->setText("Ready");
    else if (change == "exclude")
        jobs[1]->m_excludeFiles << "*.bak";
    else if (change == "exclude folder")
        jobs[2]->m_excludeDir << "cache";
    else if (change == "swapped")
        CJob::swapJobs(jobs[0], jobs[1]);
    else if (change == "filters reordered")
        CJob::m_userFilterList = QStringList{"b", "a"};
    else if (change == "filter added")
        CJob::m_userFilterList << "c";
    else if (change == "job added")
        placeJob(w.get(), 0);
    else if (change == "never saved")
        w->m_projectFile->setFile(w.project("Never.xml"));
    else if (change == "never saved, empty")
        w->on_action_New_Project_triggered();
    else if (change == "not a project")
        QVERIFY(writeText(w.project("Tallowmere.xml"), "<!DOCTYPE x>\n<x/>\n"));

    const QStringList filters = CJob::m_userFilterList;
    // The test reads the saved file without making a job: no widget is
    // made, however many jobs the project holds.
    WidgetsMade made;
    QCOMPARE(w->isProjectModified(), modified);
    QCOMPARE(made.count, 0);
    // The test leaves the project as it found it.
    QCOMPARE(CJob::m_userFilterList, filters);
    QCOMPARE(w->jobs()->size(), jobs.size());
    QVERIFY(w.seam.messages.isEmpty());
}

void TestProject::closing_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("savedWhere");  // first Where of the file afterwards

    const int Yes = QMessageBox::Yes, No = QMessageBox::No, Save = QMessageBox::Save,
              Cancel = QMessageBox::Cancel;
    QTest::newRow("unchanged, yes") << false << "" << Yes << true << QStringList{CloseQuestion} << "/a/where1";
    QTest::newRow("unchanged, cancel") << false << "" << Cancel << false << QStringList{CloseQuestion} << "/a/where1";
    QTest::newRow("changed, save") << true << "" << Save << true << QStringList{SaveQuestion} << "/edited";
    QTest::newRow("changed, no") << true << "" << No << true << QStringList{SaveQuestion} << "/a/where1";
    QTest::newRow("changed, cancel") << true << "" << Cancel << false << QStringList{SaveQuestion} << "/a/where1";
    QTest::newRow("changed, save fails") << true << "unwritable" << Save << false
                                         << QStringList({SaveQuestion, SaveFailedMessage}) << "/a/where1";
    QTest::newRow("emptied, save") << true << "empty" << Save << false
                                   << QStringList({SaveQuestion, EmptyProjectMessage}) << "/a/where1";
    QTest::newRow("emptied, no") << true << "empty" << No << true << QStringList{SaveQuestion} << "/a/where1";
}

// The questions of closing, and the preferences written exactly when the
// window closes.
void TestProject::closing()
{
    QFETCH(bool, changed);
    QFETCH(QString, situation);
    QFETCH(int, answer);
    QFETCH(bool, closes);
    QFETCH(QStringList, messages);
    QFETCH(QString, savedWhere);

    ProjectWindow w;
    const QString a = w.project("Tallowmere.xml");
    QVERIFY(writeProject(a, ProjectA));
    w.start();
    QVERIFY(!QFile::exists(w.preferences()));
    w->form()->spinBox_Priority->setValue(5);
    w->form()->lineEdit_IniFileName->setText("Tallowmere.xml");

    if (changed)
        w->jobs()->at(0)->m_labelWhereToBackup->setText("/edited");
    if (situation == "unwritable")
        w->m_projectFile->setFile(w.home.path() + "/missing/A.xml");
    else if (situation == "empty") {
        w.seam.answers << QMessageBox::Yes;
        w->on_action_Delete_All_triggered();
        w.seam.clear();
    }
    w->setCurrentTab(MainWindow::PreferencesTab);
    w.seam.answers << answer;

    QCOMPARE(w->close(), closes);

    QCOMPARE(headlines(w.seam.messages), messages);
    QCOMPARE(w->currentTab(), int(MainWindow::MainTab));
    QCOMPARE(wherePathsIn(a).value(0), savedWhere);
    QCOMPARE(QFile::exists(w.preferences()), closes);
    if (closes) {
        QVERIFY(contentOf(w.preferences()).contains("<spinBox_Priority int=\"5\"/>"));
        QVERIFY(contentOf(w.preferences()).contains("<recentFile text=\"" + a.toUtf8() + "\"/>"));
    }
}

// Options changed on the Job Options tab count as changes when closing, and
// Save writes them.
void TestProject::closingStoresShownOptions()
{
    ProjectWindow w;
    const QString a = w.project("Tallowmere.xml");
    QVERIFY(writeProject(a, ProjectA));
    w.start();
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    w->form()->checkBox_UpdatePermissions->click();
    const bool value = w->form()->checkBox_UpdatePermissions->isChecked();
    w.seam.answers << QMessageBox::Save;

    QVERIFY(w->close());

    QCOMPARE(w.seam.messages, QStringList{SaveQuestion});
    QVERIFY(contentOf(a).contains(QByteArray("<m_checkBox_UpdatePermissions bool=\"")
                                  + (value ? "1" : "0") + "\"/>"));
}

void TestProject::closingDuringRun_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << int(QMessageBox::Yes);
    QTest::newRow("cancel") << int(QMessageBox::Cancel);
}

// Closing while a run is going asks to stop it, and the window stays open
// either way. Yes asks the worker to stop without waiting for it: the
// window goes on working and says that the backup is stopping, until the
// run's end arrives.
void TestProject::closingDuringRun()
{
    QFETCH(int, answer);
    ProjectWindow w;
    w.start();
    HeldRun run(w.get());
    w->m_process = run.process;
    QLabel *status = w->form()->label_CurrentJob;
    w.seam.answers << answer;

    QVERIFY(!w->close());

    QCOMPARE(w.seam.messages, QStringList{StopQuestion});
    QCOMPARE(w.seam.buttons.value(0), int(QMessageBox::Yes | QMessageBox::Cancel));
    QVERIFY(!QFile::exists(w.preferences()));
    // Still held: the window did not wait for the worker.
    QVERIFY(run.process->isRunning());
    if (answer == QMessageBox::Yes) {
        QVERIFY(status->isVisibleTo(w.get()));
        QCOMPARE(status->text(), QString("The backup is stopping..."));
        // The window answers meanwhile; a progress tick keeps the status,
        // and closing again asks nothing more.
        w->on_action_Preferences_triggered();
        QCOMPARE(w->form()->tabWidget_Main->currentIndex(), int(MainWindow::PreferencesTab));
        QEvent tick(BackupProgressEvent);
        QCoreApplication::sendEvent(w.get(), &tick);
        QCOMPARE(status->text(), QString("The backup is stopping..."));
        QVERIFY(!w->close());
        QCOMPARE(w.seam.messages, QStringList{StopQuestion});
    } else {
        QVERIFY(!status->isVisibleTo(w.get()));
        w->stopRun();
    }
    run.release();
    // The end of the run is shown once its event arrives.
    QTRY_VERIFY(w.seam.messages.contains("The backup has been stopped unfinished."));
    QVERIFY(!status->isVisibleTo(w.get()));
    w.seam.clear();

    // With the run over, closing asks the usual question.
    w.seam.answers << QMessageBox::Yes;
    QVERIFY(w->close());
    QCOMPARE(w.seam.messages, QStringList{CloseQuestion});
    QVERIFY(contentOf(run.logPath()).contains("canceled by the user"));
}

// The run ends while the question whether to stop it is open: the end closes
// the question before it is told, and nothing of the question is left.
void TestProject::runEndsDuringStopQuestion()
{
    ProjectWindow w;
    w.start();
    HeldRun run(w.get());
    w->m_process = run.process;
    QPointer<QMessageBox> question;
    w.seam.runsForReal = [&](QMessageBox &box) {
        if (box.informativeText() != StopQuestion)
            return false;
        question = &box;
        run.release();
        // Should nothing close the question, it is answered Yes, too late.
        QTimer::singleShot(20000, &box, [&box] { box.done(QMessageBox::Yes); });
        return true;
    };
    QList<bool> questionShownAtEnd;
    w.seam.onMessage = [&](const QString &text) {
        if (text == "End of backup.")
            questionShownAtEnd << (question && question->isVisible());
    };
    QElapsedTimer clock;
    clock.start();

    QVERIFY(!w->close());

    QVERIFY2(clock.elapsed() < 15000, "the question stayed open after the run's end");
    QCOMPARE(w.seam.messages, QStringList({StopQuestion, "End of backup."}));
    QCOMPARE(questionShownAtEnd, QList<bool>{false});
    QVERIFY(!w->form()->label_CurrentJob->isVisibleTo(w.get()));
    QVERIFY(!contentOf(run.logPath()).contains("canceled by the user"));

    w.seam.clear();
    w.seam.runsForReal = nullptr;
    w.seam.answers << QMessageBox::Cancel;
    QVERIFY(!w->close());
    QCOMPARE(w.seam.messages, QStringList{CloseQuestion});
}

QTEST_MAIN(TestProject)
#include "tst_project.moc"
