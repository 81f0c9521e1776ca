// Tests of the main window's form and frame: the form's inventory, the
// slot index, shortcuts, start state, tab rules, the message routine,
// closing, and the storage folders and log file names.
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMetaMethod>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplashScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include "cjob.h"
#include "clogfile.h"
#include "customevents.h"
#include "mainwindow.h"
#include "programstart.h"
#include "storage.h"
#include "testsupport.h"
#include "ui_mainwindow.h"
#include "uiseam.h"

// Every warning of QMetaObject::connectSlotsByName ("No matching signal
// for ...") is collected here; cleanup() fails the test that caused it.
static QStringList s_slotWarnings;
// The message handler that was in place before recordSlotWarnings was installed. It is saved in
// initTestCase so that each message can still be passed on to it after it has been inspected.
static QtMessageHandler s_previousHandler = nullptr;

// Installed once, in initTestCase, for the whole run. A message counts as a slot-connection
// warning when its text mentions connectSlotsByName or "No matching signal", whatever its type.
// Recording it does not swallow it, because it is forwarded afterwards. The list is emptied and
// checked in cleanup, so a warning fails the test that was running when it was raised.
static void recordSlotWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("connectSlotsByName"))
        || message.contains(QLatin1String("No matching signal")))
        s_slotWarnings << message;
    // The null check covers the case where qInstallMessageHandler returned no previous handler.
    // Forwarding keeps the usual output, and any checks made by the earlier handler, working while
    // this one is active.
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

// A seam that records every message and dialog and answers from a script.
class ScriptedSeam : public UiSeam
{
public:
    // One record per message box that the window would have opened. The record is taken while the
    // box object still exists, so a test can compare what was shown after showMessage has returned
    // and the box is gone.
    struct Message {
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        Qt::WindowModality modality;
        // True when the box carries an icon pixmap. showMessageThroughSeam requires it, and
        // showMessageRealBox compares the real image.
        bool hasPicture;
    };
    QList<Message> messages;
    // Consumed from the front, one per box. Once the list is empty, execMessageBox answers with
    // the box's default button instead.
    QList<int> answers;            // next answers to message boxes
    QStringList dialogCalls;       // "kind|caption|dir"
    QStringList fileAnswers;       // next answers to file dialogs
    // Called with the live box before an answer is chosen. Tests use it to look at window state at
    // that moment, to pump events as a real box's loop would, or to end the program's event loop.
    std::function<void(QMessageBox &)> whileShown;  // runs while a box would be open

    // Replaces the modal run of a box, so no real dialog waits for input. It records the box, runs
    // the hook, then returns the next scripted answer or, with none left, the default button's
    // code.
    int execMessageBox(QMessageBox &box) override
    {
        // Only the parts the tests compare are copied. The default button is stored as its
        // standard-button code, which is QMessageBox::NoButton when the box has no default.
        messages << Message{box.text(), box.informativeText(), box.standardButtons(),
                            box.standardButton(box.defaultButton()), box.windowModality(),
                            !box.iconPixmap().isNull()};
        if (whileShown)
            whileShown(box);
        if (!answers.isEmpty())
            return answers.takeFirst();
        // With no scripted answer the default button stands as the reply. A box without a default
        // therefore answers NoButton.
        return box.standardButton(box.defaultButton());
    }
    // Other dialogs are neither recorded nor shown; each one reports 0 as its result.
    int execDialog(QDialog &) override { return 0; }
    // Hands out the scripted file answers in order. Once they run out, each file dialog gets an
    // empty string, the value QFileDialog's static functions give for a cancelled dialog.
    QString next() { return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst(); }
    // Each file-dialog override appends "kind|caption|dir" before taking the next scripted answer.
    // A test can therefore check both what was asked and in what order, whether or not an answer
    // was scripted.
    QString getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                            QFileDialog::Options) override
    {
        dialogCalls << "open|" + caption + "|" + dir;
        return next();
    }
    QStringList getOpenFileNames(QWidget *, const QString &caption, const QString &dir, const QString &,
                                 const QString &, QFileDialog::Options) override
    {
        dialogCalls << "openMany|" + caption + "|" + dir;
        const QString answer = next();
        // An empty answer becomes an empty list rather than a list holding one empty name. Callers
        // then see what a cancelled multi-file dialog returns.
        return answer.isEmpty() ? QStringList() : QStringList{answer};
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                            const QString &, QFileDialog::Options) override
    {
        dialogCalls << "save|" + caption + "|" + dir;
        return next();
    }
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &dir,
                                 QFileDialog::Options) override
    {
        dialogCalls << "dir|" + caption + "|" + dir;
        return next();
    }
};

// Counts close requests that reach the window's close handler.
class ClosingWindow : public MainWindow
{
public:
    // Incremented by each close event that reaches closeEvent. closeFromMenuAndButton reads it
    // after each of its three routes: menu action, button and shortcut.
    int closeRequests = 0;

protected:
    // Overrides MainWindow's close handling without calling it, so whatever the window does on
    // close is left out. Only the arrival of the request is counted; accepting the event lets the
    // window hide, which the test checks with isVisible.
    void closeEvent(QCloseEvent *event) override
    {
        ++closeRequests;
        event->accept();
    }
};

// Qt Test runs the private slots in the order they are declared. init and cleanup wrap each test
// function, and they run again for each row a _data slot supplies. initTestCase runs once before
// all of them.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function and data row, through failOnAnyWarning from testsupport.h.
    void init() { failOnAnyWarning(); }
    void initTestCase();
    void cleanup();

    void formInventory_data();
    void formInventory();
    void menus_data();
    void menus();
    void formWindowPagesAndValues();
    void formRetranslateKeepsValues();
    void slotIndexIsComplete();

    void shortcuts_data();
    void shortcuts();
    void startState();
    void ownsWhatItMakes();
    void startupWaitIsShortenedAndMonotonic();
    void startupMessageAfterSplash();

    void tabRules_data();
    void tabRules();
    void staleTabRecord();
    void copyBoxKeepsFirstJob();

    void showMessageRealBox();
    void showMessageThroughSeam_data();
    void showMessageThroughSeam();
    void closeFromMenuAndButton();
    void otherEventsAreIgnored();
    void changeEventsReachTheBaseClass();

    void logFileNames_data();
    void logFileNames();
    void storageFoldersUnderHome();
    void storageHomeFailureKeepsPath();
    void storageBundleChoice();
    void radioClickCreatesNothing();
    void newLogFilePathFromWindow();

private:
    void addItem(const char *name, const char *cls, const QString &text, const QString &toolTip,
                 const QString &whatsThis, bool checkable, bool checked);
    static void addRows(MainWindow &window, int count);
};

// The default start-up wait is checked before anything changes it. Tests then run with a wait of 0
// so that building a MainWindow does not pause. startupWaitIsShortenedAndMonotonic sets its own
// values and puts 0 back.
void TestMainWindow::initTestCase()
{
    QCOMPARE(MainWindow::startupWait(), 1200);
    MainWindow::setStartupWait(0);
    // The slot-warning recorder is installed after the wait is set and stays in place for the
    // whole run. The returned previous handler is kept for forwarding.
    s_previousHandler = qInstallMessageHandler(recordSlotWarnings);
}

