// Jobs table: the table's set-up, the State column, adding, deleting and
// moving jobs, the What and Where choosers, swapping and type changes.

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QTableWidgetItem>

#include <algorithm>
#include <numeric>

#include "cjob.h"
#include "jobstablerules.h"
#include "pathprobe.h"
#include "rowkeys.h"
#include "rowsinview.h"
#include "uiseam.h"

namespace {
const int CleanType = 2;
// Room left of and right of the State text.
const int StateSideMargin = 4;
// How long a readiness check waits for the first answers about new paths.
const int NewPathWaitMs = 250;

// False once a row has been taken down and the job's widgets with it.
bool rowIntact(const CJob *job)
{
    return job->m_checkBoxeYN && job->m_comboBoxBackupType && job->m_labelWhatToBackup
        && job->m_labelWhereToBackup && job->m_labelState;
}
}

void MainWindow::setupJobsTable()
{
    QTableWidget *table = ui->tableWidget_Jobs;
    table->setColumnCount(5);
    table->setColumnWidth(0, 45);
    table->setColumnWidth(1, 95);
    table->setColumnWidth(2, 280);
    table->setColumnWidth(3, 280);
    adjustStateColumnWidth();
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    m_headerItemYN = new QTableWidgetItem(tr("Y/N"));
    m_headerItemType = new QTableWidgetItem(tr("Type"));
    m_headerItemWhat = new QTableWidgetItem(tr("What"));
    m_headerItemWhere = new QTableWidgetItem(tr("Where"));
    m_headerItemState = new QTableWidgetItem(tr("State"));

    const QString ynTip = tr("Unchecked : Job will be not performed.\nPartially checked : Log only for job testing.\nChecked : Job will be performed.");
    const QString typeTip = tr("Choose the backup type by the mean of the combobox.\nMirror : from What dir to Where dir.\nSynchro : most recent between What and Where dirs.\nClean : cleaning of Where dir following filters.\nMove : move files from What dir to Where dir.");
    const QString stateTip = tr("Ready : Directories are mounted.\nNot ready : at least one directory not mounted.");
    m_headerItemYN->setData(Qt::ToolTipRole, ynTip);
    m_headerItemType->setData(Qt::ToolTipRole, typeTip);
    m_headerItemWhat->setData(Qt::ToolTipRole, tr("Source directory in case of mirror."));
    m_headerItemWhere->setData(Qt::ToolTipRole, tr("Destination directory in case of mirror."));
    m_headerItemState->setData(Qt::ToolTipRole, stateTip);
    m_headerItemYN->setData(Qt::WhatsThisRole, ynTip);
    m_headerItemType->setData(Qt::WhatsThisRole, typeTip);
    m_headerItemWhat->setData(Qt::WhatsThisRole, tr("Source directory in case of Mirror, Synchro or Move job."));
    m_headerItemWhere->setData(Qt::WhatsThisRole, tr("Destination directory in case of Mirror, Synchro, Clean or Move job."));
    m_headerItemState->setData(Qt::WhatsThisRole, stateTip);

    table->setHorizontalHeaderItem(0, m_headerItemYN);
    table->setHorizontalHeaderItem(1, m_headerItemType);
    table->setHorizontalHeaderItem(2, m_headerItemWhat);
    table->setHorizontalHeaderItem(3, m_headerItemWhere);
    table->setHorizontalHeaderItem(4, m_headerItemState);

    m_rowsInView = std::make_unique<RowsInView>(table, m_jobs.get(),
                                                [this](int row, CJob *job) { placeJobInRow(row, job); });
    RowKeys::answerRowKeys(table);
}

void MainWindow::adjustStateColumnWidth()
{
    QTableWidget *table = ui->tableWidget_Jobs;
    table->setColumnWidth(4, JobsTableRules::stateColumnWidth(table->rowCount(), table->columnWidth(4)));
    checkReadiness();
}

void MainWindow::checkReadiness()
{
    refreshReadiness(ReadinessWait::ForNewPaths);
}

