// Project handling, start-up and closing.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>

#include "cjob.h"
#include "cparameterxml.h"
#include "cprocess.h"
#include "cprojectfile.h"
#include "logfiles.h"
#include "jobstablerules.h"
#include "projectrules.h"
#include "rowsinview.h"
#include "uiseam.h"
#include "xmlfile.h"

namespace {

// Edits still shown on the Job Options tab reach the current job only when
// the tab is left through the tab bar. Operations that save or replace the
// project store them first; on any other tab the widgets may show another
// job and must not be stored.
void storeShownJobOptions(MainWindow *window)
{
    if (window->currentTab() == MainWindow::OptionsTab)
        window->storeJobOptions();
}

// The message followed by the reason, when there is one.
QString withReason(const QString &message, const QString &reason)
{
    return reason.isEmpty() ? message : message + QLatin1Char('\n') + reason;
}

// Writes the jobs to the file, or says that it could not and why. The digest
// of what was written goes into `digest`.
bool writeProject(MainWindow *window, QVector<CJob *> *jobs, QFileInfo *file, QByteArray *digest)
{
    CParameterXML writer;
    if (writer.saveProject(jobs, file)) {
        *digest = writer.digest();
        return true;
    }
    window->showMessage(withReason(MainWindow::tr("Unable to save the current project."),
                                   writer.errorString()),
                        QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

// True when the project may be written to `path`: a file already there is
// replaced only when the user says so.
bool mayReplace(MainWindow *window, const QString &path)
{
    if (!QFileInfo::exists(path))
        return true;
    return window->showMessage(MainWindow::tr("The file %1 already exists.\nDo you want to replace it ?")
                                   .arg(path),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// True when the current project may give way to another: one with unsaved
// changes is saved, dropped or kept as the user answers.
bool mayLeaveProject(MainWindow *window)
{
    if (!window->isProjectModified())
        return true;
    const int answer = window->showMessage(MainWindow::tr("Do you want to save the current project ?"),
                                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                           QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return window->saveProjectFile();
    return answer == QMessageBox::No;
}

} // namespace

void MainWindow::handleStartup()
{
    loadPreferences();
    notePreferencesRead();

    const QString name = ProjectRules::defaultProjectFileName(ui->lineEdit_IniFileName->text());
    const QString defaultProject = projectDirectory() + QLatin1Char('/') + name;
    m_projectFile = std::make_unique<QFileInfo>(defaultProject);
    m_currentLogFile = std::make_unique<QFileInfo>(logDirectory() + QStringLiteral("/null"));

    if (!QFile::exists(defaultProject)) {
        cprojectfile example(defaultProject);
    }

    // A default project that exists but cannot be read is still the user's
    // file: the first save asks before replacing it.
    if (!loadProject(m_projectFile.get()) && QFile::exists(defaultProject))
        m_newProjectUnsaved = true;

    updateProjectLabel();
    updateRecentProjectMenu();
    updateRecentLogMenu();
    checkReadiness();
}

// The preferences are applied once, at start-up: a project load leaves the
// language and every preference changed since as they are.
bool MainWindow::loadProject(QFileInfo *file)
{
    CParameterXML reader;
    if (!reader.readProject(m_jobs.get(), file)) {
        showMessage(withReason(tr("Unable to open the project file :\n") + file->absoluteFilePath(),
                               reader.errorString()),
                    QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    m_projectDigest = reader.digest();

    // The rows are made in one insertion and laid out once; the states are
    // written once, before any widget shows.
    checkReadiness();
    QTableWidget *table = ui->tableWidget_Jobs;
    table->setRowCount(0);
    table->setColumnWidth(4, JobsTableRules::stateColumnWidthAfterLoad(m_jobs->size(), table->columnWidth(4)));
    for (CJob *job : std::as_const(*m_jobs))
        connect(job, &CJob::typeChanged, this, &MainWindow::typeSynchroChanged, Qt::UniqueConnection);
    table->setRowCount(m_jobs->size());
    // Only the rows in view take their widgets.
    m_rowsInView->refresh();

    m_newProjectUnsaved = false;
    selectJobRow(0);
    fillUserFilterList();
    return true;
}

bool MainWindow::saveProjectFile()
{
    if (m_jobs->isEmpty()) {
        showMessage(tr("Unable to save an empty project."), QMessageBox::Ok, QMessageBox::Ok);
        return false;
    }
    // A project made with New has a name nobody chose, which another
    // project may already use.
    if (m_newProjectUnsaved && !mayReplace(this, m_projectFile->absoluteFilePath()))
        return false;
    // Another window (or program) may have written the file since this one
    // read it: its work is replaced only when the user says so.
    const QString path = m_projectFile->absoluteFilePath();
    if (!m_newProjectUnsaved && QFileInfo::exists(path) && fileDigest(path) != m_projectDigest
        && showMessage(tr("The file %1 has been changed since it was opened.\nDo you want to replace it ?")
                           .arg(path),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    const bool saved = writeProject(this, m_jobs.get(), m_projectFile.get(), &m_projectDigest);
    if (saved)
        m_newProjectUnsaved = false;
    // The label's update checks the jobs' readiness too.
    updateProjectLabel();
    updateRecentProjectMenu();
    return saved;
}

bool MainWindow::isProjectModified()
{
    // The saved file is read into plain values, never into jobs: a job
    // makes its row widgets, and making those of thousands of jobs only to
    // compare them would keep the user waiting for the question.
    QVector<JobValues> saved;
    QStringList savedFilters;
    CParameterXML reader;
    if (!m_projectFile || !reader.readValues(&saved, &savedFilters, m_projectFile.get()))
        return !m_jobs->isEmpty();
    if (savedFilters != CJob::m_userFilterList || saved.size() != m_jobs->size())
        return true;
    for (int i = 0; i < saved.size(); ++i) {
        if (!JobValues::sameForSaving(saved.at(i).shown(), m_jobs->at(i)->values()))
            return true;
    }
    return false;
}

void MainWindow::updateProjectLabel()
{
    // Before the start-up there is no project to name yet.
    if (m_projectFile)
        ui->label_ProjectName->setText(tr("Current project : ") + m_projectFile->fileName());
    checkReadiness();
}

void MainWindow::updateRecentProjectMenu()
{
    // Only a project that loaded, or that this window wrote, is a recent one.
    const QString current = m_projectFile && !m_projectDigest.isEmpty() ? m_projectFile->absoluteFilePath()
                                                                        : QString();
    m_recentFiles = ProjectRules::updatedRecentProjects(m_recentFiles, current);

    QAction *const actions[ProjectRules::MaxRecentProjects] = {
        ui->action_Recent0, ui->action_Recent1, ui->action_Recent2, ui->action_Recent3,
        ui->action_Recent4};
    for (int k = 0; k < ProjectRules::MaxRecentProjects; ++k) {
        if (k < m_recentFiles.size()) {
            // Same entry text as the recent logs: number, then file name.
            actions[k]->setText(recentLogMenuText(k, m_recentFiles.at(k)));
            actions[k]->setVisible(true);
        } else {
            actions[k]->setVisible(false);
        }
    }
}

void MainWindow::openRecentProject(int index)
{
    if (index < 0 || index >= m_recentFiles.size())
        return;
    // Saving rebuilds the recent list: take the entry first.
    const QString path = m_recentFiles.at(index);

    storeShownJobOptions(this);
    setCurrentTab(MainTab);

    // A project without jobs has nothing to save: the question is not asked.
    if (!m_jobs->isEmpty()) {
        const int answer = showMessage(tr("Do you want to save the current project ?"),
                                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes && !saveProjectFile())
            return;  // the project stays open; it could not be kept
    }

    if (QFileInfo::exists(path)) {
        QFileInfo file(path);
        if (loadProject(&file))
            m_projectFile->setFile(path);
    } else {
        showMessage(tr("Unable to open file:\n%1").arg(path), QMessageBox::Ok, QMessageBox::Ok);
    }

    updateProjectLabel();
    updateRecentProjectMenu();
    checkReadiness();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    storeShownJobOptions(this);
    setCurrentTab(MainTab);

    if (m_process && m_process->isRunning()) {
        // Once a stop is asked for, the status says that the run is stopping
        // and its end will come: the question is not asked again.
        if (!m_stopping) {
            // The end of the run closes the question (with Cancel).
            const int answer = showMessage(tr("Do you want to stop the backup of current project ?"),
                                           QMessageBox::Yes | QMessageBox::Cancel,
                                           QMessageBox::Cancel, &m_stopQuestion);
            if (answer == QMessageBox::Yes)
                stopRun();
        }
        event->ignore();
        return;
    }

    if (isProjectModified()) {
        const int answer = showMessage(tr("Do you want to save the current project before to close Tallowmere ?"),
                                       QMessageBox::Save | QMessageBox::No | QMessageBox::Cancel,
                                       QMessageBox::Cancel);
        if (answer == QMessageBox::Cancel) {
            event->ignore();
            return;
        }
        // A project that could not be saved is not closed: the user is told
        // why and may try again, or close without saving.
        if (answer == QMessageBox::Save && !saveProjectFile()) {
            event->ignore();
            return;
        }
    } else {
        const int answer = showMessage(tr("Do you want to close Tallowmere ?"),
                                       QMessageBox::Yes | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }

    savePreferences();
    event->accept();
}

void MainWindow::on_action_New_Project_triggered()
{
    setCurrentTab(MainTab);
    if (!mayLeaveProject(this))
        return;

    ui->tableWidget_Jobs->setRowCount(0);
    for (CJob *job : std::as_const(*m_jobs))
        job->deleteLater();
    m_jobs->clear();
    CJob::m_userFilterList.clear();

    m_projectFile->setFile(projectDirectory() + QStringLiteral("/NewTallowmere.xml"));
    m_newProjectUnsaved = true;
    m_projectDigest.clear();

    updateProjectLabel();
    checkReadiness();
}

void MainWindow::on_action_Open_Project_triggered()
{
    storeShownJobOptions(this);
    setCurrentTab(MainTab);
    on_pushButton_OpenProject_clicked();
    checkReadiness();
}

void MainWindow::on_pushButton_OpenProject_clicked()
{
    const QString answer = UiSeam::current()->getOpenFileName(
        this, tr("Open a project"), projectDirectory(), tr("Tallowmere file project Files (*.xml)"));
    if (!answer.isEmpty() && acceptChosenPath(answer) && mayLeaveProject(this)) {
        // Only a project that was read becomes the current one: the next
        // save must never write the old jobs over a file that failed to load.
        QFileInfo chosen(answer);
        if (loadProject(&chosen))
            m_projectFile->setFile(answer);
    }
    updateProjectLabel();
    updateRecentProjectMenu();
    checkReadiness();
}

void MainWindow::on_action_Save_Project_triggered()
{
    storeShownJobOptions(this);
    saveProjectFile();
}

void MainWindow::on_action_Save_Project_as_triggered()
{
    storeShownJobOptions(this);
    setCurrentTab(MainTab);
    on_pushButton_ProjectSave_clicked();
    checkReadiness();
}

void MainWindow::on_pushButton_ProjectSave_clicked()
{
    if (m_jobs->isEmpty()) {
        showMessage(tr("Unable to save an empty project."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QString answer = UiSeam::current()->getSaveFileName(
        this, tr("Save a project"), m_projectFile->absoluteFilePath(),
        tr("Tallowmere file project Files (*.xml)"), QStringLiteral("xml"));
    // A cancelled dialog writes nothing: the file of the current project
    // keeps what was last saved in it.
    if (answer.isEmpty() || !acceptChosenPath(answer))
        return;  // nothing is saved; the user may choose another name
    const QString previous = m_projectFile->absoluteFilePath();
    const QString target = ProjectRules::withProjectSuffix(answer);
    // The dialog asked about the name it gave; one completed here names
    // another file, which may exist as well.
    if (target == answer || mayReplace(this, target)) {
        m_projectFile->setFile(target);
        // A name that could not be written does not become the project's.
        QByteArray digest;
        if (writeProject(this, m_jobs.get(), m_projectFile.get(), &digest)) {
            m_newProjectUnsaved = false;
            m_projectDigest = digest;
        } else {
            m_projectFile->setFile(previous);
        }
    }

    updateProjectLabel();
    checkReadiness();
}

void MainWindow::on_action_Recent0_triggered()
{
    openRecentProject(0);
}

void MainWindow::on_action_Recent1_triggered()
{
    openRecentProject(1);
}

void MainWindow::on_action_Recent2_triggered()
{
    openRecentProject(2);
}

void MainWindow::on_action_Recent3_triggered()
{
    openRecentProject(3);
}

void MainWindow::on_action_Recent4_triggered()
{
    openRecentProject(4);
}
