#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "cjob.h"
#include "dialogabout.h"
#include "dialoglog.h"
#include "elidedlabel.h"
#include "pathform.h"
#include "filterhelpdialog.h"
#include "ui_mainwindow.h"
#include "windowfixture.h"
#include "testsupport.h"

// Every text shown in a widget of fixed size fits it, in English, French and
// Czech: labels, buttons, check boxes, group titles, tabs, the jobs table's
// columns and the dialogs. Measured with the fonts desktops give a Qt program
// (DejaVu Sans at 9, 10 and 11 pt), against the room the style leaves for
// text.

namespace {

const QString DesktopFamily = QStringLiteral("DejaVu Sans");
constexpr int DesktopPointSize = 9;
// The application font sizes every text must fit at.
constexpr int PointSizes[] = {9, 10, 11};

// The point size a row of the text table is measured at: the number its
// name begins with.
int rowPointSize()
{
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    const int size = tag.section(QLatin1Char(' '), 0, 0).toInt();
    return size > 0 ? size : DesktopPointSize;
}

// Labels whose text is a path, a project name or a run's progress: they are
// not fixed texts. The job labels are measured with their real contents.
const QStringList DynamicLabels = {
    "label_ProjectName", "label_CurrentJob", "labelWhatDir", "labelWhereDir",
    "labelWhatDirFilter", "labelWhereDirFilter", "labelJobNumber", "labelJobNumberFilter"};

QString describe(const QWidget *w, const QString &text)
{
    return QStringLiteral("%1 (%2x%3): \"%4\"")
        .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
        .arg(w->width())
        .arg(w->height())
        .arg(text);
}

QString tooBig(const QWidget *w, const QString &text, QSize need, QSize room)
{
    return describe(w, text) + QStringLiteral(" needs %1x%2, has %3x%4")
                                   .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

// The room a label leaves for its text, and the text's size there.
QString labelFault(const QLabel *label, const QString &text)
{
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs
                    | (label->wordWrap() ? Qt::TextWordWrap : 0);
    const QSize need = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), flags, text).size();
    if (need.width() > room.width() || need.height() > room.height())
        return tooBig(label, text, need, room.size());
    return QString();
}

QString buttonFault(const QAbstractButton *button)
{
    const QString text = button->text();
    const QFontMetrics fm = button->fontMetrics();
    QStyle *style = button->style();
    QSize need = fm.size(Qt::TextShowMnemonic, text);
    QRect room;
    if (qobject_cast<const QCheckBox *>(button) || qobject_cast<const QRadioButton *>(button)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = text;
        const bool check = qobject_cast<const QCheckBox *>(button);
        room = style->subElementRect(check ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
                                     &opt, button);
        // The text is drawn with a little space after the indicator.
        need.rwidth() += 2;
    } else {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = text;
        // The style's own margins for a push button's text: the bevel and
        // the button margin on both sides.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, button);
        const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &opt, button);
        room = button->rect().adjusted(frame, frame, -frame, -frame);
        need.rwidth() += margin;
    }
    if (need.width() > room.width() || need.height() > room.height())
        return tooBig(button, text, need, room.size());
    return QString();
}

QString groupBoxFault(const QGroupBox *box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.textAlignment = box->alignment();
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    const QSize need(box->fontMetrics().horizontalAdvance(box->title()), box->fontMetrics().height());
    if (label.left() < 0 || label.right() > box->rect().right() - 4 || label.width() < need.width())
        return tooBig(box, box->title(), QSize(label.right() + 1 + 4, need.height()), box->size());
    return QString();
}

// Shown when its window is: neither it nor a parent is hidden, apart from
// the pages of a tab widget, which show in turn.
bool shownWith(const QWidget *w, const QWidget *root)
{
    for (const QWidget *a = w; a && a != root; a = a->parentWidget()) {
        const bool page = a->parentWidget() && a->parentWidget()->objectName() == QLatin1String("qt_tabwidget_stackedwidget");
        if (a->isHidden() && !page)
            return false;
    }
    return true;
}

bool inside(const QWidget *w, const QWidget *ancestor)
{
    for (const QWidget *a = w; a; a = a->parentWidget())
        if (a == ancestor)
            return true;
    return false;
}