void MainWindow::refreshReadiness(ReadinessWait wait)
{
    if (m_jobs->isEmpty())
        return;
    // The tick looks at the rows in view (and the current row) only: the
    // others are looked at when they come into view (placeJobInRow), and
    // those a run would run afresh when it is asked for. A look at every
    // job every 400 ms kept a core busy with a project of 10,000 jobs.
    // No rows are in view while the window is taken down.
    const QVector<int> inViewRows = m_rowsInView ? m_rowsInView->rowsInView() : QVector<int>();
    QVector<int> rows;
    if (wait == ReadinessWait::None) {
        // And the jobs written before their first answers came.
        rows = inViewRows;
        for (const auto &[row, job] : std::as_const(m_jobsAwaitingAnswers)) {
            // A row that moved since is written by the action that moved it.
            if (row < m_jobs->size() && m_jobs->at(row) == job
                && !std::binary_search(inViewRows.cbegin(), inViewRows.cend(), row))
                rows << row;
        }
    } else {
        rows.resize(m_jobs->size());
        std::iota(rows.begin(), rows.end(), 0);
    }
    // Two paths per job, What then Where; a Clean job has no What.
    const int count = rows.size();
    QStringList paths;
    paths.reserve(2 * count);
    QVector<int> types(count, -1);
    // The jobs a run would run, for a run's start.
    QVector<bool> runs(count, false);
    for (int k = 0; k < count; ++k) {
        CJob *job = m_jobs->at(rows.at(k));
        QString what;
        QString where;
        if (rowIntact(job)) {
            runs[k] = job->m_checkBoxeYN->checkState() != Qt::Unchecked;
            types[k] = job->m_comboBoxBackupType->currentIndex();
            if (types[k] == CleanType) {
                if (!job->m_labelWhatToBackup->text().isEmpty())
                    job->m_labelWhatToBackup->setText(QString());
            } else {
                what = job->m_labelWhatToBackup->text();
            }
            where = job->m_labelWhereToBackup->text();
        }
        paths << what << where;
    }

    QVector<bool> present;
    if (wait == ReadinessWait::ForFreshAnswers) {
        // Only the jobs the run would run are looked at and waited for: a
        // volume that hangs under a skipped job holds nothing up.
        QStringList runPaths;
        for (int k = 0; k < count; ++k) {
            if (runs.at(k))
                runPaths << paths.at(2 * k) << paths.at(2 * k + 1);
        }
        const QVector<bool> found = m_probe->lookNow(runPaths, PathProbe::HangLimitMs);
        present = m_probe->presence(paths);
        for (int k = 0, f = 0; k < count; ++k) {
            if (runs.at(k)) {
                present[2 * k] = found.at(f++);
                present[2 * k + 1] = found.at(f++);
            }
        }
    } else if (wait == ReadinessWait::ForNewPaths) {
        // After an action: the rows in view are looked at again, the other
        // jobs only for paths never looked at (a project just loaded, a
        // path just chosen), and those new paths are waited for a moment.
        QStringList inView;
        for (const int row : inViewRows)
            inView << paths.at(2 * row) << paths.at(2 * row + 1);
        m_probe->look(inView);
        m_probe->lookAtNew(paths);
        m_probe->waitForNewPaths(paths, NewPathWaitMs);
        present = m_probe->presence(paths);
    } else {
        // The rows in view come first.
        m_probe->look(paths.mid(0, 2 * inViewRows.size()));
        present = m_probe->presence(paths);
    }

    // Jobs whose paths have not all been answered yet are written again on
    // the next tick, whether in view or not.
    const QVector<bool> answered = m_probe->answered(paths);
    m_jobsAwaitingAnswers.clear();
    for (int k = 0; k < count; ++k) {
        if (!answered.at(2 * k) || !answered.at(2 * k + 1))
            m_jobsAwaitingAnswers.append({rows.at(k), m_jobs->at(rows.at(k))});
    }

    // Only a label whose state changed is touched.
    const QString readyText = tr("Ready");
    const QString notReadyText = tr("Not ready !");
    for (int k = 0; k < count; ++k) {
        CJob *job = m_jobs->at(rows.at(k));
        if (!rowIntact(job))
            continue;
        const bool ready = JobsTableRules::isJobReady(types.at(k), present.at(2 * k), present.at(2 * k + 1));
        const QString &text = ready ? readyText : notReadyText;
        if (job->m_labelState->text() != text)
            job->m_labelState->setText(text);
    }
}

bool MainWindow::isPathKnownPresent(const QString &path) const
{
    const QStringList paths{path};
    m_probe->look(paths);
    m_probe->waitForNewPaths(paths, NewPathWaitMs);
    return m_probe->isPresent(path);
}

