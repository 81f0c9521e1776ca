/*
 * Tests the Job Filters tab of the main window through its buttons and lists: the user filter list
 * stored in the static CJob::m_userFilterList, and the current job's exclude directory and exclude
 * file lists. FiltersWindow builds a window with two jobs, selects the first and enters the tab.
 * Tests read messages and dialog captions from the fixture's seam and queue answers in it ahead of
 * the clicks. They change job members directly, refill the tab with reshow, click buttons, then
 * compare both the shown list texts and the stored lists. Direct checks of
 * FilterChecks::chosenNamePattern and Wildcard::matches sit beside the window tests.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "filterchecks.h"
#include "filterhelpdialog.h"
#include "wildcard.h"
#include "jobtabsupport.h"
#include "ui_mainwindow.h"
#include "testsupport.h"

namespace {

// Returns the row texts in the order the list shows them.
QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result << list->item(row)->text();
    return result;
}

// Clears the selection, then selects each row whose text is wanted in exactly that case; wanted
// texts not present are ignored.
void selectTexts(QListWidget *list, const QStringList &wanted)
{
    list->clearSelection();
    for (int row = 0; row < list->count(); ++row) {
        if (wanted.contains(list->item(row)->text()))
            list->item(row)->setSelected(true);
    }
}

// A window with two jobs, the first current and shown on Job Filters.
struct FiltersWindow : WindowFixture
{
    // The static user list is set before the jobs are placed, since it is shared by all jobs and
    // carries over between tests unless set again; the second job gets an empty first path.
    FiltersWindow(const QStringList &userFilters = {})
    {
        CJob::m_userFilterList = userFilters;
        first = placeJob(get(), 0, "/what/one", "/where/one");
        second = placeJob(get(), 2, "", "/where/two");
        window->selectJobRow(0);
        clickTab(get(), MainWindow::FiltersTab);
        ui = window->form();
    }
    CJob *first = nullptr;
    CJob *second = nullptr;
    Ui_MainWindowClass *ui = nullptr;
};

// Fills the tab again from the model, as entering it does; leaving it through
// setCurrentTab stores nothing.
void reshow(MainWindow *window)
{
    // Going through the main tab first makes the click a real change of tab.
    window->setCurrentTab(MainWindow::MainTab);
    clickTab(window, MainWindow::FiltersTab);
}

// The message for a typed filter that is refused.
const QString kNotCanonical = QStringLiteral("Filter is not canonical. Please, consult the filter help.");
// %1 is the refused name as it is quoted in the message.
const QString kControlCharacter = QStringLiteral(
    "This name holds a control character, which Tallowmere cannot store:\n%1\n"
    "Please, rename it or choose another one.");

} // namespace

class TestJobFilters : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void showsTheCurrentJob();
    void typedFilter_data();
    void typedFilter();
    void userFilterToLineEdit();
    void selectedFiltersToExcludeLists_data();
    void selectedFiltersToExcludeLists();
    void defaultList_data();
    void defaultList();
    void deleteSelection_data();
    void deleteSelection();
    void choosers_data();
    void choosers();
    void lineEditChooser();
    void chosenNamePatterns_data();
    void chosenNamePatterns();
    void copyJobFilters();
    void previousAndNext();
    void helpDialog();
    void staleListsStoreNothing();
    void nothingWithoutAJob();
};

void TestJobFilters::showsTheCurrentJob()
{
    FiltersWindow w({"*.tmp", ".DS_Store"});
    w.first->m_excludeDir = QStringList{"cache"};
    // Markup in the Where path must show as literal text in the tab's label.
    w.second->m_labelWhereToBackup->setText(QStringLiteral("/where/<b>two</b>"));
    w.second->m_excludeFiles = QStringList{"b.txt", "a.txt"};
    // Row 1 makes the second job current, and the tab then shows its lists and number.
    w->selectJobRow(1);
    reshow(w.get());

    QCOMPARE(texts(w.ui->listWidget_UserFilterList), (QStringList{"*.tmp", ".DS_Store"}));
    QVERIFY(texts(w.ui->listWidget_directoriesExclude).isEmpty());
    // Shown sorted, whatever the stored order.
    QCOMPARE(texts(w.ui->listWidget_FilesExcludes), (QStringList{"a.txt", "b.txt"}));
    QCOMPARE(w.ui->labelJobNumberFilter->text(),
             QStringLiteral("Job #2 : %1").arg(w.second->m_comboBoxBackupType->currentText()));
    QCOMPARE(w.ui->labelWhereDirFilter->text(), QStringLiteral("/where/<b>two</b>"));
    QCOMPARE(w.ui->labelWhereDirFilter->textFormat(), Qt::PlainText);
    // The copy spin box runs from 1 to the number of jobs, 2 here.
    QCOMPARE(w.ui->spinBox_CopyBox->minimum(), 1);
    QCOMPARE(w.ui->spinBox_CopyBox->maximum(), 2);
}

// Each row gives the user list before, the typed text, the single message expected (empty for
// none) and the user list after, shown and stored.
void TestJobFilters::typedFilter_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("after");

    const QStringList pdf{"*.pdf"};
    QTest::newRow("empty") << pdf << "" << "No filter in the line edit." << pdf;
    // Backslash, slash, colon, angle brackets, bar and an unclosed bracket each make the filter
    // refused with the list unchanged.
    for (const char *bad : {"a\\b", "a/b", "a:b", "a<b", "a>b", "a|b", "[abc"})
        QTest::newRow(qPrintable(QStringLiteral("not canonical %1").arg(bad)))
            << pdf << bad << kNotCanonical << pdf;
    QTest::newRow("a tab") << pdf << "a\tb" << kNotCanonical << pdf;
    QTest::newRow("a control character") << pdf << "a\x01" "b" << kNotCanonical << pdf;
    QTest::newRow("simplified") << pdf << "a??*b*?" << "" << QStringList{"*.pdf", "a*b*"};
    QTest::newRow("stars and marks only") << QStringList{} << "?**?" << "" << QStringList{"*"};
    QTest::newRow("marks kept") << pdf << "4DFV????.jpg" << "" << QStringList{"*.pdf", "4DFV????.jpg"};
    QTest::newRow("dots and stars kept") << pdf << "._*.*" << "" << QStringList{"*.pdf", "._*.*"};
    // Blanks are accepted as they are; three spaces sort before *.pdf because a space comes before
    // a star.
    QTest::newRow("blank") << pdf << "   " << "" << QStringList{"   ", "*.pdf"};
    // Duplicates are found ignoring letter case.
    QTest::newRow("present in other case") << pdf << "*.PDF" << "This filter is allready in the user list." << pdf;
    // A?* simplifies to A*, which equals a* ignoring case.
    QTest::newRow("present once simplified") << QStringList{"a*"} << "A?*" << "This filter is allready in the user list."
                                              << QStringList{"a*"};
}

void TestJobFilters::typedFilter()
{
    QFETCH(QStringList, before);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QStringList, after);

    FiltersWindow w(before);
    w.ui->lineEdit_Filter->setText(typed);
    QTest::mouseClick(w.ui->pushButton_FilterToUserList, Qt::LeftButton);

    // The messages must match exactly, so a refusal that also showed a second message would fail.
    QCOMPARE(w.seam.messages, message.isEmpty() ? QStringList{} : QStringList{message});
    QCOMPARE(texts(w.ui->listWidget_UserFilterList), after);
    // The stored list must stay in step with the shown one.
    QCOMPARE(CJob::m_userFilterList, after);
    // The line edit keeps what was typed.
    QCOMPARE(w.ui->lineEdit_Filter->text(), typed);
    // Adding to the user list leaves the job's exclude lists alone.
    QVERIFY(w.first->m_excludeDir.isEmpty() && w.first->m_excludeFiles.isEmpty());
}

void TestJobFilters::userFilterToLineEdit()
{
    FiltersWindow w;
    // With the user list empty, the button only reports it.
    QTest::mouseClick(w.ui->pushButton_FilterFromUserList, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"No filter in the user filter list."});

    w.seam.clear();
    // The default list goes into the empty list with no question and holds three names; with no
    // current row the button asks for a selection.
    QTest::mouseClick(w.ui->pushButton_FilterDefaultList, Qt::LeftButton);
    w.ui->listWidget_UserFilterList->setCurrentRow(-1);
    QTest::mouseClick(w.ui->pushButton_FilterFromUserList, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"Please, select an item of the user filter list."});

    w.seam.clear();
    // Row 1 of the default list is Desktop DB; copying it to the line edit leaves the list with
    // its three entries.
    w.ui->listWidget_UserFilterList->setCurrentRow(1);
    QTest::mouseClick(w.ui->pushButton_FilterFromUserList, Qt::LeftButton);
    QVERIFY(w.seam.messages.isEmpty());
    QCOMPARE(w.ui->lineEdit_Filter->text(), QStringLiteral("Desktop DB"));
    QCOMPARE(w.ui->listWidget_UserFilterList->count(), 3);
}

void TestJobFilters::selectedFiltersToExcludeLists_data()
{
    QTest::addColumn<bool>("directories");
    QTest::newRow("directory list") << true;
    QTest::newRow("file list") << false;
}

void TestJobFilters::selectedFiltersToExcludeLists()
{
    QFETCH(bool, directories);
    FiltersWindow w({"*.pdf", "*.tmp", "Thumbs.db", "x"});
    QStringList &target = directories ? w.first->m_excludeDir : w.first->m_excludeFiles;
    QStringList &other = directories ? w.first->m_excludeFiles : w.first->m_excludeDir;
    // The target already holds THUMBS.DB, so Thumbs.db counts as present ignoring case and the
    // stored spelling is kept.
    target = QStringList{"THUMBS.DB"};
    reshow(w.get());
    QListWidget *targetList = directories ? w.ui->listWidget_directoriesExclude : w.ui->listWidget_FilesExcludes;
    QPushButton *button = directories ? w.ui->pushButton_FilterToDirList : w.ui->pushButton_FilterToFileList;

    // With nothing selected, the button only asks for a selection.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"Please, select items in the user filter list."});

    w.seam.clear();
    selectTexts(w.ui->listWidget_UserFilterList, {"*.pdf", "*.tmp", "Thumbs.db"});
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(w.seam.messages.isEmpty());
    // The three are shown sorted and stored in the same order; x, not selected, is left out.
    QCOMPARE(texts(targetList), (QStringList{"*.pdf", "*.tmp", "THUMBS.DB"}));
    QCOMPARE(target, (QStringList{"*.pdf", "*.tmp", "THUMBS.DB"}));
    QVERIFY(other.isEmpty());
    // The user list keeps all four filters: they are copied, not moved.
    QCOMPARE(w.ui->listWidget_UserFilterList->count(), 4);

    // Again: everything is there already.
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(target.size(), 3);

    // From an empty user filter list.
    w.seam.clear();
    // Deleting every user filter first makes the next click report an empty user list, with the
    // target unchanged.
    w.ui->listWidget_UserFilterList->selectAll();
    QTest::mouseClick(w.ui->pushButton_UserFilterListDelete, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"No filter in the user filter list."});
    QCOMPARE(target.size(), 3);
}

void TestJobFilters::defaultList_data()
{
    QTest::addColumn<QStringList>("before");
    // The answer is queued for the question; 0 means no question may be asked.
    QTest::addColumn<int>("answer");  // to the question; 0: none asked
    QTest::addColumn<bool>("reset");

    const QStringList mine{"*.pdf", "Desktop DB", "zzz"};
    QTest::newRow("empty list: no question") << QStringList() << 0 << true;
    // An empty list or one holding just the default names, in this order, is replaced without
    // asking.
    QTest::newRow("default list: no question") << QStringList{".DS_Store", "Desktop DB", "Desktop DF"} << 0 << true;
    QTest::newRow("user filters, Yes") << mine << int(QMessageBox::Yes) << true;
    QTest::newRow("user filters, No") << mine << int(QMessageBox::No) << false;
}

// The default list replaces the user's own filters only when the user says so.
void TestJobFilters::defaultList()
{
    QFETCH(QStringList, before);
    QFETCH(int, answer);
    QFETCH(bool, reset);
    FiltersWindow w(before);
    // An answer is queued only when a question is expected, so an unexpected question would find
    // none waiting.
    if (answer)
        w.seam.answers << answer;

    QTest::mouseClick(w.ui->pushButton_FilterDefaultList, Qt::LeftButton);

    QCOMPARE(w.seam.messages,
             answer ? QStringList{"Do you want to replace the user filter list with the default list ?"}
                    : QStringList());
    if (answer)
        QCOMPARE(w.seam.buttons.first(), int(QMessageBox::Yes | QMessageBox::No));
    const QStringList expected = reset ? QStringList{".DS_Store", "Desktop DB", "Desktop DF"} : before;
    QCOMPARE(texts(w.ui->listWidget_UserFilterList), expected);
    QCOMPARE(CJob::m_userFilterList, expected);
}

void TestJobFilters::deleteSelection_data()
{
    // Indexes the three arrays built in deleteSelection, so one row drives the list, its delete
    // button and its stored list together.
    QTest::addColumn<int>("which");  // 0 user list, 1 directories, 2 files
    QTest::addColumn<QString>("whenEmpty");
    QTest::addColumn<QString>("whenNoneSelected");
    QTest::newRow("user filter list") << 0 << "No filter in the user filter list."
                                      << "Please, select items to delete in the user filter list.";
    QTest::newRow("exclude directories") << 1 << "No filter in the exclude directory list."
                                         << "Please, select items to delete in the exclude directory list.";
    QTest::newRow("exclude files") << 2 << "No filter in the exclude file list."
                                   << "Please select items to delete in the exclude file list.";
}

void TestJobFilters::deleteSelection()
{
    QFETCH(int, which);
    QFETCH(QString, whenEmpty);
    QFETCH(QString, whenNoneSelected);

    FiltersWindow w;
    QListWidget *lists[] = { w.ui->listWidget_UserFilterList, w.ui->listWidget_directoriesExclude,
                             w.ui->listWidget_FilesExcludes };
    QPushButton *buttons[] = { w.ui->pushButton_UserFilterListDelete, w.ui->pushButton_DirExcludeDelete,
                               w.ui->pushButton_FilesExcludeDelete };
    QStringList *stored[] = { &CJob::m_userFilterList, &w.first->m_excludeDir, &w.first->m_excludeFiles };

    // The first click, on an empty list, only reports it.
    QTest::mouseClick(buttons[which], Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{whenEmpty});

    *stored[which] = QStringList{"a", "b", "c", "d", "e"};
    reshow(w.get());
    w.seam.clear();
    lists[which]->clearSelection();
    QTest::mouseClick(buttons[which], Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{whenNoneSelected});
    QCOMPARE(lists[which]->count(), 5);

    w.seam.clear();
    // Deleting b and d leaves a, c and e, both shown and stored.
    selectTexts(lists[which], {"b", "d"});
    QTest::mouseClick(buttons[which], Qt::LeftButton);
    QVERIFY(w.seam.messages.isEmpty());
    QCOMPARE(texts(lists[which]), (QStringList{"a", "c", "e"}));
    QCOMPARE(*stored[which], (QStringList{"a", "c", "e"}));
}

// answers are the paths the chooser dialog returns in turn, an empty one standing for cancel;
// expected is the list afterwards and messages the refusals shown.
void TestJobFilters::choosers_data()
{
    QTest::addColumn<bool>("directories");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");

    // Only the last path component is kept, and the same name chosen twice is added twice.
    QTest::newRow("directory: own name, twice")
        << true << QStringList{"/home/user/My Photos", "/srv/x/My Photos"}
        << QStringList{"My Photos", "My Photos"} << QStringList{};
    QTest::newRow("directory: cancelled") << true << QStringList{""} << QStringList{} << QStringList{};
    // Star and question mark are wrapped in brackets so they match only themselves.
    QTest::newRow("directory: wildcard characters escaped")
        << true << QStringList{"/data/a*b?"} << QStringList{"a[*]b[?]"} << QStringList{};
    QTest::newRow("directory: brackets escaped")
        << true << QStringList{"/data/[old]"} << QStringList{"[[]old[]]"} << QStringList{};
    // The message quotes each refused name: the newline stays as it is, while the 0x7f character
    // appears as QChar(0xFFFD).
    QTest::newRow("directory: control character refused")
        << true << QStringList{"/data/a\nb", "/data/x\x7f"} << QStringList{}
        << QStringList{kControlCharacter.arg("a\nb"), kControlCharacter.arg(QString("x") + QChar(0xFFFD))};
    QTest::newRow("file: bare name") << false << QStringList{"/home/user/notes.txt"} << QStringList{"notes.txt"}
                                     << QStringList{};
    QTest::newRow("file: cancelled") << false << QStringList{""} << QStringList{} << QStringList{};
    QTest::newRow("file: brackets escaped")
        << false << QStringList{"/home/user/[1].txt", "/home/user/b[1"} << QStringList{"[[]1[]].txt", "b[[]1"}
        << QStringList{};
    // Here the tab in the name appears as QChar(0xFFFD) in the message.
    QTest::newRow("file: control character refused")
        << false << QStringList{"/home/user/a\tb.txt"} << QStringList{}
        << QStringList{kControlCharacter.arg(QString("a") + QChar(0xFFFD) + "b.txt")};
}

void TestJobFilters::choosers()
{
    QFETCH(bool, directories);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);

    FiltersWindow w;
    QPushButton *button = directories ? w.ui->pushButton_DirExcludeChoose : w.ui->pushButton_FilesExcludeChoose;
    QListWidget *list = directories ? w.ui->listWidget_directoriesExclude : w.ui->listWidget_FilesExcludes;
    (directories ? w.seam.directoryAnswers : w.seam.fileAnswers) = answers;
    // One click per queued answer, so each answer is used once.
    for (int i = 0; i < answers.size(); ++i)
        QTest::mouseClick(button, Qt::LeftButton);

    QCOMPARE(w.seam.messages, messages);
    QCOMPARE(texts(list), expected);
    QCOMPARE(directories ? w.first->m_excludeDir : w.first->m_excludeFiles, expected);
    QVERIFY((directories ? w.first->m_excludeFiles : w.first->m_excludeDir).isEmpty());
    const QStringList captions = directories ? w.seam.directoryCaptions : w.seam.fileCaptions;
    // Every click opens a dialog, a cancelled one included, so captions and answers come out equal
    // in number.
    QCOMPARE(captions.size(), answers.size());
    QCOMPARE(captions.first(), directories ? QStringLiteral("Choose a directory name as a filter for exclude list.")
                                           : QStringLiteral("Choose a file name as a filter for exclude list."));
    // The dialog starts in /home.
    QCOMPARE((directories ? w.seam.directoryStarts : w.seam.fileStarts).first(), QStringLiteral("/home"));
}

void TestJobFilters::lineEditChooser()
{
    FiltersWindow w;
    // The three answers are used in order by the three clicks below.
    w.seam.fileAnswers = QStringList{"/home/user/report [draft].pdf", "", "/home/user/a\x01.txt"};
    QTest::mouseClick(w.ui->pushButton_FilterEditChoose, Qt::LeftButton);
    QCOMPARE(w.seam.fileCaptions, QStringList{"Choose a file name as a filter"});
    // The name as a pattern that matches it alone, ready to be edited.
    QCOMPARE(w.ui->lineEdit_Filter->text(), QStringLiteral("report [[]draft[]].pdf"));
    // Choosing a name only fills the line edit; the user list stays empty until the add button is
    // clicked.
    QVERIFY(w.ui->listWidget_UserFilterList->count() == 0);
    QTest::mouseClick(w.ui->pushButton_FilterToUserList, Qt::LeftButton);
    // The escaped name is stored unchanged, since it holds no stars or marks to simplify.
    QCOMPARE(CJob::m_userFilterList, QStringList{"report [[]draft[]].pdf"});
    // Cancelled: the line edit is emptied.
    QTest::mouseClick(w.ui->pushButton_FilterEditChoose, Qt::LeftButton);
    QVERIFY(w.ui->lineEdit_Filter->text().isEmpty());
    QVERIFY(w.seam.messages.isEmpty());
    // A control character: refused, the line edit left as it was.
    w.ui->lineEdit_Filter->setText("kept");
    QTest::mouseClick(w.ui->pushButton_FilterEditChoose, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{kControlCharacter.arg(QString("a") + QChar(0xFFFD) + ".txt")});
    QCOMPARE(w.ui->lineEdit_Filter->text(), QStringLiteral("kept"));
}

void TestJobFilters::chosenNamePatterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    // None of these names may match the pattern.
    QTest::addColumn<QStringList>("otherNames");  // none of them may match

    QTest::newRow("plain") << "notes.txt" << "notes.txt" << QStringList{"notes.txt2", "xnotes.txt"};
    // [*] matches only a star, so stardustdir, stardir and star**dir are all rejected.
    QTest::newRow("star") << "star*dir" << "star[*]dir" << QStringList{"stardustdir", "stardir", "star**dir"};
    QTest::newRow("question mark") << "what?" << "what[?]" << QStringList{"whats", "what"};
    QTest::newRow("opening bracket") << "b[1" << "b[[]1" << QStringList{"b1", "b[[1"};
    // A closing bracket placed first in a set is literal, so a] becomes a[]] and a]] does not
    // match.
    QTest::newRow("closing bracket") << "a]" << "a[]]" << QStringList{"a", "a]]"};
    QTest::newRow("a set") << "[old]" << "[[]old[]]" << QStringList{"o", "l", "d", "old"};
    QTest::newRow("a negated set") << "[!x]" << "[[]!x[]]" << QStringList{"a", "[!x"};
    QTest::newRow("all four") << "*?[]" << "[*][?][[][]]" << QStringList{"x?[]", "*x[]", "*?"};
    QTest::newRow("backslash") << "f\\g\\" << "f[\\]g[\\]" << QStringList{"fg", "f\\\\g\\"};
    QTest::newRow("backslash before a star") << "\\*" << "[\\][*]" << QStringList{"\\x", "*"};
    // Characters special to regular expressions are left as they are, and axb… shows the dot is
    // not a wildcard.
    QTest::newRow("characters regular expressions use") << "a.b^c$(d)+{e}|f"
                                                         << "a.b^c$(d)+{e}|f" << QStringList{"axb^c$(d)+{e}|f"};
}

// A chosen name becomes a pattern that matches exactly that name (in any
// letter case, as every pattern does) and nothing else.
void TestJobFilters::chosenNamePatterns()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QStringList, otherNames);
    // The pattern is checked three ways: its exact text, its acceptance as a chosen name, and a
    // match on the name in upper case.
    QCOMPARE(FilterChecks::chosenNamePattern(name), pattern);
    QVERIFY(FilterChecks::isUsableChosenName(pattern, name));
    QVERIFY(Wildcard::matches(pattern, name.toUpper()));
    for (const QString &other : otherNames)
        QVERIFY2(!Wildcard::matches(pattern, other), qPrintable(other));
}

void TestJobFilters::copyJobFilters()
{
    // One job only.
    {
        // A window with one job refuses the copy with a message.
        WindowFixture w;
        placeJob(w.get(), 0);
        w->selectJobRow(0);
        clickTab(w.get(), MainWindow::FiltersTab);
        w.seam.clear();
        QTest::mouseClick(w->form()->pushButton_CopyJobFilter, Qt::LeftButton);
        QCOMPARE(w.seam.messages, QStringList{"Sorry, only one job in the current project."});
    }

    FiltersWindow w({"*.user"});
    // A third job with no filters raises the spin box maximum to 3.
    CJob *third = placeJob(w.get(), 0);
    w.first->m_excludeDir = QStringList{"mine"};
    w.first->m_excludeFiles = QStringList{"mine.txt"};
    w.second->m_excludeDir = QStringList{"cache", "build"};
    w.second->m_excludeFiles = QStringList{"*.o"};
    reshow(w.get());
    QCOMPARE(w.ui->spinBox_CopyBox->maximum(), 3);

    // The same job.
    w.ui->spinBox_CopyBox->setValue(1);
    QTest::mouseClick(w.ui->pushButton_CopyJobFilter, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"Please, select another job than the current one."});

    // No: nothing changes.
    w.seam.clear();
    // No to the question leaves both the stored and the shown lists of the current job as they
    // were.
    w.ui->spinBox_CopyBox->setValue(2);
    w.seam.answers << QMessageBox::No;
    QTest::mouseClick(w.ui->pushButton_CopyJobFilter, Qt::LeftButton);
    QCOMPARE(w.seam.messages, QStringList{"Do you want to copy filters of job #2 to the current job ?"});
    QCOMPARE(w.seam.buttons, QList<int>{int(QMessageBox::Yes | QMessageBox::No)});
    QCOMPARE(w.first->m_excludeDir, QStringList{"mine"});
    QCOMPARE(texts(w.ui->listWidget_FilesExcludes), QStringList{"mine.txt"});

    // Yes: job 2's lists replace the current ones; the user list stays.
    w.seam.answers << QMessageBox::Yes;
    QTest::mouseClick(w.ui->pushButton_CopyJobFilter, Qt::LeftButton);
    QCOMPARE(w.first->m_excludeDir, (QStringList{"build", "cache"}));
    QCOMPARE(w.first->m_excludeFiles, QStringList{"*.o"});
    QCOMPARE(texts(w.ui->listWidget_directoriesExclude), (QStringList{"build", "cache"}));
    QCOMPARE(CJob::m_userFilterList, QStringList{"*.user"});
    QCOMPARE(w.second->m_excludeDir, (QStringList{"cache", "build"}));

    // From a job without filters: the current lists are emptied.
    w.ui->spinBox_CopyBox->setValue(3);
    w.seam.answers << QMessageBox::Yes;
    QTest::mouseClick(w.ui->pushButton_CopyJobFilter, Qt::LeftButton);
    QVERIFY(w.first->m_excludeDir.isEmpty());
    QVERIFY(w.first->m_excludeFiles.isEmpty());
    QVERIFY(third->m_excludeDir.isEmpty());
}

void TestJobFilters::previousAndNext()
{
    FiltersWindow w({"*.bak"});
    w.first->m_excludeDir = QStringList{"one"};
    w.second->m_excludeDir = QStringList{"two"};
    // The second, last job becomes current.
    w->selectJobRow(1);
    reshow(w.get());
    QTableWidget *table = w.ui->tableWidget_Jobs;

    // Next on the last job stores and stays.
    w.ui->listWidget_UserFilterList->selectAll();
    QTest::mouseClick(w.ui->pushButton_FilterToFileList, Qt::LeftButton);
    QTest::mouseClick(w.ui->pushButton_ChangeJobDownFilters, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 1);
    QCOMPARE(w.second->m_excludeFiles, QStringList{"*.bak"});
    QCOMPARE(texts(w.ui->listWidget_directoriesExclude), QStringList{"two"});

    // Previous shows the first job's lists, on both tabs.
    QTest::mouseClick(w.ui->pushButton_ChangeJobUpFilters, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(texts(w.ui->listWidget_directoriesExclude), QStringList{"one"});
    QVERIFY(texts(w.ui->listWidget_FilesExcludes).isEmpty());
    QCOMPARE(w.ui->labelJobNumberFilter->text(),
             QStringLiteral("Job #1 : %1").arg(w.first->m_comboBoxBackupType->currentText()));
    QCOMPARE(w.ui->labelJobNumber->text(), w.ui->labelJobNumberFilter->text());
    QCOMPARE(w.ui->labelWhatDir->text(), QStringLiteral("/what/one"));

    // Previous on the first job changes nothing.
    QTest::mouseClick(w.ui->pushButton_ChangeJobUpFilters, Qt::LeftButton);
    QCOMPARE(table->currentRow(), 0);
    QCOMPARE(w.first->m_excludeDir, QStringList{"one"});
    QCOMPARE(w.second->m_excludeDir, QStringList{"two"});
    QVERIFY(w.seam.messages.isEmpty());
}

void TestJobFilters::helpDialog()
{
    FiltersWindow w;
    QString title, text, buttonText;
    Qt::TextFormat format = Qt::AutoText;
    QSize size;
    int left = 0;
    // The callback gets the help dialog and records its title, size, position, label and button
    // for the checks below.
    w.seam.onDialog = [&](QDialog &dialog) {
        title = dialog.windowTitle();
        size = dialog.size();
        left = dialog.geometry().x();
        const QLabel *label = dialog.findChild<QLabel *>(QStringLiteral("label"));
        const QPushButton *button = dialog.findChild<QPushButton *>(QStringLiteral("pushButton"));
        QVERIFY(label && button);
        text = label->text();
        format = label->textFormat();
        buttonText = button->text();
    };
    QTest::mouseClick(w.ui->pushButton_FilterHelp, Qt::LeftButton);

    QCOMPARE(title, QStringLiteral("Tallowmere"));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(buttonText, QStringLiteral("OK"));
    // The dialog is 571 pixels wide, as tall as the main window, and placed 400 pixels right of
    // the window's left edge.
    QCOMPARE(size, QSize(571, w->geometry().height()));
    QCOMPARE(left, w->geometry().x() + 400);
    QCOMPARE(text, FilterHelp::text());
    QVERIFY(text.startsWith(QStringLiteral("\nHelp for file filters of Tallowmere.\n\n")));
    QVERIFY(text.contains(QStringLiteral("1) Characters \\ / : * ? < > and | are forbidden in file name.\n")));
    QVERIFY(text.endsWith(QStringLiteral("4) Examples of filters : *.pdf, 4DFV????.jpg, *.???, ._*.*, etc.\n\n\n")));
    // The help text holds 18 line breaks, counting the three at its end.
    QCOMPARE(text.count('\n'), 18);
}

// Job Filters shown, Delete All, then a new job and a tab change: the lists
// of the deleted job must not land in the new one.
void TestJobFilters::staleListsStoreNothing()
{
    FiltersWindow w({"*.iso"});
    w.first->m_excludeDir = QStringList{"old"};
    w.first->m_excludeFiles = QStringList{"old.txt"};
    reshow(w.get());

    // Yes answers the Delete All question.
    w.seam.answers << QMessageBox::Yes;
    w->on_action_Delete_All_triggered();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The tab stays on Job Filters after the jobs are gone.
    QCOMPARE(w.ui->tabWidget_Main->currentIndex(), int(MainWindow::FiltersTab));

    // The new job lands at row 0; leaving the tab next would store the shown lists into the
    // current job.
    QTest::mouseClick(w.ui->pushButton_NewJob, Qt::LeftButton);
    CJob *fresh = w->jobs()->at(0);
    clickTab(w.get(), MainWindow::MainTab);
    QVERIFY(fresh->m_excludeDir.isEmpty());
    QVERIFY(fresh->m_excludeFiles.isEmpty());
    QCOMPARE(CJob::m_userFilterList, QStringList{"*.iso"});

    // Back on the tab, an operation works on the new job's own lists.
    clickTab(w.get(), MainWindow::FiltersTab);
    w.ui->listWidget_UserFilterList->selectAll();
    QTest::mouseClick(w.ui->pushButton_FilterToDirList, Qt::LeftButton);
    QCOMPARE(fresh->m_excludeDir, QStringList{"*.iso"});
    QVERIFY(fresh->m_excludeFiles.isEmpty());
}

// After Delete All the tab stays shown with no job: its operations touch
// nothing and do not crash.
void TestJobFilters::nothingWithoutAJob()
{
    FiltersWindow w({"*.iso"});
    w.first->m_excludeDir = QStringList{"old"};
    w.seam.answers << QMessageBox::Yes;
    w->on_action_Delete_All_triggered();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The Delete All question is cleared from the messages, so any message left below comes from
    // the buttons.
    w.seam.clear();

    // Each input is filled so that every button would act if a job existed.
    w.ui->lineEdit_Filter->setText(QStringLiteral("*.new"));
    w.ui->listWidget_UserFilterList->selectAll();
    w.ui->spinBox_CopyBox->setValue(2);
    w.seam.fileAnswers = QStringList{"/a/b"};
    w.seam.directoryAnswers = QStringList{"/a/c"};
    // Each of the fourteen buttons of the tab is clicked once with no job present.
    for (QPushButton *button : { w.ui->pushButton_FilterToUserList, w.ui->pushButton_FilterFromUserList,
                                 w.ui->pushButton_FilterEditChoose, w.ui->pushButton_FilterDefaultList,
                                 w.ui->pushButton_UserFilterListDelete, w.ui->pushButton_FilterToDirList,
                                 w.ui->pushButton_FilterToFileList, w.ui->pushButton_DirExcludeChoose,
                                 w.ui->pushButton_FilesExcludeChoose, w.ui->pushButton_DirExcludeDelete,
                                 w.ui->pushButton_FilesExcludeDelete, w.ui->pushButton_CopyJobFilter,
                                 w.ui->pushButton_ChangeJobUpFilters, w.ui->pushButton_ChangeJobDownFilters })
        QTest::mouseClick(button, Qt::LeftButton);

    // No button may show a message or open a dialog, and the user list keeps its single filter.
    QVERIFY(w.seam.messages.isEmpty());
    QVERIFY(w.seam.fileCaptions.isEmpty() && w.seam.directoryCaptions.isEmpty());
    QCOMPARE(CJob::m_userFilterList, QStringList{"*.iso"});
}

// Widgets are created here, so a QApplication is needed.
QTEST_MAIN(TestJobFilters)
#include "tst_jobfilters.moc"
