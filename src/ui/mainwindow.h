#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

#include "preferencesmerge.h"

class QCloseEvent;
class QEvent;
class QFileInfo;
class QHideEvent;
class QTableWidgetItem;
class QTimerEvent;
class QTranslator;
class QListWidget;

class CJob;
class CJobStatic;
class CLogFile;
class CProcess;
class DefaultProjectNameValidator;
class PathProbe;
class RowsInView;

class Ui_MainWindowClass;

// The main window. It owns the form and every slot; the logic of each
// feature lives in its own file:
//   mainwindow.cpp           frame: construction, tabs, messages, events
//   mainwindow_storage.cpp   project and log folders, log file names
//   mainwindow_jobs.cpp      jobs table
//   mainwindow_run.cpp       running and following a backup
//   mainwindow_project.cpp   project handling, start-up and closing
//   mainwindow_options.cpp   Job Options tab
//   mainwindow_filters.cpp   Job Filters tab
//   mainwindow_prefs.cpp     preferences
//   mainwindow_log.cpp       log viewer and log files
//   mainwindow_language.cpp  language switching
//   mainwindow_about.cpp     About and Help
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Tabs of tabWidget_Main, by index.
    enum Tab { MainTab = 0, OptionsTab = 1, FiltersTab = 2, PreferencesTab = 3 };

    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The end the program takes on SIGTERM, SIGINT or SIGHUP (a logout, a
    // service stop): a run going on is stopped as the Stop button does and
    // waited for (it writes its end lines), the preferences are saved, and
    // the event loops end. Nothing waits on a question, and a question
    // that is open gets no answer: an unsaved project stays unsaved.
    void endOnSignal();

    // The one routine that shows a message or asks a question: a
    // window-modal box with the program's name as its main text and
    // `text` below it. Returns the QMessageBox::StandardButton pressed.
    // While the box is open, `openBox` (when given) points at it, so that
    // an event can close a question it has made pointless.
    int showMessage(const QString &text,
                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                    QMessageBox::StandardButton defaultButton = QMessageBox::Ok,
                    QPointer<QMessageBox> *openBox = nullptr);

    // A path or name taken from a chooser is kept only when the project and
    // preferences files can store it: one holding a control character is
    // refused with a message, and false is returned.
    bool acceptChosenPath(const QString &path);

    // Switches tabs from code. Options shown on the Job Options tab are
    // stored when it is left; `index` is recorded before the switch, so the
    // tab-change handler stores nothing more.
    int setCurrentTab(int index);

    // Storage folders (mainwindow_storage.cpp). Asking for a folder creates it.
    static QDir applicationDir();
    QString projectDirectory();
    QString logDirectory();
    QString newLogFilePath();

    // Length of the start-up wait of the constructor, in milliseconds
    // (1200 by default). Tests shorten it before building a window.
    static void setStartupWait(int milliseconds);
    static int startupWait();

    // Read access for the features and for tests.
    Ui_MainWindowClass *form() const { return ui.get(); }
    int currentTab() const { return m_currentTab; }
    QVector<CJob *> *jobs() const { return m_jobs.get(); }
    CLogFile *runLog() const { return m_logFile.get(); }

public slots:
    // Frame.
    void on_action_Close_triggered();
    void on_pushButton_Close_clicked();
    void on_action_Main_triggered();
    void on_action_Job_Options_triggered();
    void on_action_JobFilters_triggered();
    void on_action_Preferences_triggered();
    void on_tabWidget_Main_currentChanged(int index);

    // Jobs table (mainwindow_jobs.cpp).
    void on_action_New_Job_triggered();
    void on_action_Delete_Job_triggered();
    void on_action_Delete_All_triggered();
    void on_action_What_triggered();
    void on_action_Where_triggered();
    void on_action_Swap_current_triggered();
    void on_action_Swap_all_triggered();
    void on_action_JobUp_triggered();
    void on_action_JobDown_triggered();
    void on_pushButton_NewJob_clicked();
    void on_pushButton_DeleteJob_clicked();
    void on_pushButton_JobUp_clicked();
    void on_pushButton_JobDown_clicked();
    void on_pushButton_What_clicked();
    void on_pushButton_Swap_clicked();
    void on_pushButton_Where_clicked();
    void on_tableWidget_Jobs_cellClicked(int row, int column);
    void on_tableWidget_Jobs_cellDoubleClicked(int row, int column);
    void on_tableWidget_Jobs_itemSelectionChanged();
    void typeSynchroChanged(int index);

    // Storage folders (mainwindow_storage.cpp).
    void on_radioButton_IniFileBundle_clicked();
    void on_radioButton_IniFileHome_clicked();
    void on_radioButton_LogFileBundle_clicked();
    void on_radioButton_LogFileHome_clicked();

    // Running a backup (mainwindow_run.cpp).
    void on_action_Exec_Project_triggered();
    void on_pushButton_ProjectExec_clicked();

    // Project handling (mainwindow_project.cpp).
    void on_action_New_Project_triggered();
    void on_action_Open_Project_triggered();
    void on_action_Save_Project_triggered();
    void on_action_Save_Project_as_triggered();
    void on_action_Recent0_triggered();
    void on_action_Recent1_triggered();
    void on_action_Recent2_triggered();
    void on_action_Recent3_triggered();
    void on_action_Recent4_triggered();
    void on_pushButton_OpenProject_clicked();
    void on_pushButton_ProjectSave_clicked();

    // Job Options tab (mainwindow_options.cpp).
    void on_checkBox_DeleteFiles_clicked();
    void on_pushButton_ChangeJobUpOptions_clicked();
    void on_pushButton_ChangeJobDownOptions_clicked();

    // Job Filters tab (mainwindow_filters.cpp).
    void on_pushButton_FilterToUserList_clicked();
    void on_pushButton_FilterFromUserList_clicked();
    void on_pushButton_UserFilterListDelete_clicked();
    void on_pushButton_FilterHelp_clicked();
    void on_pushButton_FilterDefaultList_clicked();
    void on_pushButton_FilterToDirList_clicked();
    void on_pushButton_FilterToFileList_clicked();
    void on_pushButton_DirExcludeDelete_clicked();
    void on_pushButton_FilesExcludeDelete_clicked();
    void on_pushButton_DirExcludeChoose_clicked();
    void on_pushButton_FilesExcludeChoose_clicked();
    void on_pushButton_FilterEditChoose_clicked();
    void on_pushButton_CopyJobFilter_clicked();
    void on_pushButton_ChangeJobUpFilters_clicked();
    void on_pushButton_ChangeJobDownFilters_clicked();

    // Log viewer and log files (mainwindow_log.cpp).
    void on_action_LogFile0_triggered();
    void on_action_LogFile1_triggered();
    void on_action_LogFile2_triggered();
    void on_action_LogFile3_triggered();
    void on_action_LogFile4_triggered();
    void on_pushButton_EditLog_clicked();
    void on_pushButton_EditLog_Console_clicked();
    void on_pushButton_ClearLogFiles_clicked();

    // Languages (mainwindow_language.cpp).
    void on_action_Czech_triggered();
    void on_action_English_triggered();
    void on_action_French_triggered();

    // About and Help (mainwindow_about.cpp).
    void on_action_About_triggered();
    void on_action_Help_triggered();

public:
    // Jobs table (mainwindow_jobs.cpp).
    void setupJobsTable();
    void adjustStateColumnWidth();
    // Writes every job's State label from the last answers of the looks at
    // its What and Where, which run on helper threads; the window never
    // looks itself. The rows in view are looked at again, the other jobs'
    // paths only when never looked at, and those are waited for a moment.
    void checkReadiness();
    // Which jobs a readiness check looks at, and how long it waits.
    enum class ReadinessWait {
        None,            // the 400 ms tick: the rows in view, the last answers
        ForNewPaths,     // every job, a moment for paths never answered yet
        ForFreshAnswers  // every job, a look made now at the paths of the jobs a run would run
    };
    void refreshReadiness(ReadinessWait wait);
    // Whether the last look at `path` found it; a path never looked at is
    // looked at, and waited for a moment. The window never looks itself.
    bool isPathKnownPresent(const QString &path) const;
    // Places a job's widgets in row `row` of the table (the rows in view
    // and the current row carry them, RowsInView).
    void placeJobInRow(int row, CJob *job);
    void selectJobRow(int row);
    void moveJobUp();
    void moveJobDown();
    void setCurrentJobType(int type);
    void chooseWhatDirectory();
    void chooseWhereDirectory();
    void addJob();
    void deleteCurrentJob();

    // Running a backup (mainwindow_run.cpp).
    bool hasCheckedJob();
    bool checkedJobsReady();
    void showProgress(int percent, const QString &text);
    void handleBackupProgress();
    void handleBackupEnd(bool stopped);
    // The end message, the run controls and the log viewer of a run's end,
    // put off while another dialog is open.
    void tellBackupEnd(bool stopped);
    // Asks a running worker to stop and returns at once: the status says
    // that the backup is stopping until the run's end arrives.
    void stopRun();
    // Asks a running worker to stop and waits for its thread to end (for
    // the window's destruction).
    void stopRunningWorker();

    // Project handling (mainwindow_project.cpp).
    void handleStartup();
    void openRecentProject(int index);
    // Reads a project file into the window; true when it was read. A file
    // that cannot be read changes nothing but tells the user.
    bool loadProject(QFileInfo *file);
    // Save: writes the jobs to the current project file, with the messages
    // of a failure, then refreshes the label and the recent menu; true when
    // the file was written.
    bool saveProjectFile();
    bool isProjectModified();
    void updateProjectLabel();
    void updateRecentProjectMenu();

    // Job Options tab (mainwindow_options.cpp).
    void storeJobOptions();
    void showJobOptions();
    void initNewJobOptions();
    void setDefaultOptionsForType(int type);
    void enableOptionsForType(int type);

    // Job Filters tab (mainwindow_filters.cpp).
    void showJobFilters();
    void storeFilterLists();
    void fillUserFilterList();
    bool listContains(const QString &text, QListWidget *list);

    // Preferences (mainwindow_prefs.cpp). The start-up applies the file;
    // closing writes it.
    bool savePreferences();
    bool loadPreferences();
    // The preferences as the window shows them now.
    PreferencesValues shownPreferences() const;
    // Records the preferences as shown once the file was read (the
    // start-up): a setting that differs at closing was changed here.
    void notePreferencesRead();
    // The preferences file: fixed at its first use (the start-up), so later
    // changes of the project location never move it.
    QString preferencesFilePath();

    // Log viewer and log files (mainwindow_log.cpp).
    void openRecentLog(int index);
    void updateRecentLogMenu();
    // At the end of a run: shows the run's log when the preferences ask for it.
    void openRunLogIfAsked();
    // Shows a log in the viewer, or says that it cannot be read.
    void showLogFile(const QString &path);
    // The absolute path of the log a run is writing; empty when no run is going.
    QString runningLogFile() const;

    // Languages (mainwindow_language.cpp).
    void retranslateDynamicTexts();
    // True while a run is going: the language cannot change then.
    bool isLanguageLocked() const;
    void installLanguage(const QString &programCatalogue, const QString &toolkitCatalogue);

    // About and Help (mainwindow_about.cpp).
    void showAboutDialog();

protected:
    void timerEvent(QTimerEvent *event) override;
    void customEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;  // mainwindow_project.cpp
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;      // mainwindow_language.cpp

private:
    // The window owns what it makes: the form, the two file names (none
    // before the start-up), the translators, the run log writer, the
    // snapshot holder, the picture and the job vector with its jobs. The
    // worker is a child object.
    std::unique_ptr<Ui_MainWindowClass> ui;
    std::unique_ptr<QFileInfo> m_projectFile;
    std::unique_ptr<QFileInfo> m_currentLogFile;
    CProcess *m_process = nullptr;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<QTranslator> m_qtTranslator;
    int m_timerId = 0;
    std::unique_ptr<CLogFile> m_logFile;
    std::unique_ptr<CJobStatic> m_jobStatic;
    QPixmap m_pixmap;
    QTableWidgetItem *m_headerItemYN = nullptr;
    QTableWidgetItem *m_headerItemType = nullptr;
    QTableWidgetItem *m_headerItemWhat = nullptr;
    QTableWidgetItem *m_headerItemWhere = nullptr;
    QTableWidgetItem *m_headerItemState = nullptr;
    QStringList m_recentFiles;
    QStringList m_recentLogFiles;
    int m_currentTab = 0;
    std::unique_ptr<QVector<CJob *>> m_jobs;
    std::unique_ptr<PathProbe> m_probe;
    // Gives the jobs table's rows in view their jobs' widgets.
    std::unique_ptr<RowsInView> m_rowsInView;
    // The jobs whose State was written before a first answer about one of
    // their paths came, with their rows: the tick writes them again until
    // the answers are there, in view or not.
    QVector<QPair<int, QPointer<CJob>>> m_jobsAwaitingAnswers;
    QString m_preferencesFile;
    // True while the project's file is one nobody chose to replace (a project
    // made with New, a default project that could not be read), until the
    // project is first written or another is loaded.
    bool m_newProjectUnsaved = false;
    // The digest of the project file's bytes as this window last read or
    // wrote them; empty while the project has neither loaded nor been
    // saved. A file whose bytes differ was changed by someone else.
    QByteArray m_projectDigest;
    // The preferences as shown once the start-up had read the file.
    std::optional<PreferencesValues> m_preferencesRead;
    // Keeps the default project field to a bare file name (owned by the field).
    DefaultProjectNameValidator *m_projectNameValidator = nullptr;
    // The question whether to stop the run, while it is open.
    QPointer<QMessageBox> m_stopQuestion;
    // True from a stop request until the run's end has been handled.
    bool m_stopping = false;
    // The jobs the Job Options and Job Filters widgets were last filled
    // from: their stores write into no other job.
    QPointer<CJob> m_optionsJob;
    QPointer<CJob> m_filtersJob;

    static int s_startupWait;

    friend class TestLogFiles;
    friend class TestProject;
    friend class TestPreferences;
};

#endif
