/*
 * Exercises language switching in a shown main window. init builds a fresh WindowFixture window
 * for each test, and the test switches language through the fixture. It then compares texts of the
 * form, the jobs table's headers and type boxes, and toolkit buttons with what the embedded
 * catalogues give for the same source strings. The fixture's seam hooks let tests capture the
 * About dialog and answer the close question from the keyboard. Two tests start a real Mirror run,
 * to show that a run locks the language and that its log is translated. cleanup switches back to
 * English so that no translator is left installed for the next test.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "catalogue.h"
#include "cglobalparams.h"
#include "cjob.h"
#include "dialogabout.h"
#include "mainwindow.h"
#include "ui_mainwindow.h"
#include "windowfixture.h"
#include "testsupport.h"

// Language switching in the running main window, and the About dialog
// opened from its two actions.

namespace {

// What a text of the program reads as in a language ("en" is the source).
QString expected(const QString &lang, const char *context, const char *source)
{
    // English is the source language, so the text is the source itself and no catalogue is loaded.
    if (lang == QLatin1String("en"))
        return QString::fromUtf8(source);
    // A fresh translator is loaded from the embedded resources on each call, apart from anything
    // the window installed, so the expected value never comes from the code under test. A
    // catalogue that fails to load yields a marker string that no widget shows, so the comparison
    // fails visibly.
    QTranslator translator;
    if (!translator.load(QStringLiteral("Tallowmere_%1.qm").arg(lang), QStringLiteral(":/translations")))
        return QStringLiteral("<catalogue %1 missing>").arg(lang);
    const QString t = translator.translate(context, source);
    // An empty translation means the catalogue lacks the string, and the program then shows the
    // source, so the source is what is expected.
    return t.isEmpty() ? QString::fromUtf8(source) : t;
}

// Same lookup for the toolkit's own catalogue, but without a fallback: a missing toolkit
// translation gives an empty string, and the comparison fails.
QString expectedToolkit(const QString &lang, const char *context, const char *source)
{
    if (lang == QLatin1String("en"))
        return QString::fromUtf8(source);
    QTranslator translator;
    if (!translator.load(QStringLiteral("qt_%1.qm").arg(lang), QStringLiteral(":/translations")))
        return QStringLiteral("<catalogue qt_%1 missing>").arg(lang);
    return translator.translate(context, source);
}

// These must match the program's source strings exactly, newlines included, or translate finds no
// entry and the check quietly compares English with English.
const char *const TypeTip =
    "Choose the backup type by the mean of the combobox.\nMirror : from What dir to Where dir.\nSynchro : most recent between What and Where dirs.\nClean : cleaning of Where dir following filters.\nMove : move files from What dir to Where dir.";
const char *const StateTip = "Ready : Directories are mounted.\nNot ready : at least one directory is not mounted.";
// In combo box order: index i of each type box must read TypeWords[i].
const char *const TypeWords[] = {"Mirror", "Synchro", "Clean", "Move"};

// Maps each named action to its shortcut; actions without an object name are skipped, as they
// would all share one empty key.
QMap<QString, QKeySequence> shortcutsOf(const MainWindow &window)
{
    QMap<QString, QKeySequence> keys;
    for (const QAction *action : window.findChildren<QAction *>())
        if (!action->objectName().isEmpty())
            keys.insert(action->objectName(), action->shortcut());
    return keys;
}

} // namespace

// Each test gets its own window from init and loses it in cleanup.
class TestLanguage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void switchFrenchCzechEnglish();
    void typeIndexKeptWithoutTypeChanged();
    void jobLabelsFollowTheCurrentJob();
    void noCurrentRowLeavesJobLabelsAlone();
    void englishAtStartKeepsTheConstructionTips();
    void switchDuringRunDoesNothing();
    void runInEachLanguage_data();
    void runInEachLanguage();
    void aboutFromBothActions_data();
    void aboutFromBothActions();
    void catalogueLoading_data();
    void catalogueLoading();
    void closeQuestionSaveKey_data();
    void closeQuestionSaveKey();

private:
    void chooseLanguage(const QString &lang);
    void ensureJobs(int count);
    // One checked Mirror job from `what` to `where`; the run is started and
    // its end awaited. Returns the text of the run's log.
    QString runMirror(const QString &what, const QString &where, const std::function<void()> &whileRunning);

    // The fixture owns the window; m_window only borrows it.
    std::unique_ptr<WindowFixture> m_fixture;
    MainWindow *m_window = nullptr;
};

void TestLanguage::initTestCase()
{
    MainWindow::setStartupWait(0);
}

void TestLanguage::init()
{
    failOnAnyWarning();
    m_fixture.reset(new WindowFixture);
    m_window = m_fixture->get();
    // A fixed position, so the About dialog's place can be checked relative to it.
    m_window->move(60, 80);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestLanguage::cleanup()
{
    // Leave no translator behind for the next test.
    m_window->on_action_English_triggered();
    // The borrowed pointer is cleared before the fixture deletes the window, so it is never left
    // dangling.
    m_window = nullptr;
    m_fixture.reset();
}

void TestLanguage::chooseLanguage(const QString &lang)
{
    m_fixture->chooseLanguage(lang);
}

void TestLanguage::ensureJobs(int count)
{
    // Adds only the jobs that are missing, so a later call after earlier ones does not add more
    // than asked.
    for (int i = m_window->jobs()->size(); i < count; ++i)
        m_window->addJob();
    QVERIFY(m_window->jobs()->size() >= count);
    // Every job must have its table row, since the header and row checks reach jobs through the
    // table.
    QCOMPARE(m_window->form()->tableWidget_Jobs->rowCount(), m_window->jobs()->size());
}

void TestLanguage::switchFrenchCzechEnglish()
{
    ensureJobs(2);
    // ensureJobs reports through QVERIFY and QCOMPARE, which only return from the helper, so the
    // test checks for a failure itself and stops.
    if (QTest::currentTestFailed())
        return;
    Ui_MainWindowClass *ui = m_window->form();
    // Taken before any switch, so each language is compared with the shortcuts as built.
    const QMap<QString, QKeySequence> shortcuts = shortcutsOf(*m_window);
    QCOMPARE(ui->action_Exec_Project->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));

    for (const QString lang : {"fr", "cs", "en"}) {
        chooseLanguage(lang);
        const QString row = "in " + lang;

        // Exactly the chosen action is checked.
        QCOMPARE(ui->action_French->isChecked(), lang == QLatin1String("fr"));
        QCOMPARE(ui->action_Czech->isChecked(), lang == QLatin1String("cs"));
        QCOMPARE(ui->action_English->isChecked(), lang == QLatin1String("en"));

        // Form texts.
        QCOMPARE(ui->pushButton_NewJob->text(), expected(lang, "MainWindowClass", "New Job"));
        // Index 1 is the Job Options page of the form.
        QCOMPARE(ui->tabWidget_Main->tabText(1), expected(lang, "MainWindowClass", "Job Options"));
        QCOMPARE(ui->menuLanguage->title(), expected(lang, "MainWindowClass", "Language"));
        // Each language is named in its own language, whatever is shown.
        QCOMPARE(ui->action_English->text(), QStringLiteral("English"));
        QCOMPARE(ui->action_French->text(), QStringLiteral("Français"));
        QCOMPARE(ui->action_Czech->text(), QStringLiteral("Čeština"));

        // Texts set by code: headers, their tips, the type boxes.
        QTableWidgetItem *type = ui->tableWidget_Jobs->horizontalHeaderItem(1);
        QVERIFY(type);
        QCOMPARE(type->text(), expected(lang, "MainWindow", "Type"));
        QCOMPARE(type->data(Qt::ToolTipRole).toString(), expected(lang, "MainWindow", TypeTip));
        QCOMPARE(type->data(Qt::WhatsThisRole).toString(), expected(lang, "MainWindow", TypeTip));
        QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(4)->data(Qt::ToolTipRole).toString(),
                 expected(lang, "MainWindow", StateTip));
        QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(2)->text(), expected(lang, "MainWindow", "What"));
        for (CJob *job : *m_window->jobs())
            for (int i = 0; i < 4; ++i)
                QCOMPARE(job->m_comboBoxBackupType->itemText(i), expected(lang, "MainWindow", TypeWords[i]));

        // A text of the toolkit: the buttons of a message box.
        QMessageBox box(m_window);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), expectedToolkit(lang, "QPlatformTheme", "&Yes"));

        // Shortcuts are set once, at construction; name and version never change.
        QCOMPARE(shortcutsOf(*m_window), shortcuts);
        QCOMPARE(cglobalparams::getAppName(), QStringLiteral("Tallowmere"));
        QCOMPARE(cglobalparams::getVersion(), QStringLiteral("V1.7"));
        Q_UNUSED(row);
    }
    // The samples are really translated, so the checks above are not vacuous.
    QVERIFY(expected("fr", "MainWindowClass", "New Job") != QLatin1String("New Job"));
    QVERIFY(expected("cs", "MainWindowClass", "New Job") != QLatin1String("New Job"));
    QVERIFY(expected("fr", "MainWindow", "Mirror") != QLatin1String("Mirror"));
    QVERIFY(expected("cs", "MainWindow", TypeTip) != QLatin1String(TypeTip));
    // A fixed Czech word proves that the toolkit catalogue itself loads, rather than comparing a
    // lookup with the same lookup.
    QCOMPARE(expectedToolkit("cs", "QPlatformTheme", "&Yes"), QStringLiteral("&Ano"));
}

void TestLanguage::typeIndexKeptWithoutTypeChanged()
{
    ensureJobs(3);
    if (QTest::currentTestFailed())
        return;
    QVector<CJob *> &jobs = *m_window->jobs();
    // A different index for each job, none of them 0, so that a reset to the first entry or an
    // index shared between boxes would show.
    jobs[0]->m_comboBoxBackupType->setCurrentIndex(3);
    jobs[1]->m_comboBoxBackupType->setCurrentIndex(2);
    jobs[2]->m_comboBoxBackupType->setCurrentIndex(1);
    // Pending events are handled before the spies are made, so the spies count only what the
    // switches cause.
    QCoreApplication::processEvents();
    // Values a type change would reset.
    for (CJob *job : jobs) {
        job->m_spinBox_DeltaSecond = 7;
        // Flipped rather than set, so the check holds whatever value the type left.
        job->m_checkBox_Archive = !job->m_checkBox_Archive;
    }
    QList<bool> archive;
    QList<QSharedPointer<QSignalSpy>> spies;
    for (CJob *job : jobs) {
        archive << job->m_checkBox_Archive;
        // One spy per job, held in shared pointers because a QSignalSpy cannot be copied into a
        // list.
        spies << QSharedPointer<QSignalSpy>::create(job, &CJob::typeChanged);
    }

    for (const QString lang : {"fr", "cs", "en"}) {
        chooseLanguage(lang);
        QCOMPARE(jobs[0]->m_comboBoxBackupType->currentIndex(), 3);
        QCOMPARE(jobs[1]->m_comboBoxBackupType->currentIndex(), 2);
        QCOMPARE(jobs[2]->m_comboBoxBackupType->currentIndex(), 1);
        // The index stays the same, while the word shown follows the language.
        QCOMPARE(jobs[1]->m_comboBoxBackupType->currentText(), expected(lang, "MainWindow", "Clean"));
        for (int i = 0; i < jobs.size(); ++i) {
            QCOMPARE(spies[i]->count(), 0);
            QCOMPARE(jobs[i]->m_spinBox_DeltaSecond, 7);
            QCOMPARE(jobs[i]->m_checkBox_Archive, archive[i]);
        }
    }
}

void TestLanguage::jobLabelsFollowTheCurrentJob()
{
    ensureJobs(3);
    if (QTest::currentTestFailed())
        return;
    Ui_MainWindowClass *ui = m_window->form();
    CJob *job = m_window->jobs()->at(1);
    job->m_comboBoxBackupType->setCurrentIndex(1);
    job->m_labelWhatToBackup->setText(QStringLiteral("/srv/what-one"));
    job->m_labelWhereToBackup->setText(QStringLiteral("/srv/where-one"));
    // Row 1 makes the second job current, and the labels number it from one, as #2.
    ui->tableWidget_Jobs->setCurrentCell(1, 2);
    m_window->setCurrentTab(MainWindow::MainTab);

    for (const QString lang : {"fr", "cs"}) {
        chooseLanguage(lang);
        QCOMPARE(m_window->currentTab(), int(MainWindow::MainTab));
        // The translated pattern filled with 2 and the translated type word; index 1 of the type
        // box is Synchro.
        const QString label = expected(lang, "MainWindow", "Job #%1 : %2").arg(2).arg(expected(lang, "MainWindow", "Synchro"));
        // Proves the pattern is translated, so the equality below cannot pass with English on both
        // sides.
        QVERIFY(!label.startsWith(QLatin1String("Job #")));
        QCOMPARE(ui->labelJobNumber->text(), label);
        QCOMPARE(ui->labelJobNumberFilter->text(), label);
        QCOMPARE(ui->labelWhatDir->text(), QStringLiteral("/srv/what-one"));
        QCOMPARE(ui->labelWhereDir->text(), QStringLiteral("/srv/where-one"));
        QCOMPARE(ui->labelWhatDirFilter->text(), QStringLiteral("/srv/what-one"));
        QCOMPARE(ui->labelWhereDirFilter->text(), QStringLiteral("/srv/where-one"));
    }
}

void TestLanguage::noCurrentRowLeavesJobLabelsAlone()
{
    ensureJobs(2);
    if (QTest::currentTestFailed())
        return;
    Ui_MainWindowClass *ui = m_window->form();
    CJob *job = m_window->jobs()->at(0);
    job->m_labelWhatToBackup->setText(QStringLiteral("/srv/what-zero"));
    // The two calls together leave no current row, as the check on -1 confirms.
    ui->tableWidget_Jobs->setCurrentItem(nullptr);
    ui->tableWidget_Jobs->setCurrentCell(-1, -1);
    QCOMPARE(ui->tableWidget_Jobs->currentRow(), -1);

    chooseLanguage(QStringLiteral("fr"));
    QVERIFY(!ui->labelJobNumber->text().startsWith(QLatin1String("Job #")));
    // With no current row, the switch must not fill the job labels from any job, here job 0.
    QVERIFY(ui->labelWhatDir->text() != QLatin1String("/srv/what-zero"));
    // The rest still follows.
    QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(1)->text(), expected("fr", "MainWindow", "Type"));
    QCOMPARE(job->m_comboBoxBackupType->itemText(0), expected("fr", "MainWindow", "Mirror"));
}

void TestLanguage::englishAtStartKeepsTheConstructionTips()
{
    Ui_MainWindowClass *ui = m_window->form();
    QTableWidgetItem *yn = ui->tableWidget_Jobs->horizontalHeaderItem(0);
    QVERIFY(yn);
    // The tip as the constructor set it, which differs from the text that a later retranslation
    // writes.
    const QString atConstruction = yn->data(Qt::ToolTipRole).toString();
    const QString afterChange = QString::fromUtf8(
        "Unchecked : Job will not be performed.\nPartially checked : Log only for job testing.\nChecked : Job will be performed.");
    QVERIFY(atConstruction != afterChange);

    chooseLanguage(QStringLiteral("en")); // nothing installed: nothing changes
    QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(0)->data(Qt::ToolTipRole).toString(), atConstruction);
    QVERIFY(ui->action_English->isChecked());

    chooseLanguage(QStringLiteral("fr"));
    // A real switch back to English runs the retranslation, which replaces the constructor's tip
    // with the source text in both the tooltip and What's This roles.
    chooseLanguage(QStringLiteral("en"));
    QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(0)->data(Qt::ToolTipRole).toString(), afterChange);
    QCOMPARE(ui->tableWidget_Jobs->horizontalHeaderItem(0)->data(Qt::WhatsThisRole).toString(), afterChange);
}

QString TestLanguage::runMirror(const QString &what, const QString &where,
                               const std::function<void()> &whileRunning)
{
    // Job 0 becomes a checked Mirror job over the given paths, and the log window is turned off so
    // that the run opens none.
    Ui_MainWindowClass *ui = m_window->form();
    ensureJobs(1);
    CJob *job = m_window->jobs()->at(0);
    job->m_comboBoxBackupType->setCurrentIndex(0);
    job->m_checkBoxeYN->setCheckState(Qt::Checked);
    job->m_labelWhatToBackup->setText(what);
    job->m_labelWhereToBackup->setText(where);
    ui->checkBox_ShowLog->setChecked(false);
    // Readiness is checked again so that the new paths count before the run starts.
    m_window->checkReadiness();

    ui->action_Exec_Project->trigger();
    // A started run disables the action. If it is still enabled, the run was refused, and the
    // messages recorded by the seam say why.
    if (ui->action_Exec_Project->isEnabled())
        return QStringLiteral("<not started: %1>").arg(m_fixture->seam.messages.join('|'));
    // Called while the run is active, the only time the locked state can be seen.
    whileRunning();
    // The run ends with its end message; the controls come back after it.
    if (!QTest::qWaitFor([&] { return ui->action_Exec_Project->isEnabled(); }, 20000))
        return QStringLiteral("<run did not end>");

    const QDir logs(m_window->logDirectory());
    // Sorted newest first by modification time, so the first file is this run's log.
    const QStringList files = logs.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    if (files.isEmpty())
        return QStringLiteral("<no log>");
    QFile log(logs.filePath(files.first()));
    if (!log.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("<log unreadable>");
    // Every failure above returns a text that begins with '<', which callers check for.
    return QString::fromLocal8Bit(log.readAll());
}

void TestLanguage::switchDuringRunDoesNothing()
{
    QTemporaryDir what, where;
    QVERIFY(what.isValid() && where.isValid());
    QFile file(what.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a");
    file.close();

    Ui_MainWindowClass *ui = m_window->form();
    bool lockedActions = false;
    QString duringRun;
    const QString log = runMirror(what.path(), where.path(), [&] {
        // Recorded during the run, because the actions are enabled again once it ends.
        lockedActions = !ui->action_French->isEnabled() && !ui->action_Czech->isEnabled()
                     && !ui->action_English->isEnabled();
        // The preferences call the slots directly; a run ignores them too.
        ui->action_French->trigger();
        m_window->on_action_French_triggered();
        m_window->on_action_Czech_triggered();
        duringRun = ui->pushButton_NewJob->text();
        QVERIFY(ui->action_English->isChecked());
        QVERIFY(!ui->action_French->isChecked());
        QVERIFY(!ui->action_Czech->isChecked());
    });
    QVERIFY2(!log.startsWith('<'), qPrintable(log));
    QVERIFY(lockedActions);
    QCOMPARE(duringRun, QStringLiteral("New Job"));
    QCOMPARE(ui->pushButton_NewJob->text(), QStringLiteral("New Job"));
    // No translator was installed, so the application's own lookup still gives English.
    QCOMPARE(QCoreApplication::translate("MainWindowClass", "New Job"), QStringLiteral("New Job"));
    QVERIFY(log.contains(QStringLiteral("Begin of Job #1")));

    // Once the run has ended, the language can change again.
    chooseLanguage(QStringLiteral("fr"));
    QCOMPARE(ui->pushButton_NewJob->text(), expected("fr", "MainWindowClass", "New Job"));
    QVERIFY(ui->action_French->isChecked());
}

void TestLanguage::runInEachLanguage_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("fr") << "fr";
    QTest::newRow("cs") << "cs";
}

void TestLanguage::runInEachLanguage()
{
    // The engine recognises the type box's translated word: a Mirror job run
    // in French or Czech copies, and its log is in that language.
    QFETCH(QString, lang);
    QTemporaryDir what, where;
    QVERIFY(what.isValid() && where.isValid());
    QFile file(what.filePath(QStringLiteral("b.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("bb");
    file.close();

    chooseLanguage(lang);
    const QString log = runMirror(what.path(), where.path(), [] {});
    QVERIFY2(!log.startsWith('<'), qPrintable(log));
    QVERIFY(QFile::exists(where.filePath(QStringLiteral("b.txt"))));
    const QString begin = expected(lang, "CProcess", "Begin of Job #%1").arg(1);
    // Confirms the catalogue translates this log text, so finding it in the log proves the log is
    // in that language.
    QVERIFY(begin != QLatin1String("Begin of Job #1"));
    QVERIFY2(log.contains(begin), qPrintable(log));
    // The type word in the log is looked up in the CJob context, while the type box uses the
    // MainWindow one.
    QVERIFY2(log.contains(expected(lang, "CProcess", "Backup type : ") + expected(lang, "CJob", "Mirror")), qPrintable(log));
    QVERIFY2(log.contains(expected(lang, "CUtil", "Copying : ")), qPrintable(log));
    QVERIFY2(!log.contains(QStringLiteral("Error")), qPrintable(log));
}

void TestLanguage::aboutFromBothActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("lang");
    QTest::newRow("About, English") << "action_About" << "en";
    QTest::newRow("Help, English") << "action_Help" << "en";
    QTest::newRow("About, French") << "action_About" << "fr";
    QTest::newRow("Help, Czech") << "action_Help" << "cs";
}

void TestLanguage::aboutFromBothActions()
{
    QFETCH(QString, action);
    QFETCH(QString, lang);
    chooseLanguage(lang);

    QPointer<QDialog> shown;
    QString firstLine, html, title;
    QSize size;
    QPoint pos;
    bool modal = false;
    // The seam hands over the dialog when it would be shown. Everything is captured here, since
    // the dialog is deleted afterwards.
    m_fixture->seam.onDialog = [&](QDialog &dialog) {
        shown = &dialog;
        QVERIFY(qobject_cast<DialogAbout *>(&dialog));
        auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser_About"));
        firstLine = browser->document()->begin().text();
        html = browser->toHtml();
        title = dialog.windowTitle();
        size = dialog.size();
        pos = dialog.pos();
        modal = dialog.windowModality() == Qt::ApplicationModal;
    };
    m_window->findChild<QAction *>(action)->trigger();
    // Exactly one dialog is recorded for the one trigger.
    QCOMPARE(m_fixture->seam.dialogTitles.size(), 1);
    QVERIFY(shown.isNull()); // made for one showing, then deleted

    QCOMPARE(size, QSize(850, 370));
    // 45 pixels below the main window's position, which init fixed at 60, 80.
    QCOMPARE(pos, m_window->pos() + QPoint(0, 45));
    QVERIFY(modal);
    QCOMPARE(title, expected(lang, "DialogAbout", "About Tallowmere ..."));
    QCOMPARE(firstLine, QStringLiteral("Tallowmere V1.7")
                            + expected(lang, "DialogAbout", " for Window (and source code ready to compile)"));
    QVERIFY(!html.contains(QStringLiteral("_str")));
}

void TestLanguage::catalogueLoading_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<bool>("present");
    QTest::newRow("program fr") << "Tallowmere_fr.qm" << true;
    QTest::newRow("program cs") << "Tallowmere_cs.qm" << true;
    QTest::newRow("toolkit fr") << "qt_fr.qm" << true;
    QTest::newRow("toolkit cs") << "qt_cs.qm" << true;
    QTest::newRow("program missing") << "Tallowmere_xx.qm" << false;
    QTest::newRow("toolkit missing") << "qt_xx.qm" << false;
}

void TestLanguage::catalogueLoading()
{
    // An embedded catalogue loads in silence; a missing one is reported by
    // name and leaves the translator empty.
    QFETCH(QString, catalogue);
    QFETCH(bool, present);
    QTranslator translator;
    if (present) {
        // A catalogue that is present must load without any warning.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    } else {
        // The name is escaped, since its dot would otherwise match any character.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("catalogue %1 could not be loaded")
                                                    .arg(QRegularExpression::escape(catalogue))));
    }
    QCOMPARE(loadCatalogue(&translator, catalogue), present);
    // A failed load must leave the translator empty, and a successful one must not.
    QCOMPARE(translator.isEmpty(), !present);
}

void TestLanguage::closeQuestionSaveKey_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << "en";
    QTest::newRow("French") << "fr";
    QTest::newRow("Czech") << "cs";
}

// The question whether to save before closing answers Save from the
// keyboard, in each language: its Save button has a mnemonic of its own,
// as its other buttons have.
void TestLanguage::closeQuestionSaveKey()
{
    QFETCH(QString, lang);
    chooseLanguage(lang);
    ensureJobs(1);
    const QString question = expected(lang, "MainWindow", "Do you want to save the current project before to close Tallowmere ?");
    QString saveText;
    QList<QKeySequence> others;
    QAbstractButton *pressed = nullptr;
    QAbstractButton *save = nullptr;
    // This handler takes over the message box; returning false leaves any box other than the save
    // question to the fixture.
    m_fixture->seam.runsForReal = [&](QMessageBox &box) {
        if (box.informativeText() != question)
            return false;
        save = box.button(QMessageBox::Save);
        if (!save)
            return false;
        saveText = save->text();
        for (QAbstractButton *button : box.buttons())
            if (button != save)
                others << QKeySequence::mnemonic(button->text());
        // Queued on a zero timer, so it runs once the box's own event loop has started.
        QTimer::singleShot(0, &box, [&box, &pressed] {
            const QKeySequence key = QKeySequence::mnemonic(box.button(QMessageBox::Save)->text());
            // (A mnemonic answers in the active window.)
            box.activateWindow();
            const bool active = QTest::qWaitFor([&box] { return QApplication::activeWindow() == &box; }, 2000);
            if (!key.isEmpty() && active)
                QTest::keySequence(&box, key);
            // (A button pressed by its mnemonic is clicked a moment later.)
            (void)QTest::qWaitFor([&box] { return box.clickedButton() != nullptr; }, 2000);
            pressed = box.clickedButton();
            // If the mnemonic pressed nothing, the box is cancelled so that closing does not hang.
            if (!pressed)
                box.done(QMessageBox::Cancel);
        });
        return true;
    };
    // Closing asks the save question, which the handler above answers.
    m_window->close();
    // Cleared so that the handler, with its references to locals, does not outlive this test.
    m_fixture->seam.runsForReal = nullptr;

    QVERIFY2(save, "no Save question");
    const QKeySequence key = QKeySequence::mnemonic(saveText);
    QVERIFY2(!key.isEmpty(), qPrintable(saveText));
    // The Save mnemonic must differ from those of the other buttons, or the key could press one of
    // them instead.
    QVERIFY2(!others.contains(key), qPrintable(key.toString()));
    QVERIFY(pressed == save);
    // Outside English, the button text must come from the program's own catalogue under
    // MainWindow, not from the toolkit's.
    if (lang != QLatin1String("en"))
        QCOMPARE(saveText, expected(lang, "MainWindow", "&Save"));
}

QTEST_MAIN(TestLanguage)
#include "tst_language.moc"
