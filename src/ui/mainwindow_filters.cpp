// The Job Filters tab: the program-wide user filter list, the current job's
// two exclude lists, and the ways patterns move between them.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "cfilter.h"
#include "cjob.h"
#include "currentjob.h"
#include "filterchecks.h"
#include "filterhelpdialog.h"
#include "uiseam.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTableWidget>

namespace {

QStringList itemTexts(const QListWidget *list)
{
    QStringList texts;
    texts.reserve(list->count());
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

// Clears the list first, so afterwards it shows exactly `texts`, in their order and with any
// duplicates they hold; an empty `texts` leaves the list empty.
void fillList(QListWidget *list, const QStringList &texts)
{
    list->clear();
    for (const QString &text : texts)
        list->addItem(text);
}

// Goes by each item's selected flag rather than by currentRow: a list can have a current row with
// nothing selected. An empty list gives false.
bool hasSelection(const QListWidget *list)
{
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            return true;
    }
    return false;
}

// A plain information box with one Ok button; the pressed button is not used.
void notify(MainWindow *window, const QString &text)
{
    window->showMessage(text, QMessageBox::Ok, QMessageBox::Ok);
}

// Every operation of the tab starts here: it needs a current job, and the
// widgets must show that job. When they show another one (the jobs were
// deleted or a project was loaded meanwhile) the tab is filled again first.
bool filtersReady(MainWindow *window, const CJob *shown)
{
    // `shown` is passed from the QPointer m_filtersJob, which reads as null once that job is
    // destroyed, so a deleted job never equals the current one and always forces a refill.
    const CJob *job = currentTableJob(window);
    if (!job)
        return false;
    if (job != shown)
        window->showJobFilters();
    return true;
}

} // namespace

// With no current job the widgets keep whatever they showed. The job number is the row plus one,
// so row 0 is shown as "Job #1".
void MainWindow::showJobFilters()
{
    CJob *job = currentTableJob(this);
    if (!job)
        return;
    // The user filter list is a class-wide member of CJob, so every job shows the same list here.
    fillList(ui->listWidget_UserFilterList, CJob::m_userFilterList);
    fillList(ui->listWidget_directoriesExclude, job->m_excludeDir);
    fillList(ui->listWidget_FilesExcludes, job->m_excludeFiles);
    ui->labelJobNumberFilter->setText(tr("Job #%1 : %2")
                                          .arg(ui->tableWidget_Jobs->currentRow() + 1)
                                          .arg(typeText(job)));
    // Paths are shown as they are, never read as rich text.
    ui->labelWhatDirFilter->setTextFormat(Qt::PlainText);
    ui->labelWhereDirFilter->setTextFormat(Qt::PlainText);
    ui->labelWhatDirFilter->setText(whatText(job));
    ui->labelWhereDirFilter->setText(whereText(job));
    // The spin box spans the 1-based job numbers that Copy accepts: with 5 jobs, 1 to 5.
    ui->spinBox_CopyBox->setMinimum(1);
    ui->spinBox_CopyBox->setMaximum(m_jobs->size());
    // Recorded last, once every widget shows this job; storeFilterLists writes only into the job
    // named here.
    m_filtersJob = job;
}

void MainWindow::storeFilterLists()
{
    // Only while the widgets show the current job: lists shown for a job
    // that has gone or is no longer current are never written anywhere.
    CJob *job = currentTableJob(this);
    if (!job || job != m_filtersJob)
        return;
    // Each list is written back whole, in row order, replacing what the job or the class held.
    CJob::m_userFilterList = itemTexts(ui->listWidget_UserFilterList);
    job->m_excludeDir = itemTexts(ui->listWidget_directoriesExclude);
    job->m_excludeFiles = itemTexts(ui->listWidget_FilesExcludes);
}

void MainWindow::fillUserFilterList()
{
    fillList(ui->listWidget_UserFilterList, CJob::m_userFilterList);
}

bool MainWindow::listContains(const QString &text, QListWidget *list)
{
    // Compares the given text against the list's texts as they are shown now, not against the
    // job's stored lists.
    return FilterChecks::containsIgnoringCase(itemTexts(list), text);
}