void TestMainWindow::cleanup()
{
    // The list is copied and cleared before the check, because a failing QVERIFY2 returns from
    // cleanup at once. Clearing first keeps one test's warnings from also failing the next test.
    const QStringList warnings = s_slotWarnings;
    s_slotWarnings.clear();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// Adds one row to formInventory's table. The row's name is also its first column, so formInventory
// looks the object up by the same string that names the row in the test output.
void TestMainWindow::addItem(const char *name, const char *cls, const QString &text, const QString &toolTip,
                             const QString &whatsThis, bool checkable, bool checked)
{
    QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(cls) << text << toolTip
                        << whatsThis << checkable << checked;
}

// Reads the visible text the way each class stores it: text() for actions, buttons (including
// check and radio boxes), labels and line edits, and title() for group boxes and menus. Anything
// else, such as plain widgets, layouts, tables, spin boxes and the menu bar, yields an empty
// string, which is what the inventory rows give for them.
static QString captionOf(QObject *object)
{
    if (auto a = qobject_cast<QAction *>(object))
        return a->text();
    if (auto b = qobject_cast<QAbstractButton *>(object))
        return b->text();
    if (auto l = qobject_cast<QLabel *>(object))
        return l->text();
    if (auto g = qobject_cast<QGroupBox *>(object))
        return g->title();
    if (auto e = qobject_cast<QLineEdit *>(object))
        return e->text();
    if (auto m = qobject_cast<QMenu *>(object))
        return m->title();
    return QString();
}

// Only actions, buttons and group boxes are asked. Any other object counts as not checkable, so
// inventory rows for labels, lists or layouts expect false.
static bool isCheckable(QObject *object)
{
    if (auto a = qobject_cast<QAction *>(object))
        return a->isCheckable();
    if (auto b = qobject_cast<QAbstractButton *>(object))
        return b->isCheckable();
    if (auto g = qobject_cast<QGroupBox *>(object))
        return g->isCheckable();
    return false;
}

// Follows the same cases as isCheckable. Objects of other classes report unchecked, matching the
// false column of their rows.
static bool isChecked(QObject *object)
{
    if (auto a = qobject_cast<QAction *>(object))
        return a->isChecked();
    if (auto b = qobject_cast<QAbstractButton *>(object))
        return b->isChecked();
    if (auto g = qobject_cast<QGroupBox *>(object))
        return g->isChecked();
    return false;
}

// One row per object of the form, giving its class, caption, tool tip, What's This text and check
// state. Where the two help texts differ, the row records each as the form sets it. Examples are
// the empty What's This of action_New_Project, or the leading space in action_Delete_All's What's
// This.
void TestMainWindow::formInventory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("whatsThis");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<bool>("checked");

    // Window furniture.
    addItem("centralWidget_Main", "QWidget", "", "Tallowmere backup utility.", "Tallowmere backup utility.", false, false);
    addItem("tabWidget_Main", "QTabWidget", "", "", "", false, false);
    addItem("tab_Main", "QWidget", "", "Main tab of Tallowmere backup utility.", "Main tab of Tallowmere backup utility.", false, false);
    addItem("tab_Options", "QWidget", "", "Backup options of current Tallowmere project.", "Backup options of current Tallowmere project.", false, false);
    addItem("tab_Filters", "QWidget", "", "Filters table of Tallowmere utility.", "Filters table of Tallowmere utility.", false, false);
    addItem("tab_Preferences", "QWidget", "", "Preferences table.", "Preferences table.", false, false);
    addItem("menuBar", "QMenuBar", "", "Menu bar of Tallowmere utility.", "Menu bar of Tallowmere utility.", false, false);
    addItem("statusBar", "QStatusBar", "", "", "", false, false);
    addItem("menuFile", "QMenu", "Project", "To manage Tallowmere backup project.", "To manage Tallowmere backup project.", false, false);
    addItem("menuRecents_Projects", "QMenu", "Recents Projects", "Recent projects.", "Recent projects.", false, false);
    addItem("menuRecents_log_file", "QMenu", "Recents log file", "Recent log files.", "Recent log files.", false, false);
    addItem("menuJob", "QMenu", "Job", "To manage jobs of the current project of backup.", "To manage jobs of the current project of backup.", false, false);
    addItem("menuTab", "QMenu", "Tab", "Choose tab of Tallowmere backup utility.", "Choose tab of Tallowmere backup utility.", false, false);
    addItem("menuLanguage", "QMenu", "Language", "Choose your language", "Choose your language", false, false);
    addItem("menuHelp", "QMenu", "&?", "Help.", "Help.", false, false);
    // Holder widgets and layouts carry no caption. Layouts have no toolTip or whatsThis property,
    // so property() returns an invalid QVariant whose string is empty, matching the empty columns.
    addItem("layoutWidget", "QWidget", "", "", "", false, false);
    addItem("layoutWidget_3", "QWidget", "", "", "", false, false);
    addItem("layoutWidget_4", "QWidget", "", "", "", false, false);
    addItem("verticalLayout_2", "QVBoxLayout", "", "", "", false, false);
    addItem("gridLayout_Delete", "QGridLayout", "", "", "", false, false);
    addItem("gridLayout_UpdateMising", "QGridLayout", "", "", "", false, false);

    // Actions and page widgets.
    addItem("action_New_Project", "QAction", "New Project ...", "New Project : Start a new project of backup", "", false, false);
    addItem("action_Open_Project", "QAction", "Open Project ...", "Open Project : Open an existant project of backup.", "", false, false);
    addItem("action_Save_Project", "QAction", "Save Project", "Save Project : Save current project of backup.", "", false, false);
    addItem("action_Close", "QAction", "Close", "Stop and close the Tallowmere application.", "Stop and close the Tallowmere application.", false, false);
    addItem("action_Exec_Project", "QAction", "Exec Project", "To launch the backup process following the current project,\nproject is done job by job.", "To launch the backup process following the current project,\nproject is done job by job.", false, false);
    addItem("action_New_Job", "QAction", "New Job ...", "New Job : To create a new job of backup in the current project.\nA project must contain at least one job of backup. ", "New Job : To create a new job of backup in the current project.\nA project must contain at least one job of backup.", false, false);
    addItem("action_Delete_Job", "QAction", "Delete Job", "Delete Job : Delete the selected job from the current project of backup.", "Delete Job : Delete the selected job from the current project of backup.", false, false);
    addItem("action_What", "QAction", "What ...", "\"What\" : Source. What do you want to backup as source ?\nSource must be a directory or a volume.", "\"What\" : Source. What do you want to backup as source ?\nSource must be a directory or a volume.", false, false);
    addItem("action_Where", "QAction", "Where ...", "\"Where\" : Destination. Where do you want to backup \"What\" that\nyou choose as source. Must be a directory or a volume.", "\"Where\" : Destination. Where do you want to backup \"What\" that\nyou choose as source. Must be a directory or a volume.", false, false);
    addItem("action_JobUp", "QAction", "Job Up", "Job Up : To change job position in the job list.", "Job Up : To change job position in the job list.", false, false);
    addItem("action_JobDown", "QAction", "Job Down", "Job Down : To change job position in the job list.", "Job Down : To change job position in the job list.", false, false);
    addItem("action_Main", "QAction", "Main", "Main Tab : To create and save projects of backup. A project is a list of jobs.\nEach job is a process of backup with a source (What) and a destination (Where) and options.", "Main Tab : To create and save projects of backup. A project is a list of jobs.\nEach job is a process of backup with a source (What) and a destination (Where) and options.", false, false);
    addItem("action_JobFilters", "QAction", "Job Filters", "To choose filters used to exclude files or directories from the current job.", "To choose filters used to exclude files or directories from the current job.", false, false);
    addItem("action_Save_Project_as", "QAction", "Save Project as ...", "Save Project as : Save current project of backup with a file dialog.", "Save Project as : Save current project of backup with a file dialog.", false, false);
    addItem("action_Preferences", "QAction", "Preferences", "Preferences tab.", "Preferences tab.", false, false);
    addItem("action_Mirror_Backup", "QAction", "Mirror Backup", "Job is a backup mirror.\"Where\" destination will be updated from \" What\" source.", "Job is a backup mirror.\"Where\" destination will be updated from \" What\" source.", false, false);
    addItem("action_Synchro_Backup", "QAction", "Synchro Backup", "Job is a synchronization.\" What\" source and \"Where\" destination will be synchronized.", "", false, false);
    addItem("action_Clean_Where_Dir", "QAction", "Clean Where Dir", "To clean the job destination \"Where\" following filters tab.", "To clean the job destination \"Where\" following filters tab.", false, false);
    // The five recent-project and five log-file entries are checked with the captions, tool tips
    // and help texts the bare form gives them.
    addItem("action_Recent0", "QAction", "recent0", "recent0", "recent0", false, false);
    addItem("action_Recent1", "QAction", "recent1", "recent1", "recent1", false, false);
    addItem("action_Recent2", "QAction", "recent2", "recent2", "recent2", false, false);
    addItem("action_Recent3", "QAction", "recent3", "recent3", "recent3", false, false);
    addItem("action_Recent4", "QAction", "recent4", "recent4", "recent4", false, false);
    addItem("action_LogFile0", "QAction", "LogFile0", "LogFile0", "LogFile0", false, false);
    addItem("action_LogFile1", "QAction", "logFile1", "logFile1", "logFile1", false, false);
    addItem("action_LogFile2", "QAction", "logFile2", "logFile2", "logFile2", false, false);
    addItem("action_LogFile3", "QAction", "logFile3", "logFile3", "logFile3", false, false);
    addItem("action_LogFile4", "QAction", "logFile4", "logFile4", "logFile4", false, false);
    addItem("action_Delete_All", "QAction", "Delete All", "To delete all jobs from the current project of backup.", " To delete all jobs from the current project of backup.", false, false);
    addItem("action_About", "QAction", "About", "About Tallowmere.", "", false, false);
    // The three language actions are the only checkable actions in the inventory. In the bare form
    // only English is checked.
    addItem("action_English", "QAction", "English", "English language", "English language", true, true);
    addItem("action_French", "QAction", QStringLiteral("Français"), "French language", "French language", true, false);
    addItem("action_Job_Options", "QAction", "Job Options", "To set options of current job.", "To set options of current job.", false, false);
    addItem("action_Help", "QAction", "Help", "Help", "", false, false);
    addItem("action_Swap_all", "QAction", "Swap all", "Swap source \"What\" and destination \"Where\" of all Mirror, Synchro and Move jobs of the current project.", "Swap source \"What\" and destination \"Where\" of all Mirror, Synchro and Move jobs of the current project.", false, false);
    addItem("action_Swap_current", "QAction", "Swap current", "To swap source \"What\" and destination \"Where\" of the current job for Mirror, Synchro and Move options.", "To swap source \"What\" and destination \"Where\" of the current job for Mirror, Synchro and Move options.", false, false);
    addItem("action_Move_job", "QAction", "Move job", "Move : move files from What dir to Where dir.", "Move : move files from What dir to Where dir.", false, false);
    addItem("action_Czech", "QAction", QStringLiteral("Čeština"), "Czech language", "Czech language", true, false);
    addItem("pushButton_Close", "QPushButton", "Close", "Stop or close the Tallowmere application.", "Stop or close the Tallowmere application.", false, false);
    addItem("pushButton_ProjectExec", "QPushButton", "Project Exec", "To launch the backup process following the current project,\nproject is done job by job.", "To launch the backup process following the current project,\nproject is done job by job.", false, false);
    addItem("pushButton_OpenProject", "QPushButton", "Project Open", "To open and load a Tallowmere project.", "To open and load a Tallowmere project.", false, false);
    addItem("pushButton_ProjectSave", "QPushButton", "Project Save", "To save the current Tallowmere backup project.", "To save the current Tallowmere backup project.", false, false);
    addItem("pushButton_JobUp", "QPushButton", "Job Up", "Change the position of a job in the job list of the current backup project.", "Change the position of a job in the job list of the current backup project.", false, false);
    addItem("pushButton_NewJob", "QPushButton", "New Job", "To create a new job in the current backup project.", "To create a new job in the current backup project.", false, false);
    addItem("pushButton_DeleteJob", "QPushButton", "Delete Job", "Delete a job from the project list.", "Delete a job from the project list.", false, false);
    addItem("pushButton_JobDown", "QPushButton", "Job Down", "Change the position of a job in the job list of the current backup project.", "Change the position of a job in the job list of the current backup project.", false, false);
    addItem("progressBar_Project", "QProgressBar", "", "Progress of current backup project. ", "Progress of current backup project. ", false, false);
    addItem("pushButton_What", "QPushButton", "What", "To choose the source, \"what\", to save. Must be a directory or a volume.", "To choose the source, \"what\", to save. Must be a directory or a volume.", false, false);
    addItem("pushButton_Where", "QPushButton", "Where", "To choose the destination, \"where\". Must be a directory or a volume.", "To choose the destination, \"where\". Must be a directory or a volume.", false, false);
    addItem("label_ProjectName", "QLabel", "", "Name of the current project of backup.", "Name of the current project of backup.", false, false);
    addItem("tableWidget_Jobs", "QTableWidget", "", "Jobs table of the current project.", "Jobs table of the current project.", false, false);
    addItem("label_CurrentJob", "QLabel", "", "State of the current running backup.", "State of the current running backup.", false, false);
    addItem("pushButton_Swap", "QPushButton", "Swap", "To swap the source \"what\" and the destination \"Where\".", "To swap the source \"what\" and the destination \"Where\".", false, false);
    addItem("groupBox_UpdateOn", "QGroupBox", "Update on", "To choose criterias to update the destination \"Where\".", "To choose criterias to update the destination \"Where\".", false, false);
    addItem("checkBox_UpdateOnFileSize", "QCheckBox", "File size", "Update the \"Where\" destination if What and Where file sizes are different.\nOnly available in case of mirror backup.", "Update the \"Where\" destination if What and Where file sizes are different.\nOnly available in case of mirror backup.", true, false);
    addItem("checkBox_UpdateOnModifiedDate", "QCheckBox", "Modified date", "Update the \"Where\" directory if \"What\" source is more recent.\nIn Synchro, most recent file will be used to update its symetric.", "Update the \"Where\" directory if \"What\" source is more recent.\nIn Synchro, most recent file will be used to update its symetric.", true, false);
    addItem("checkBox_UpdatePermissions", "QCheckBox", "Permissions", "Update permissions of the \"Where\" destination if What and Where files have different permissions.\nOnly available in case of mirror backup.", "Update permissions of the \"Where\" destination if What and Where files have different permissions.\nOnly available in case of mirror backup.", true, false);
    addItem("label_DeltaSecond", "QLabel", "Delta second", "If difference in second between modification date of \"What\" source file and modification date of \"Where\" Destination file is less or equal\nto \"delta Second\", no update.", "If difference in second between modification date of \"What\" source file and modification date of \"Where\" Destination file is less or equal\nto \"delta Second\", no update.", false, false);
    addItem("spinBox_DeltaSecond", "QSpinBox", "", "If difference in second between modification date of \"What\" source file and modification date of \"Where\" Destination file is less or equal\nto \"delta Second\", no update.", "If difference in second between modification date of \"What\" source file and modification date of \"Where\" Destination file is less or equal\nto \"delta Second\", no update.", false, false);
    addItem("labelJobNumber", "QLabel", "TextLabel", "Job number.", "Job number.", false, false);
    addItem("labelWhat", "QLabel", "What :", "\"What\" source.", "\"What\" source.", false, false);
    addItem("labelWhere", "QLabel", "Where :", "\"Where\" destination.", "\"Where\" destination.", false, false);
    addItem("labelWhatDir", "QLabel", "", "\"What\" source.", "\"What\" source.", false, false);
    addItem("labelWhereDir", "QLabel", "", "\"Where\" destination.", "\"Where\" destination.", false, false);
    addItem("pushButton_ChangeJobUpOptions", "QPushButton", "Previous", "To parse the jobs up.", "To parse the jobs up.", false, false);
    addItem("label_ChangeJob_Options", "QLabel", "Change Job", "Change of Job (down or up)", "Change of Job (down or up)", false, false);
    addItem("pushButton_ChangeJobDownOptions", "QPushButton", "Next", "To parse the jobs down.", "To parse the jobs down.", false, false);
    addItem("groupBox_Delete", "QGroupBox", "Delete in excess", "Delete files and directories \"in excess\" in Destination \"Where\".\nOnly available in case of mirror backup.", "Delete files and directories \"in excess\" in Destination \"Where\".\nOnly available in case of mirror backup.", false, false);
    addItem("checkBox_DeleteDirectories", "QCheckBox", "Directories", "Directories that exists only in \"Where\" destination will be deleted.\nOnly available in case of mirror backup.", "Directories that exists only in \"Where\" destination will be deleted.\nOnly available in case of mirror backup.", true, false);
    addItem("checkBox_DeleteFiles", "QCheckBox", "Files", "Files that exist only in \"Where\" destination will be deleted.\nOnly available in case of mirror backup.", "Files that exist only in \"Where\" destination will be deleted.\nOnly available in case of mirror backup.", true, false);
    addItem("checkBox_Archive", "QCheckBox", "Archive", "Files that exist only in \"Where\" destination will be archived.\nOnly available in case of mirror backup.", "Files that exist only in \"Where\" destination will be archived.\nOnly available in case of mirror backup.", true, false);
    addItem("groupBox_UpdateDelete", "QGroupBox", "Update missing", "Update files and directories in \"Where\" destination .\nOnly available in case of mirror backup.", "Update files and directories in \"Where\" destination .\nOnly available in case of mirror backup.", false, false);
    addItem("checkBox_UpdateMissingfiles", "QCheckBox", "Files", "Update missing files of \"where\" destination.\nOnly available in case of mirror backup.", "Update missing files of \"where\" destination.\nOnly available in case of mirror backup.", true, false);
    addItem("checkBox_UpdateMissingDirectories", "QCheckBox", "Directories", "Update missing directories of \"where\" destination.\nOnly available in case of mirror backup.", "Update missing directories of \"where\" destination.\nOnly available in case of mirror backup.", true, false);
    addItem("listWidget_UserFilterList", "QListWidget", "", "User list of filters to use in file and dir exclude list.", "User list of filters to use in file and dir exclude list.", false, false);
    addItem("label_UserFilterList", "QLabel", "User Filter List", "User list of filters to use in file and dir exclude list.", "User list of filters to use in file and dir exclude list.", false, false);
    addItem("listWidget_directoriesExclude", "QListWidget", "", "List of exclude directories from the current job.", "List of exclude directories from the current job.", false, false);
    addItem("label_DirectoriesExclude", "QLabel", "Exclude Directories", "List of exclude directories from the current job.", "List of exclude directories from the current job.", false, false);
    addItem("listWidget_FilesExcludes", "QListWidget", "", "List of exclude files from the current job.", "List of exclude files from the current job.", false, false);
    addItem("label_FilesExclude", "QLabel", "Exclude Files", "List of exclude files from the current job.", "List of exclude files from the current job.", false, false);
    addItem("pushButton_FilterToDirList", "QPushButton", "->", "Choose a filter from user list to exclude directories.", "Choose a filter from user list to exclude directories.", false, false);
    addItem("pushButton_FilterToFileList", "QPushButton", "->", "Choose a filter from user list to exclude files.", "Choose a filter from user list to exclude files.", false, false);
    addItem("pushButton_DirExcludeDelete", "QPushButton", "Delete", "Delete the selected filters.", "Delete the selected filters.", false, false);
    addItem("pushButton_FilesExcludeDelete", "QPushButton", "Delete", "Delete the selected filters.", "Delete the selected filters.", false, false);
    addItem("pushButton_FilesExcludeChoose", "QPushButton", "Choose", "Choose a file name as a filter. This name will become a filter for files.", "Choose a file name as a filter. This name will become a filter for files.", false, false);
    addItem("pushButton_FilterHelp", "QPushButton", "Filter help", "Help for filter design", "Help for filter design", false, false);
    addItem("pushButton_FilterToUserList", "QPushButton", "->", "From edit filter to user list filter.", "From edit filter to user list filter.", false, false);
    addItem("pushButton_FilterFromUserList", "QPushButton", "<-", "From user list to edit filter.", "From user list to edit filter.", false, false);
    addItem("lineEdit_Filter", "QLineEdit", "", "To edit filter for user list.", "To edit filter for user list.", false, false);
    addItem("pushButton_FilterDefaultList", "QPushButton", "Default List", "Reset the user filter list.", "Reset the user filter list.", false, false);
    addItem("label_FilterEdit", "QLabel", "Filter Edit", "To edit filter for user list.", "To edit filter for user list.", false, false);
    addItem("labelWhereDirFilter", "QLabel", "", "\"Where\" source.", "\"Where\" source.", false, false);
    addItem("labelWhat_2", "QLabel", "What :", "\"What\" source.", "\"What\" source.", false, false);
    addItem("labelWhere_2", "QLabel", "Where :", "\"Where\" source.", "\"Where\" source.", false, false);
    addItem("labelWhatDirFilter", "QLabel", "", "\"What\" source.", "\"What\" source.", false, false);
    addItem("labelJobNumberFilter", "QLabel", "TextLabel", "Job number.", "Job number.", false, false);
    addItem("pushButton_UserFilterListDelete", "QPushButton", "Delete", "Delete the selected filters.", "Delete the selected filters.", false, false);
    addItem("pushButton_FilterEditChoose", "QPushButton", "Choose", "Choose a file name as a filter. This name will become a filter for exclude lists.", "Choose a file name as a filter. This name will become a filter for exclude lists.", false, false);
    addItem("pushButton_DirExcludeChoose", "QPushButton", "Choose", "Choose a directory name as a filter. This name will become a filter for directories.", "Choose a directory name as a filter. This name will become a filter for directories.", false, false);
    addItem("pushButton_CopyJobFilter", "QPushButton", "Copy Job #", "To copy filters from a given job by the spinbox.", "To copy filters from a given job by the spinbox.", false, false);
    addItem("spinBox_CopyBox", "QSpinBox", "", "The filters of job number X will replace the current filters.", "The filters of job number X will replace the current filters.", false, false);
    addItem("pushButton_ChangeJobDownFilters", "QPushButton", "Next", "To parse the jobs down.", "To parse the jobs down.", false, false);
    addItem("pushButton_ChangeJobUpFilters", "QPushButton", "Previous", "To parse the jobs up.", "To parse the jobs up.", false, false);
    addItem("label_ChangeJob_filters", "QLabel", "Change Job", "Change of Job (down or up)", "Change of Job (down or up)", false, false);
    // lineEdit_IniFileName is the one line edit the form fills. captionOf reads it through
    // QLineEdit::text, so its row carries "Tallowmere.xml".
    addItem("lineEdit_IniFileName", "QLineEdit", "Tallowmere.xml", "Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.", "Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.", false, false);
    addItem("label_3", "QLabel", "Tallowmere default project :", "Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.", "Choose the name of your default project.This project will be loaded at the launch of Tallowmere backup utility.", false, false);
    addItem("groupBox_IniFileLocation", "QGroupBox", "Location of project files", "Choose the location of your project files : Bundle or Home.", "Choose the location of your project files : Bundle or Home.", false, false);
    // In the bare form both Bundle radio buttons start checked. startState shows that MainWindow
    // reverses this: it unchecks, disables and hides them, and leaves Home checked.
    addItem("radioButton_IniFileBundle", "QRadioButton", "in Tallowmere Bundle", "Project files are stored in the Tallowmere.app bundle.", "Project files are stored in the Tallowmere.app bundle.", true, true);
    addItem("radioButton_IniFileHome", "QRadioButton", "Home", "Project files are stored in your home directory.\nTallowmere add a \"/tallowmere\" directory to your home directory.", "Project files are stored in your home directory.\nTallowmere add a \"/tallowmere\" directory to your home directory.", true, false);
    addItem("groupBox_LogFileLocation", "QGroupBox", "Location of log file", "Choose the location of your log files : Bundle or home.", "Choose the location of your log files : Bundle or home.", false, false);
    addItem("radioButton_LogFileBundle", "QRadioButton", "in Tallowmere Bundle", "Log files are stored in the Tallowmere.app bundle.", "Log files are stored in the Tallowmere.app bundle.", true, true);
    addItem("radioButton_LogFileHome", "QRadioButton", "Home", "Log files are stored in your home directory.\nTallowmere add a \"/tallowmere/log\" directory to your home directory.", "Log files are stored in your home directory.\nTallowmere add a \"/tallowmere/log\" directory to your home directory.", true, false);
    addItem("pushButton_ClearLogFiles", "QPushButton", "Delete log files", "To delete old log files.", "To delete old log files.", false, false);
    addItem("pushButton_EditLog", "QPushButton", "Log", "To view a log file in text mode.", "To view a log file in text mode.", false, false);
    addItem("checkBox_ShowLog", "QCheckBox", "Show log at backup end", "Show the last log at the end of a backup process.", "Show the last log at the end of a backup process.", true, false);
    addItem("spinBox_Priority", "QSpinBox", "", "Backup priority : 6 is the highest priority.", "Backup priority : 6 is the highest priority.", false, false);
    addItem("label_4", "QLabel", "Backup priority", "Backup priority : 6 is the highest priority.", "Backup priority : 6 is the highest priority.", false, false);
    addItem("pushButton_EditLog_Console", "QPushButton", "Console.app", "To view a log file in text mode with Console.app", "To view a log file in text mode with Console.app", false, false);
}

