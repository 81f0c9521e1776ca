// The Job Options tab: the option flags and the date tolerance of the
// current job, their defaults and the states each job type allows.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "cjob.h"
#include "currentjob.h"

#include <array>

namespace {

enum JobType { Mirror = 0, Synchro = 1, Clean = 2, Move = 3 };

// What a job type does to one option box.
enum class Rule {
    Keep,       // leave the box as it is
    Enable,     // enabled, check state left alone
    Disable,    // disabled, check state left alone
    OnFixed,    // checked and disabled
    OffFixed    // unchecked and disabled
};

// One row per type, boxes in the order of the tab: UpdatePermissions,
// UpdateMissingDirectories, UpdateMissingfiles, DeleteDirectories,
// DeleteFiles, Archive, UpdateOnFileSize, UpdateOnModifiedDate.
const Rule kBoxRules[4][8] = {
    // Mirror: all free; Archive follows DeleteFiles on its own.
    { Rule::Enable, Rule::Enable, Rule::Enable, Rule::Enable, Rule::Enable, Rule::Keep, Rule::Enable, Rule::Enable },
    // Synchro
    { Rule::OffFixed, Rule::OnFixed, Rule::OnFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OnFixed },
    // Clean
    { Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed, Rule::OffFixed },
    // Move
    { Rule::Enable, Rule::Disable, Rule::Disable, Rule::Disable, Rule::Disable, Rule::Disable, Rule::Enable, Rule::Enable },
};

// Defaults a job takes when it changes type, same box order.
const bool kDefaults[4][8] = {
    { true, true, true, true, true, false, true, true },        // Mirror
    { true, true, false, false, false, false, false, true },    // Synchro
    { false, false, false, false, false, false, false, false }, // Clean
    { true, true, true, false, false, false, true, true },      // Move
};

bool isJobType(int type)
{
    return type >= Mirror && type <= Move;
}

void applyRule(QCheckBox *box, Rule rule)
{
    switch (rule) {
    case Rule::Keep:
        break;
    case Rule::Enable:
        box->setEnabled(true);
        break;
    case Rule::Disable:
        box->setEnabled(false);
        break;
    case Rule::OnFixed:
        box->setChecked(true);
        box->setEnabled(false);
        break;
    case Rule::OffFixed:
        box->setChecked(false);
        box->setEnabled(false);
        break;
    }
}

// The eight boxes of the tab, in the order of the tables above.
std::array<QCheckBox *, 8> optionBoxes(const Ui_MainWindowClass *ui)
{
    return { ui->checkBox_UpdatePermissions, ui->checkBox_UpdateMissingDirectories,
             ui->checkBox_UpdateMissingfiles, ui->checkBox_DeleteDirectories,
             ui->checkBox_DeleteFiles, ui->checkBox_Archive,
             ui->checkBox_UpdateOnFileSize, ui->checkBox_UpdateOnModifiedDate };
}

// The job's eight flags, same order.
std::array<bool *, 8> optionFlags(CJob *job)
{
    return { &job->m_checkBox_UpdatePermissions, &job->m_checkBox_UpdateMissingDirectories,
             &job->m_checkBox_UpdateMissingfiles, &job->m_checkBox_DeleteDirectories,
             &job->m_checkBox_DeleteFiles, &job->m_checkBox_Archive,
             &job->m_checkBox_UpdateOnFileSize, &job->m_checkBox_UpdateOnModifiedDate };
}

} // namespace

QString whatText(const CJob *job)
{
    return job->m_labelWhatToBackup ? job->m_labelWhatToBackup->text() : QString();
}

QString whereText(const CJob *job)
{
    return job->m_labelWhereToBackup ? job->m_labelWhereToBackup->text() : QString();
}

QString typeText(const CJob *job)
{
    return job->m_comboBoxBackupType ? job->m_comboBoxBackupType->currentText() : QString();
}

int typeIndex(const CJob *job)
{
    return job->m_comboBoxBackupType ? job->m_comboBoxBackupType->currentIndex() : -1;
}

CJob *currentTableJob(const MainWindow *window)
{
    const int row = window->form()->tableWidget_Jobs->currentRow();
    const QVector<CJob *> *jobs = window->jobs();
    if (row < 0 || row >= jobs->size())
        return nullptr;
    return jobs->at(row);
}

