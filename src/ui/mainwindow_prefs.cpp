// Preferences: the state of a few controls of the window, the language and
// the two recent lists, kept in the preferences file between two runs.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QFile>
#include <QFileInfo>

#include "cinifile.h"
#include "cprocess.h"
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

bool MainWindow::savePreferences()
{
    CIniFile ini;
    ini.addElement(QStringLiteral("defaultProjectName"), QStringLiteral("text"),
                   ui->lineEdit_IniFileName->text());
    ini.addElement(QStringLiteral("saveProjectInBundle"), QStringLiteral("bool"),
                   flag(ui->radioButton_IniFileBundle->isChecked()));

    QString language;
    if (ui->action_English->isChecked())
        language = QStringLiteral("English");
    else if (ui->action_French->isChecked())
        language = QStringLiteral("French");
    else if (ui->action_Czech->isChecked())
        language = QStringLiteral("Czech");
    if (!language.isEmpty())
        ini.addElement(QStringLiteral("language"), QStringLiteral("text"), language);

    for (const QString &path : std::as_const(m_recentFiles)) {
        if (QFile::exists(path))
            ini.addElement(QStringLiteral("recentFile"), QStringLiteral("text"), path);
    }
    ini.addElement(QStringLiteral("saveLogFileInBundle"), QStringLiteral("bool"),
                   flag(ui->radioButton_LogFileBundle->isChecked()));
    ini.addElement(QStringLiteral("checkBox_ShowLog"), QStringLiteral("bool"),
                   flag(ui->checkBox_ShowLog->isChecked()));
    for (const QString &path : std::as_const(m_recentLogFiles)) {
        if (QFile::exists(path))
            ini.addElement(QStringLiteral("recentLogFile"), QStringLiteral("text"), path);
    }
    ini.addElement(QStringLiteral("spinBox_Priority"), QStringLiteral("int"),
                   QString::number(ui->spinBox_Priority->value()));

    QFileInfo file(preferencesFilePath());
    if (ini.save(&file))
        return true;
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