// Builds the form alone on a plain QMainWindow for each row. These checks therefore see what
// setupUi makes, before anything MainWindow does afterwards.
void TestMainWindow::formInventory()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QString, whatsThis);
    QFETCH(bool, checkable);
    QFETCH(bool, checked);

    QMainWindow host;
    Ui_MainWindowClass form;
    form.setupUi(&host);

    // findChildren searches the whole tree by object name. Exactly one match is required, so a
    // name used twice in the form fails here rather than letting the remaining checks depend on
    // which child comes first.
    const QList<QObject *> found = host.findChildren<QObject *>(name);
    QCOMPARE(found.size(), 1);
    QObject *object = found.first();
    // The class name comes from the meta-object, so a subclass of the listed class would not match
    // its row.
    QCOMPARE(QString::fromLatin1(object->metaObject()->className()), className);
    QCOMPARE(captionOf(object), text);
    // Reading through property() works the same for widgets, actions and layouts. A QMenu's
    // tooltip and the menu bar's are compared this way too.
    QCOMPARE(object->property("toolTip").toString(), toolTip);
    QCOMPARE(object->property("whatsThis").toString(), whatsThis);
    QCOMPARE(isCheckable(object), checkable);
    QCOMPARE(isChecked(object), checked);
    if (auto widget = qobject_cast<QWidget *>(object)) {
        // Each widget of the form starts enabled and without a status tip.
        QVERIFY(widget->isEnabled());
        // Pages other than the current one and menus are hidden until shown.
        if (!qobject_cast<QMenu *>(widget) && !qobject_cast<QStackedWidget *>(widget->parentWidget()))
            QVERIFY(!widget->isHidden());
        QVERIFY(widget->statusTip().isEmpty());
    }
    // Actions in the bare form have no shortcut, icon or status tip. The shortcuts test finds 17
    // shortcuts on a MainWindow, so they come from the window, not from the form.
    if (auto action = qobject_cast<QAction *>(object)) {
        QVERIFY(action->shortcut().isEmpty());
        QVERIFY(action->icon().isNull());
        QVERIFY(action->isEnabled());
        QVERIFY(action->statusTip().isEmpty());
    }
}

