#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include "cjob.h"
#include "cparameterxml.h"
#include "hunglooks.h"
#include "projectsupport.h"
#include "rowsinview.h"
#include "ui_mainwindow.h"
#include "testsupport.h"

// A big project: only the rows in view of the jobs table carry their jobs'
// widgets, and a job's widgets keep what it holds wherever they are.

class TestJobsInView : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void rowsToCarry_data();
    void rowsToCarry();
    void tabSwitchTouchesOnlyRowsInView();
    void widgetsOutOfViewKeepTheJob();
    void idleTickLooksAtRowsInView();
    void lateFirstAnswerOutOfViewIsShown();
};

namespace {

// A project of `jobs` Mirror jobs, written as text: the program's own
// writer would make 5 widgets for each. With `thirdUnchecked`, every third
// job (the 3rd, the 6th...) is unchecked.
bool writeBigProject(const QString &path, int jobs, bool thirdUnchecked = false)
{
    QByteArray text("<!DOCTYPE Tallowmere_Project>\n<TallowmereProject version=\"1.0\">\n");
    for (int i = 1; i <= jobs; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray checked = thirdUnchecked && i % 3 == 0 ? "0" : "2";
        text += " <Job" + n + ">\n  <m_checkBoxeYN int=\"" + checked + "\"/>\n  <m_comboBoxBackupType int=\"0\"/>\n"
                "  <m_labelWhatToBackup text=\"/what/" + n + "\"/>\n"
                "  <m_labelWhereToBackup text=\"/where/" + n + "\"/>\n </Job" + n + ">\n";
    }
    text += "</TallowmereProject>\n";
    return writeText(path, text);
}

// The widgets shown in the table's viewport.
QList<QWidget *> shownCellWidgets(QTableWidget *table)
{
    QList<QWidget *> shown;
    const QList<QWidget *> children = table->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isVisibleTo(table->viewport()))
            shown << child;
    }
    return shown;
}

int rowsInView(QTableWidget *table)
{
    const int first = table->rowAt(0);
    int last = table->rowAt(table->viewport()->height() - 1);
    if (last < 0)
        last = table->rowCount() - 1;
    return last - first + 1;
}

// The cell widgets (and the widgets inside them) that Paint events reach.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *viewport) : m_viewport(viewport) { qApp->installEventFilter(this); }
    ~PaintCounter() override { qApp->removeEventFilter(this); }
    QSet<QObject *> painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget != m_viewport && m_viewport->isAncestorOf(widget))
                painted.insert(widget);
        }
        return false;
    }

private:
    QWidget *m_viewport;
};

} // namespace

void TestJobsInView::init()
{
    failOnAnyWarning();
}

void TestJobsInView::rowsToCarry_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QVector<int>>("carried");
    QTest::newRow("no rows") << -1 << -1 << -1 << 0 << QVector<int>{};
    QTest::newRow("all in view") << 0 << 2 << 1 << 3 << QVector<int>{0, 1, 2};
    QTest::newRow("current below the view") << 10 << 12 << 500 << 1000 << QVector<int>{10, 11, 12, 500};
    QTest::newRow("current above the view") << 10 << 12 << 3 << 1000 << QVector<int>{3, 10, 11, 12};
    QTest::newRow("no current row") << 0 << 1 << -1 << 1000 << QVector<int>{0, 1};
    QTest::newRow("view not laid out yet") << -1 << -1 << 7 << 1000 << QVector<int>{7};
    QTest::newRow("view past the rows") << 4 << 9 << -1 << 6 << QVector<int>{4, 5};
}

void TestJobsInView::rowsToCarry()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, current);
    QFETCH(int, rows);
    QFETCH(QVector<int>, carried);
    QCOMPARE(RowsInView::rowsToCarry(first, last, current, rows), carried);
}

