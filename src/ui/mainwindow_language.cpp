// Language switching: the program's and the toolkit's catalogues for the
// chosen language are loaded into the window's two translators and
// installed (English removes them); every window then re-applies its texts
// on the language-change event.
#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTableWidgetItem>
#include <QTranslator>

#include "catalogue.h"
#include "cjob.h"
#include "cprocess.h"

namespace {

const QString TranslationDir = QStringLiteral(":/translations");

// The header tips that the language change sets, in column order.
const char *const HeaderTips[] = {
    QT_TRANSLATE_NOOP("MainWindow",
                      "Unchecked : Job will not be performed.\nPartially checked : Log only for job testing.\nChecked : Job will be performed."),
    QT_TRANSLATE_NOOP("MainWindow",
                      "Choose the backup type by the mean of the combobox.\nMirror : from What dir to Where dir.\nSynchro : most recent between What and Where dirs.\nClean : cleaning of Where dir following filters.\nMove : move files from What dir to Where dir."),
    QT_TRANSLATE_NOOP("MainWindow", "Source directory in case of Mirror, Synchro or Move job."),
    QT_TRANSLATE_NOOP("MainWindow", "Destination directory in case of Mirror, Synchro, Clean or Move job."),
    QT_TRANSLATE_NOOP("MainWindow", "Ready : Directories are mounted.\nNot ready : at least one directory is not mounted."),
};

} // namespace

bool loadCatalogue(QTranslator *translator, const QString &catalogue)
{
    if (translator->load(catalogue, TranslationDir))
        return true;
    qWarning("The translation catalogue %s could not be loaded from %s; its texts stay in English.",
             qPrintable(catalogue), qPrintable(TranslationDir));
    return false;
}

bool MainWindow::isLanguageLocked() const
{
    // No change while a run is going: its log is written in the language in
    // force when it started, and the engine recognises a job's type by
    // comparing the snapshot's type text with its own translation. The run
    // disables the language actions, but the slots are also reached from
    // code (the preferences, which a project load re-reads), so the worker's
    // thread state decides as well.
    if (m_process && m_process->isRunning())
        return true;
    return !ui->action_Czech->isEnabled() || !ui->action_English->isEnabled()
        || !ui->action_French->isEnabled();
}

void MainWindow::installLanguage(const QString &programCatalogue, const QString &toolkitCatalogue)
{
    // A catalogue that cannot be loaded is reported and leaves its
    // translator empty, and an empty translator changes no text.
    loadCatalogue(m_translator.get(), programCatalogue);
    QCoreApplication::installTranslator(m_translator.get());
    loadCatalogue(m_qtTranslator.get(), toolkitCatalogue);
    QCoreApplication::installTranslator(m_qtTranslator.get());
}

void MainWindow::on_action_Czech_triggered()
{
    if (isLanguageLocked())
        return;
    ui->action_Czech->setChecked(true);
    ui->action_English->setChecked(false);
    ui->action_French->setChecked(false);
    installLanguage(QStringLiteral("Tallowmere_cs.qm"), QStringLiteral("qt_cs.qm"));
}

void MainWindow::on_action_French_triggered()
{
    if (isLanguageLocked())
        return;
    ui->action_Czech->setChecked(false);
    ui->action_English->setChecked(false);
    ui->action_French->setChecked(true);
    installLanguage(QStringLiteral("Tallowmere_fr.qm"), QStringLiteral("qt_fr.qm"));
}

void MainWindow::on_action_English_triggered()
{
    if (isLanguageLocked())
        return;
    ui->action_Czech->setChecked(false);
    ui->action_English->setChecked(true);
    ui->action_French->setChecked(false);
    // The translators keep their catalogue; the next choice loads over it.
    QCoreApplication::removeTranslator(m_translator.get());
    QCoreApplication::removeTranslator(m_qtTranslator.get());
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslateDynamicTexts();
    }
    // Font, palette, style and window state changes are the base class's.
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslateDynamicTexts()
{
    QTableWidgetItem *const headers[] = {m_headerItemYN, m_headerItemType, m_headerItemWhat,
                                         m_headerItemWhere, m_headerItemState};
    const QString titles[] = {tr("Y/N"), tr("Type"), tr("What"), tr("Where"), tr("State")};
    const bool haveHeaders = std::all_of(std::begin(headers), std::end(headers),
                                         [](QTableWidgetItem *item) { return item != nullptr; });
    if (haveHeaders) {
        for (int column = 0; column < 5; ++column)
            headers[column]->setText(titles[column]);
        for (int column = 0; column < 5; ++column)
            headers[column]->setData(Qt::ToolTipRole, tr(HeaderTips[column]));
        for (int column = 0; column < 5; ++column)
            headers[column]->setData(Qt::WhatsThisRole, tr(HeaderTips[column]));
        for (int column = 0; column < 5; ++column)
            ui->tableWidget_Jobs->setHorizontalHeaderItem(column, headers[column]);
    }

    // Also rewrites the State column through the readiness check.
    updateProjectLabel();

    if (!m_jobs->isEmpty()) {
        const QString types[] = {tr("Mirror"), tr("Synchro"), tr("Clean"), tr("Move")};
        // setItemText keeps each box's index and emits no index change, so
        // no job's type or options are touched.
        for (CJob *job : qAsConst(*m_jobs)) {
            if (!job || !job->m_comboBoxBackupType)
                continue;
            for (int i = 0; i < 4 && i < job->m_comboBoxBackupType->count(); ++i)
                job->m_comboBoxBackupType->setItemText(i, types[i]);
        }

        const int row = ui->tableWidget_Jobs->currentRow();
        if (row >= 0 && row < m_jobs->size() && m_jobs->at(row)) {
            const CJob *job = m_jobs->at(row);
            const QString type = job->m_comboBoxBackupType ? job->m_comboBoxBackupType->currentText() : QString();
            const QString what = job->m_labelWhatToBackup ? job->m_labelWhatToBackup->text() : QString();
            const QString where = job->m_labelWhereToBackup ? job->m_labelWhereToBackup->text() : QString();
            const QString jobLabel = tr("Job #%1 : %2").arg(row + 1).arg(type);

            ui->labelJobNumber->setText(jobLabel);
            ui->labelWhatDir->setText(what);
            ui->labelWhereDir->setText(where);
            enableOptionsForType(job->m_comboBoxBackupType ? job->m_comboBoxBackupType->currentIndex() : 0);
            ui->labelJobNumberFilter->setText(jobLabel);
            ui->labelWhatDirFilter->setText(what);
            ui->labelWhereDirFilter->setText(where);
        }
    }

    updateRecentLogMenu();
    updateRecentProjectMenu();
}
