#ifndef JOBTABSUPPORT_H
#define JOBTABSUPPORT_H

// Helpers of the Job Options and Job Filters tests: jobs placed in the
// table as a loaded project places them, and tab changes made by the user.

#include <QTabWidget>
#include <QTableWidget>

#include "cjob.h"
#include "mainwindow.h"
#include "windowfixture.h"

// Appends a job of the given type to the window's vector and table the way
// a project load does, without making it current and without touching the
// option widgets.
inline CJob *placeJob(MainWindow *window, int type, const QString &what = QString(),
                      const QString &where = QString())
{
    QTableWidget *table = window->findChild<QTableWidget *>(QStringLiteral("tableWidget_Jobs"));
    CJob *job = new CJob;
    job->m_comboBoxBackupType->setCurrentIndex(type);  // nothing connected yet
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    const int row = table->rowCount();
    table->insertRow(row);
    window->jobs()->append(job);
    table->setCellWidget(row, 0, job->m_checkBoxeYN);
    table->setCellWidget(row, 1, job->m_comboBoxBackupType);
    table->setCellWidget(row, 2, job->m_labelWhatToBackup);
    table->setCellWidget(row, 3, job->m_labelWhereToBackup);
    table->setCellWidget(row, 4, job->m_labelState);
    QObject::connect(job, &CJob::typeChanged, window, &MainWindow::typeSynchroChanged);
    return job;
}

// A tab change made with the tab bar (not through setCurrentTab, which
// stores nothing).
inline void clickTab(MainWindow *window, int index)
{
    window->findChild<QTabWidget *>(QStringLiteral("tabWidget_Main"))->setCurrentIndex(index);
}

#endif