// Each container's entries in order. "-" stands for a separator, and a submenu is named by its
// menu's object name rather than by its action's.
void TestMainWindow::menus_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries");
    // The menu bar's entries are the five top-level menus. Its row has no parent check, because
    // menus() skips "menuBar" when it checks parents.
    QTest::newRow("menuBar") << "menuBar" << QStringList{"menuFile", "menuJob", "menuTab", "menuLanguage", "menuHelp"};
    QTest::newRow("menuFile") << "menuFile"
                              << QStringList{"action_New_Project", "action_Open_Project", "action_Save_Project",
                                             "action_Save_Project_as", "-", "menuRecents_Projects",
                                             "menuRecents_log_file", "-", "action_Exec_Project", "-", "action_Close"};
    QTest::newRow("menuRecents_Projects") << "menuRecents_Projects"
                                          << QStringList{"action_Recent0", "action_Recent1", "action_Recent2",
                                                         "action_Recent3", "action_Recent4"};
    QTest::newRow("menuRecents_log_file") << "menuRecents_log_file"
                                          << QStringList{"action_LogFile0", "action_LogFile1", "action_LogFile2",
                                                         "action_LogFile3", "action_LogFile4"};
    QTest::newRow("menuJob") << "menuJob"
                             << QStringList{"action_New_Job", "action_Delete_Job", "action_Delete_All", "-",
                                            "action_What", "action_Where", "action_Swap_current", "action_Swap_all",
                                            "-", "action_JobUp", "action_JobDown"};
    QTest::newRow("menuTab") << "menuTab" << QStringList{"action_Main", "action_Job_Options", "action_JobFilters"};
    QTest::newRow("menuLanguage") << "menuLanguage" << QStringList{"action_Czech", "action_English", "action_French"};
    QTest::newRow("menuHelp") << "menuHelp" << QStringList{"action_Preferences", "-", "action_About", "-", "action_Help"};
}

// Walks the actions of one menu or of the menu bar and compares the resulting names, in order,
// with the data row.
void TestMainWindow::menus()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);

    QMainWindow host;
    Ui_MainWindowClass form;
    form.setupUi(&host);

    // findChild<QWidget *> finds both the QMenuBar and the QMenus by name, since both are widgets
    // that hold actions.
    QWidget *holder = host.findChild<QWidget *>(menu);
    QVERIFY(holder);
    QStringList seen;
    // A submenu appears among its parent's actions through its menu action, whose menu() leads
    // back to the submenu. That is how it is told apart from a plain action and named after the
    // menu.
    for (QAction *action : holder->actions()) {
        if (action->isSeparator())
            seen << "-";
        else if (action->menu())
            seen << action->menu()->objectName();
        else
            seen << action->objectName();
    }
    QCOMPARE(seen, entries);
    // The two recent lists must be children of the Project menu, and the other menus children of
    // the menu bar. QObject ownership then deletes them with their holder.
    if (menu.startsWith("menuRecents"))
        QCOMPARE(holder->parent(), form.menuFile);
    else if (menu != "menuBar")
        QCOMPARE(holder->parent(), form.menuBar);
}

