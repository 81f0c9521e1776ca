// Preferences: the state of a few controls of the window, the language and
// the two recent lists, kept in the preferences file between two runs.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QFileInfo>

#include "cinifile.h"
#include "cprocess.h"
#include "defaultprojectname.h"
#include "logfiles.h"
#include "projectrules.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

// Checks the button chosen and unchecks its partner of the same pair.
void checkPair(QRadioButton *on, QRadioButton *off)
{
    on->setChecked(true);
    off->setChecked(false);
}

} // namespace

QString MainWindow::preferencesFilePath()
{
    // The place is taken once, at the start-up's first read; a preferences
    // file that moves projects elsewhere must not move the file read at the
    // next start.
    if (m_preferencesFile.isEmpty())
        m_preferencesFile = ProjectRules::preferencesFileIn(projectDirectory());
    return m_preferencesFile;
}

PreferencesValues MainWindow::shownPreferences() const
{
    PreferencesValues values;
    // A name the field does not accept (left empty while it still had the
    // focus) is written as the last one it accepted.
    const QString name = ui->lineEdit_IniFileName->text();
    values.defaultProjectName = m_projectNameValidator ? m_projectNameValidator->accepted(name) : name;
    values.projectsInBundle = ui->radioButton_IniFileBundle->isChecked();
    if (ui->action_English->isChecked())
        values.language = QStringLiteral("English");
    else if (ui->action_French->isChecked())
        values.language = QStringLiteral("French");
    else if (ui->action_Czech->isChecked())
        values.language = QStringLiteral("Czech");
    values.recentFiles = m_recentFiles;
    values.logsInBundle = ui->radioButton_LogFileBundle->isChecked();
    values.showLog = ui->checkBox_ShowLog->isChecked();
    values.recentLogFiles = m_recentLogFiles;
    values.priority = ui->spinBox_Priority->value();
    return values;
}

void MainWindow::notePreferencesRead()
{
    m_preferencesRead = shownPreferences();
}

bool MainWindow::savePreferences()
{
    PreferencesValues values = shownPreferences();
    // Another window may have written the file since this one read it: what
    // it wrote stays, but for the settings changed here.
    if (m_preferencesRead) {
        QFileInfo current(preferencesFilePath());
        CIniFile onDisk;
        if (onDisk.load(&current)) {
            PreferencesValues disk;
            disk.defaultProjectName = ProjectRules::defaultProjectFileName(onDisk.defaultProjectName);
            // Beside the executable is a place of the macOS build only; a file
            // that asks for it is read, and written back, as Home.
#ifdef Q_OS_MACOS
            disk.projectsInBundle = onDisk.saveProjectInBundle;
            disk.logsInBundle = onDisk.saveLogFileInBundle;
#endif
            disk.language = onDisk.language;
            disk.recentFiles = onDisk.recentFile;
            disk.showLog = onDisk.checkBox_ShowLog;
            disk.recentLogFiles = onDisk.recentLogFile;
            disk.priority = onDisk.spinBox_Priority;
            values = mergedPreferences(*m_preferencesRead, values, disk,
                                       qMax(ProjectRules::MaxRecentProjects, MaxRecentLogFiles));
        }
    }

    CIniFile ini;
    ini.addElement(QStringLiteral("defaultProjectName"), QStringLiteral("text"), values.defaultProjectName);
    ini.addElement(QStringLiteral("saveProjectInBundle"), QStringLiteral("bool"), flag(values.projectsInBundle));
    if (!values.language.isEmpty())
        ini.addElement(QStringLiteral("language"), QStringLiteral("text"), values.language);
    for (const QString &path : std::as_const(values.recentFiles)) {
        if (QFile::exists(path))
            ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), path);
    }
    ini.addElement(QStringLiteral("saveLogFileInBundle"), QStringLiteral("bool"), flag(values.logsInBundle));
    ini.addElement(QStringLiteral("checkBox_ShowLog"), QStringLiteral("bool"), flag(values.showLog));
    for (const QString &path : std::as_const(values.recentLogFiles)) {
        if (QFile::exists(path))
            ini.addElement(QStringLiteral("recentLogFile"), QStringLiteral("text"), path);
    }
    ini.addElement(QStringLiteral("spinBox_Priority"), QStringLiteral("int"), QString::number(values.priority));

    QFileInfo file(preferencesFilePath());
    if (ini.save(&file)) {
        m_preferencesRead = values;
        return true;
    }
    QString message = tr("Unable to save the initialisation file.");
    if (!ini.errorString().isEmpty())
        message += QLatin1Char('\n') + ini.errorString();
    showMessage(message, QMessageBox::Ok, QMessageBox::Ok);
    return false;
}

bool MainWindow::loadPreferences()
{
    const QString path = preferencesFilePath();
    QFileInfo file(path);
    CIniFile ini;
    if (!ini.load(&file)) {
        // No file at all is a first start. A file that is there but cannot be
        // read is said; it stays as it is until the preferences are written
        // again, when the window closes.
        if (QFileInfo::exists(path)) {
            showMessage(tr("Unable to read the preferences file :\n%1\n%2\n"
                           "The default preferences are used. The file will be replaced with "
                           "the preferences shown when Tallowmere is closed.")
                            .arg(path, ini.errorString()),
                        QMessageBox::Ok, QMessageBox::Ok);
        }
        return false;
    }

    // The language first, so that what follows is shown in it. During a run
    // the language actions are locked, and so is the language here.
    const bool running = m_process && m_process->isRunning();
    if (!running) {
        if (ini.language == QLatin1String("French"))
            on_action_French_triggered();
        else if (ini.language == QLatin1String("Czech"))
            on_action_Czech_triggered();
        else
            on_action_English_triggered();
    }

#ifdef Q_OS_MACOS
    const bool projectsInBundle = ini.saveProjectInBundle;
    const bool logsInBundle = ini.saveLogFileInBundle;
#else
    // Beside the executable is a place of the macOS build only: its buttons
    // are hidden here, so a file that asks for it is read as Home.
    const bool projectsInBundle = false;
    const bool logsInBundle = false;
#endif

    ui->lineEdit_IniFileName->setText(ProjectRules::defaultProjectFileName(ini.defaultProjectName));
    if (projectsInBundle)
        checkPair(ui->radioButton_IniFileBundle, ui->radioButton_IniFileHome);
    else
        checkPair(ui->radioButton_IniFileHome, ui->radioButton_IniFileBundle);
    ui->checkBox_ShowLog->setChecked(ini.checkBox_ShowLog);
    m_recentFiles << ini.recentFile;
    if (logsInBundle)
        checkPair(ui->radioButton_LogFileBundle, ui->radioButton_LogFileHome);
    else
        checkPair(ui->radioButton_LogFileHome, ui->radioButton_LogFileBundle);
    m_recentLogFiles << ini.recentLogFile;
    ui->spinBox_Priority->setValue(ini.spinBox_Priority);
    return true;
}