// Every fixed text of a window or page: labels, buttons and group titles.
QStringList windowFaults(QWidget *root, const QStringList &skip = {}, const QWidget *skipInside = nullptr)
{
    QStringList faults;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->objectName().startsWith(QLatin1String("qt_")) || skip.contains(w->objectName())
            || (skipInside && inside(w, skipInside)) || !shownWith(w, root))
            continue;
        QString fault;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (!label->text().isEmpty())
                fault = labelFault(label, label->text());
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            if (!qobject_cast<QToolButton *>(w) && !button->text().isEmpty())
                fault = buttonFault(button);
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            if (!box->title().isEmpty())
                fault = groupBoxFault(box);
        }
        if (fault.isEmpty()) {
            // A text cut short leads its tool tip whole.
            QString shown;
            if (auto *label = qobject_cast<QLabel *>(w))
                shown = label->text();
            else if (auto *button = qobject_cast<QAbstractButton *>(w))
                shown = button->text();
            else if (auto *box = qobject_cast<QGroupBox *>(w))
                shown = box->title();
            if (shown.endsWith(QChar(0x2026)) && !w->toolTip().startsWith(shown.chopped(1)))
                fault = describe(w, shown) + QStringLiteral(" is cut without the whole text in its tool tip");
        }
        if (!fault.isEmpty())
            faults << fault;
    }
    return faults;
}

QString toolTipShown(QWidget *w)
{
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), w->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(w, &help);
    QString shown = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    // The text the user reads, also where the tip is plain text made rich.
    if (Qt::mightBeRichText(shown)) {
        QTextDocument document;
        document.setHtml(shown);
        // (The raw text keeps a no-break space, as in "Nepřipraveno !".)
        shown = document.toRawText().trimmed();
        shown.replace(QChar::LineSeparator, QLatin1Char('\n'));
    }
    return shown;
}

enum Surface { MainForm, JobsTable, StateAtLargeFont, JobLabels, FilterHelpText, AboutDialog, LogViewer, MessageBoxes };

// The informative text of a message box as shown: each line of it that
// holds only punctuation (a "?" or ":" wrapped away from its sentence), and
// each line the box could hold whole (up to seventy characters of its font)
// that it wraps all the same.
QStringList messageFaults(QMessageBox &box)
{
    QStringList faults;
    box.show();
    if (!QTest::qWaitForWindowExposed(&box))
        return {QStringLiteral("the message box was not shown")};
    const auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
    if (!label)
        return {QStringLiteral("the message box has no informative text")};
    const int width = label->contentsRect().width();
    const QFontMetrics metrics(label->font());
    for (const QString &paragraph : label->text().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, label->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList lines;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        for (const QString &line : std::as_const(lines)) {
            const bool words = std::any_of(line.begin(), line.end(), [](QChar c) { return c.isLetterOrNumber(); });
            if (!words && !line.trimmed().isEmpty())
                faults << QStringLiteral("\"%1\" (%2 px wide) leaves \"%3\" alone on a line")
                              .arg(paragraph).arg(width).arg(line.trimmed());
        }
        if (lines.size() > 1 && metrics.horizontalAdvance(paragraph) <= 70 * metrics.averageCharWidth())
            faults << QStringLiteral("\"%1\" is wrapped in a box %2 px wide").arg(paragraph).arg(width);
    }
    box.hide();
    return faults;
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void textsFit_data();
    void textsFit();
    void longPathsElided_data();
    void longPathsElided();
    void pathsShownAsLogged_data();
    void pathsShownAsLogged();

private:
    void setRows(int rows);
    QStringList jobsTableFaults();
    QStringList stateFaults(const QString &where);

    std::unique_ptr<WindowFixture> m_fixture;
    MainWindow *m_window = nullptr;
};

void TestTextFit::initTestCase()
{
    QApplication::setFont(QFont(DesktopFamily, DesktopPointSize));
    // A measure in another font would say nothing of what users see.
    const QFontInfo info(QApplication::font());
    qInfo("measuring with %s %g pt (%d px)", qPrintable(info.family()), info.pointSizeF(), info.pixelSize());
    QCOMPARE(info.family(), DesktopFamily);
    QCOMPARE(info.pointSize(), DesktopPointSize);
}

