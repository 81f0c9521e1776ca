#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPixmap>
#include <QThread>
#include <QTimerEvent>
#include <QTranslator>

#include "altkeys.h"
#include "cglobalparams.h"
#include "cjob.h"
#include "cjobstatic.h"
#include "clogfile.h"
#include "customevents.h"
#include "defaultprojectname.h"
#include "fittedtexts.h"
#include "messagewidth.h"
#include "pathprobe.h"
#include "pathform.h"
#include "rowsinview.h"
#include "uiseam.h"
#include "wheelfocus.h"

int MainWindow::s_startupWait = 1200;

void MainWindow::setStartupWait(int milliseconds)
{
    s_startupWait = qMax(0, milliseconds);
}

int MainWindow::startupWait()
{
    return s_startupWait;
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    ui = std::make_unique<Ui_MainWindowClass>();
    ui->setupUi(this);

    m_pixmap = QPixmap(QStringLiteral(":/images/tallowmere.jpg"));

#ifndef Q_OS_MACOS
    // Storing beside the executable and the Console viewer are macOS
    // choices; elsewhere only Home is offered, and a preferences file that
    // asks for Bundle is read as Home.
    ui->radioButton_IniFileBundle->setChecked(false);
    ui->radioButton_IniFileHome->setChecked(true);
    ui->radioButton_LogFileBundle->setChecked(false);
    ui->radioButton_LogFileHome->setChecked(true);
    ui->radioButton_IniFileBundle->setEnabled(false);
    ui->radioButton_LogFileBundle->setEnabled(false);
    ui->radioButton_IniFileBundle->hide();
    ui->radioButton_LogFileBundle->hide();
    ui->pushButton_EditLog_Console->setEnabled(false);
    ui->pushButton_EditLog_Console->hide();
#endif

    m_jobs = std::make_unique<QVector<CJob *>>();
    m_probe = std::make_unique<PathProbe>();

    m_jobStatic = std::make_unique<CJobStatic>();
    m_process = nullptr;
    m_logFile = std::make_unique<CLogFile>();

    m_translator = std::make_unique<QTranslator>();
    m_qtTranslator = std::make_unique<QTranslator>();

    setupJobsTable();
    setCurrentTab(MainTab);

    // Set once here: a later language change does not set them again.
    const struct { QAction *action; const char *key; } shortcuts[] = {
        {ui->action_Preferences, QT_TR_NOOP("Ctrl+,")},
        {ui->action_New_Project, QT_TR_NOOP("Ctrl+N")},
        {ui->action_Open_Project, QT_TR_NOOP("Ctrl+O")},
        {ui->action_Save_Project, QT_TR_NOOP("Ctrl+S")},
        {ui->action_Save_Project_as, QT_TR_NOOP("Ctrl+alt+S")},
        {ui->action_Exec_Project, QT_TR_NOOP("Ctrl+E")},
        {ui->action_Close, QT_TR_NOOP("Ctrl+Q")},
        {ui->action_New_Job, QT_TR_NOOP("alt+J")},
        {ui->action_Delete_Job, QT_TR_NOOP("alt+D")},
        {ui->action_Delete_All, QT_TR_NOOP("Ctrl+alt+D")},
        {ui->action_What, QT_TR_NOOP("Shift+Home")},
        {ui->action_Where, QT_TR_NOOP("Shift+End")},
        {ui->action_JobUp, QT_TR_NOOP("Shift+Up")},
        {ui->action_JobDown, QT_TR_NOOP("Shift+Down")},
        {ui->action_Main, QT_TR_NOOP("Ctrl+alt+M")},
        {ui->action_Job_Options, QT_TR_NOOP("Ctrl+alt+O")},
        {ui->action_JobFilters, QT_TR_NOOP("Ctrl+alt+F")},
    };
    for (const auto &s : shortcuts)
        s.action->setShortcut(QKeySequence(tr(s.key)));

    // The default project is a file in the projects folder: its field takes
    // a bare file name only.
    m_projectNameValidator = new DefaultProjectNameValidator(ui->lineEdit_IniFileName->text(),
                                                             ui->lineEdit_IniFileName);
    ui->lineEdit_IniFileName->setValidator(m_projectNameValidator);

    ui->spinBox_CopyBox->setMinimum(1);
    for (QWidget *box : std::initializer_list<QWidget *>{ui->spinBox_DeltaSecond, ui->spinBox_CopyBox,
                                                         ui->spinBox_Priority})
        WheelFocus::takeWheelOnlyWithFocus(box);
    AltKeys::keepOutOfTextInput(this);
    // The labels that show paths, names, states and job numbers are set by
    // the program, not by the form.
    FittedTexts::keepFitted(ui->centralWidget_Main,
                            {QStringLiteral("label_ProjectName"), QStringLiteral("label_CurrentJob"),
                             QStringLiteral("labelWhatDir"), QStringLiteral("labelWhereDir"),
                             QStringLiteral("labelWhatDirFilter"), QStringLiteral("labelWhereDirFilter"),
                             QStringLiteral("labelJobNumber"), QStringLiteral("labelJobNumberFilter")});

    ui->progressBar_Project->hide();
    ui->progressBar_Project->setRange(0, 100);
    ui->label_CurrentJob->hide();

    // Both labels show paths and file names, never markup.
    ui->label_ProjectName->setTextFormat(Qt::PlainText);
    ui->label_CurrentJob->setTextFormat(Qt::PlainText);

    m_timerId = startTimer(400);

    // Keep the splash screen up for a moment. The deadline is measured on
    // a monotonic clock, so the wait always ends, midnight or not. Events
    // are not processed meanwhile.
    QElapsedTimer wait;
    wait.start();
    while (!wait.hasExpired(s_startupWait))
        QThread::msleep(quint32(qBound(qint64(1), s_startupWait - wait.elapsed(), qint64(20))));

    QCoreApplication::postEvent(this, new QEvent(StartupEvent));
}