namespace {

// Deletes the selected items of one list, last row first.
void deleteSelected(MainWindow *window, QListWidget *list, const QString &whenEmpty,
                    const QString &whenNoneSelected)
{
    if (list->count() == 0) {
        notify(window, whenEmpty);
        return;
    }
    if (!hasSelection(list)) {
        notify(window, whenNoneSelected);
        return;
    }
    // Runs from the last row up because takeItem shifts later rows up: forward, deleting row 1
    // would move row 2 to row 1 and the loop would skip it. takeItem hands the item over, hence
    // the delete.
    for (int row = list->count() - 1; row >= 0; --row) {
        if (list->item(row)->isSelected())
            delete list->takeItem(row);
    }
    // The shortened list goes into the job (or the shared list) at once.
    window->storeFilterLists();
}

// Copies the selected user filters into an exclude list, skipping those it
// already holds in any letter case.
void copySelectedUserFilters(MainWindow *window, QListWidget *target)
{
    QListWidget *source = window->form()->listWidget_UserFilterList;
    if (source->count() == 0) {
        notify(window, MainWindow::tr("No filter in the user filter list."));
        return;
    }
    if (!hasSelection(source)) {
        notify(window, MainWindow::tr("Please, select items in the user filter list."));
        return;
    }
    // Walks backwards, so selected items arrive in reverse order: A on row 0 and B on row 2 are
    // appended as B, then A.
    for (int row = source->count() - 1; row >= 0; --row) {
        const QListWidgetItem *item = source->item(row);
        if (!item->isSelected())
            continue;
        // The text as CFilter renders it is both checked and added, so a filter already held in
        // that form is not added twice.
        const CFilter filter(item->text());
        if (!window->listContains(filter.toString(), target))
            target->addItem(filter.toString());
    }
    window->storeFilterLists();
}

// A name picked in a chooser goes into an exclude list as a pattern that
// matches exactly that name; a pattern that would not match it is refused
// rather than kept as a filter that protects nothing.
void addChosenName(MainWindow *window, QListWidget *target, const QString &name)
{
    // A name holding a control character stops here, with the message acceptChosenPath shows.
    if (!window->acceptChosenPath(name))
        return;
    const QString pattern = FilterChecks::chosenNamePattern(name);
    if (FilterChecks::isUsableChosenName(pattern, name))
        target->addItem(pattern);
    else
        notify(window, MainWindow::tr("Filter is not canonical. Please, consult the filter help."));
}

// Previous (-1) and Next (+1) of the tab.
void stepJob(MainWindow *window, int step)
{
    // Stored before moving, so edits reach the job they were made for. When there is no neighbour,
    // nothing is refilled.
    window->storeFilterLists();
    if (!selectNeighbourJob(window, step))
        return;
    window->showJobFilters();
    // Both tabs are refilled, so Job Options also shows the newly current job.
    window->showJobOptions();
}

} // namespace

void MainWindow::on_pushButton_FilterToUserList_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    QString pattern;
    // The user list is passed so a duplicate can be told apart; `pattern` is filled for use only
    // when the verdict is Accepted.
    const auto verdict = FilterChecks::checkTyped(ui->lineEdit_Filter->text(),
                                                  itemTexts(ui->listWidget_UserFilterList), &pattern);
    switch (verdict) {
    case FilterChecks::TypedVerdict::Empty:
        notify(this, tr("No filter in the line edit."));
        return;
    case FilterChecks::TypedVerdict::NotCanonical:
        notify(this, tr("Filter is not canonical. Please, consult the filter help."));
        return;
    case FilterChecks::TypedVerdict::AlreadyListed:
        notify(this, tr("This filter is allready in the user list."));
        return;
    case FilterChecks::TypedVerdict::Accepted:
        break;
    }
    // The line edit keeps the text as typed.
    ui->listWidget_UserFilterList->addItem(pattern);
    storeFilterLists();
}

void MainWindow::on_pushButton_FilterFromUserList_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    QListWidget *list = ui->listWidget_UserFilterList;
    if (list->count() == 0) {
        notify(this, tr("No filter in the user filter list."));
        return;
    }
    // -1 means no current item; past this check currentItem() is the row to copy.
    if (list->currentRow() == -1) {
        notify(this, tr("Please, select an item of the user filter list."));
        return;
    }
    // Only the line edit changes; the list keeps the filter.
    ui->lineEdit_Filter->setText(list->currentItem()->text());
    storeFilterLists();
}

void MainWindow::on_pushButton_FilterEditChoose_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    const QString answer = UiSeam::current()->getOpenFileName(
        this, tr("Choose a file name as a filter"), QStringLiteral("/home"), QString());
    // Only the last component of the chosen path is kept.
    const QString name = QFileInfo(answer).fileName();
    // The name is made a pattern for exactly that name, to be edited further.
    if (acceptChosenPath(name))
        ui->lineEdit_Filter->setText(FilterChecks::chosenNamePattern(name));
    storeFilterLists();
}

