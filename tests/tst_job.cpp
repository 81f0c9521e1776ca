/*
 * Tests CJob, a job holding five widgets (a tristate check box, a type combo box, two path labels
 * and a state label) together with eight boolean options, a tolerance in seconds and two exclude
 * lists. The tests set and read those members directly, then check the construction defaults, the
 * typeChanged signal, swapJobs, isEqual and the widgets' lifetime. JobWidgets watches a job's five
 * widgets through QPointer, so a test can count how many survive the deletion of a job or of a
 * table row. flushDeferredDeletes runs pending deleteLater calls at chosen points, and cleanup
 * checks after each test that the static swap flag is clear.
 */
#include <QApplication>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "cjob.h"
#include "testsupport.h"

namespace {

struct JobWidgets
{
    // The pointers are taken from the job at construction and do not follow it; each one becomes
    // null when its widget is destroyed, whoever deletes it, so they stay usable after the job is
    // gone.
    explicit JobWidgets(const CJob *job)
        : yn(job->m_checkBoxeYN.data())
        , type(job->m_comboBoxBackupType.data())
        , what(job->m_labelWhatToBackup.data())
        , where(job->m_labelWhereToBackup.data())
        , state(job->m_labelState.data())
    {
    }
    // Counts the non-null pointers by adding bools: 5 while all the job's widgets exist, 0 once
    // all are deleted.
    int alive() const { return !yn.isNull() + !type.isNull() + !what.isNull() + !where.isNull() + !state.isNull(); }
    QPointer<QCheckBox> yn;
    QPointer<QComboBox> type;
    QPointer<QLabel> what;
    QPointer<QLabel> where;
    QPointer<QLabel> state;
};

// Delivers the posted DeferredDelete events of all objects now, without running an event loop, so
// objects given to deleteLater are gone by the next check.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sets all eight options to one value, listed in the same order flags reads them.
void setFlags(CJob *job, bool value)
{
    job->m_checkBox_UpdatePermissions = value;
    job->m_checkBox_UpdateMissingDirectories = value;
    job->m_checkBox_UpdateMissingfiles = value;
    job->m_checkBox_DeleteDirectories = value;
    job->m_checkBox_DeleteFiles = value;
    job->m_checkBox_Archive = value;
    job->m_checkBox_UpdateOnFileSize = value;
    job->m_checkBox_UpdateOnModifiedDate = value;
}

// Takes a snapshot of the eight options in a fixed order, so two jobs' options can be compared as
// a whole before and after a swap.
QVector<bool> flags(const CJob *job)
{
    return {job->m_checkBox_UpdatePermissions, job->m_checkBox_UpdateMissingDirectories,
            job->m_checkBox_UpdateMissingfiles, job->m_checkBox_DeleteDirectories,
            job->m_checkBox_DeleteFiles, job->m_checkBox_Archive,
            job->m_checkBox_UpdateOnFileSize, job->m_checkBox_UpdateOnModifiedDate};
}

} // namespace

class TestJob : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void cleanup();
    void constructionDefaults();
    void typeChangeSignal_data();
    void typeChangeSignal();
    void swapJobs_data();
    void swapJobs();
    void swapKeepsWidgetsInTheirRows();
    void isEqual_data();
    void isEqual();
    void neverShownJobDeletesItsWidgets();
    void removedRowIsNotDeletedTwice();
};

// Pending deletions are run first, so any work done while a job is destroyed is over before the
// static swap flag is checked.
void TestJob::cleanup()
{
    flushDeferredDeletes();
    QVERIFY(!CJob::m_swapInProgress);
}

