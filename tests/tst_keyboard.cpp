#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QtTest>

#include "cjob.h"
#include "ui_mainwindow.h"
#include "windowfixture.h"
#include "testsupport.h"

// The window used from the keyboard alone: keys pressed with Alt, and Tab.

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
    void tabFollowsTheLayout_data();
    void tabFollowsTheLayout();
    void rowWidgetShowsFocus_data();
    void rowWidgetShowsFocus();
    void keyOpensTypeBox_data();
    void keyOpensTypeBox();
    void keysAfterTypeList_data();
    void keysAfterTypeList();
    void spaceActsOnFocusedYN();
};

namespace {

// A name for the focus widget: its object name, the tab bar, or the cell of
// the jobs table it stands in.
QString focusName(MainWindow *window)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return QStringLiteral("(none)");
    if (qobject_cast<QTabBar *>(focus))
        return QStringLiteral("tabs");
    QTableWidget *table = window->form()->tableWidget_Jobs;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column)
            if (table->cellWidget(row, column) == focus)
                return QStringLiteral("cell %1,%2").arg(row).arg(column);
    return focus->objectName().isEmpty() ? QString::fromLatin1(focus->metaObject()->className())
                                         : focus->objectName();
}

// The widgets Tab visits from the tab bar until it comes back to it (or
// goes round 60 times).
QStringList tabWalk(MainWindow *window, bool backwards)
{
    window->form()->tabWidget_Main->tabBar()->setFocus(Qt::TabFocusReason);
    QStringList walk;
    for (int k = 0; k < 60; ++k) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        const QString name = focusName(window);
        if (name == QLatin1String("tabs"))
            return walk;
        walk << name;
    }
    return walk;
}

} // namespace

void TestKeyboard::altKeysTypeNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("typed");  // typed without Alt, in place of the whole text
    QTest::newRow("default project") << "lineEdit_IniFileName" << int(MainWindow::PreferencesTab) << "T2.xml";
    QTest::newRow("filter edit") << "lineEdit_Filter" << int(MainWindow::FiltersTab) << "*.tmp";
    QTest::newRow("date tolerance") << "spinBox_DeltaSecond" << int(MainWindow::OptionsTab) << "2";
    QTest::newRow("job to copy from") << "spinBox_CopyBox" << int(MainWindow::FiltersTab) << "2";
    QTest::newRow("priority") << "spinBox_Priority" << int(MainWindow::PreferencesTab) << "2";
}

// Alt with a letter (a menu the user reaches for) never lands in a field:
// "Tallowmere.xml" once became "Tallowmere.xmlpt" that way, and the next
// start wrote a new project under that name.
void TestKeyboard::altKeysTypeNothing()
{
    QFETCH(QString, field);
    QFETCH(int, tab);
    QFETCH(QString, typed);
    WindowFixture w;
    w->addJob();
    w->addJob();
    w->selectJobRow(0);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->setCurrentTab(tab);
    QWidget *widget = w->findChild<QWidget *>(field);
    QVERIFY(widget);
    widget->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(widget->hasFocus());
    auto text = [&] {
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            return edit->text();
        return qobject_cast<QAbstractSpinBox *>(widget)->text();
    };
    if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && edit->text().isEmpty())
        edit->setText(QStringLiteral("*.bak"));
    // The whole text selected: a letter or digit typed would replace it.
    QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
    const QString before = text();
    QVERIFY(!before.isEmpty());

    for (Qt::Key key : {Qt::Key_P, Qt::Key_T, Qt::Key_1, Qt::Key_5})
        QTest::keyClick(widget, key, Qt::AltModifier);
    QTest::keyClick(widget, Qt::Key_T, Qt::AltModifier | Qt::ShiftModifier);
    QCOMPARE(text(), before);

    // Keys without Alt still type.
    QTest::keyClicks(widget, typed);
    QCOMPARE(text(), typed);
}