// Values the form sets before MainWindow touches anything. startState checks the ones the window
// changes: the current page, the copy box minimum and the Bundle buttons.
void TestMainWindow::formWindowPagesAndValues()
{
    QMainWindow host;
    Ui_MainWindowClass form;
    form.setupUi(&host);

    QCOMPARE(host.objectName(), QStringLiteral("MainWindowClass"));
    // Size, minimum and maximum are all 850 by 415, which fixes the window's size. startState
    // checks that a later resize to 1000 by 600 has no effect.
    QCOMPARE(host.size(), QSize(850, 415));
    QCOMPARE(host.minimumSize(), QSize(850, 415));
    QCOMPARE(host.maximumSize(), QSize(850, 415));
    QCOMPARE(host.locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(host.windowTitle(), QStringLiteral("Tallowmere"));
    QCOMPARE(host.toolTip(), QStringLiteral("Tallowmere backup utility."));
    QCOMPARE(host.whatsThis(), QStringLiteral("Tallowmere backup utility."));
    QCOMPARE(host.centralWidget(), form.centralWidget_Main);
    QCOMPARE(host.menuBar(), form.menuBar);
    QCOMPARE(form.menuBar->geometry().size(), QSize(850, 22));
    // The tab widget's geometry is wider than the window, 856 against 850, and it is compared
    // exactly as the form sets it.
    QCOMPARE(form.tabWidget_Main->geometry(), QRect(0, 0, 856, 371));

    // Pages, titles and the page the form leaves selected.
    const QList<QWidget *> pages{form.tab_Main, form.tab_Options, form.tab_Filters, form.tab_Preferences};
    // The first title begins with a space, and the comparison keeps it.
    const QStringList titles{" Main", "Job Options", "Job Filters", "Preferences"};
    QCOMPARE(form.tabWidget_Main->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(form.tabWidget_Main->widget(i), pages.at(i));
        QCOMPARE(form.tabWidget_Main->tabText(i), titles.at(i));
    }
    // The bare form leaves Job Filters, index 2, as the current page. startState checks that
    // MainWindow switches to Main, index 0.
    QCOMPARE(form.tabWidget_Main->currentIndex(), 2);

    // Exactly one language is checked, and the type actions stand in no menu.
    QVERIFY(form.action_English->isChecked());
    QVERIFY(!form.action_French->isChecked());
    QVERIFY(!form.action_Czech->isChecked());
    // The four backup-type actions must not have been added to any menu or menu bar.
    // associatedObjects lists each object an action has been added to, so any menu among them
    // fails with the action's name.
    for (QAction *action : {form.action_Mirror_Backup, form.action_Synchro_Backup, form.action_Clean_Where_Dir,
                            form.action_Move_job}) {
        for (QObject *user : action->associatedObjects())
            QVERIFY2(!qobject_cast<QMenu *>(user) && !qobject_cast<QMenuBar *>(user),
                     qPrintable(action->objectName()));
    }
    // Menu roles decide which entries Qt moves into the application menu on macOS. Preferences and
    // About are given those roles, Job Options is kept out with NoRole, and Main keeps the
    // text-based default.
    QCOMPARE(form.action_Preferences->menuRole(), QAction::PreferencesRole);
    QCOMPARE(form.action_About->menuRole(), QAction::AboutRole);
    QCOMPARE(form.action_Job_Options->menuRole(), QAction::NoRole);
    QCOMPARE(form.action_Main->menuRole(), QAction::TextHeuristicRole);
    QCOMPARE(form.action_About->iconText(), QStringLiteral("About Tallowmere."));
    QCOMPARE(form.action_Recent0->iconText(), QStringLiteral("recent0"));
    QCOMPARE(form.action_LogFile4->iconText(), QStringLiteral("logFile4"));
    // The pattern keeps names starting with "action_". Menu actions made for submenus have no such
    // name and are left out. The 38 found match the 38 action rows of the inventory.
    const QList<QAction *> allActions = host.findChildren<QAction *>(QRegularExpression("^action_"));
    QCOMPARE(allActions.size(), 38);
    for (QAction *action : allActions)
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));

    // Values and ranges.
    QCOMPARE(form.progressBar_Project->value(), 24);
    QCOMPARE(form.progressBar_Project->minimum(), 0);
    QCOMPARE(form.progressBar_Project->maximum(), 100);
    QCOMPARE(form.progressBar_Project->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(form.tableWidget_Jobs->columnCount(), 0);
    QCOMPARE(form.tableWidget_Jobs->rowCount(), 0);
    QCOMPARE(form.tableWidget_Jobs->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(form.label_CurrentJob->layoutDirection(), Qt::RightToLeft);
    QCOMPARE(form.label_CurrentJob->alignment(), Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // Each entry pairs a spin box with the minimum, maximum and start value the form gives it. For
    // example, spinBox_CopyBox runs from 0 to 9999 here, while startState expects a minimum of 1
    // once the window is built.
    struct Range { QSpinBox *box; int min, max, value; };
    for (const Range &r : {Range{form.spinBox_DeltaSecond, 0, 999, 0}, Range{form.spinBox_CopyBox, 0, 9999, 0},
                           Range{form.spinBox_Priority, 0, 6, 3}}) {
        QCOMPARE(r.box->minimum(), r.min);
        QCOMPARE(r.box->maximum(), r.max);
        QCOMPARE(r.box->value(), r.value);
    }
    for (QListWidget *list : {form.listWidget_UserFilterList, form.listWidget_directoriesExclude,
                              form.listWidget_FilesExcludes}) {
        QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(list->isSortingEnabled());
        QCOMPARE(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list->count(), 0);
    }
    QCOMPARE(form.labelJobNumber->font().pointSize(), 15);
    QVERIFY(form.labelJobNumber->font().bold());
    QCOMPARE(form.labelJobNumberFilter->font().pointSize(), 15);
    QCOMPARE(form.pushButton_ChangeJobUpOptions->font().pointSize(), 9);
    QCOMPARE(form.label_ChangeJob_filters->font().pointSize(), 10);
    QCOMPARE(form.label_ChangeJob_filters->alignment(), Qt::AlignCenter);
    QCOMPARE(form.pushButton_FilterHelp->accessibleDescription(), QStringLiteral("Help to create filter."));

    // Layouts of the Job Options group boxes.
    QCOMPARE(form.verticalLayout_2->spacing(), 6);
    QCOMPARE(form.verticalLayout_2->contentsMargins(), QMargins());
    QCOMPARE(form.verticalLayout_2->indexOf(form.checkBox_UpdateOnFileSize), 0);
    QCOMPARE(form.verticalLayout_2->indexOf(form.checkBox_UpdatePermissions), 2);
    // getItemPosition writes row, column and both spans through the pointers. All four are needed
    // as out-parameters, but only the row is compared.
    int row, column, rowSpan, columnSpan;
    form.gridLayout_Delete->getItemPosition(form.gridLayout_Delete->indexOf(form.checkBox_Archive), &row, &column,
                                            &rowSpan, &columnSpan);
    QCOMPARE(row, 2);
    form.gridLayout_UpdateMising->getItemPosition(
        form.gridLayout_UpdateMising->indexOf(form.checkBox_UpdateMissingDirectories), &row, &column, &rowSpan,
        &columnSpan);
    QCOMPARE(row, 0);
    QCOMPARE(form.gridLayout_UpdateMising->contentsMargins(), QMargins());

    // Radio buttons of one group box exclude each other, not those of the other.
    form.radioButton_IniFileHome->click();
    // Clicking IniFileHome unchecks IniFileBundle, its sibling, while LogFileBundle stays checked.
    // Auto-exclusive radio buttons form groups by parent widget, so each group box is its own
    // group.
    QVERIFY(!form.radioButton_IniFileBundle->isChecked());
    QVERIFY(form.radioButton_LogFileBundle->isChecked());

    // Focus order: the first links of the chain.
    QCOMPARE(form.pushButton_ProjectSave->nextInFocusChain(), form.pushButton_ProjectExec);
    // nextInFocusChain follows the chain that the form's tab order builds. Only these two links
    // are pinned.
    QCOMPARE(form.pushButton_FilesExcludeDelete->nextInFocusChain(), form.pushButton_ChangeJobUpFilters);
}

// Sets values, then runs retranslateUi on the same form to see which of them it resets.
void TestMainWindow::formRetranslateKeepsValues()
{
    QMainWindow host;
    Ui_MainWindowClass form;
    form.setupUi(&host);

    form.lineEdit_IniFileName->setText("Mine.xml");
    form.labelJobNumber->setText("Job #1 : x");
    form.label_ProjectName->setText("/some/project.xml");
    form.checkBox_DeleteFiles->setChecked(true);
    form.spinBox_Priority->setValue(5);
    form.action_English->setChecked(false);
    form.action_French->setChecked(true);
    // Called directly, as a language change would call it, on the form whose values were just
    // changed.
    form.retranslateUi(&host);

    QCOMPARE(form.lineEdit_IniFileName->text(), QStringLiteral("Mine.xml"));
    // The two labels go back to the form's texts, "TextLabel" and empty, so values written into
    // them are lost on retranslation. The line edit, the check box, the spin box and the language
    // checks keep what was set.
    QCOMPARE(form.labelJobNumber->text(), QStringLiteral("TextLabel"));
    QCOMPARE(form.label_ProjectName->text(), QString());
    QVERIFY(form.checkBox_DeleteFiles->isChecked());
    QCOMPARE(form.spinBox_Priority->value(), 5);
    QVERIFY(form.action_French->isChecked());
    QVERIFY(!form.action_English->isChecked());
}

// Every slot of the window that is named on_<object>_<signal> has its object
// and signal in the form, and there are 75 slots in all.
void TestMainWindow::slotIndexIsComplete()
{
    // Building the window runs the form's uic-generated setupUi, which connects
    // on_<object>_<signal> slots by name. A slot without a match would add a warning, and the list
    // is checked at the end.
    TemporaryHome home;
    MainWindow window;
    const QMetaObject *meta = window.metaObject();
    int slotCount = 0;
    int byName = 0;
    // methodOffset skips the methods inherited from QMainWindow and its bases, so only the slots
    // declared by MainWindow itself are counted.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Slot)
            continue;
        ++slotCount;
        // Each slot of the window must be public.
        QCOMPARE(method.access(), QMetaMethod::Public);
        const QString name = QString::fromLatin1(method.name());
        // A slot not named on_... must be typeSynchroChanged(int); any other such name fails here.
        if (!name.startsWith("on_")) {
            QCOMPARE(QString::fromLatin1(method.methodSignature()), QStringLiteral("typeSynchroChanged(int)"));
            continue;
        }
        ++byName;
        // The name is split at its last underscore. For example, "on_pushButton_Close_clicked"
        // gives the object "pushButton_Close", taken from after "on_" up to the split, and the
        // signal "clicked". Underscores inside object names are allowed this way, but a signal
        // name containing one would be cut wrongly.
        const int split = name.lastIndexOf('_');
        const QString objectName = name.mid(3, split - 3);
        // The slot's parameter list, taken from its signature after the method name, is appended
        // to the signal name. A slot declared on_spinBox_X_valueChanged(int) is looked up as
        // signal "valueChanged(int)".
        const QByteArray signal = name.mid(split + 1).toLatin1()
            + QByteArray(method.methodSignature()).mid(method.name().size());
        QObject *object = window.findChild<QObject *>(objectName);
        QVERIFY2(object, qPrintable(name));
        QVERIFY2(object->metaObject()->indexOfSignal(signal) >= 0, qPrintable(name));
    }
    // 75 slots in all: 74 connected by name, plus typeSynchroChanged.
    QCOMPARE(slotCount, 75);
    QCOMPARE(byName, 74);
    // Built after the warning list was last cleared in cleanup, so any entry here came from this
    // window's connections by name.
    QVERIFY(s_slotWarnings.isEmpty());
}

// Seventeen actions with their expected keys, then three that must have none.
void TestMainWindow::shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("Preferences") << "action_Preferences" << QKeySequence(Qt::CTRL | Qt::Key_Comma);
    QTest::newRow("New Project") << "action_New_Project" << QKeySequence(Qt::CTRL | Qt::Key_N);
    QTest::newRow("Open Project") << "action_Open_Project" << QKeySequence(Qt::CTRL | Qt::Key_O);
    QTest::newRow("Save Project") << "action_Save_Project" << QKeySequence(Qt::CTRL | Qt::Key_S);
    QTest::newRow("Save Project as") << "action_Save_Project_as" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S);
    QTest::newRow("Exec Project") << "action_Exec_Project" << QKeySequence(Qt::CTRL | Qt::Key_E);
    QTest::newRow("Close") << "action_Close" << QKeySequence(Qt::CTRL | Qt::Key_Q);
    QTest::newRow("New Job") << "action_New_Job" << QKeySequence(Qt::ALT | Qt::Key_J);
    QTest::newRow("Delete Job") << "action_Delete_Job" << QKeySequence(Qt::ALT | Qt::Key_D);
    QTest::newRow("Delete All") << "action_Delete_All" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D);
    QTest::newRow("What") << "action_What" << QKeySequence(Qt::SHIFT | Qt::Key_Home);
    QTest::newRow("Where") << "action_Where" << QKeySequence(Qt::SHIFT | Qt::Key_End);
    QTest::newRow("Job Up") << "action_JobUp" << QKeySequence(Qt::SHIFT | Qt::Key_Up);
    QTest::newRow("Job Down") << "action_JobDown" << QKeySequence(Qt::SHIFT | Qt::Key_Down);
    QTest::newRow("Main") << "action_Main" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_M);
    QTest::newRow("Job Options") << "action_Job_Options" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_O);
    QTest::newRow("Job Filters") << "action_JobFilters" << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F);
    QTest::newRow("no shortcut: Delete... none for About") << "action_About" << QKeySequence();
    QTest::newRow("no shortcut: Swap all") << "action_Swap_all" << QKeySequence();
    QTest::newRow("no shortcut: English") << "action_English" << QKeySequence();
}

