/*
 * Qt Test suite for how MainWindow's Job Options tab shows, locks and stores a job's eight option
 * flags and its tolerance. The helpers in the anonymous namespace turn the option boxes, their
 * enabled states and a CJob's stored members into '0'/'1' strings in one fixed order, so each
 * check compares a whole set of options at once. setFlags writes such a string back into a job.
 * Each test builds a WindowFixture, places jobs with placeJob, selects a row and opens the tab
 * with clickTab. It then drives the widgets or buttons and checks both what the tab shows and what
 * the job holds after the tab is left.
 */
#include <QAction>
#include <QtTest>

#include "jobtabsupport.h"
#include "ui_mainwindow.h"
#include "testsupport.h"

// Flags are written as eight characters, one per option box in the order
// UpdatePermissions, UpdateMissingDirectories, UpdateMissingfiles,
// DeleteDirectories, DeleteFiles, Archive, UpdateOnFileSize,
// UpdateOnModifiedDate; enabled states add a ninth for the tolerance box.
namespace {

// The order here must match the flag order in the comment above and the order in storedFlags and
// setFlags. A shown string and a stored string can only be compared while all of these orders stay
// the same.
QList<QWidget *> optionWidgets(MainWindow *w)
{
    Ui_MainWindowClass *ui = w->form();
    return { ui->checkBox_UpdatePermissions, ui->checkBox_UpdateMissingDirectories,
             ui->checkBox_UpdateMissingfiles, ui->checkBox_DeleteDirectories,
             ui->checkBox_DeleteFiles, ui->checkBox_Archive,
             ui->checkBox_UpdateOnFileSize, ui->checkBox_UpdateOnModifiedDate,
             ui->spinBox_DeltaSecond };
}

QString shownChecks(MainWindow *w)
{
    QString s;
    const QList<QWidget *> widgets = optionWidgets(w);
    // Only the first eight widgets are check boxes; the ninth is the tolerance spin box, so the
    // cast must stop before index 8.
    for (int i = 0; i < 8; ++i)
        s += static_cast<QCheckBox *>(widgets[i])->isChecked() ? '1' : '0';
    return s;
}

QString shownEnabled(MainWindow *w)
{
    QString s;
    // This covers all nine widgets, so enabled strings have nine characters while shown strings
    // have eight.
    for (QWidget *widget : optionWidgets(w))
        s += widget->isEnabled() ? '1' : '0';
    return s;
}

QString storedFlags(const CJob *job)
{
    // Read in the same order as optionWidgets, so storedFlags(job) can be compared directly with
    // shownChecks.
    const bool flags[8] = { job->m_checkBox_UpdatePermissions, job->m_checkBox_UpdateMissingDirectories,
                            job->m_checkBox_UpdateMissingfiles, job->m_checkBox_DeleteDirectories,
                            job->m_checkBox_DeleteFiles, job->m_checkBox_Archive,
                            job->m_checkBox_UpdateOnFileSize, job->m_checkBox_UpdateOnModifiedDate };
    QString s;
    for (bool f : flags)
        s += f ? '1' : '0';
    return s;
}

void setFlags(CJob *job, const QString &flags, int tolerance)
{
    // flags must hold at least eight characters; any character other than '1' stores false.
    bool *members[8] = { &job->m_checkBox_UpdatePermissions, &job->m_checkBox_UpdateMissingDirectories,
                         &job->m_checkBox_UpdateMissingfiles, &job->m_checkBox_DeleteDirectories,
                         &job->m_checkBox_DeleteFiles, &job->m_checkBox_Archive,
                         &job->m_checkBox_UpdateOnFileSize, &job->m_checkBox_UpdateOnModifiedDate };
    for (int i = 0; i < 8; ++i)
        *members[i] = flags.at(i) == '1';
    // The tolerance is stored as given, with no clamping to the spin box range.
    job->m_spinBox_DeltaSecond = tolerance;
}

} // namespace

class TestJobOptions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so failOnAnyWarning applies to each test here.
    void init() { failOnAnyWarning(); }
    void shownAndStoredByType_data();
    void shownAndStoredByType();
    void typeChangeGivesDefaults_data();
    void typeChangeGivesDefaults();
    void archiveFollowsDeleteFiles();
    void toleranceClampedTo999();
    void previousAndNext();
    void previousAndNextWithOneJob();
    void newJobLabel();
    void staleWidgetsStoreNothing();
    void leavingByAnyRouteStores_data();
    void leavingByAnyRouteStores();
};