void MainWindow::on_pushButton_FilterDefaultList_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    const QStringList defaults{QStringLiteral(".DS_Store"), QStringLiteral("Desktop DB"),
                               QStringLiteral("Desktop DF")};
    QListWidget *list = ui->listWidget_UserFilterList;
    // The user's own filters go only when the user says so.
    const QStringList shown = itemTexts(list);
    // The question is asked only for a non-empty list that differs from the defaults. An empty
    // list or one equal to them is replaced silently. The comparison counts order, so the same
    // three names in another order still ask.
    if (!shown.isEmpty() && shown != defaults
        && showMessage(tr("Do you want to replace the user filter list with the default list ?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return;
    // Replaces the whole user list, not only missing defaults.
    fillList(list, defaults);
    storeFilterLists();
}

void MainWindow::on_pushButton_UserFilterListDelete_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    // The shared user list is edited, so the change reaches every job.
    deleteSelected(this, ui->listWidget_UserFilterList,
                   tr("No filter in the user filter list."),
                   tr("Please, select items to delete in the user filter list."));
}

void MainWindow::on_pushButton_DirExcludeDelete_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    deleteSelected(this, ui->listWidget_directoriesExclude,
                   tr("No filter in the exclude directory list."),
                   tr("Please, select items to delete in the exclude directory list."));
}

void MainWindow::on_pushButton_FilesExcludeDelete_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    deleteSelected(this, ui->listWidget_FilesExcludes,
                   tr("No filter in the exclude file list."),
                   tr("Please select items to delete in the exclude file list."));
}

void MainWindow::on_pushButton_FilterToDirList_clicked()
{
    if (filtersReady(this, m_filtersJob))
        copySelectedUserFilters(this, ui->listWidget_directoriesExclude);
}

void MainWindow::on_pushButton_FilterToFileList_clicked()
{
    if (filtersReady(this, m_filtersJob))
        copySelectedUserFilters(this, ui->listWidget_FilesExcludes);
}

void MainWindow::on_pushButton_DirExcludeChoose_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    const QString answer = UiSeam::current()->getExistingDirectory(
        this, tr("Choose a directory name as a filter for exclude list."), QStringLiteral("/home"),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    // Empty means the chooser was cancelled. dirName keeps the last part: "/home/u/build" gives
    // "build".
    if (!answer.isEmpty() && answer != QLatin1String(".") && answer != QLatin1String(".."))
        addChosenName(this, ui->listWidget_directoriesExclude, QDir(answer).dirName());
    storeFilterLists();
}

void MainWindow::on_pushButton_FilesExcludeChoose_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    const QString answer = UiSeam::current()->getOpenFileName(
        this, tr("Choose a file name as a filter for exclude list."), QStringLiteral("/home"), QString());
    // An empty answer is a cancelled chooser; the lists are stored either way.
    if (!answer.isEmpty())
        addChosenName(this, ui->listWidget_FilesExcludes, QFileInfo(answer).fileName());
    storeFilterLists();
}

void MainWindow::on_pushButton_CopyJobFilter_clicked()
{
    if (!filtersReady(this, m_filtersJob))
        return;
    const int count = m_jobs->size();
    // With a single job there is no other job to copy from.
    if (count == 1) {
        notify(this, tr("Sorry, only one job in the current project."));
        return;
    }
    const int n = ui->spinBox_CopyBox->value();
    // Out of range is ignored without a message.
    if (n < 1 || n > count)
        return;
    // The spin box is 1-based and currentRow is not: with row 2 current, job #3 is refused.
    if (n == ui->tableWidget_Jobs->currentRow() + 1) {
        notify(this, tr("Please, select another job than the current one."));
        return;
    }
    const int answer = showMessage(tr("Do you want to copy filters of job #%1 to the current job ?").arg(n),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Only No stops the copy; any other answer goes on.
    if (answer == QMessageBox::No)
        return;
    // Job #n sits at index n - 1. Both exclude lists are replaced whole; the user filter list is
    // untouched.
    const CJob *source = m_jobs->at(n - 1);
    fillList(ui->listWidget_directoriesExclude, source->m_excludeDir);
    fillList(ui->listWidget_FilesExcludes, source->m_excludeFiles);
    // Written into the current job, which filtersReady made the job the widgets show.
    storeFilterLists();
}

void MainWindow::on_pushButton_ChangeJobUpFilters_clicked()
{
    // Previous job; the Next button passes +1.
    stepJob(this, -1);
}

void MainWindow::on_pushButton_ChangeJobDownFilters_clicked()
{
    stepJob(this, +1);
}

void MainWindow::on_pushButton_FilterHelp_clicked()
{
    // A new dialog for each press, shown, run through the seam, then deleted.
    QDialog *dialog = FilterHelp::create(this);
    dialog->show();
    UiSeam::current()->execDialog(*dialog);
    delete dialog;
}