// Each row builds a whole MainWindow, since the shortcuts are absent from the bare form.
void TestMainWindow::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QKeySequence, keys);
    TemporaryHome home;
    MainWindow window;
    QAction *a = window.findChild<QAction *>(action);
    QVERIFY(a);
    QCOMPARE(a->shortcut(), keys);

    // A language change leaves the shortcuts as they were set.
    QEvent change(QEvent::LanguageChange);
    // A LanguageChange event is what triggers retranslation. The shortcuts must come through it
    // unchanged.
    QApplication::sendEvent(&window, &change);
    QCOMPARE(a->shortcut(), keys);

    // Counts each action in the window, including submenu actions. Exactly the 17 of the data
    // table are expected, so no other action may carry a shortcut.
    int withShortcut = 0;
    for (QAction *each : window.findChildren<QAction *>())
        withShortcut += each->shortcut().isEmpty() ? 0 : 1;
    QCOMPARE(withShortcut, 17);
}

// The window takes along what it made: the jobs with their row widgets, and
// the run log writer.
void TestMainWindow::ownsWhatItMakes()
{
    // Checks ownership through the objects' lifetimes: things the window made must be gone once
    // the window is destroyed.
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow::setStartupWait(0);
    auto window = std::make_unique<MainWindow>();
    QCoreApplication::processEvents();  // the start-up: the example project
    // The start-up runs from the event loop, so jobs exist only after processEvents has delivered
    // it. Four are then expected.
    QCOMPARE(window->jobs()->size(), 4);

    // A QPointer becomes null when its object is destroyed. After the window is reset, each entry
    // shows whether the window's destruction took the object with it; raw pointers would just
    // dangle.
    QList<QPointer<QObject>> made;
    for (CJob *job : *window->jobs())
        made << job << job->m_comboBoxBackupType.data() << job->m_labelState.data();
    made << window->runLog();
    // The unique_ptr lets the window be destroyed at this point, while the pointers are still
    // being watched, rather than at the end of the function.
    window.reset();
    for (const QPointer<QObject> &object : std::as_const(made))
        QVERIFY(object.isNull());
}

void TestMainWindow::startState()
{
    // A freshly built window without showing the start-up's event. The constructor's own state is
    // checked before any events run.
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    Ui_MainWindowClass *ui = window.form();

    // Both Bundle buttons are unchecked, disabled and hidden, which reverses the bare form where
    // they start checked.
    for (QRadioButton *bundle : {ui->radioButton_IniFileBundle, ui->radioButton_LogFileBundle}) {
        QVERIFY(!bundle->isChecked());
        QVERIFY(!bundle->isEnabled());
        QVERIFY(bundle->isHidden());
    }
    QVERIFY(ui->radioButton_IniFileHome->isChecked());
    QVERIFY(ui->radioButton_LogFileHome->isChecked());
    QVERIFY(!ui->pushButton_EditLog_Console->isEnabled());
    QVERIFY(ui->pushButton_EditLog_Console->isHidden());

    // The tab widget and the window's own record of the page must agree, both on Main.
    QCOMPARE(ui->tabWidget_Main->currentIndex(), 0);
    QCOMPARE(window.currentTab(), 0);
    QVERIFY(ui->progressBar_Project->isHidden());
    QCOMPARE(ui->progressBar_Project->minimum(), 0);
    QCOMPARE(ui->progressBar_Project->maximum(), 100);
    QVERIFY(ui->label_CurrentJob->isHidden());
    // The copy box minimum is 1 here, against 0 in the bare form, so job numbers start at 1.
    QCOMPARE(ui->spinBox_CopyBox->minimum(), 1);
    // PlainText keeps a project path or job text from being read as rich text.
    QCOMPARE(ui->label_ProjectName->textFormat(), Qt::PlainText);
    QCOMPARE(ui->label_CurrentJob->textFormat(), Qt::PlainText);
    QVERIFY(window.jobs());
    QVERIFY(window.jobs()->isEmpty());
    QCOMPARE(window.size(), QSize(850, 415));

    // Building the window selected a page without a single message.
    QVERIFY(seam.messages.isEmpty());

    // The window cannot be resized.
    window.show();
    // qWaitForWindowExposed waits until the window is really on screen, so the resize below goes
    // through a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The equal minimum and maximum set by the form bound the resize, so the size stays 850 by
    // 415.
    window.resize(1000, 600);
    QCOMPARE(window.size(), QSize(850, 415));
    QVERIFY(seam.messages.isEmpty());
}

// The wait is a static setting of MainWindow that the constructor honours.
void TestMainWindow::startupWaitIsShortenedAndMonotonic()
{
    TemporaryHome home;
    MainWindow::setStartupWait(300);
    QElapsedTimer clock;
    clock.start();
    {
        MainWindow window;
        // With a 300 ms wait, building the window must take at least that long.
        QVERIFY(clock.elapsed() >= 300);
    }
    // Restores the 0 wait the other tests rely on, as set in initTestCase.
    MainWindow::setStartupWait(0);
    clock.restart();
    {
        MainWindow window;
        // With a wait of 0, the 1000 ms limit sits below the 1200 ms default checked in
        // initTestCase, so using the default instead of the setting would fail here.
        QVERIFY(clock.elapsed() < 1000);
    }
}