void MainWindow::placeJobInRow(int row, CJob *job)
{
    QTableWidget *table = ui->tableWidget_Jobs;
    // Everything about the widgets is set before they show: a widget
    // changed once shown is painted again, in sight or not, and the first
    // painting of the table then grows with the square of its rows.
    // Room at the sides only: the row is no taller than a line of a large
    // font, and a vertical margin would cut the text.
    job->m_labelState->setContentsMargins(StateSideMargin, 0, StateSideMargin, 0);
    job->m_labelState->setSizePolicy(job->m_labelWhereToBackup->sizePolicy());
    // Each widget is polished and put in its cell's place before it shows:
    // one shown out of sight then costs no painting.
    QWidget *const widgets[] = {job->m_checkBoxeYN, job->m_comboBoxBackupType, job->m_labelWhatToBackup,
                                job->m_labelWhereToBackup, job->m_labelState};
    const int grid = table->showGrid() ? 1 : 0;
    const int y = table->rowViewportPosition(row);
    const int height = table->rowHeight(row) - grid;
    for (int column = 0; column < 5; ++column) {
        widgets[column]->ensurePolished();
        widgets[column]->setGeometry(table->columnViewportPosition(column), y,
                                     table->columnWidth(column) - grid, height);
    }
    // Placing the box in the table may disturb its state: set it again.
    const Qt::CheckState state = job->m_checkBoxeYN->checkState();
    for (int column = 0; column < 5; ++column)
        table->setCellWidget(row, column, widgets[column]);
    if (job->m_checkBoxeYN->checkState() != state)
        job->m_checkBoxeYN->setCheckState(state);
    // A job that comes into view is looked at again; the tick writes its
    // State from the answers.
    if (job->m_comboBoxBackupType->currentIndex() == CleanType)
        m_probe->look({job->m_labelWhereToBackup->text()});
    else
        m_probe->look({job->m_labelWhatToBackup->text(), job->m_labelWhereToBackup->text()});
}

