#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include "ui_mainwindow.h"
#include "windowfixture.h"

// The window used from the keyboard alone: keys pressed with Alt, and Tab.

class TestKeyboard : public QObject
{
    Q_OBJECT
private slots:
    void altKeysTypeNothing_data();
    void altKeysTypeNothing();
};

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

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