void TestJobOptions::shownAndStoredByType_data()
{
    // type is the backup type index; the rows use 0 Mirror, 1 Synchro, 2 Clean and 3 Move. flags
    // and tolerance are stored in the job, and the last three columns are what the tab must show.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<int>("tolerance");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<int>("shownTolerance");

    QTest::newRow("Mirror keeps its values") << 0 << "10101101" << 7 << "10101101" << "111111111" << 7;
    // DeleteFiles, the fifth flag, is '0' here, so the sixth character of enabled, for Archive, is
    // '0' while Archive's own check stays shown as '1'.
    QTest::newRow("Mirror, Archive set without DeleteFiles")
        << 0 << "01010110" << 3 << "01010110" << "111110111" << 3;
    // Synchro shows the fixed set 01100001, with every widget locked and tolerance 0, whatever the
    // job held; the next row checks the same result from the opposite input.
    QTest::newRow("Synchro from all set") << 1 << "11111111" << 9 << "01100001" << "000000000" << 0;
    QTest::newRow("Synchro from none set") << 1 << "00000000" << 9 << "01100001" << "000000000" << 0;
    QTest::newRow("Clean") << 2 << "11111111" << 9 << "00000000" << "000000000" << 0;
    // Move: the tolerance stays editable, since Move compares dates with it.
    QTest::newRow("Move, all set") << 3 << "11111111" << 9 << "11111111" << "100000111" << 9;
    // Only UpdatePermissions, the two update-on boxes and the tolerance stay enabled for Move,
    // whatever the flags are.
    QTest::newRow("Move, none set") << 3 << "00000000" << 2 << "00000000" << "100000111" << 2;
}

void TestJobOptions::shownAndStoredByType()
{
    QFETCH(int, type);
    QFETCH(QString, flags);
    QFETCH(int, tolerance);
    QFETCH(QString, shown);
    QFETCH(QString, enabled);
    QFETCH(int, shownTolerance);

    WindowFixture w;
    // A Clean job shown first leaves every widget disabled: what the job
    // under test shows must not depend on it.
    placeJob(w.get(), 2);
    CJob *job = placeJob(w.get(), type, "/src/a", "/dst/b");
    setFlags(job, flags, tolerance);
    job->m_excludeDir = QStringList{"keep"};

    // Row 0 is shown on the Options tab first, so the tab is filled by a Clean job before row 1 is
    // shown.
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    clickTab(w.get(), MainWindow::MainTab);
    w->selectJobRow(1);
    clickTab(w.get(), MainWindow::OptionsTab);

    QCOMPARE(shownChecks(w.get()), shown);
    QCOMPARE(shownEnabled(w.get()), enabled);
    QCOMPARE(w->form()->spinBox_DeltaSecond->value(), shownTolerance);
    // Row 1 is labelled "Job #2" because job numbers in the label count from one.
    QCOMPARE(w->form()->labelJobNumber->text(),
             QStringLiteral("Job #2 : %1").arg(job->m_comboBoxBackupType->currentText()));
    // (the readiness check empties a Clean job's What)
    QCOMPARE(w->form()->labelWhatDir->text(), job->m_labelWhatToBackup->text());
    QCOMPARE(w->form()->labelWhereDir->text(), QStringLiteral("/dst/b"));

    // Leaving through the tab bar stores exactly what was shown.
    clickTab(w.get(), MainWindow::MainTab);
    // The stored flags must equal the shown ones, so a Synchro job given 11111111 ends up holding
    // 01100001.
    QCOMPARE(storedFlags(job), shown);
    QCOMPARE(job->m_spinBox_DeltaSecond, shownTolerance);
    QCOMPARE(job->m_excludeDir, QStringList{"keep"});
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobOptions::typeChangeGivesDefaults_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("stored");

    // Each row's stored string is the default set for the target type; a Mirror job is switched to
    // Mirror through Synchro, and every other row starts from Mirror.
    QTest::newRow("to Mirror") << 1 << 0 << "11111011";
    QTest::newRow("to Synchro") << 0 << 1 << "01100001";
    QTest::newRow("to Clean") << 0 << 2 << "00000000";
    QTest::newRow("to Move") << 0 << 3 << "11100011";
}