void MainWindow::selectJobRow(int row)
{
    QTableWidget *table = ui->tableWidget_Jobs;
    // The selection is given explicitly: left to the view, a held Ctrl key
    // would toggle it, and every toggle comes back here through the
    // selection-change slot, without end.
    if (table->rowCount() > 0 && row < table->rowCount())
        table->setCurrentCell(row, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    checkReadiness();
}

void MainWindow::moveJobUp()
{
    const int rows = ui->tableWidget_Jobs->rowCount();
    const int row = ui->tableWidget_Jobs->currentRow();
    if (rows <= 1 || row < 1 || row >= m_jobs->size() || !rowIntact(m_jobs->at(row))
        || !rowIntact(m_jobs->at(row - 1)))
        return;
    CJob::swapJobs(m_jobs->at(row), m_jobs->at(row - 1));
    selectJobRow(row - 1);
    checkReadiness();
}

void MainWindow::moveJobDown()
{
    const int rows = ui->tableWidget_Jobs->rowCount();
    const int row = ui->tableWidget_Jobs->currentRow();
    if (rows <= 1 || row < 0 || row >= rows - 1 || row + 1 >= m_jobs->size()
        || !rowIntact(m_jobs->at(row)) || !rowIntact(m_jobs->at(row + 1)))
        return;
    CJob::swapJobs(m_jobs->at(row), m_jobs->at(row + 1));
    selectJobRow(row + 1);
    checkReadiness();
}

void MainWindow::addJob()
{
    QTableWidget *table = ui->tableWidget_Jobs;
    table->insertRow(table->rowCount());
    adjustStateColumnWidth();

    CJob *job = new CJob;
    m_jobs->append(job);
    connect(job, &CJob::typeChanged, this, &MainWindow::typeSynchroChanged, Qt::UniqueConnection);
    const int row = table->rowCount() - 1;
    m_rowsInView->refresh();
    job->m_checkBoxeYN->setCheckState(Qt::Checked);

    selectJobRow(row);
    initNewJobOptions();
    checkReadiness();
}

void MainWindow::deleteCurrentJob()
{
    QTableWidget *table = ui->tableWidget_Jobs;
    const int row = table->currentRow();
    if (table->rowCount() == 0) {
        showMessage(tr("No job to delete."), QMessageBox::Ok, QMessageBox::Ok);
    } else if (row < 0) {
        showMessage(tr("Please, select a job to delete."), QMessageBox::Ok, QMessageBox::Ok);
    } else {
        const int answer = showMessage(
            tr("Do you want to delete job number %1, else select another row job.").arg(row + 1),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
        if (answer == QMessageBox::Ok && row < m_jobs->size()) {
            CJob *job = m_jobs->takeAt(row);
            table->removeRow(row);
            job->deleteLater();
            m_rowsInView->refresh();
        }
    }
    adjustStateColumnWidth();
    selectJobRow(qMin(row, table->rowCount() - 1));
    checkReadiness();
}

void MainWindow::setCurrentJobType(int type)
{
    QTableWidget *table = ui->tableWidget_Jobs;
    const int row = table->currentRow();
    if (table->rowCount() == 0) {
        showMessage(tr("No job in the current project. Please, add a job."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (row < 0 || row >= m_jobs->size()) {
        showMessage(tr("Please, select a job to set up type of backup."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (QComboBox *box = m_jobs->at(row)->m_comboBoxBackupType)
        box->setCurrentIndex(type);
    checkReadiness();
}

void MainWindow::typeSynchroChanged(int index)
{
    // Options still shown on Job Options go into the job they show before
    // anything else changes.
    setCurrentTab(0);
    // The type box that changed may lie in another row than the current one
    // (a box the user clicked without selecting its row): that job is the
    // one whose type and options change, so its row becomes current.
    if (CJob *job = qobject_cast<CJob *>(sender())) {
        const int row = m_jobs->indexOf(job);
        if (row >= 0 && row != ui->tableWidget_Jobs->currentRow())
            selectJobRow(row);
    }
    setCurrentJobType(index);
    checkReadiness();
    setDefaultOptionsForType(index);
    enableOptionsForType(index);
    storeJobOptions();
}

// The What and Where choosers differ only in their texts and in the Clean
// refusal, which concerns What alone.
static void chooseDirectory(MainWindow *window, bool what)
{
    QTableWidget *table = window->form()->tableWidget_Jobs;
    QVector<CJob *> *jobs = window->jobs();
    const int row = table->currentRow();
    if (table->rowCount() == 0) {
        window->showMessage(MainWindow::tr("No job in the current project. Please, add a job."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (row < 0 || row >= jobs->size()) {
        window->showMessage(what ? MainWindow::tr("Please, select a job to set up What to backup.")
                         : MainWindow::tr("Please, select a job to set up Where to backup."),
                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    CJob *job = jobs->at(row);
    const QPointer<QLabel> label = what ? job->m_labelWhatToBackup : job->m_labelWhereToBackup;
    if (!label || !job->m_comboBoxBackupType)
        return;  // a row already taken down
    if (what && job->m_comboBoxBackupType->currentIndex() == CleanType) {
        window->showMessage(MainWindow::tr("No \"What\" source with the Clean option.\nThe \"Where\" destination will be cleaned."),
                    QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const QString old = label->text();
    // The last look at the path decides: the window never looks itself.
    const QString start = (!old.isEmpty() && window->isPathKnownPresent(old)) ? old : QDir::homePath();
    const QString answer = UiSeam::current()->getExistingDirectory(
        window, what ? MainWindow::tr("Open What Directory") : MainWindow::tr("Open Where Directory"), start,
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (!label)  // the job left the project while the chooser was open
        return;
    if (!window->acceptChosenPath(answer))
        return;
    const QString path = JobsTableRules::chosenDirectory(answer, old);
    label->setText(path);
    label->setToolTip(path);
    window->checkReadiness();
}

void MainWindow::chooseWhatDirectory()
{
    chooseDirectory(this, true);
}

void MainWindow::chooseWhereDirectory()
{
    chooseDirectory(this, false);
}

// Exchanges What and Where of one job; each label's tool tip follows its text.
static void swapWhatWhere(CJob *job)
{
    if (!job->m_labelWhatToBackup || !job->m_labelWhereToBackup)
        return;  // a row already taken down
    const QString what = job->m_labelWhatToBackup->text();
    const QString where = job->m_labelWhereToBackup->text();
    job->m_labelWhatToBackup->setText(where);
    job->m_labelWhatToBackup->setToolTip(where);
    job->m_labelWhereToBackup->setText(what);
    job->m_labelWhereToBackup->setToolTip(what);
}

// The Job menu swaps without a change of tab: a Job Options or Job Filters
// tab still shown gives the current job's new directories, and keeps what
// the user set there.
static void showSwappedDirectories(MainWindow *window)
{
    if (window->currentTab() == MainWindow::OptionsTab) {
        window->storeJobOptions();
        window->showJobOptions();
    } else if (window->currentTab() == MainWindow::FiltersTab) {
        window->storeFilterLists();
        window->showJobFilters();
    }
}

void MainWindow::on_action_Swap_current_triggered()
{
    QTableWidget *table = ui->tableWidget_Jobs;
    const int row = table->currentRow();
    if (table->rowCount() == 0) {
        showMessage(tr("No job in the current project. Please, add a job."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    if (row < 0 || row >= m_jobs->size())
        return;
    CJob *job = m_jobs->at(row);
    if (!job->m_comboBoxBackupType)
        return;  // a row already taken down
    if (job->m_comboBoxBackupType->currentIndex() == CleanType) {
        showMessage(tr("Swap is not available for jobs with \"clean\" option."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    swapWhatWhere(job);
    showSwappedDirectories(this);
}

void MainWindow::on_pushButton_Swap_clicked()
{
    on_action_Swap_current_triggered();
}

void MainWindow::on_action_Swap_all_triggered()
{
    if (ui->tableWidget_Jobs->rowCount() == 0) {
        showMessage(tr("No job in the current project. Please, add a job."), QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    const int answer = showMessage(
        tr("Do you want to swap \"What\" source and \"Where\" destination for all jobs, except the ones with the \"clean\" option ?"),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    for (CJob *job : *m_jobs) {
        if (job->m_comboBoxBackupType && job->m_comboBoxBackupType->currentIndex() != CleanType)
            swapWhatWhere(job);
    }
    showSwappedDirectories(this);
}

void MainWindow::on_action_Delete_All_triggered()
{
    const int answer = showMessage(tr("Do you want to delete all jobs ?"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer == QMessageBox::No)
        return;
    // All rows at once: one by one, every removal lays out the rows left.
    ui->tableWidget_Jobs->setRowCount(0);
    for (CJob *job : *m_jobs)
        job->deleteLater();
    m_jobs->clear();
}

void MainWindow::on_pushButton_NewJob_clicked()
{
    addJob();
    checkReadiness();
}

void MainWindow::on_action_New_Job_triggered()
{
    setCurrentTab(0);
    addJob();
}

void MainWindow::on_pushButton_DeleteJob_clicked()
{
    deleteCurrentJob();
    checkReadiness();
}

void MainWindow::on_action_Delete_Job_triggered()
{
    setCurrentTab(0);
    deleteCurrentJob();
    checkReadiness();
}

void MainWindow::on_pushButton_JobUp_clicked()
{
    moveJobUp();
    checkReadiness();
}

void MainWindow::on_action_JobUp_triggered()
{
    setCurrentTab(0);
    moveJobUp();
    checkReadiness();
}

void MainWindow::on_pushButton_JobDown_clicked()
{
    moveJobDown();
    checkReadiness();
}

void MainWindow::on_action_JobDown_triggered()
{
    setCurrentTab(0);
    moveJobDown();
    checkReadiness();
}

void MainWindow::on_pushButton_What_clicked()
{
    chooseWhatDirectory();
    checkReadiness();
}

void MainWindow::on_action_What_triggered()
{
    setCurrentTab(0);
    chooseWhatDirectory();
    checkReadiness();
}

void MainWindow::on_pushButton_Where_clicked()
{
    chooseWhereDirectory();
    checkReadiness();
}

void MainWindow::on_action_Where_triggered()
{
    setCurrentTab(0);
    chooseWhereDirectory();
    checkReadiness();
}

void MainWindow::on_tableWidget_Jobs_cellClicked(int row, int)
{
    selectJobRow(row);
    checkReadiness();
}

void MainWindow::on_tableWidget_Jobs_cellDoubleClicked(int row, int column)
{
    selectJobRow(row);
    if (column == 2)
        chooseWhatDirectory();
    else if (column == 3)
        chooseWhereDirectory();
    checkReadiness();
}

void MainWindow::on_tableWidget_Jobs_itemSelectionChanged()
{
    selectJobRow(ui->tableWidget_Jobs->currentRow());
}