void TestKeyboard::tabFollowsTheLayout_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("Main") << int(MainWindow::MainTab)
                          << QStringList{"pushButton_NewJob", "pushButton_DeleteJob", "pushButton_What",
                                         "pushButton_Swap", "pushButton_Where", "pushButton_JobUp",
                                         "pushButton_JobDown", "tableWidget_Jobs", "pushButton_OpenProject",
                                         "pushButton_ProjectSave", "pushButton_ProjectExec", "pushButton_Close"};
    QTest::newRow("Job Options") << int(MainWindow::OptionsTab)
                                 << QStringList{"checkBox_UpdateMissingfiles", "checkBox_UpdateMissingDirectories",
                                                "checkBox_DeleteDirectories", "checkBox_DeleteFiles",
                                                "checkBox_Archive", "checkBox_UpdateOnFileSize",
                                                "checkBox_UpdateOnModifiedDate", "checkBox_UpdatePermissions",
                                                "spinBox_DeltaSecond", "pushButton_ChangeJobUpOptions",
                                                "pushButton_ChangeJobDownOptions"};
    QTest::newRow("Job Filters") << int(MainWindow::FiltersTab)
                                 << QStringList{"lineEdit_Filter", "pushButton_FilterEditChoose",
                                                "pushButton_FilterToUserList", "pushButton_FilterFromUserList",
                                                "pushButton_UserFilterListDelete", "pushButton_FilterDefaultList",
                                                "spinBox_CopyBox", "pushButton_CopyJobFilter",
                                                "pushButton_FilterHelp", "listWidget_UserFilterList",
                                                "pushButton_FilterToDirList", "pushButton_FilterToFileList",
                                                "listWidget_directoriesExclude", "pushButton_DirExcludeChoose",
                                                "pushButton_DirExcludeDelete", "listWidget_FilesExcludes",
                                                "pushButton_FilesExcludeChoose", "pushButton_FilesExcludeDelete",
                                                "pushButton_ChangeJobUpFilters", "pushButton_ChangeJobDownFilters"};
    QTest::newRow("Preferences") << int(MainWindow::PreferencesTab)
                                 << QStringList{"lineEdit_IniFileName", "radioButton_IniFileHome",
                                                "radioButton_LogFileHome", "spinBox_Priority", "checkBox_ShowLog",
                                                "pushButton_EditLog", "pushButton_ClearLogFiles"};
}

// Tab goes through a page in the order in which it is laid out, the jobs
// table being one stop of it, and comes back to the tab bar; Shift+Tab goes
// the same way back.
void TestKeyboard::tabFollowsTheLayout()
{
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    WindowFixture w;
    for (int k = 0; k < 3; ++k)
        w->addJob();
    w->selectJobRow(1);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    w->setCurrentTab(tab);
    QCOMPARE(w->form()->tabWidget_Main->currentIndex(), tab);

    // Compared as one line each, so a failure shows the whole walk.
    QCOMPARE(tabWalk(w.get(), false).join(QLatin1String(", ")), order.join(QLatin1String(", ")));
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    QCOMPARE(tabWalk(w.get(), true).join(QLatin1String(", ")), back.join(QLatin1String(", ")));
}

void TestKeyboard::rowWidgetShowsFocus_data()
{
    QTest::addColumn<int>("column");
    QTest::newRow("Y/N box") << 0;
    QTest::newRow("type box") << 1;
}

// A row widget given the focus by a click, in a window where Tab was never
// pressed, looks focused: Space or an arrow then changes the job, and the
// user sees which one.
void TestKeyboard::rowWidgetShowsFocus()
{
    QFETCH(int, column);
    WindowFixture w;
    w->addJob();
    w->addJob();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget *cell = w->form()->tableWidget_Jobs->cellWidget(1, column);
    QVERIFY(cell);
    w->form()->pushButton_NewJob->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!cell->hasFocus());
    const QImage unfocused = cell->grab().toImage();

    cell->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(cell->hasFocus());
    QCOMPARE(focusName(w.get()), QStringLiteral("cell 1,%1").arg(column));
    QVERIFY2(cell->grab().toImage() != unfocused, "the focused row widget looks the same as without focus");

    // Tab leaves it for the next stop of the page, never for another row.
    QTest::keyClick(cell, Qt::Key_Tab);
    QVERIFY(!focusName(w.get()).startsWith(QLatin1String("cell")));

    // Nor does any Tab from the table lead into a row.
    QTableWidget *table = w->form()->tableWidget_Jobs;
    for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                            Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        table->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(table->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        QVERIFY2(!focusName(w.get()).startsWith(QLatin1String("cell")), qPrintable(focusName(w.get())));
    }
}