void TestJobOptions::typeChangeGivesDefaults()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, stored);

    WindowFixture w;
    // Row 0 is the untouched job whose values are checked after the type change.
    placeJob(w.get(), 0);
    CJob *job = placeJob(w.get(), from);
    // These flags and the tolerance of 17 differ from every default, so a reset is always visible.
    setFlags(job, "00011100", 17);
    job->m_excludeDir = QStringList{"*.keep"};
    job->m_excludeFiles = QStringList{"precious.txt"};
    w->selectJobRow(1);
    clickTab(w.get(), MainWindow::OptionsTab);

    // The user turns the type box of the job's row.
    job->m_comboBoxBackupType->setCurrentIndex(to);

    // Changing the type while Job Options is open returns to the Main tab and stores that type's
    // defaults, with tolerance 0.
    QCOMPARE(w->form()->tabWidget_Main->currentIndex(), int(MainWindow::MainTab));
    QCOMPARE(storedFlags(job), stored);
    QCOMPARE(job->m_spinBox_DeltaSecond, 0);
    // A type change keeps the exclude lists: for a Clean job they name what
    // survives the cleaning.
    QCOMPARE(job->m_excludeDir, QStringList{"*.keep"});
    QCOMPARE(job->m_excludeFiles, QStringList{"precious.txt"});
    // The other job is left alone.
    QCOMPARE(storedFlags(w->jobs()->at(0)), QStringLiteral("01111011"));
    QCOMPARE(w->jobs()->at(0)->m_spinBox_DeltaSecond, 4);

    // Showing the job again shows what was stored.
    clickTab(w.get(), MainWindow::OptionsTab);
    QCOMPARE(shownChecks(w.get()), stored);
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobOptions::archiveFollowsDeleteFiles()
{
    WindowFixture w;
    CJob *job = placeJob(w.get(), 0);
    setFlags(job, "11111111", 0);
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    Ui_MainWindowClass *ui = w->form();
    QVERIFY(ui->checkBox_Archive->isEnabled());

    // Unchecking DeleteFiles locks Archive but leaves its check as it was.
    ui->checkBox_DeleteFiles->click();
    QVERIFY(!ui->checkBox_DeleteFiles->isChecked());
    QVERIFY(!ui->checkBox_Archive->isEnabled());
    QVERIFY(ui->checkBox_Archive->isChecked());

    clickTab(w.get(), MainWindow::MainTab);
    // What is stored for Archive follows its check state, not its enabled state.
    QVERIFY(!job->m_checkBox_DeleteFiles);
    QVERIFY(job->m_checkBox_Archive);  // follows the box's check state

    clickTab(w.get(), MainWindow::OptionsTab);
    QVERIFY(!ui->checkBox_Archive->isEnabled());
    ui->checkBox_DeleteFiles->click();
    QVERIFY(ui->checkBox_Archive->isEnabled());
    // With DeleteFiles checked again, Archive can be unchecked; leaving through the Filters tab
    // must store both changes.
    ui->checkBox_Archive->click();
    clickTab(w.get(), MainWindow::FiltersTab);
    QVERIFY(job->m_checkBox_DeleteFiles);
    QVERIFY(!job->m_checkBox_Archive);
}

void TestJobOptions::toleranceClampedTo999()
{
    WindowFixture w;
    CJob *job = placeJob(w.get(), 0);
    // 5000 is above the spin box maximum, so the shown value is 999, and leaving the tab writes
    // 999 back into the job.
    job->m_spinBox_DeltaSecond = 5000;  // as read from a project file
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    QCOMPARE(w->form()->spinBox_DeltaSecond->value(), 999);
    clickTab(w.get(), MainWindow::PreferencesTab);
    QCOMPARE(job->m_spinBox_DeltaSecond, 999);
}