// The program's start, as main runs it, with a default project that cannot
// be read: the start-up's message comes once the splash screen has closed,
// over the shown window.
void TestMainWindow::startupMessageAfterSplash()
{
    TemporaryHome home;
    // Writes text that is not a project where a Home set-up keeps its projects, under the file
    // name lineEdit_IniFileName starts with. This makes the start-up fail to read its default
    // project.
    QDir().mkpath(home.path() + "/tallowmere/projects");
    QFile project(home.path() + "/tallowmere/projects/Tallowmere.xml");
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write("not a project");
    project.close();

    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    QList<bool> splashShown;
    QList<bool> parentShown;
    // The hook runs when the expected message appears. It notes whether any splash screen is still
    // visible and whether the box's parent window is. It then ends the event loop with code 0 from
    // a zero-time timer, so the hook itself returns first.
    seam.whileShown = [&](QMessageBox &box) {
        bool shown = false;
        // Once a visible splash screen is found, the remaining top-level widgets are not checked.
        for (QWidget *widget : QApplication::topLevelWidgets())
            shown = shown || (qobject_cast<QSplashScreen *>(widget) && widget->isVisible());
        splashShown << shown;
        parentShown << (box.parentWidget() && box.parentWidget()->isVisible());
        // (exit, not quit, which would first try to close the window)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    };
    // Ends the event loop should no message come.
    QTimer stop;
    // A 20-second guard exits with code 1 if no message ever comes. The test then fails on the
    // return value instead of hanging.
    stop.setSingleShot(true);
    connect(&stop, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    stop.start(20000);

    // runProgram runs the start as main does, event loop included. A result of 0 means the hook's
    // exit ended it.
    QCOMPARE(runProgram(), 0);

    // Exactly one message, naming the unreadable file, shown after the splash screen had gone and
    // over a visible window.
    QCOMPARE(seam.messages.size(), 1);
    QVERIFY(seam.messages.first().informativeText.contains(project.fileName()));
    QCOMPARE(splashShown, QList<bool>{false});
    QCOMPARE(parentShown, QList<bool>{true});
}

// Adds `count` rows to the jobs table through the window's own job creation.
// Until jobs can be created there, plain rows stand in for them.
void TestMainWindow::addRows(MainWindow &window, int count)
{
    // Uses the window's own addJob first. If that adds no row, a bare row is added with at least
    // one column, so setCurrentCell(row, 0) has a cell to select.
    QTableWidget *table = window.form()->tableWidget_Jobs;
    for (int i = 0; i < count; ++i) {
        const int before = table->rowCount();
        window.addJob();
        if (table->rowCount() == before) {
            // A table without columns has no cells, and selecting column 0 of a row would select
            // nothing.
            table->setColumnCount(qMax(1, table->columnCount()));
            table->setRowCount(before + 1);
        }
    }
}

// The two ways tabRules changes page: a click on the tab bar, or triggering the page's menu
// action.
enum Route { TabBar, TabAction };
// Declaring the enum as a metatype lets QTest store it in a data column.
Q_DECLARE_METATYPE(Route)

void TestMainWindow::tabRules_data()
{
    // Columns: job rows to add, the current row (-1 for none), route, target page, expected
    // informative text (empty when no message is expected) and the page that must end up shown.
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<Route>("route");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("shown");

    const QString noJob = "No job in the current project. Please, add a job.";
    const QString noRow = "Please, select a job before to navigate in tabs.";
    const char *routeNames[] = {"tab bar", "action"};
    // Each route and page is tried with three table states. Job Options (1) and Job Filters (2)
    // need rows and a current row; otherwise they are refused with a message and Main stays shown.
    // For example, "no current row, action, tab 2" expects the select-a-job text and page 0. Main
    // and Preferences open in each state.
    for (Route route : {TabBar, TabAction}) {
        for (int target = 0; target < 4; ++target) {
            const bool jobTab = target == 1 || target == 2;
            QTest::addRow("no rows, %s, tab %d", routeNames[route], target)
                << 0 << -1 << route << target << (jobTab ? noJob : QString()) << (jobTab ? 0 : target);
            QTest::addRow("no current row, %s, tab %d", routeNames[route], target)
                << 2 << -1 << route << target << (jobTab ? noRow : QString()) << (jobTab ? 0 : target);
            QTest::addRow("current row, %s, tab %d", routeNames[route], target)
                << 2 << 1 << route << target << QString() << target;
        }
    }
}

void TestMainWindow::tabRules()
{
    QFETCH(int, rows);
    QFETCH(int, currentRow);
    QFETCH(Route, route);
    QFETCH(int, target);
    QFETCH(QString, message);
    QFETCH(int, shown);

    TemporaryHome home;
    // The window starts with an empty jobs table here. The rows come from addRows, which gives the
    // "no rows" case when rows is 0.
    writeEmptyDefaultProject(home.path());
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    Ui_MainWindowClass *ui = window.form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    addRows(window, rows);
    // Setting an invalid index clears the current cell, giving the "no current row" case even
    // after rows exist.
    if (currentRow < 0)
        ui->tableWidget_Jobs->setCurrentIndex(QModelIndex());
    else
        ui->tableWidget_Jobs->setCurrentCell(currentRow, 0);
    // Start from Preferences when Main is the target, so that there is a change.
    if (target == 0)
        window.setCurrentTab(3);
    // Messages from building the window and from the page preparation are dropped, so only the
    // message from the change under test is counted.
    seam.messages.clear();

    // A refused page is never painted, not even behind its message, whose
    // event loop paints whatever the window shows.
    struct PaintCounter : QObject
    {
        // Counts paint events that reach the watched page.
        int paints = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            // The comparison adds 0 or 1. Returning false lets the page still handle each event.
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } refusedPage;
    // The filter is installed on the target page before the change is tried, so any paint of a
    // refused page would be counted.
    ui->tabWidget_Main->widget(target)->installEventFilter(&refusedPage);
    int tabAtMessage = -1;
    // Mimics a real box's event loop: pending paints and page changes are delivered before the
    // shown page is read. That page must still be Main while the message is up.
    seam.whileShown = [&](QMessageBox &) {
        QCoreApplication::processEvents();
        tabAtMessage = ui->tabWidget_Main->currentIndex();
    };

    if (route == TabBar) {
        QTabBar *bar = ui->tabWidget_Main->tabBar();
        // A click at the tab's centre goes through the tab bar's own click handling, unlike a
        // direct setCurrentIndex.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
    } else {
        // Indexed by page number: 0 Main, 1 Job Options, 2 Job Filters, 3 Preferences.
        QAction *actions[] = {ui->action_Main, ui->action_Job_Options, ui->action_JobFilters, ui->action_Preferences};
        actions[target]->trigger();
    }

    QCOMPARE(ui->tabWidget_Main->currentIndex(), shown);
    QCOMPARE(window.currentTab(), shown);
    if (message.isEmpty()) {
        QCOMPARE(seam.messages.size(), 0);
    } else {
        // A refusal shows exactly one notice with an OK button as both the only button and the
        // default.
        QCOMPARE(seam.messages.size(), 1);
        QCOMPARE(seam.messages.first().informativeText, message);
        QCOMPARE(seam.messages.first().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(seam.messages.first().defaultButton, QMessageBox::Ok);
        QCOMPARE(tabAtMessage, 0);
        QCOMPARE(refusedPage.paints, 0);
    }
    // The copy box minimum stays 1 whatever happened. When a page other than Main is shown, the
    // maximum is the number of rows, with 1 as a floor. For example, "no rows, tab bar, tab 3"
    // expects 1, and "current row, action, tab 1" expects 2.
    QCOMPARE(ui->spinBox_CopyBox->minimum(), 1);
    if (shown != 0)
        QCOMPARE(ui->spinBox_CopyBox->maximum(), qMax(1, rows));
}

// Entering a tab without jobs must not let the copy box reach job 0 once
// jobs exist.
void TestMainWindow::copyBoxKeepsFirstJob()
{
    TemporaryHome home;
    writeEmptyDefaultProject(home.path());
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    Ui_MainWindowClass *ui = window.form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QTabBar *bar = ui->tabWidget_Main->tabBar();
    // Preferences opens with no jobs, and the minimum must already be 1 at that point.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(3).center());
    QCOMPARE(ui->tabWidget_Main->currentIndex(), 3);
    QCOMPARE(ui->spinBox_CopyBox->minimum(), 1);

    // With three rows and the first selected, Job Filters opens and the copy box spans jobs 1 to
    // 3.
    addRows(window, 3);
    ui->tableWidget_Jobs->setCurrentCell(0, 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(ui->tabWidget_Main->currentIndex(), 2);
    QCOMPARE(ui->spinBox_CopyBox->minimum(), 1);
    QCOMPARE(ui->spinBox_CopyBox->maximum(), 3);
    // QSpinBox clamps a value below its minimum, so asking for 0 leaves 1.
    ui->spinBox_CopyBox->setValue(0);
    QCOMPARE(ui->spinBox_CopyBox->value(), 1);
}

// A refused change through a tab action used to leave the refused tab
// recorded as the current one; the next change through the tab bar then
// treated the Main tab as the tab being left. The record must follow the
// tab shown.
void TestMainWindow::staleTabRecord()
{
    TemporaryHome home;
    writeEmptyDefaultProject(home.path());
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    Ui_MainWindowClass *ui = window.form();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // With no rows the Job Options action is refused with one message, and both the shown page and
    // the record stay on Main.
    ui->action_Job_Options->trigger();
    QCOMPARE(seam.messages.size(), 1);
    QCOMPARE(ui->tabWidget_Main->currentIndex(), 0);
    QCOMPARE(window.currentTab(), 0);

    // With one row but none current, Job Filters is refused too, giving a second message.
    addRows(window, 1);
    ui->tableWidget_Jobs->setCurrentIndex(QModelIndex());
    ui->action_JobFilters->trigger();
    QCOMPARE(seam.messages.size(), 2);
    QCOMPARE(window.currentTab(), 0);

    // With a row chosen, the tab bar leads to Job Filters from Main.
    ui->tableWidget_Jobs->setCurrentCell(0, 0);
    // After the two refusals, a tab-bar click with row 0 selected opens Job Filters. Index and
    // record both become 2, and no new message appears.
    QTabBar *bar = ui->tabWidget_Main->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(ui->tabWidget_Main->currentIndex(), 2);
    QCOMPARE(window.currentTab(), 2);
    QCOMPARE(seam.messages.size(), 2);
}

// No seam is installed, so showMessage runs a real QMessageBox with its own modal loop. A timer
// finds the box, reads it and answers it.
void TestMainWindow::showMessageRealBox()
{
    TemporaryHome home;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QString text, informative;
    Qt::WindowModality modality = Qt::NonModal;
    QMessageBox::Icon icon = QMessageBox::Warning;
    QImage picture;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::StandardButtons buttons;
    QString title = "unset";
    bool seen = false;
    // showMessage blocks inside the box's event loop, and the timer's slot runs within that loop.
    // Polling every 20 ms finds the box once it is visible.
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, &window, [&] {
        QMessageBox *box = window.findChild<QMessageBox *>();
        // seen makes the slot act once. The timer can fire again between the click and showMessage
        // returning.
        if (!box || !box->isVisible() || seen)
            return;
        seen = true;
        text = box->text();
        informative = box->informativeText();
        modality = box->windowModality();
        icon = box->icon();
        picture = box->iconPixmap().toImage();
        defaultButton = box->standardButton(box->defaultButton());
        buttons = box->standardButtons();
        title = box->windowTitle();
        // No is clicked rather than the default Yes, so the returned answer shows that the click
        // was what ended the box.
        box->button(QMessageBox::No)->click();
    });
    poll.start();
    // Returns only after the box has been answered.
    const int answer = window.showMessage("Do you want to stop?", QMessageBox::Yes | QMessageBox::No,
                                          QMessageBox::Yes);
    poll.stop();

    QVERIFY(seen);
    QCOMPARE(answer, int(QMessageBox::No));
    QCOMPARE(text, QStringLiteral("Tallowmere"));
    QCOMPARE(informative, QStringLiteral("Do you want to stop?"));
    QCOMPARE(modality, Qt::WindowModal);
    QCOMPARE(icon, QMessageBox::NoIcon);
    // The box's pixmap must equal the resource image, compared as QImages pixel by pixel.
    QCOMPARE(picture, QPixmap(":/images/tallowmere.jpg").toImage());
    QCOMPARE(defaultButton, QMessageBox::Yes);
    QCOMPARE(buttons, QMessageBox::Yes | QMessageBox::No);
    // Titled with the program's name, not the executable's.
    QCOMPARE(title, QStringLiteral("Tallowmere"));
}

// Buttons, default and answer are stored as ints so a single column type fits each combination.
void TestMainWindow::showMessageThroughSeam_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("answer");
    QTest::newRow("notice") << int(QMessageBox::Ok) << int(QMessageBox::Ok) << int(QMessageBox::Ok);
    QTest::newRow("yes/no answered no") << int(QMessageBox::Yes | QMessageBox::No) << int(QMessageBox::Yes)
                                        << int(QMessageBox::No);
    QTest::newRow("save/discard/cancel answered cancel")
        << int(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel) << int(QMessageBox::Save)
        << int(QMessageBox::Cancel);
}

void TestMainWindow::showMessageThroughSeam()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, answer);
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    // In two rows the scripted answer differs from the default, so the result proves the seam's
    // answer is what showMessage returns.
    seam.answers << answer;
    const int result = window.showMessage("A question.", QMessageBox::StandardButtons(buttons),
                                          QMessageBox::StandardButton(defaultButton));
    QCOMPARE(result, answer);
    QCOMPARE(seam.messages.size(), 1);
    const ScriptedSeam::Message &m = seam.messages.first();
    QCOMPARE(m.text, QStringLiteral("Tallowmere"));
    QCOMPARE(m.informativeText, QStringLiteral("A question."));
    QCOMPARE(int(m.buttons), buttons);
    QCOMPARE(int(m.defaultButton), defaultButton);
    QCOMPARE(m.modality, Qt::WindowModal);
    QVERIFY(m.hasPicture);
}

// Three routes to closing, each of which must deliver one close event and hide the window.
// ClosingWindow accepts without running MainWindow's own close handling.
void TestMainWindow::closeFromMenuAndButton()
{
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    ClosingWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Triggering the action runs its connections at once, so the count can be read right after.
    window.form()->action_Close->trigger();
    QCOMPARE(window.closeRequests, 1);
    QVERIFY(!window.isVisible());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A real mouse click on the Close button must reach the close handler.
    QTest::mouseClick(window.form()->pushButton_Close, Qt::LeftButton);
    QCOMPARE(window.closeRequests, 2);
    QVERIFY(!window.isVisible());

    // The keyboard shortcut of the menu entry.
    window.show();
    // A shortcut only fires in the active window, so the window is activated and waited for before
    // the key press.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ctrl+Q is action_Close's shortcut, as listed in shortcuts_data.
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(window.closeRequests, 3);
    QVERIFY(!window.isVisible());
}