void TestKeyboard::keyOpensTypeBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("fromYN");  // pressed with the row's Y/N box focused, not the table
    QTest::newRow("F2 on the table") << int(Qt::Key_F2) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+Down on the table") << int(Qt::Key_Down) << int(Qt::AltModifier) << false;
    QTest::newRow("F2 on the Y/N box") << int(Qt::Key_F2) << int(Qt::NoModifier) << true;
    QTest::newRow("Alt+Down on the Y/N box") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
}

// F2 and Alt+Down open the current row's type box, as Alt+Down opens a
// combo box: a user without a mouse can choose a job's type.
void TestKeyboard::keyOpensTypeBox()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, fromYN);
    WindowFixture w;
    for (int k = 0; k < 3; ++k)
        w->addJob();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    w->selectJobRow(1);
    table->setFocus(Qt::TabFocusReason);
    QWidget *target = table;
    if (fromYN) {
        target = w->jobs()->at(1)->m_checkBoxeYN;
        target->setFocus(Qt::MouseFocusReason);
    }
    QTRY_VERIFY(target->hasFocus());

    QComboBox *box = w->jobs()->at(1)->m_comboBoxBackupType;
    // What the headless platform says of any popup it shows.
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support raise()");
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    QTest::ignoreMessage(QtWarningMsg, "This plugin does not support grabbing the keyboard");
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(box->view()->isVisible());
    QVERIFY(!w->jobs()->at(0)->m_comboBoxBackupType->view()->isVisible());

    // The type chosen in the list is the job's, and only that job's.
    QTest::keyClick(box->view(), Qt::Key_Down);
    QTest::keyClick(box->view(), Qt::Key_Return);
    QTRY_VERIFY(!box->view()->isVisible());
    QCOMPARE(box->currentIndex(), 1);
    QCOMPARE(w->jobs()->at(0)->m_comboBoxBackupType->currentIndex(), 0);
    QCOMPARE(w->jobs()->at(2)->m_comboBoxBackupType->currentIndex(), 0);
    QCOMPARE(table->currentRow(), 1);
    QTRY_VERIFY(table->hasFocus());
}

void TestKeyboard::keysAfterTypeList_data()
{
    QTest::addColumn<int>("openKey");
    QTest::addColumn<int>("openModifiers");
    QTest::addColumn<bool>("choose");  // Down then Return in the list; else Escape
    QTest::addColumn<int>("key");
    const struct { const char *name; int key; int modifiers; } opens[] = {
        {"F2", Qt::Key_F2, Qt::NoModifier},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier},
    };
    const struct { const char *name; int key; } keys[] = {
        {"Down", Qt::Key_Down}, {"Up", Qt::Key_Up}, {"Page Down", Qt::Key_PageDown},
        {"Home", Qt::Key_Home}, {"Space", Qt::Key_Space}, {"Tab", Qt::Key_Tab},
    };
    for (const auto &open : opens)
        for (bool choose : {true, false})
            for (const auto &k : keys)
                QTest::addRow("%s, %s, %s", open.name, choose ? "Return" : "Escape", k.name)
                    << open.key << open.modifiers << choose << k.key;
}