void TestTextFit::init()
{
    failOnAnyWarning();
    // The window is made in the row's font, as a desktop would start it.
    QApplication::setFont(QFont(DesktopFamily, rowPointSize()));
    m_fixture.reset(new WindowFixture);
    m_window = m_fixture->get();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestTextFit::cleanup()
{
    m_window->on_action_English_triggered();
    QCoreApplication::processEvents();
    m_window = nullptr;
    m_fixture.reset();
    QApplication::setFont(QFont(DesktopFamily, DesktopPointSize));
}

void TestTextFit::setRows(int rows)
{
    while (m_window->jobs()->size() < rows)
        m_window->addJob();
    QCOMPARE(m_window->form()->tableWidget_Jobs->rowCount(), rows);
    QCoreApplication::processEvents();  // cell widgets take their places
}

QStringList TestTextFit::stateFaults(const QString &where)
{
    // Each state text fits its cell, or is cut short with the whole text in
    // the tool tip; and a line of it always fits the cell's height.
    QStringList faults;
    CJob *job = m_window->jobs()->last();
    auto *state = qobject_cast<ElidedLabel *>(job->m_labelState.data());
    if (!state)
        return {QStringLiteral("the State label cannot shorten its text")};
    for (const QString &text : {MainWindow::tr("Ready"), MainWindow::tr("Not ready !")}) {
        state->setText(text);
        const int m = state->margin();
        const QRect room = state->contentsRect().adjusted(m, m, -m, -m);
        const QString at = QStringLiteral("%1, State %2 px wide: \"%3\"").arg(where).arg(state->width()).arg(text);
        if (state->fontMetrics().height() > room.height())
            faults << at + QStringLiteral(" is cut at the bottom");
        if (state->isElided()) {
            if (toolTipShown(state) != text)
                faults << at + QStringLiteral(" is cut without the whole text in a tool tip");
            if (state->shownText().size() < 3)
                faults << at + QStringLiteral(" shows nothing of the text");
        } else if (state->fontMetrics().horizontalAdvance(text) > room.width()) {
            faults << at + QStringLiteral(" is clipped");
        }
    }
    m_window->checkReadiness();
    return faults;
}

QStringList TestTextFit::jobsTableFaults()
{
    QStringList faults;
    QTableWidget *table = m_window->form()->tableWidget_Jobs;
    QHeaderView *header = table->horizontalHeader();
    for (int rows : {1, 7, 8, 11, 101}) {
        setRows(rows);
        const QString where = QStringLiteral("%1 rows").arg(rows);
        // Column titles.
        for (int column = 0; column < table->columnCount(); ++column) {
            const QString title = table->horizontalHeaderItem(column)->text();
            QStyleOptionHeader opt;
            opt.initFrom(header);
            const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &opt, header);
            const int need = header->fontMetrics().horizontalAdvance(title) + 2 * margin;
            if (need > header->sectionSize(column))
                faults << QStringLiteral("%1, column %2 title \"%3\" needs %4 px, has %5")
                              .arg(where).arg(column).arg(title).arg(need).arg(header->sectionSize(column));
        }
        // The type words in the type box.
        QComboBox *box = m_window->jobs()->last()->m_comboBoxBackupType;
        QStyleOptionComboBox opt;
        opt.initFrom(box);
        opt.editable = box->isEditable();
        opt.frame = box->hasFrame();
        opt.subControls = QStyle::SC_All;
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
        // Each type shown fits, or is cut short with the whole word in the
        // tool tip.
        const int shownType = box->currentIndex();
        for (int i = 0; i < box->count(); ++i) {
            CJob::m_swapInProgress = true;  // only the box: options stay
            box->setCurrentIndex(i);
            CJob::m_swapInProgress = false;
            box->grab();
            const int need = box->fontMetrics().horizontalAdvance(box->itemText(i)) + 2;
            const bool fits = need <= field.width();
            if (fits ? !box->toolTip().isEmpty() : box->toolTip() != box->itemText(i))
                faults << QStringLiteral("%1, Type box %2 px: \"%3\" needs %4 px, has %5, tool tip \"%6\"")
                              .arg(where).arg(box->width()).arg(box->itemText(i)).arg(need).arg(field.width())
                              .arg(box->toolTip());
        }
        CJob::m_swapInProgress = true;
        box->setCurrentIndex(shownType);
        CJob::m_swapInProgress = false;
        faults << stateFaults(where);
    }
    return faults;
}