void TestJob::constructionDefaults()
{
    // Counted before the job exists, so the difference below shows how many top-level widgets the
    // job creates.
    const int topLevelBefore = QApplication::topLevelWidgets().size();
    CJob job;
    QSignalSpy spy(&job, &CJob::typeChanged);
    // Pending events are run so that a typeChanged queued during construction would reach the spy;
    // none may arrive.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 0);

    QVERIFY(job.m_checkBoxeYN->isTristate());
    QVERIFY(job.m_checkBoxeYN->text().isEmpty());
    QCOMPARE(job.m_checkBoxeYN->checkState(), Qt::Checked);

    // The four types and their indices (0 Mirror, 1 Synchro, 2 Clean, 3 Move) are the numbers used
    // by the data rows of the other tests.
    QCOMPARE(job.m_comboBoxBackupType->count(), 4);
    QCOMPARE(job.m_comboBoxBackupType->currentIndex(), 0);
    QCOMPARE(job.m_comboBoxBackupType->itemText(0), QStringLiteral("Mirror"));
    QCOMPARE(job.m_comboBoxBackupType->itemText(1), QStringLiteral("Synchro"));
    QCOMPARE(job.m_comboBoxBackupType->itemText(2), QStringLiteral("Clean"));
    QCOMPARE(job.m_comboBoxBackupType->itemText(3), QStringLiteral("Move"));

    for (QLabel *label : {job.m_labelWhatToBackup.data(), job.m_labelWhereToBackup.data()}) {
        QVERIFY(!label->wordWrap());  // one line, cut in the middle when long
        QVERIFY(label->text().isEmpty());
        QVERIFY(label->toolTip().isEmpty());
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(!label->parent());
    }
    QVERIFY(job.m_labelState->text().isEmpty());
    QCOMPARE(job.m_labelState->textFormat(), Qt::PlainText);

    // In flags order: permissions off, missing directories on, missing files on, delete
    // directories on, delete files on, archive off, file size on, modified date on.
    QCOMPARE(flags(&job), (QVector<bool>{false, true, true, true, true, false, true, true}));
    QCOMPARE(job.m_spinBox_DeltaSecond, 4);
    QVERIFY(job.m_excludeDir.isEmpty());
    QVERIFY(job.m_excludeFiles.isEmpty());
    // The widgets are created hidden and without parent: nothing is shown.
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevelBefore + 5);
    QVERIFY(!job.m_checkBoxeYN->isVisible());

    // A path is shown as it is, never read as markup.
    job.m_labelWhatToBackup->setText(QStringLiteral("/data/<b>bold</b>"));
    // Markup in a path stays literal text, since the label's format is still PlainText after
    // setText.
    QCOMPARE(job.m_labelWhatToBackup->textFormat(), Qt::PlainText);
}

// Each row gives the starting index, the new one and how many typeChanged signals must follow: one
// on a real change, none when the index stays the same.
void TestJob::typeChangeSignal_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("next");
    QTest::addColumn<int>("emitted");
    QTest::newRow("Mirror to Clean") << 0 << 2 << 1;
    QTest::newRow("Move to Mirror") << 3 << 0 << 1;
    QTest::newRow("Synchro to Synchro") << 1 << 1 << 0;
    QTest::newRow("Mirror to Mirror") << 0 << 0 << 0;
}

void TestJob::typeChangeSignal()
{
    QFETCH(int, start);
    QFETCH(int, next);
    QFETCH(int, emitted);
    CJob job;
    job.m_comboBoxBackupType->setCurrentIndex(start);
    // The spy is made after the starting index is set, so only the change to next is counted.
    QSignalSpy spy(&job, &CJob::typeChanged);
    job.m_comboBoxBackupType->setCurrentIndex(next);
    QCOMPARE(spy.count(), emitted);
    if (emitted)
        QCOMPARE(spy.at(0).at(0).toInt(), next);
    QCOMPARE(job.m_comboBoxBackupType->currentIndex(), next);
}

// States are Qt::CheckState values (0 unchecked, 1 partially checked, 2 checked) and types are
// combo indices; the rows include one with equal types and one with equal states.
void TestJob::swapJobs_data()
{
    QTest::addColumn<int>("stateA");
    QTest::addColumn<int>("stateB");
    QTest::addColumn<int>("typeA");
    QTest::addColumn<int>("typeB");
    QTest::newRow("partial with checked, Mirror with Clean") << 1 << 2 << 0 << 2;
    QTest::newRow("unchecked with checked, Synchro with Move") << 0 << 2 << 1 << 3;
    QTest::newRow("unchecked with partial, same type") << 0 << 1 << 2 << 2;
    QTest::newRow("both unchecked, Move with Mirror") << 0 << 0 << 3 << 0;
}