// With 10,000 jobs, going back to Main from Preferences shows and paints
// the widgets of the rows in view, not those of every job (the window froze
// for half a minute painting 50,000 widgets).
void TestJobsInView::tabSwitchTouchesOnlyRowsInView()
{
    const int jobs = 10000;
    ProjectWindow w;
    QVERIFY(writeBigProject(w.project("Tallowmere.xml"), jobs));
    w.start();
    QCOMPARE(w.rows(), jobs);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    QTabWidget *tabs = w->form()->tabWidget_Main;
    table->verticalScrollBar()->setValue(4000);
    QCoreApplication::processEvents();
    const int inView = rowsInView(table);
    QVERIFY(inView > 1 && inView < 30);
    // The rows in view and the current row (row 0, out of view now).
    const int carried = 5 * (inView + 1);

    tabs->setCurrentIndex(MainWindow::PreferencesTab);
    QCoreApplication::processEvents();
    PaintCounter counter(table->viewport());
    tabs->setCurrentIndex(MainWindow::MainTab);
    w->repaint();
    QCoreApplication::processEvents();

    QVERIFY2(!counter.painted.isEmpty(), "the rows in view were painted");
    QVERIFY2(counter.painted.size() <= carried, qPrintable(QString::number(counter.painted.size())));
    const QList<QWidget *> shown = shownCellWidgets(table);
    QVERIFY2(shown.size() <= carried, qPrintable(QString::number(shown.size())));
    QCOMPARE(table->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).size(), shown.size());
    // Every row in view shows its own job's widgets.
    for (int row = table->rowAt(0); row < table->rowAt(0) + inView; ++row) {
        CJob *job = w->jobs()->at(row);
        QCOMPARE(table->cellWidget(row, 1), static_cast<QWidget *>(job->m_comboBoxBackupType.data()));
        QCOMPARE(job->m_labelWhatToBackup->text(), QStringLiteral("/what/%1").arg(row + 1));
        QVERIFY(job->m_labelWhatToBackup->isVisible());
    }
}

// A job whose row leaves the view keeps its widgets, and with them its check
// state, type and paths: they come back to its row, and a save writes them.
void TestJobsInView::widgetsOutOfViewKeepTheJob()
{
    ProjectWindow w;
    QVERIFY(writeBigProject(w.project("Tallowmere.xml"), 300));
    w.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;

    w->selectJobRow(200);
    CJob *job = w->jobs()->at(200);
    const QPointer<QCheckBox> box = job->m_checkBoxeYN.data();
    const QPointer<QComboBox> type = job->m_comboBoxBackupType.data();
    const QPointer<QLabel> where = job->m_labelWhereToBackup.data();
    QCOMPARE(table->cellWidget(200, 0), static_cast<QWidget *>(box.data()));
    box->setCheckState(Qt::PartiallyChecked);
    type->setCurrentIndex(3);
    where->setText(QStringLiteral("/elsewhere"));

    // Row 0 current and in view: row 200 leaves the table.
    w->selectJobRow(0);
    table->scrollToTop();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(box && type && where);
    QVERIFY(!table->cellWidget(200, 0));
    QVERIFY(!table->viewport()->isAncestorOf(box));
    QVERIFY(!box->isVisible());
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);
    QCOMPARE(type->currentIndex(), 3);
    QCOMPARE(where->text(), QStringLiteral("/elsewhere"));

    // Saved as the job holds it, while out of view.
    w->on_action_Save_Project_triggered();
    QVector<CJob *> saved;
    CParameterXML reader;
    QFileInfo file(w.project("Tallowmere.xml"));
    QVERIFY(reader.readProject(&saved, &file));
    QCOMPARE(saved.size(), 300);
    QCOMPARE(saved.at(200)->m_checkBoxeYN->checkState(), Qt::PartiallyChecked);
    QCOMPARE(saved.at(200)->m_comboBoxBackupType->currentIndex(), 3);
    QCOMPARE(saved.at(200)->m_labelWhereToBackup->text(), QStringLiteral("/elsewhere"));
    qDeleteAll(saved);

    // Back in view: the same widgets, in the job's row.
    table->scrollToBottom();
    table->scrollTo(table->model()->index(200, 0));
    QCoreApplication::processEvents();
    QCOMPARE(table->cellWidget(200, 0), static_cast<QWidget *>(box.data()));
    QCOMPARE(table->cellWidget(200, 1), static_cast<QWidget *>(type.data()));
    QCOMPARE(table->cellWidget(200, 3), static_cast<QWidget *>(where.data()));
    QVERIFY(box->isVisible());
    QCOMPARE(box->checkState(), Qt::PartiallyChecked);

    // Deleting a job moves the rows below up with their own widgets.
    w->selectJobRow(199);
    w.seam.answers << QMessageBox::Ok;
    w->deleteCurrentJob();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(w->jobs()->at(199), job);
    QVERIFY(box);
    QCOMPARE(table->cellWidget(199, 0), static_cast<QWidget *>(box.data()));
    QCOMPARE(table->cellWidget(199, 3), static_cast<QWidget *>(where.data()));
}

// The What and Where of the jobs whose rows are in view, and of the
// current job.
QSet<QString> pathsInView(QTableWidget *table)
{
    QSet<QString> paths;
    const int first = table->rowAt(0);
    QVector<int> rows;
    for (int row = first; row >= 0 && row < first + rowsInView(table); ++row)
        rows << row;
    rows << table->currentRow();
    for (const int row : std::as_const(rows)) {
        if (row >= 0)
            paths << QStringLiteral("/what/%1").arg(row + 1) << QStringLiteral("/where/%1").arg(row + 1);
    }
    return paths;
}

