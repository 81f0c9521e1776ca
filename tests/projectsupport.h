#ifndef PROJECTSUPPORT_H
#define PROJECTSUPPORT_H

// Helpers of the project and preferences tests: a main window started in a
// temporary home whose files the test prepares first, and small readers and
// writers of project files.

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QVector>
#include <memory>

#include "cjob.h"
#include "cparameterxml.h"
#include "mainwindow.h"
#include "windowfixture.h"

// Also answers the Save As dialog, and records both file dialogs.
class ProjectSeam : public ScriptedSeam
{
public:
    QStringList saveAnswers;
    QList<QStringList> saveDialogs;  // caption, proposed file, filter, default suffix
    QList<QStringList> openDialogs;  // caption, start folder, filter

    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir,
                            const QString &filter, QFileDialog::Options options) override
    {
        openDialogs << QStringList{caption, dir, filter};
        return ScriptedSeam::getOpenFileName(parent, caption, dir, filter, options);
    }

    QString getSaveFileName(QWidget *, const QString &caption, const QString &dir,
                            const QString &filter, const QString &defaultSuffix,
                            QFileDialog::Options) override
    {
        saveDialogs << QStringList{caption, dir, filter, defaultSuffix};
        return saveAnswers.isEmpty() ? QString() : saveAnswers.takeFirst();
    }
};

// A main window in a temporary home. The test writes what the home should
// hold, then calls start(), which builds the window and runs its start-up.
class ProjectWindow
{
public:
    ProjectWindow()
        : guard(&seam)
    {
        MainWindow::setStartupWait(0);
        QDir().mkpath(projects());
    }

    ~ProjectWindow()
    {
        if (window)
            window->stopRunningWorker();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void start()
    {
        window.reset(new MainWindow);
        QCoreApplication::processEvents();  // the start-up event
    }

    MainWindow *operator->() const { return window.get(); }
    MainWindow *get() const { return window.get(); }

    QString tallowmere() const { return home.path() + QStringLiteral("/tallowmere"); }
    QString projects() const { return tallowmere() + QStringLiteral("/projects"); }
    QString preferences() const { return tallowmere() + QStringLiteral("/TallowmerePreferences.xml"); }
    QString project(const QString &name) const { return projects() + QLatin1Char('/') + name; }

    QString label() const
    {
        return window->findChild<QLabel *>(QStringLiteral("label_ProjectName"))->text();
    }

    // The visible entries of the recent projects menu, in order.
    QStringList recentMenu() const
    {
        QStringList texts;
        for (int k = 0; k < 5; ++k) {
            auto *action = window->findChild<QAction *>(QStringLiteral("action_Recent%1").arg(k));
            if (action->isVisible())
                texts << action->text();
        }
        return texts;
    }

    int rows() const { return window->jobs()->size(); }

    TemporaryHome home;
    ProjectSeam seam;
    ScopedUiSeam guard;
    std::unique_ptr<MainWindow> window;
};

// What a job of a test project holds.
struct JobSpec
{
    JobSpec() = default;
    JobSpec(int type_, const QString &what_, const QString &where_, bool deleteFiles_ = false,
            const QStringList &excludeDir_ = QStringList())
        : type(type_), what(what_), where(where_), deleteFiles(deleteFiles_), excludeDir(excludeDir_)
    {
    }

    int type = 0;
    QString what;
    QString where;
    bool deleteFiles = false;
    QStringList excludeDir = {};
};

// Writes a project of the given jobs and user filters with the program's
// own writer; the user filter list of the program is left as it was.
inline bool writeProject(const QString &path, const QList<JobSpec> &specs,
                         const QStringList &userFilters = QStringList())
{
    const QStringList keep = CJob::m_userFilterList;
    CJob::m_userFilterList = userFilters;
    QVector<CJob *> jobs;
    for (const JobSpec &spec : specs) {
        CJob *job = new CJob;
        job->m_comboBoxBackupType->setCurrentIndex(spec.type);
        job->m_labelWhatToBackup->setText(spec.what);
        job->m_labelWhereToBackup->setText(spec.where);
        job->m_checkBox_DeleteFiles = spec.deleteFiles;
        job->m_excludeDir = spec.excludeDir;
        jobs << job;
    }
    QFileInfo file(path);
    CParameterXML writer;
    const bool saved = writer.saveProject(&jobs, &file);
    qDeleteAll(jobs);
    CJob::m_userFilterList = keep;
    return saved;
}

inline QByteArray contentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

inline bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The Where paths of the jobs of a project file, in order; "<unreadable>"
// when it cannot be read. The program's user filter list is left alone.
inline QStringList wherePathsIn(const QString &path, QStringList *userFilters = nullptr)
{
    const QStringList keep = CJob::m_userFilterList;
    QVector<CJob *> jobs;
    QFileInfo file(path);
    CParameterXML reader;
    QStringList paths;
    if (!reader.readProject(&jobs, &file))
        paths << QStringLiteral("<unreadable>");
    for (CJob *job : std::as_const(jobs))
        paths << job->m_labelWhereToBackup->text();
    if (userFilters)
        *userFilters = CJob::m_userFilterList;
    qDeleteAll(jobs);
    CJob::m_userFilterList = keep;
    return paths;
}

// The Where paths of the window's jobs, in order.
inline QStringList wherePathsOf(MainWindow *window)
{
    QStringList paths;
    for (CJob *job : std::as_const(*window->jobs()))
        paths << job->m_labelWhereToBackup->text();
    return paths;
}

#endif