// Once the type list has closed, by a choice or by Escape, the next key
// acts on the table as before the list opened: it moves through the rows
// or steps the Y/N box, and never changes the job's type, which would
// erase a Clean job's What and reset the job's options.
void TestKeyboard::keysAfterTypeList()
{
    QFETCH(int, openKey);
    QFETCH(int, openModifiers);
    QFETCH(bool, choose);
    QFETCH(int, key);
    WindowFixture w;
    for (int k = 0; k < 4; ++k)
        w->addJob();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    // Synchro, and Clean once chosen: neither the first nor the last
    // type, so any key the box took would change it.
    CJob *job = w->jobs()->at(1);
    w->selectJobRow(1);
    job->m_comboBoxBackupType->setCurrentIndex(1);
    job->m_spinBox_DeltaSecond = 7;
    job->m_checkBox_Archive = true;
    table->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(table->hasFocus());

    QComboBox *box = job->m_comboBoxBackupType;
    QTest::keyClick(table, Qt::Key(openKey), Qt::KeyboardModifiers(openModifiers));
    QTRY_VERIFY(box->view()->isVisible());
    if (choose) {
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Return);
    } else {
        QTest::keyClick(box->view(), Qt::Key_Escape);
    }
    QTRY_VERIFY(!box->view()->isVisible());
    const int type = choose ? 2 : 1;
    QCOMPARE(box->currentIndex(), type);
    const JobValues closed = job->values();
    QCOMPARE(QApplication::focusWidget(), table);

    QSignalSpy typeChanges(job, &CJob::typeChanged);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));

    QCOMPARE(box->currentIndex(), type);
    QCOMPARE(typeChanges.count(), 0);
    QVERIFY(!box->view()->isVisible());
    QCOMPARE(job->m_spinBox_DeltaSecond, closed.deltaSecond);
    QCOMPARE(job->m_checkBox_Archive, closed.archive);
    QCOMPARE(job->m_checkBoxeYN->checkState(), key == Qt::Key_Space ? Qt::Unchecked : Qt::Checked);
    switch (key) {
    case Qt::Key_Down: QCOMPARE(table->currentRow(), 2); break;
    case Qt::Key_Up: QCOMPARE(table->currentRow(), 0); break;
    case Qt::Key_PageDown: QCOMPARE(table->currentRow(), 3); break;
    case Qt::Key_Home: QCOMPARE(table->currentRow(), 1); break;
    case Qt::Key_Space: QCOMPARE(table->currentRow(), 1); QTRY_VERIFY(job->m_checkBoxeYN->hasFocus()); break;
    case Qt::Key_Tab: QCOMPARE(focusName(w.get()), QStringLiteral("pushButton_OpenProject")); break;
    }
    QVERIFY(!box->hasFocus());
}

// Space on the table changes the current row's Y/N box, and that box takes
// the focus, which it shows: the user sees what Space acts on.
void TestKeyboard::spaceActsOnFocusedYN()
{
    WindowFixture w;
    for (int k = 0; k < 3; ++k)
        w->addJob();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QTableWidget *table = w->form()->tableWidget_Jobs;
    w->selectJobRow(2);
    w->selectJobRow(1);
    QCheckBox *yn = w->jobs()->at(1)->m_checkBoxeYN;
    QCOMPARE(yn->checkState(), Qt::Checked);
    // The cell as the user sees it: the box over its selected row, with
    // the focus elsewhere.
    w->form()->pushButton_NewJob->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w->form()->pushButton_NewJob->hasFocus());
    const QRect cell = table->visualRect(table->model()->index(1, 0));
    const QImage unfocused = table->viewport()->grab(cell).toImage();

    table->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(table->hasFocus());
    QTest::keyClick(table, Qt::Key_Space);
    QCOMPARE(yn->checkState(), Qt::Unchecked);
    QTRY_VERIFY(yn->hasFocus());
    // The same state drawn with the focus is clearly marked, on the
    // selected row too: the style's own mark, in the selection's colour,
    // changes about 50 pixels of the cell; a frame round it about 100.
    yn->setCheckState(Qt::Checked);
    const QImage focused = table->viewport()->grab(cell).toImage();
    QCOMPARE(focused.size(), unfocused.size());
    int marked = 0;
    for (int y = 0; y < focused.height(); ++y)
        for (int x = 0; x < focused.width(); ++x)
            marked += qAbs(qGray(focused.pixel(x, y)) - qGray(unfocused.pixel(x, y))) > 64 ? 1 : 0;
    QVERIFY2(marked >= 75, qPrintable(QStringLiteral("the Y/N box Space acts on shows no clear focus "
                                                     "(%1 pixels marked)").arg(marked)));

    // Each Space goes one step further: Unchecked, test run, Checked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(yn->checkState(), Qt::Unchecked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(yn->checkState(), Qt::PartiallyChecked);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(yn->checkState(), Qt::Checked);
    QCOMPARE(w->jobs()->at(0)->m_checkBoxeYN->checkState(), Qt::Checked);
    QCOMPARE(w->jobs()->at(2)->m_checkBoxeYN->checkState(), Qt::Checked);
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