MainWindow::~MainWindow()
{
    killTimer(m_timerId);
    // Never let a running worker thread be destroyed with the window.
    stopRunningWorker();
    m_rowsInView.reset();
    // The rows let go of their widgets first; the jobs then take them along.
    ui->tableWidget_Jobs->setRowCount(0);
    qDeleteAll(*m_jobs);
    m_jobs->clear();
    ui.reset();
}

int MainWindow::showMessage(const QString &text, QMessageBox::StandardButtons buttons,
                            QMessageBox::StandardButton defaultButton, QPointer<QMessageBox> *openBox)
{
    QMessageBox box(this);
    if (openBox)
        *openBox = &box;
    box.setWindowTitle(cglobalparams::getAppName());
    box.setText(QStringLiteral("Tallowmere"));
    box.setInformativeText(text);
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    // The toolkit's Save has no mnemonic, unlike its Yes and No.
    if (QAbstractButton *save = box.button(QMessageBox::Save))
        save->setText(tr("&Save"));
    box.setWindowModality(Qt::WindowModal);
    box.setIconPixmap(m_pixmap);
    MessageWidth::widenForText(box);
    return UiSeam::current()->execMessageBox(box);
}

bool MainWindow::acceptChosenPath(const QString &path)
{
    if (!PathForm::hasControlCharacter(path))
        return true;
    showMessage(tr("This name holds a control character, which Tallowmere cannot store:\n%1\n"
                   "Please, rename it or choose another one.")
                    .arg(PathForm::visible(path)),
                QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

int MainWindow::setCurrentTab(int index)
{
    // Leaving Job Options by any route (a Tab or Job menu action, a
    // shortcut, an operation that goes to the Main tab first) keeps what
    // the user set there: the shown options go into their job first.
    if (ui->tabWidget_Main->currentIndex() == OptionsTab && index != OptionsTab)
        storeJobOptions();
    m_currentTab = index;
    ui->tabWidget_Main->setCurrentIndex(index);
    checkReadiness();
    return m_currentTab;
}

void MainWindow::on_tabWidget_Main_currentChanged(int index)
{
    const int rows = ui->tableWidget_Jobs->rowCount();
    const bool hasCurrentRow = ui->tableWidget_Jobs->currentRow() >= 0;

    if (index == MainTab && (rows == 0 || !hasCurrentRow)) {
        // The Main tab is shown and nothing is stored. Record it, so that a
        // later change through the tab bar does not store widgets that no
        // longer show the current job.
        m_currentTab = MainTab;
        return;
    }
    if (index == OptionsTab || index == FiltersTab) {
        if (rows == 0 || !hasCurrentRow) {
            // Back to Main before the message, whose event loop would
            // otherwise paint the refused page behind it.
            ui->tabWidget_Main->setCurrentIndex(MainTab);
            m_currentTab = MainTab;
            showMessage(rows == 0 ? tr("No job in the current project. Please, add a job.")
                                  : tr("Please, select a job before to navigate in tabs."),
                        QMessageBox::Ok, QMessageBox::Ok);
            return;
        }
    }

    // Job numbers start at 1: with no rows the maximum must not drag the
    // minimum down to 0, or a later copy could name a job that is not there.
    ui->spinBox_CopyBox->setRange(1, qMax(1, rows));

    const int left = m_currentTab;
    switch (index) {
    case MainTab:
        if (left == OptionsTab)
            storeJobOptions();
        else if (left == FiltersTab)
            storeFilterLists();
        break;
    case OptionsTab:
        showJobOptions();
        if (left == FiltersTab)
            storeFilterLists();
        break;
    case FiltersTab:
        showJobFilters();
        if (left == OptionsTab)
            storeJobOptions();
        break;
    case PreferencesTab:
        if (rows > 0) {
            if (left == OptionsTab)
                storeJobOptions();
            else if (left == FiltersTab)
                storeFilterLists();
        }
        break;
    default:
        break;
    }

    m_currentTab = index;
    checkReadiness();
}

void MainWindow::on_action_Main_triggered()
{
    setCurrentTab(MainTab);
    checkReadiness();
}

void MainWindow::on_action_Job_Options_triggered()
{
    setCurrentTab(OptionsTab);
    checkReadiness();
}

void MainWindow::on_action_JobFilters_triggered()
{
    setCurrentTab(FiltersTab);
    checkReadiness();
}

void MainWindow::on_action_Preferences_triggered()
{
    setCurrentTab(PreferencesTab);
    checkReadiness();
}

void MainWindow::on_action_Close_triggered()
{
    close();
}

void MainWindow::on_pushButton_Close_clicked()
{
    close();
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    // The tick never waits: it shows the answers that have come.
    if (event->timerId() == m_timerId)
        refreshReadiness(ReadinessWait::None);
    else
        QMainWindow::timerEvent(event);
}

void MainWindow::customEvent(QEvent *event)
{
    switch (static_cast<int>(event->type())) {
    case BackupEndEvent:
        handleBackupEnd(false);
        break;
    case BackupStoppedEvent:
        handleBackupEnd(true);
        break;
    case BackupProgressEvent:
        handleBackupProgress();
        break;
    case StartupEvent:
        handleStartup();
        break;
    default:
        break;
    }
}

void MainWindow::hideEvent(QHideEvent *)
{
}