void TestJobOptions::previousAndNext()
{
    WindowFixture w;
    CJob *first = placeJob(w.get(), 0, "/one");
    CJob *second = placeJob(w.get(), 3, "/two");
    CJob *third = placeJob(w.get(), 0, "/three");
    second->m_excludeFiles = QStringList{"b.txt"};
    Ui_MainWindowClass *ui = w->form();
    QTableWidget *table = ui->tableWidget_Jobs;

    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    ui->checkBox_UpdatePermissions->setChecked(true);

    // Previous on the first job stores and stays.
    QTest::mouseClick(ui->pushButton_ChangeJobUpOptions, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 0);
    QVERIFY(first->m_checkBox_UpdatePermissions);
    QCOMPARE(ui->labelWhatDir->text(), QStringLiteral("/one"));

    // Next stores, moves and shows the next job on both tabs.
    ui->spinBox_DeltaSecond->setValue(12);
    // Next stores the tolerance of 12 into first before moving to row 1.
    QTest::mouseClick(ui->pushButton_ChangeJobDownOptions, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(first->m_spinBox_DeltaSecond, 12);
    QCOMPARE(ui->labelJobNumber->text(),
             QStringLiteral("Job #2 : %1").arg(second->m_comboBoxBackupType->currentText()));
    QCOMPARE(ui->labelWhatDir->text(), QStringLiteral("/two"));
    // The Move job shows the tolerance that placeJob left in it, not the 12 just stored for first.
    QCOMPARE(ui->spinBox_DeltaSecond->value(), 4);
    QVERIFY(!ui->checkBox_Archive->isEnabled());  // Move
    // Next also refills the Filters tab for the new job: its What label and its one exclude entry.
    QCOMPARE(ui->labelWhatDirFilter->text(), QStringLiteral("/two"));
    QCOMPARE(ui->listWidget_FilesExcludes->count(), 1);

    QTest::mouseClick(ui->pushButton_ChangeJobDownOptions, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 2);
    // The change on the last row must reach third even though Next cannot move past it.
    ui->checkBox_DeleteFiles->setChecked(false);
    // Next on the last job stores and stays.
    QTest::mouseClick(ui->pushButton_ChangeJobDownOptions, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 2);
    QVERIFY(!third->m_checkBox_DeleteFiles);

    // Back up to the first job; nothing touches the exclude lists.
    QTest::mouseClick(ui->pushButton_ChangeJobUpOptions, Qt::LeftButton);
    QTest::mouseClick(ui->pushButton_ChangeJobUpOptions, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(ui->labelWhatDir->text(), QStringLiteral("/one"));
    QVERIFY(ui->checkBox_UpdatePermissions->isChecked());
    QCOMPARE(second->m_excludeFiles, QStringList{"b.txt"});
    QVERIFY(first->m_excludeFiles.isEmpty());
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobOptions::previousAndNextWithOneJob()
{
    WindowFixture w;
    CJob *job = placeJob(w.get(), 0);
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);
    Ui_MainWindowClass *ui = w->form();

    ui->checkBox_UpdateOnFileSize->setChecked(false);
    // With a single job, each button stores the shown options and stays on row 0 and on the
    // Options tab.
    QTest::mouseClick(ui->pushButton_ChangeJobDownOptions, Qt::LeftButton);
    QVERIFY(!job->m_checkBox_UpdateOnFileSize);
    ui->checkBox_UpdateOnFileSize->setChecked(true);
    QTest::mouseClick(ui->pushButton_ChangeJobUpOptions, Qt::LeftButton);
    QVERIFY(job->m_checkBox_UpdateOnFileSize);
    QCOMPARE(ui->tableWidget_Jobs->currentRow(), 0);
    QCOMPARE(ui->tabWidget_Main->currentIndex(), int(MainWindow::OptionsTab));
}

void TestJobOptions::newJobLabel()
{
    WindowFixture w;
    placeJob(w.get(), 0);
    placeJob(w.get(), 1);
    CJob *third = placeJob(w.get(), 3, "/src");
    third->m_spinBox_DeltaSecond = 30;
    w->selectJobRow(2);
    // initNewJobOptions labels the tab "job #3" in lower case with no type name. It fills What and
    // the tolerance from the job and leaves the job's own tolerance unchanged.
    w->initNewJobOptions();
    Ui_MainWindowClass *ui = w->form();
    QCOMPARE(ui->labelJobNumber->text(), QStringLiteral("job #3"));
    QCOMPARE(ui->labelWhatDir->text(), QStringLiteral("/src"));
    QCOMPARE(ui->spinBox_DeltaSecond->value(), 30);
    QCOMPARE(third->m_spinBox_DeltaSecond, 30);

    clickTab(w.get(), MainWindow::OptionsTab);
    // Opening the tab through clickTab replaces that label with the numbered form that includes
    // the type.
    QCOMPARE(ui->labelJobNumber->text(),
             QStringLiteral("Job #3 : %1").arg(third->m_comboBoxBackupType->currentText()));

    // The label of a new job speaks the language shown.
    const struct { const char *lang; const char *text; } shown[] = {{"fr", "tâche n°3"}, {"cs", "úloha č. 3"}};
    for (const auto &s : shown) {
        // Each language is chosen, and the options are filled again, so the label is rebuilt in
        // that language.
        w.chooseLanguage(QString::fromLatin1(s.lang));
        w->selectJobRow(2);
        w->initNewJobOptions();
        QCOMPARE(ui->labelJobNumber->text(), QString::fromUtf8(s.text));
    }
    w.chooseLanguage(QStringLiteral("en"));
}

// Job Options shown, Delete All, then a new job and a tab change: the
// widgets of the deleted job must not land in the new one.
void TestJobOptions::staleWidgetsStoreNothing()
{
    WindowFixture w;
    CJob *old = placeJob(w.get(), 0);
    setFlags(old, "11111111", 600);
    w->selectJobRow(0);
    clickTab(w.get(), MainWindow::OptionsTab);

    // This queued Yes answers the confirmation that Delete All asks for.
    w.seam.answers << QMessageBox::Yes;
    w->on_action_Delete_All_triggered();
    QCOMPARE(w->jobs()->size(), 0);
    // The deleted jobs' deferred deletes are run here, so the old job is really gone before a new
    // one is placed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The Options tab stays open after Delete All while still showing the deleted job's values.
    QCOMPARE(w->form()->tabWidget_Main->currentIndex(), int(MainWindow::OptionsTab));

    // A job placed without refilling the tab, then the tab bar.
    CJob *fresh = placeJob(w.get(), 0);
    w->selectJobRow(0);
    // Leaving by the tab bar must not write the old 11111111 and 600 into fresh; it keeps the
    // values from placeJob.
    clickTab(w.get(), MainWindow::MainTab);
    QCOMPARE(storedFlags(fresh), QStringLiteral("01111011"));
    QCOMPARE(fresh->m_spinBox_DeltaSecond, 4);

    // The same through the jobs table's own New Job button.
    w.seam.answers << QMessageBox::Yes;
    clickTab(w.get(), MainWindow::OptionsTab);
    // This checks a box on the tab that still shows the deleted job, so a stale value is ready to
    // leak into the next job.
    w->form()->checkBox_UpdatePermissions->setChecked(true);
    w->on_action_Delete_All_triggered();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The jobs table's New Job button must also leave the stale widgets out of the job it adds.
    QTest::mouseClick(w->form()->pushButton_NewJob, Qt::LeftButton);
    QCOMPARE(w->jobs()->size(), 1);
    CJob *added = w->jobs()->at(0);
    clickTab(w.get(), MainWindow::MainTab);
    QCOMPARE(storedFlags(added), QStringLiteral("01111011"));
    QCOMPARE(added->m_spinBox_DeltaSecond, 4);
}

void TestJobOptions::leavingByAnyRouteStores_data()
{
    QTest::addColumn<QString>("route");  // an action's object name, or "type box"
    // Each name is the object name of a QAction that leads away from Job Options; the extra row
    // changes the type box of the other job's row instead.
    for (const char *action : {"action_Main", "action_JobFilters", "action_Preferences",
                               "action_New_Job", "action_JobUp", "action_What",
                               "action_Open_Project"})
        QTest::newRow(action) << action;
    QTest::newRow("type box of another row") << "type box";
}

// An option changed on Job Options stays in its job whichever way the user
// leaves the tab.
void TestJobOptions::leavingByAnyRouteStores()
{
    QFETCH(QString, route);
    WindowFixture w;
    CJob *other = placeJob(w.get(), 0);
    // The edited job in row 1 starts as 11111011 with tolerance 4.
    setFlags(placeJob(w.get(), 0, "/edited"), "11111011", 4);
    w->selectJobRow(1);
    clickTab(w.get(), MainWindow::OptionsTab);

    // Unchecking DeleteFiles turns 11111011 into the expected 11110011, and the tolerance moves
    // from 4 to 30.
    w->form()->checkBox_DeleteFiles->setChecked(false);
    w->form()->spinBox_DeltaSecond->setValue(30);
    if (route == "type box")
        other->m_comboBoxBackupType->setCurrentIndex(1);
    else
        w.child<QAction>(qPrintable(route))->trigger();

    // Every route must leave the Options tab.
    QVERIFY(w->form()->tabWidget_Main->currentIndex() != MainWindow::OptionsTab);
    // (moving a job up moves its values, not the object)
    const CJob *job = w->jobs()->at(route == "action_JobUp" ? 0 : 1);
    QCOMPARE(job->m_labelWhatToBackup->text(), QStringLiteral("/edited"));
    QCOMPARE(storedFlags(job), QStringLiteral("11110011"));
    QCOMPARE(job->m_spinBox_DeltaSecond, 30);
}

QTEST_MAIN(TestJobOptions)
#include "tst_joboptions.moc"