bool selectNeighbourJob(MainWindow *window, int step)
{
    QTableWidget *table = window->form()->tableWidget_Jobs;
    const int rows = table->rowCount();
    const int row = table->currentRow();
    const int target = row + step;
    if (rows <= 1 || row < 0 || target < 0 || target >= rows)
        return false;
    window->selectJobRow(target);
    return true;
}

namespace {

// Steps shared by showing a job and loading a newly added one: the flags, the
// tolerance and the directories, with Archive usable only while DeleteFiles
// is checked.
void loadOptionWidgets(Ui_MainWindowClass *ui, CJob *job)
{
    const auto boxes = optionBoxes(ui);
    const auto flags = optionFlags(job);
    for (int i = 0; i < 8; ++i)
        boxes[i]->setChecked(*flags[i]);
    ui->checkBox_Archive->setEnabled(ui->checkBox_DeleteFiles->isChecked());
    ui->spinBox_DeltaSecond->setValue(job->m_spinBox_DeltaSecond); // clamps to 0..999
    // Paths are shown as they are, never read as rich text.
    ui->labelWhatDir->setTextFormat(Qt::PlainText);
    ui->labelWhereDir->setTextFormat(Qt::PlainText);
    ui->labelWhatDir->setText(whatText(job));
    ui->labelWhereDir->setText(whereText(job));
}

// Previous (-1) and Next (+1) of the tab.
void stepJob(MainWindow *window, int step)
{
    window->storeJobOptions();
    if (!selectNeighbourJob(window, step))
        return;
    window->showJobOptions();
    window->showJobFilters();
}

} // namespace

void MainWindow::showJobOptions()
{
    CJob *job = currentTableJob(this);
    if (!job)
        return;
    loadOptionWidgets(ui.get(), job);
    m_optionsJob = job;
    ui->labelJobNumber->setText(tr("Job #%1 : %2")
                                    .arg(ui->tableWidget_Jobs->currentRow() + 1)
                                    .arg(typeText(job)));
    enableOptionsForType(typeIndex(job));
}

void MainWindow::initNewJobOptions()
{
    CJob *job = currentTableJob(this);
    if (!job)
        return;
    loadOptionWidgets(ui.get(), job);
    m_optionsJob = job;
    ui->labelJobNumber->setText(tr("job #%1").arg(ui->tableWidget_Jobs->currentRow() + 1));
    storeJobOptions();
}

void MainWindow::storeJobOptions()
{
    // Only into the job the widgets were filled from, and only while it is
    // still the current one: stale widgets never overwrite another job.
    CJob *job = currentTableJob(this);
    if (!job || job != m_optionsJob)
        return;
    const auto boxes = optionBoxes(ui.get());
    const auto flags = optionFlags(job);
    for (int i = 0; i < 8; ++i)
        *flags[i] = boxes[i]->isChecked();
    job->m_spinBox_DeltaSecond = ui->spinBox_DeltaSecond->value();
}

void MainWindow::setDefaultOptionsForType(int type)
{
    if (!isJobType(type))
        return;
    const auto boxes = optionBoxes(ui.get());
    for (int i = 0; i < 8; ++i)
        boxes[i]->setChecked(kDefaults[type][i]);
    ui->spinBox_DeltaSecond->setValue(0);
    // The widgets now hold a complete set of options meant for the current
    // job, so it is the job they may be stored into. The job's exclude lists
    // are left alone: for a Clean job they name what survives.
    m_optionsJob = currentTableJob(this);
}

void MainWindow::enableOptionsForType(int type)
{
    if (!isJobType(type))
        return;
    const auto boxes = optionBoxes(ui.get());
    for (int i = 0; i < 8; ++i)
        applyRule(boxes[i], kBoxRules[type][i]);
    if (type == Synchro || type == Clean) {
        ui->spinBox_DeltaSecond->setValue(0);
        ui->spinBox_DeltaSecond->setEnabled(false);
    } else {
        // Mirror and Move both compare dates with the tolerance.
        ui->spinBox_DeltaSecond->setEnabled(true);
    }
}

void MainWindow::on_checkBox_DeleteFiles_clicked()
{
    ui->checkBox_Archive->setEnabled(ui->checkBox_DeleteFiles->isChecked());
}

void MainWindow::on_pushButton_ChangeJobUpOptions_clicked()
{
    stepJob(this, -1);
}

void MainWindow::on_pushButton_ChangeJobDownOptions_clicked()
{
    stepJob(this, +1);
}