void TestJob::swapJobs()
{
    QFETCH(int, stateA);
    QFETCH(int, stateB);
    QFETCH(int, typeA);
    QFETCH(int, typeB);

    const int topLevelBefore = QApplication::topLevelWidgets().size();
    CJob a;
    CJob b;
    a.m_checkBoxeYN->setCheckState(Qt::CheckState(stateA));
    b.m_checkBoxeYN->setCheckState(Qt::CheckState(stateB));
    a.m_comboBoxBackupType->setCurrentIndex(typeA);
    b.m_comboBoxBackupType->setCurrentIndex(typeB);
    a.m_labelWhatToBackup->setText(QStringLiteral("/src/a"));
    // a's tooltip is stale on purpose: after the swap each path label's tooltip must equal its new
    // text, whatever it held before.
    a.m_labelWhatToBackup->setToolTip(QStringLiteral("stale"));
    a.m_labelWhereToBackup->setText(QStringLiteral("/dst/a"));
    b.m_labelWhatToBackup->setText(QStringLiteral("/src/b é"));
    b.m_labelWhereToBackup->setText(QStringLiteral("/dst/b"));
    a.m_labelState->setText(QStringLiteral("Ready"));
    b.m_labelState->setText(QStringLiteral("Not ready !"));
    setFlags(&a, true);
    setFlags(&b, false);
    // b's options are all false except archive, so the two flag snapshots differ in seven places.
    b.m_checkBox_Archive = true;
    a.m_spinBox_DeltaSecond = 7;
    b.m_spinBox_DeltaSecond = 0;
    a.m_excludeDir = QStringList{QStringLiteral("tmp"), QStringLiteral(".git")};
    a.m_excludeFiles = QStringList{QStringLiteral("*.bak")};
    b.m_excludeFiles = QStringList{QStringLiteral("*.o"), QStringLiteral("*.a"), QStringLiteral("core")};
    const QVector<bool> flagsA = flags(&a);
    const QVector<bool> flagsB = flags(&b);

    // The spies are made before the swap, so any typeChanged from exchanging the combo indices,
    // even one queued and delivered by processEvents, would be counted.
    QSignalSpy spyA(&a, &CJob::typeChanged);
    QSignalSpy spyB(&b, &CJob::typeChanged);
    CJob::swapJobs(&a, &b);
    QCoreApplication::processEvents();
    QCOMPARE(spyA.count(), 0);
    QCOMPARE(spyB.count(), 0);
    QVERIFY(!CJob::m_swapInProgress);

    // Every value has crossed over: a now shows what b held and b what a held, down to the
    // options, the tolerance and the exclude lists.
    QCOMPARE(int(a.m_checkBoxeYN->checkState()), stateB);
    QCOMPARE(int(b.m_checkBoxeYN->checkState()), stateA);
    QCOMPARE(a.m_comboBoxBackupType->currentIndex(), typeB);
    QCOMPARE(b.m_comboBoxBackupType->currentIndex(), typeA);
    QCOMPARE(a.m_labelWhatToBackup->text(), QStringLiteral("/src/b é"));
    QCOMPARE(a.m_labelWhereToBackup->text(), QStringLiteral("/dst/b"));
    QCOMPARE(b.m_labelWhatToBackup->text(), QStringLiteral("/src/a"));
    QCOMPARE(b.m_labelWhereToBackup->text(), QStringLiteral("/dst/a"));
    for (const CJob *job : {&a, &b}) {
        QCOMPARE(job->m_labelWhatToBackup->toolTip(), job->m_labelWhatToBackup->text());
        QCOMPARE(job->m_labelWhereToBackup->toolTip(), job->m_labelWhereToBackup->text());
    }
    QCOMPARE(a.m_labelState->text(), QStringLiteral("Not ready !"));
    QCOMPARE(b.m_labelState->text(), QStringLiteral("Ready"));
    QCOMPARE(flags(&a), flagsB);
    QCOMPARE(flags(&b), flagsA);
    QCOMPARE(a.m_spinBox_DeltaSecond, 0);
    QCOMPARE(b.m_spinBox_DeltaSecond, 7);
    QCOMPARE(a.m_excludeDir, QStringList());
    QCOMPARE(b.m_excludeDir, (QStringList{QStringLiteral("tmp"), QStringLiteral(".git")}));
    QCOMPARE(a.m_excludeFiles, (QStringList{QStringLiteral("*.o"), QStringLiteral("*.a"), QStringLiteral("core")}));
    QCOMPARE(b.m_excludeFiles, QStringList{QStringLiteral("*.bak")});

    // The temporary of the exchange took its widgets with it.
    flushDeferredDeletes();
    // The two jobs own ten top-level widgets; any more left after the flush would belong to an
    // extra job made for the exchange.
    QCOMPARE(QApplication::topLevelWidgets().size(), topLevelBefore + 10);

    // Type changes are reported again after the exchange.
    a.m_comboBoxBackupType->setCurrentIndex((typeB + 1) % 4);
    b.m_comboBoxBackupType->setCurrentIndex((typeA + 1) % 4);
    QCOMPARE(spyA.count(), 1);
    QCOMPARE(spyB.count(), 1);
}

