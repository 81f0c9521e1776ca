#ifndef JOBTABSUPPORT_H
#define JOBTABSUPPORT_H

// Shared by the Job Options and Job Filters tests: a scripted dialog seam, a
// main window without its start-up load, and jobs placed in the table.

#include <QCoreApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTableWidget>
#include <functional>
#include <memory>

#include "cjob.h"
#include "customevents.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "uiseam.h"

// Records every message and chooser call and answers from scripts.
class ScriptedSeam : public UiSeam
{
public:
    struct Chooser {
        QString caption;
        QString dir;
        QFileDialog::Options options;
    };

    QStringList messages;          // informative texts, in order
    QList<int> answers;            // message-box answers; default button when empty
    QStringList fileAnswers;       // answers of the file and directory choosers
    QList<Chooser> choosers;
    std::function<void(QDialog &)> onDialog;

    int execMessageBox(QMessageBox &box) override
    {
        messages << box.informativeText();
        if (!answers.isEmpty())
            return answers.takeFirst();
        return box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::Ok;
    }
    int execDialog(QDialog &dialog) override
    {
        if (onDialog)
            onDialog(dialog);
        return QDialog::Rejected;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &dir, const QString &,
                            QFileDialog::Options options) override
    {
        return answer(caption, dir, options);
    }
    QString getExistingDirectory(QWidget *, const QString &caption, const QString &dir,
                                 QFileDialog::Options options) override
    {
        return answer(caption, dir, options);
    }

private:
    QString answer(const QString &caption, const QString &dir, QFileDialog::Options options)
    {
        choosers.append({caption, dir, options});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
};

// A main window as the user sees it after start-up, minus the start-up load
// of the default project: its jobs are the ones a test places.
inline std::unique_ptr<MainWindow> makeWindow()
{
    MainWindow::setStartupWait(0);
    auto window = std::make_unique<MainWindow>();
    QCoreApplication::removePostedEvents(window.get(), StartupEvent);
    CJob::m_userFilterList.clear();
    return window;
}

// Appends a job of the given type to the window's vector and table the way
// the jobs table does, without making it current.
inline CJob *placeJob(MainWindow &window, int type, const QString &what = QString(),
                      const QString &where = QString())
{
    QTableWidget *table = window.form()->tableWidget_Jobs;
    CJob *job = new CJob;
    job->m_comboBoxBackupType->setCurrentIndex(type);  // nothing connected yet
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    const int row = table->rowCount();
    table->insertRow(row);
    window.jobs()->append(job);
    table->setCellWidget(row, 0, job->m_checkBoxeYN);
    table->setCellWidget(row, 1, job->m_comboBoxBackupType);
    table->setCellWidget(row, 2, job->m_labelWhatToBackup);
    table->setCellWidget(row, 3, job->m_labelWhereToBackup);
    table->setCellWidget(row, 4, job->m_labelState);
    QObject::connect(job, &CJob::typeChanged, &window, &MainWindow::typeSynchroChanged);
    return job;
}

inline void selectRow(MainWindow &window, int row)
{
    window.form()->tableWidget_Jobs->setCurrentCell(row, 0);
}

// A tab change made with the tab bar (not through setCurrentTab).
inline void clickTab(MainWindow &window, int index)
{
    window.form()->tabWidget_Main->setCurrentIndex(index);
}

#endif