void TestMainWindow::otherEventsAreIgnored()
{
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int tab = window.form()->tabWidget_Main->currentIndex();
    // QEvent::User is 1000, so these types are 1004 and 1100, outside the four custom events
    // checked below. Delivering them must leave the page and the visibility as they were.
    QCoreApplication::postEvent(&window, new QEvent(static_cast<QEvent::Type>(QEvent::User + 4)));
    QCoreApplication::postEvent(&window, new QEvent(static_cast<QEvent::Type>(QEvent::User + 100)));
    QCoreApplication::processEvents();
    QCOMPARE(window.form()->tabWidget_Main->currentIndex(), tab);
    QVERIFY(window.isVisible());
    // Pins the custom event numbers from customevents.h to 1000 to 1003, the range the posted
    // events above avoid.
    QCOMPARE(int(BackupEndEvent), 1000);
    QCOMPARE(int(BackupProgressEvent), 1001);
    QCOMPARE(int(StartupEvent), 1002);
    QCOMPARE(int(BackupStoppedEvent), 1003);
}

void TestMainWindow::changeEventsReachTheBaseClass()
{
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(baseClassActsOn(&window, QEvent::FontChange, QEvent::LayoutRequest));
    // A window of fixed size offers no grip to resize it.
    QVERIFY(!window.statusBar()->isSizeGripEnabled());
}

// Names are "tallowmereLog_", the date as yyyyMMdd, "_", the time as HHmmss, then the milliseconds
// with at least two digits, then ".log". For example, 7 ms gives "07", 45 gives "45" and 700 gives
// "700", so 70 ms and 700 ms differ in the number of digits: 8 against 9 after the underscore.
void TestMainWindow::logFileNames_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("name");
    const QDate day(2013, 3, 25);
    QTest::newRow("45 ms") << QDateTime(day, QTime(14, 3, 7, 45)) << "tallowmereLog_20130325_14030745.log";
    QTest::newRow("7 ms") << QDateTime(day, QTime(14, 3, 7, 7)) << "tallowmereLog_20130325_14030707.log";
    QTest::newRow("70 ms") << QDateTime(day, QTime(14, 3, 7, 70)) << "tallowmereLog_20130325_14030770.log";
    QTest::newRow("700 ms") << QDateTime(day, QTime(14, 3, 7, 700)) << "tallowmereLog_20130325_140307700.log";
    QTest::newRow("0 ms") << QDateTime(day, QTime(14, 3, 7, 0)) << "tallowmereLog_20130325_14030700.log";
    QTest::newRow("single digits everywhere") << QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 6))
                                              << "tallowmereLog_20240102_03040506.log";
    QTest::newRow("end of year") << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999))
                                 << "tallowmereLog_19991231_235959999.log";
}

void TestMainWindow::logFileNames()
{
    QFETCH(QDateTime, when);
    QFETCH(QString, name);
    QCOMPARE(Storage::logFileName(when), name);
    // logFilePath joins the folder and the name with one slash.
    QCOMPARE(Storage::logFilePath("/some/log", when), "/some/log/" + name);
}

void TestMainWindow::storageFoldersUnderHome()
{
    TemporaryHome home;
    QVERIFY(home.isValid());
    // false selects Home, as the comparison with the temporary home shows. The folder exists after
    // the first call.
    const QString log = Storage::logDirectory(false);
    QCOMPARE(log, home.path() + "/tallowmere/log");
    QVERIFY(QFileInfo(log).isDir());
    // A second call, with the folder already present, gives the same path.
    QCOMPARE(Storage::logDirectory(false), log);
    // Asking for the log folder makes only "log" under tallowmere; the projects folder is not made
    // until it is asked for.
    QCOMPARE(QDir(home.path() + "/tallowmere").entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"log"});

    const QString projects = Storage::projectDirectory(false);
    QCOMPARE(projects, home.path() + "/tallowmere/projects");
    QVERIFY(QFileInfo(projects).isDir());
    // No trailing slash, so callers can append "/name" directly.
    QVERIFY(!projects.endsWith('/'));

    // The logs name every backed-up path: their folder is private; one that
    // exists already keeps the mode its user gave it.
    const QFile::Permissions ownerGroupOther(0x7077);
    // The mask keeps QFile's owner, group and other bits and drops the user bits, which depend on
    // who runs the test. 0x7000 means owner read, write and execute only. Setting 0x7050 adds
    // group read and execute, and a later call must leave that mode as it is.
    QCOMPARE(QFileInfo(log).permissions() & ownerGroupOther, QFile::Permissions(0x7000));
    QVERIFY(QFile::setPermissions(log, QFile::Permissions(0x7050)));
    Storage::logDirectory(false);
    QCOMPARE(QFileInfo(log).permissions() & ownerGroupOther, QFile::Permissions(0x7050));
}

// When "tallowmere" cannot be made, the path stays where it belongs and the
// caller that opens a file there meets the failure: nothing moves into the
// home folder itself.
void TestMainWindow::storageHomeFailureKeepsPath()
{
    // A plain QTemporaryDir serves here, because storageDirectory takes the home path as an
    // argument.
    QTemporaryDir home;
    // A file named tallowmere occupies the folder's name, so the folder cannot be made.
    QFile blocker(home.path() + "/tallowmere");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The path under tallowmere is still returned for both kinds, and nothing is created directly
    // in the home folder.
    QCOMPARE(Storage::storageDirectory(false, "log", home.path(), "/unused"), home.path() + "/tallowmere/log");
    QCOMPARE(Storage::storageDirectory(false, "projects", home.path(), "/unused"),
             home.path() + "/tallowmere/projects");
    QVERIFY(!QFileInfo::exists(home.path() + "/log"));
    QVERIFY(!QFileInfo::exists(home.path() + "/projects"));
    QVERIFY(QFileInfo(home.path() + "/tallowmere").isFile());
}

void TestMainWindow::storageBundleChoice()
{
    QTemporaryDir home;
    QTemporaryDir bundle;
    // With true the folder is made in the bundle path itself, without a tallowmere level, and
    // nothing is created under home.
    QCOMPARE(Storage::storageDirectory(true, "log", home.path(), bundle.path()), bundle.path() + "/log");
    QVERIFY(QFileInfo(bundle.path() + "/log").isDir());
    QVERIFY(!QFileInfo::exists(home.path() + "/tallowmere"));
    // applicationDir points at the executable's folder.
    QCOMPARE(MainWindow::applicationDir().absolutePath(), QCoreApplication::applicationDirPath());

    // Through the window: a checked Bundle button, hidden or not, moves the
    // next path beside the executable.
    TemporaryHome tempHome;
    MainWindow window;
    const QString appDir = QCoreApplication::applicationDirPath();
    // The window makes appDir/projects. The test removes it afterwards only if it was absent
    // before, and rmdir removes only an empty folder.
    const bool hadProjects = QFileInfo::exists(appDir + "/projects");
    window.form()->radioButton_IniFileBundle->setChecked(true);
    // Only the project folder follows the Ini buttons; the log folder stays under Home.
    QCOMPARE(window.projectDirectory(), appDir + "/projects");
    QCOMPARE(window.logDirectory(), tempHome.path() + "/tallowmere/log");
    window.form()->radioButton_IniFileHome->setChecked(true);
    QCOMPARE(window.projectDirectory(), tempHome.path() + "/tallowmere/projects");
    if (!hadProjects)
        QDir(appDir).rmdir("projects");
}

void TestMainWindow::radioClickCreatesNothing()
{
    TemporaryHome home;
    ScriptedSeam seam;
    ScopedUiSeam guard(&seam);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The start-up has made the folders of the default project: start bare.
    QVERIFY(QDir(home.path() + "/tallowmere").removeRecursively());
    // Shows Preferences, which tabRules shows can be reached without a job, before the clicks.
    window.setCurrentTab(3);
    QTest::mouseClick(window.form()->radioButton_LogFileHome, Qt::LeftButton);
    QTest::mouseClick(window.form()->radioButton_IniFileHome, Qt::LeftButton);
    QVERIFY(window.form()->radioButton_LogFileHome->isChecked());
    // Clicking the Home buttons must not recreate the folders that were just removed, nor show a
    // message.
    QVERIFY(!QFileInfo::exists(home.path() + "/tallowmere"));
    QVERIFY(seam.messages.isEmpty());
}

void TestMainWindow::newLogFilePathFromWindow()
{
    TemporaryHome home;
    MainWindow window;
    // The two clock readings bracket the call, so the stamp in the name can be checked against
    // them.
    const QDateTime before = QDateTime::currentDateTime();
    const QString path = window.newLogFilePath();
    const QDateTime after = QDateTime::currentDateTime();
    const QFileInfo info(path);
    QCOMPARE(info.absolutePath(), home.path() + "/tallowmere/log");
    QVERIFY(QFileInfo(info.absolutePath()).isDir());
    // Only the name is produced: the folder exists but the file does not.
    QVERIFY(!info.exists());
    // Groups: date, HHmmss, then two or three millisecond digits. The greedy six-digit group takes
    // the first six digits, so the rest are 2 or 3 digits, as in logFileNames.
    const QRegularExpression pattern("^tallowmereLog_(\\d{8})_(\\d{6})(\\d{2,3})\\.log$");
    const QRegularExpressionMatch match = pattern.match(info.fileName());
    QVERIFY2(match.hasMatch(), qPrintable(info.fileName()));
    // Rebuilds the moment from the name. For example, "14030745" gives 14:03:07 plus 45 ms.
    const QDateTime stamp(QDate::fromString(match.captured(1), "yyyyMMdd"),
                          QTime::fromString(match.captured(2), "HHmmss").addMSecs(match.captured(3).toInt()));
    // The stamp must fall between the two readings, with one millisecond allowed below the first.
    QVERIFY(stamp >= before.addMSecs(-1) && stamp <= after);
}

// QTEST_MAIN gives the test a main that creates the application object and runs this class. The
// moc include supplies the meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