// A swap moves contents, not widgets: each row keeps its own job's widget objects, so row 0 still
// holds jobs[0]'s label, which now shows /what/1.
void TestJob::swapKeepsWidgetsInTheirRows()
{
    QTableWidget table(2, 5);
    QVector<CJob *> jobs{new CJob, new CJob};
    for (int row = 0; row < 2; ++row) {
        CJob *job = jobs[row];
        job->m_labelWhatToBackup->setText(QStringLiteral("/what/%1").arg(row));
        table.setCellWidget(row, 0, job->m_checkBoxeYN);
        table.setCellWidget(row, 1, job->m_comboBoxBackupType);
        table.setCellWidget(row, 2, job->m_labelWhatToBackup);
        table.setCellWidget(row, 3, job->m_labelWhereToBackup);
        table.setCellWidget(row, 4, job->m_labelState);
    }
    CJob::swapJobs(jobs[0], jobs[1]);
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(table.cellWidget(row, 0), jobs[row]->m_checkBoxeYN.data());
        QCOMPARE(table.cellWidget(row, 2), jobs[row]->m_labelWhatToBackup.data());
    }
    QCOMPARE(qobject_cast<QLabel *>(table.cellWidget(0, 2))->text(), QStringLiteral("/what/1"));
    QCOMPARE(qobject_cast<QLabel *>(table.cellWidget(1, 2))->text(), QStringLiteral("/what/0"));
    qDeleteAll(jobs);
}

// Each row names one change made to the second of two jobs set up alike, and whether isEqual must
// still hold; together the rows show which options count for which type.
void TestJob::isEqual_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("equal");

    QTest::newRow("identical Mirror") << 0 << "none" << true;
    // For Mirror the archive option, the tolerance and deleting directories count.
    QTest::newRow("Mirror, archive") << 0 << "archive" << false;
    QTest::newRow("Mirror, tolerance") << 0 << "tolerance" << false;
    QTest::newRow("Mirror, delete dirs") << 0 << "deleteDirs" << false;
    // For Synchro and Clean neither the eight options nor the tolerance count.
    QTest::newRow("Synchro, all flags") << 1 << "allFlags" << true;
    QTest::newRow("Synchro, tolerance") << 1 << "tolerance" << true;
    QTest::newRow("Clean, all flags") << 2 << "allFlags" << true;
    QTest::newRow("Clean, tolerance") << 2 << "tolerance" << true;
    // For Move, delete files, archive and delete directories do not count, while file size,
    // modified date, permissions and the tolerance do.
    QTest::newRow("Move, delete files") << 3 << "deleteFiles" << true;
    QTest::newRow("Move, archive") << 3 << "archive" << true;
    QTest::newRow("Move, delete dirs") << 3 << "deleteDirs" << true;
    QTest::newRow("Move, file size") << 3 << "fileSize" << false;
    QTest::newRow("Move, modified date") << 3 << "modifiedDate" << false;
    QTest::newRow("Move, permissions") << 3 << "permissions" << false;
    QTest::newRow("Move, tolerance") << 3 << "tolerance" << false;
    // The check state, the type, the exact path texts (a trailing slash or another letter case
    // differ) and each exclude list with its order all count.
    QTest::newRow("check state") << 1 << "partial" << false;
    QTest::newRow("type") << 1 << "typeClean" << false;
    QTest::newRow("What trailing slash") << 2 << "whatSlash" << false;
    QTest::newRow("What letter case") << 2 << "whatCase" << false;
    QTest::newRow("Where") << 2 << "where" << false;
    QTest::newRow("exclude dirs order") << 1 << "dirOrder" << false;
    QTest::newRow("exclude files extra") << 1 << "filesExtra" << false;
    QTest::newRow("exclude moved between lists") << 1 << "listSwap" << false;
    // The state label's text and the path labels' tooltips do not count.
    QTest::newRow("State text ignored") << 0 << "stateText" << true;
    QTest::newRow("tool tips ignored") << 0 << "toolTip" << true;
}