// Counts the window's own timer events: its 400 ms readiness tick.
class TickCounter : public QObject
{
public:
    explicit TickCounter(QObject *window) : m_window(window) { window->installEventFilter(this); }
    ~TickCounter() override { m_window->removeEventFilter(this); }
    int ticks = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        ticks += event->type() == QEvent::Timer;
        return false;
    }

private:
    QObject *m_window;
};

// An idle window of 10,000 jobs, two thirds of them checked: the readiness
// tick looks at the jobs whose rows are in view, not at every job's What and
// Where (20,000 looks every 400 ms kept a core busy). A row that comes into
// view is looked at; a run asked for looks at every job it would run, and
// at no other.
void TestJobsInView::idleTickLooksAtRowsInView()
{
    const int jobs = 10000;
    HungLooks looks({});
    ProjectWindow w;
    QVERIFY(writeBigProject(w.project("Tallowmere.xml"), jobs, true));
    w.start();
    QCOMPARE(w.rows(), jobs);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    // The load looks at every job once.
    QTRY_COMPARE_WITH_TIMEOUT(looks.lookedAt().size(), 2 * jobs, 30000);
    table->verticalScrollBar()->setValue(4000);
    QCoreApplication::processEvents();
    const QSet<QString> inView = pathsInView(table);
    QVERIFY(inView.size() > 4 && inView.size() < 60);

    looks.forget();
    TickCounter ticks(w.get());
    QTRY_VERIFY_WITH_TIMEOUT(ticks.ticks >= 3, 10000);
    const int tickCount = ticks.ticks;
    const QStringList looked = looks.lookedAt();
    const int allLooks = looks.allLooks();
    QVERIFY2(!looked.isEmpty(), "the tick looks at the rows in view");
    QStringList strays;
    for (const QString &path : looked) {
        if (!inView.contains(path))
            strays << path;
    }
    QVERIFY2(strays.isEmpty(), qPrintable(QStringLiteral("%1 paths out of view looked at, %2 ...")
                                              .arg(strays.size()).arg(strays.mid(0, 4).join(QLatin1Char(' ')))));
    // Each tick (and one more, whose looks were under way) at most one look
    // at each path in view.
    QVERIFY2(allLooks <= (tickCount + 1) * inView.size(),
             qPrintable(QStringLiteral("%1 looks in %2 ticks").arg(allLooks).arg(tickCount)));

    // Rows that come into view are looked at.
    table->verticalScrollBar()->setValue(7000);
    QCoreApplication::processEvents();
    for (const QString &path : pathsInView(table))
        QTRY_VERIFY2(looks.looksAt(path) > 0, qPrintable(path));

    // A run asked for: every job it would run is looked at afresh, and no
    // unchecked job out of view. No folder exists: the run is refused.
    looks.forget();
    const QSet<QString> nowInView = pathsInView(table);
    w->on_pushButton_ProjectExec_clicked();
    QVERIFY(w.seam.messages.last().startsWith(QStringLiteral("Jobs with unavailable directories")));
    for (int i = 1; i <= jobs; ++i) {
        const QString what = QStringLiteral("/what/%1").arg(i);
        if (i % 3 != 0)
            QVERIFY2(looks.looksAt(what) > 0 && looks.looksAt(QStringLiteral("/where/%1").arg(i)) > 0,
                     qPrintable(what));
        else if (!nowInView.contains(what))
            QVERIFY2(looks.looksAt(what) == 0, qPrintable(what));
    }
}

// A job out of view whose paths answer late the first time (a slow share)
// shows the answer once it comes, without coming into view: the tick writes
// it again until then.
void TestJobsInView::lateFirstAnswerOutOfViewIsShown()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString slow = dir.path() + QStringLiteral("/slow");
    QVERIFY(QDir().mkpath(slow + QStringLiteral("/what")));
    QVERIFY(QDir().mkpath(slow + QStringLiteral("/where")));
    ProjectWindow w;
    QVERIFY(writeBigProject(w.project("Tallowmere.xml"), 300));
    w.start();
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    CJob *job = w->jobs()->at(250);
    QVERIFY(table->rowAt(table->viewport()->height() - 1) < 250);

    HungLooks looks({slow});
    job->m_labelWhatToBackup->setText(slow + QStringLiteral("/what"));
    job->m_labelWhereToBackup->setText(slow + QStringLiteral("/where"));
    w->checkReadiness();
    QCOMPARE(job->m_labelState->text(), QStringLiteral("Not ready !"));
    QTRY_COMPARE(looks.blocked(), 2);

    looks.release();
    QTRY_COMPARE(job->m_labelState->text(), QStringLiteral("Ready"));
    QVERIFY(table->rowAt(table->viewport()->height() - 1) < 250);
}

QTEST_MAIN(TestJobsInView)
#include "tst_jobsinview.moc"