void TestTextFit::textsFit_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("surface");
    const struct { const char *name; Surface surface; } surfaces[] = {
        {"main window", MainForm},
        {"jobs table", JobsTable},
        {"State column at 11 pt", StateAtLargeFont},
        {"job labels", JobLabels},
        {"filter help", FilterHelpText},
        {"About", AboutDialog},
        {"log viewer", LogViewer},
        {"message boxes", MessageBoxes},
    };
    for (int size : PointSizes)
        for (const char *lang : {"en", "fr", "cs"})
            for (const auto &s : surfaces) {
                // At 11 pt the jobs table is the State column's own row.
                if (size != DesktopPointSize && s.surface == StateAtLargeFont)
                    continue;
                QTest::newRow(qPrintable(QStringLiteral("%1 pt %2: %3")
                                             .arg(size)
                                             .arg(QLatin1String(lang), QLatin1String(s.name))))
                    << QString::fromLatin1(lang) << int(s.surface);
            }
}

void TestTextFit::textsFit()
{
    QFETCH(QString, lang);
    QFETCH(int, surface);
    m_fixture->chooseLanguage(lang);
    QCOMPARE(QFontInfo(m_window->form()->pushButton_NewJob->font()).pointSize(), rowPointSize());
    if (lang != QLatin1String("en"))
        QVERIFY(m_window->form()->pushButton_NewJob->text() != QLatin1String("New Job"));
    Ui_MainWindowClass *ui = m_window->form();

    QStringList faults;
    switch (surface) {
    case MainForm: {
        // Each page in turn, laid out as shown; Options and Filters show
        // for a selected job.
        setRows(1);
        m_window->selectJobRow(0);
        QTabWidget *tabs = ui->tabWidget_Main;
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
            QCOMPARE(tabs->currentIndex(), page);
            faults << windowFaults(tabs->widget(page), DynamicLabels, ui->tableWidget_Jobs);
        }
        // The tab widget reaches past the window's edge: the window's width
        // is what shows.
        const int shown = qMin(tabs->width(), m_window->width() - tabs->mapTo(m_window, QPoint()).x());
        const int tabBar = tabs->tabBar()->sizeHint().width();
        if (tabBar > shown)
            faults << QStringLiteral("tab titles need %1 px, have %2").arg(tabBar).arg(shown);
        break;
    }
    case JobsTable:
        faults = jobsTableFaults();
        break;
    case StateAtLargeFont:
        setRows(1);
        QApplication::setFont(QFont(DesktopFamily, 11));
        QCoreApplication::processEvents();
        QCOMPARE(QFontInfo(m_window->jobs()->last()->m_labelState->font()).pointSize(), 11);
        for (int rows : {1, 8, 11, 101}) {
            setRows(rows);
            faults << stateFaults(QStringLiteral("11 pt, %1 rows").arg(rows));
        }
        break;
    case JobLabels: {
        // The job header of the Options and Filters tabs, for a long job
        // number and every type.
        setRows(101);
        m_window->selectJobRow(100);
        CJob *job = m_window->jobs()->at(100);
        for (int type = 0; type < 4; ++type) {
            CJob::m_swapInProgress = true;  // only the box: options stay
            job->m_comboBoxBackupType->setCurrentIndex(type);
            CJob::m_swapInProgress = false;
            m_window->showJobOptions();
            m_window->showJobFilters();
            QVERIFY(ui->labelJobNumber->text().contains(job->m_comboBoxBackupType->currentText()));
            for (QLabel *label : {ui->labelJobNumber, ui->labelJobNumberFilter}) {
                const QString fault = labelFault(label, label->text());
                if (!fault.isEmpty())
                    faults << fault;
            }
        }
        break;
    }
    case FilterHelpText: {
        std::unique_ptr<QDialog> dialog(FilterHelp::create(m_window));
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(label);
        QCOMPARE(label->text(), FilterHelp::text());
        faults = windowFaults(dialog.get());
        break;
    }
    case AboutDialog: {
        DialogAbout dialog(m_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        faults = windowFaults(&dialog);
        break;
    }
    case LogViewer: {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("a.log"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        DialogLog dialog(path, m_window);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // At its smallest size.
        dialog.resize(dialog.minimumSize());
        QCoreApplication::processEvents();
        faults = windowFaults(&dialog);
        break;
    }
    case MessageBoxes: {
        // Questions and messages of every length, as the window shows them.
        m_fixture->seam.runsForReal = [&](QMessageBox &box) {
            faults << messageFaults(box);
            return false;
        };
        const QString path = QStringLiteral("/home/user/tallowmere/projects/Backup of the photos and music.xml");
        const QStringList texts = {
            MainWindow::tr("Do you want to close Tallowmere ?"),
            MainWindow::tr("Do you want to save the current project before to close Tallowmere ?"),
            MainWindow::tr("Do you want to stop the backup of current project ?"),
            MainWindow::tr("Do you want to replace the user filter list with the default list ?"),
            MainWindow::tr("Do you want to copy filters of job #%1 to the current job ?").arg(12),
            MainWindow::tr("Do you want to delete these %n log files ?", nullptr, 3),
            MainWindow::tr("Do you want to swap \"What\" source and \"Where\" destination for all jobs, except the ones with the \"clean\" option ?"),
            MainWindow::tr("The file %1 already exists.\nDo you want to replace it ?").arg(path),
            MainWindow::tr("Unable to open log file:\n%1").arg(path),
            MainWindow::tr("Jobs with unavailable directories\nPlease, check paths of What and Where directories,\nor uncheck the Y/N checkbox of the not ready jobs."),
        };
        for (const QString &text : texts)
            m_window->showMessage(text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        m_fixture->seam.runsForReal = nullptr;
        QCOMPARE(m_fixture->seam.messages, texts);
        break;
    }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
}

void TestTextFit::longPathsElided_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("elided");
    const QString longPath = QStringLiteral("/media/backup-disk") + QStringLiteral("/a-rather-long-folder-name").repeated(12)
                           + QStringLiteral("/last-folder");
    QTest::newRow("What, short") << 2 << "/home/user/documents" << false;
    QTest::newRow("What, long") << 2 << longPath << true;
    QTest::newRow("Where, short") << 3 << "/srv/backup" << false;
    QTest::newRow("Where, long") << 3 << longPath << true;
}

// A What or Where path longer than its cell shows its start and its end on
// one line, with "…" in the middle and the whole path in its tool tip; the
// label keeps the whole path, also through a change of language.
void TestTextFit::longPathsElided()
{
    QFETCH(int, column);
    QFETCH(QString, path);
    QFETCH(bool, elided);
    setRows(1);
    CJob *job = m_window->jobs()->first();
    QLabel *cell = column == 2 ? job->m_labelWhatToBackup.data() : job->m_labelWhereToBackup.data();
    QCOMPARE(m_window->form()->tableWidget_Jobs->cellWidget(0, column), static_cast<QWidget *>(cell));
    auto *label = qobject_cast<ElidedLabel *>(cell);
    QVERIFY2(label, "the path label cannot shorten its text");
    label->setText(path);
    QCoreApplication::processEvents();

    QVERIFY(!label->wordWrap());
    const QString shown = label->shownText();
    const int m = label->margin();
    const QRect room = label->contentsRect().adjusted(m, m, -m, -m);
    QVERIFY2(label->fontMetrics().horizontalAdvance(shown) <= room.width(), qPrintable(shown));
    QVERIFY(label->fontMetrics().height() <= room.height());
    QCOMPARE(label->isElided(), elided);
    if (elided) {
        const QStringList halves = shown.split(QChar(0x2026));
        QCOMPARE(halves.size(), 2);
        QVERIFY2(halves.at(0).size() > 8 && path.startsWith(halves.at(0)), qPrintable(shown));
        QVERIFY2(halves.at(1).size() > 8 && path.endsWith(halves.at(1)), qPrintable(shown));
        // Whole, on as many lines as the screen asks.
        QCOMPARE(toolTipShown(label).remove(QLatin1Char('\n')), path);
    } else {
        QCOMPARE(shown, path);
    }

    m_fixture->chooseLanguage(QStringLiteral("fr"));
    QTest::qWait(50);  // the form's texts are fitted again meanwhile
    QCOMPARE(label->text(), path);
    QCOMPARE(label->isElided(), elided);
}

void TestTextFit::pathsShownAsLogged_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("logged");  // as the run log writes it; empty: too long to check whole
    QTest::newRow("right-to-left override") << QString::fromUtf16(u"/home/user/rtl-\u202Egnp.exe")
                                            << "/home/user/rtl-\\u202egnp.exe";
    QTest::newRow("right-to-left mark") << QString::fromUtf16(u"/srv/\u200Fbackup-\u05D0")
                                        << QString::fromUtf16(u"/srv/\\u200fbackup-\u05D0");
    QTest::newRow("line feed") << "/home/user/two\nlines" << "/home/user/two\\nlines";
    QTest::newRow("markup") << "/home/<b>bold</b>" << "/home/<b>bold</b>";
    QTest::newRow("5,000 characters") << QStringLiteral("/start-") + QString(4988, QLatin1Char('x'))
                                             + QStringLiteral("-end") << QString();
}

// A What or Where path, loaded from a project file, is drawn and given in
// its tool tip as the run log writes it: a format or control character as
// its escape, so nothing reorders the name ("rtl-<U+202E>gnp.exe" is never
// drawn as "rtl-exe.png") or splits it, always on one line, and a tool tip
// however long the path (cut in the middle to the screen, whole in the
// log). The job keeps the path itself.
void TestTextFit::pathsShownAsLogged()
{
    QFETCH(QString, path);
    QFETCH(QString, logged);
    setRows(1);
    CJob *job = m_window->jobs()->first();
    JobValues values = job->values();
    values.whatToBackup = path;
    job->setValues(values);
    auto *label = qobject_cast<ElidedLabel *>(job->m_labelWhatToBackup.data());
    QVERIFY(label);
    QCoreApplication::processEvents();
    QCOMPARE(job->values().whatToBackup, path);

    const QString shown = label->shownText();
    for (const QChar c : shown)
        QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format, qPrintable(shown));
    // (A long tip goes on several lines.)
    const QString tip = toolTipShown(label).remove(QLatin1Char('\n'));
    const QString whole = PathForm::escaped(path);
    if (!logged.isEmpty()) {
        QCOMPARE(whole, logged);
        QCOMPARE(shown, logged);
        QCOMPARE(tip, logged);
    } else {
        QVERIFY(label->isElided());
        QVERIFY2(shown.startsWith(QLatin1String("/start-")) && shown.endsWith(QLatin1String("-end")), qPrintable(shown));
    }

    // Drawn as that one line: the same pixels as a label given the logged
    // text itself.
    ElidedLabel plain(Qt::ElideMiddle);
    plain.setFont(label->font());
    plain.setText(whole);
    plain.resize(label->size());
    QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_ARGB32),
             plain.grab().toImage().convertToFormat(QImage::Format_ARGB32));

    // A tool tip for any length, no wider than the screen, with the path's
    // start and end.
    QVERIFY2(!tip.isEmpty(), "the path has no tool tip");
    QVERIFY(tip.startsWith(whole.left(7)) && tip.endsWith(whole.right(4)));
    if (logged.isEmpty())
        QVERIFY(tip.contains(QChar(0x2026)));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(label, &help);
    QWidget *tipWindow = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tipWindow = w;
    QVERIFY(tipWindow);
    const int tipWidth = tipWindow->width();
    QToolTip::hideText();
    QVERIFY2(tipWidth <= label->screen()->availableGeometry().width(), qPrintable(QString::number(tipWidth)));
}

QTEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