void TestJob::isEqual()
{
    QFETCH(int, type);
    QFETCH(QString, change);
    QFETCH(bool, equal);

    CJob first;
    CJob second;
    for (CJob *job : {&first, &second}) {
        job->m_comboBoxBackupType->setCurrentIndex(type);
        job->m_labelWhatToBackup->setText(QStringLiteral("/Data/Photos"));
        job->m_labelWhereToBackup->setText(QStringLiteral("/backup/Photos"));
        job->m_excludeDir = QStringList{QStringLiteral("tmp"), QStringLiteral("cache")};
        job->m_excludeFiles = QStringList{QStringLiteral("*.bak")};
    }

    if (change == "archive")
        second.m_checkBox_Archive = !second.m_checkBox_Archive;
    else if (change == "tolerance")
        second.m_spinBox_DeltaSecond = 5;
    else if (change == "deleteDirs")
        second.m_checkBox_DeleteDirectories = false;
    else if (change == "deleteFiles")
        second.m_checkBox_DeleteFiles = false;
    else if (change == "fileSize")
        second.m_checkBox_UpdateOnFileSize = false;
    else if (change == "modifiedDate")
        second.m_checkBox_UpdateOnModifiedDate = false;
    else if (change == "permissions")
        second.m_checkBox_UpdatePermissions = true;
    else if (change == "allFlags")
        setFlags(&second, false);
    else if (change == "partial")
        second.m_checkBoxeYN->setCheckState(Qt::PartiallyChecked);
    else if (change == "typeClean")
        second.m_comboBoxBackupType->setCurrentIndex(2);
    else if (change == "whatSlash")
        second.m_labelWhatToBackup->setText(QStringLiteral("/Data/Photos/"));
    else if (change == "whatCase")
        second.m_labelWhatToBackup->setText(QStringLiteral("/data/photos"));
    else if (change == "where")
        second.m_labelWhereToBackup->setText(QStringLiteral("/backup/Other"));
    else if (change == "dirOrder")
        second.m_excludeDir = QStringList{QStringLiteral("cache"), QStringLiteral("tmp")};
    else if (change == "filesExtra")
        second.m_excludeFiles.append(QStringLiteral("*.tmp"));
    else if (change == "listSwap") {
        second.m_excludeDir = QStringList{QStringLiteral("tmp")};
        second.m_excludeFiles = QStringList{QStringLiteral("cache"), QStringLiteral("*.bak")};
    } else if (change == "stateText")
        second.m_labelState->setText(QStringLiteral("Ready"));
    else if (change == "toolTip")
        second.m_labelWhatToBackup->setToolTip(QStringLiteral("/elsewhere"));
    else
        QCOMPARE(change, QStringLiteral("none"));

    // Both argument orders are checked, so isEqual must give the same answer either way round.
    QCOMPARE(CJob::isEqual(&first, &second), equal);
    QCOMPARE(CJob::isEqual(&second, &first), equal);
}

// A job whose widgets were never put in a table or shown must take all five with it when it is
// deleted.
void TestJob::neverShownJobDeletesItsWidgets()
{
    CJob *job = new CJob;
    const JobWidgets widgets(job);
    QCOMPARE(widgets.alive(), 5);
    job->deleteLater();
    flushDeferredDeletes();
    QCOMPARE(widgets.alive(), 0);
}

// Cell widgets are deleted with their row; the job must then not delete them a second time,
// whether it is deleted in the same step or later.
void TestJob::removedRowIsNotDeletedTwice()
{
    QTableWidget table(2, 5);
    QVector<CJob *> jobs{new CJob, new CJob};
    for (int row = 0; row < 2; ++row) {
        CJob *job = jobs[row];
        table.setCellWidget(row, 0, job->m_checkBoxeYN);
        table.setCellWidget(row, 1, job->m_comboBoxBackupType);
        table.setCellWidget(row, 2, job->m_labelWhatToBackup);
        table.setCellWidget(row, 3, job->m_labelWhereToBackup);
        table.setCellWidget(row, 4, job->m_labelState);
    }
    table.show();
    // Recorded while both rows are present, so later counts show exactly which widgets went.
    const JobWidgets first(jobs[0]);
    const JobWidgets second(jobs[1]);

    // The row goes first, its job in the same operation.
    table.removeRow(0);
    jobs[0]->deleteLater();
    flushDeferredDeletes();
    QCOMPARE(first.alive(), 0);
    QCOMPARE(second.alive(), 5);

    // A job whose row went earlier, deleted directly.
    QPointer<CJob> last = jobs[1];
    // The second job's row is now row 0; removing it deletes its widgets while the job itself
    // lives on.
    table.removeRow(0);
    flushDeferredDeletes();
    QCOMPARE(second.alive(), 0);
    // The job's own pointer to its check box has become null, so nothing of the row's widgets is
    // left for the job to delete.
    QVERIFY(last->m_checkBoxeYN.isNull());
    // The QPointer shows that deleting the job directly completes and clears it.
    delete last.data();
    QVERIFY(last.isNull());
    QCOMPARE(table.rowCount(), 0);
}

// Widgets are created here, so a QApplication is needed.
QTEST_MAIN(TestJob)
#include "tst_job.moc"
