/*
 * Tests the About dialog: its HTML template with numbered placeholders, the text made by filling
 * them, and the dialog that shows that text in a text browser found by object name. Some tests
 * read only the static template and text; others build a dialog over a parent widget and look at
 * its document's blocks, fragments and anchors, its fixed geometry and window flags, how it
 * closes, and how its title and text pieces follow an installed translator.
 */
#include <QPushButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextFragment>
#include <QTranslator>
#include <QtTest>

#include "cglobalparams.h"
#include "dialogabout.h"
#include "testsupport.h"

class TestDialogAbout : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot before every test function, so each test starts from the same warning
    // check.
    void init() { failOnAnyWarning(); }
    void templateHoldsEveryPlaceholder();
    void textHasNoPlaceholderLeft();
    void firstLineIsNameAndVersionInBold();
    void linksTargetTheSiteAndTheMailAddress();
    void dialogGeometryAndFlags();
    void okButtonCloses();
    void changeEventsReachTheBaseClass();
    void withoutParentStaysPut();
    void translatedPiecesFollowTheLanguage_data();
    void translatedPiecesFollowTheLanguage();
};

void TestDialogAbout::templateHoldsEveryPlaceholder()
{
    const QString html = DialogAbout::aboutTemplate();
    QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\"")));
    QVERIFY(html.contains(QStringLiteral("<meta name=\"qrichtext\" content=\"1\" />")));
    // Each of the placeholders one to fifteen must appear; a failure message names the missing
    // number. Fifteen pieces below then match fifteen placeholders.
    for (int i = 1; i <= 15; ++i)
        QVERIFY2(html.contains(QStringLiteral("_str%1_").arg(i)), qPrintable(QString::number(i)));
    // The site name and the program's name appear more than once.
    QCOMPARE(html.count(QStringLiteral("_str4_")), 2);
    // This placeholder stands in three places, so the same piece fills all three.
    QCOMPARE(html.count(QStringLiteral("_str6_")), 3);
    QCOMPARE(DialogAbout::aboutPieces().size(), 15);
}

void TestDialogAbout::textHasNoPlaceholderLeft()
{
    const QString html = DialogAbout::aboutText();
    QVERIFY(!html.contains(QStringLiteral("_str")));
    QCOMPARE(html.count(QStringLiteral("tallowmere.example.org</span></a>")), 1);
    // The HTML holds a non-breaking hyphen as a character entity; the shown plain text below holds
    // the character U+2011 itself.
    QVERIFY(html.contains(QStringLiteral("backup&#x2011;desk@example.org")));
    QVERIFY(html.contains(QStringLiteral("&laquo; AS IS &raquo;")));

    TemporaryHome home;
    QWidget parent;
    DialogAbout dialog(&parent);
    const QString shown = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser_About"))->toPlainText();
    QVERIFY(!shown.contains(QStringLiteral("_str")));
    QVERIFY(shown.contains(QStringLiteral("backup\u2011desk@example.org")));
    QVERIFY(shown.contains(QStringLiteral("\u00ab AS IS \u00bb")));
    QVERIFY(shown.contains(QStringLiteral("Tallowmere is a backup utility for Window")));
}

void TestDialogAbout::firstLineIsNameAndVersionInBold()
{
    QWidget parent;
    DialogAbout dialog(&parent);
    QTextDocument *doc = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser_About"))->document();
    const QTextBlock first = doc->begin();
    QCOMPARE(first.text(), cglobalparams::getAppName() + " " + cglobalparams::getVersion()
                               + " for Window (and source code ready to compile)");
    // The first fragment of the first block carries the name and version only: weight 600 and 16
    // points. The fragment after it is lighter, so the bold ends before the translated piece.
    const QTextFragment name = first.begin().fragment();
    QCOMPARE(name.text(), QStringLiteral("Tallowmere V1.7"));
    QCOMPARE(name.charFormat().fontWeight(), 600);
    QCOMPARE(name.charFormat().fontPointSize(), 16.0);
    QVERIFY((++first.begin()).fragment().charFormat().fontWeight() < 600);
    // Nine blocks in the whole document, the first being the title line.
    QCOMPARE(doc->blockCount(), 9);
}

void TestDialogAbout::linksTargetTheSiteAndTheMailAddress()
{
    QWidget parent;
    DialogAbout dialog(&parent);
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser_About"));
    QVERIFY(browser->openExternalLinks());
    QStringList links;
    // Every fragment of every block is visited, and each anchor is kept as "href|text", so the
    // comparison checks both link targets, their shown text and their order.
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor())
                links << it.fragment().charFormat().anchorHref() + "|" + it.fragment().text();
    // The mail link's target keeps a plain hyphen while its shown text uses the non-breaking one.
    QCOMPARE(links, QStringList({QStringLiteral("https://tallowmere.example.org/|tallowmere.example.org"),
                                 QStringLiteral("mailto:backup-desk@example.org|backup\u2011desk@example.org")}));
}

void TestDialogAbout::dialogGeometryAndFlags()
{
    QWidget parent;
    parent.resize(400, 300);
    parent.move(130, 170);
    parent.show();
    // Waiting for exposure lets the parent's position settle before the dialog places itself from
    // it.
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    DialogAbout dialog(&parent);
    // The dialog sits 45 pixels below its parent at the same x; its size is fixed, as minimum and
    // maximum both equal it.
    QCOMPARE(dialog.pos(), parent.pos() + QPoint(0, 45));
    QCOMPARE(dialog.size(), QSize(850, 370));
    QCOMPARE(dialog.minimumSize(), QSize(850, 370));
    QCOMPARE(dialog.maximumSize(), QSize(850, 370));
    QCOMPARE(dialog.windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("About Tallowmere ..."));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK"));
    QCOMPARE(ok->geometry(), QRect(730, 330, 113, 32));
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    auto *browser = dialog.findChild<QTextBrowser *>(QStringLiteral("textBrowser_About"));
    QCOMPARE(browser->geometry(), QRect(15, 15, 821, 305));
    QCOMPARE(browser->locale(), QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void TestDialogAbout::okButtonCloses()
{
    QWidget parent;
    DialogAbout dialog(&parent);
    bool wasVisible = false;
    // exec() blocks, so the click is queued on a zero-delay timer that runs inside the dialog's
    // own event loop, after recording that the dialog was shown.
    QTimer::singleShot(0, &dialog, [&] {
        wasVisible = dialog.isVisible();
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButton_OK")), Qt::LeftButton);
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Rejects after five seconds so a dead OK button cannot hang the test; the timer still running
    // afterwards shows OK closed the dialog, not the watchdog.
    connect(&watchdog, &QTimer::timeout, &dialog, &QDialog::reject);
    watchdog.start(5000);
    dialog.exec();
    QVERIFY(watchdog.isActive());
    QVERIFY(wasVisible);
    QVERIFY(!dialog.isVisible());
}

void TestDialogAbout::changeEventsReachTheBaseClass()
{
    DialogAbout dialog(nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(baseClassActsOn(&dialog, QEvent::PaletteChange, QEvent::UpdateRequest));
}

void TestDialogAbout::withoutParentStaysPut()
{
    DialogAbout dialog(nullptr);
    QVERIFY(!dialog.findChild<QTextBrowser *>()->toPlainText().isEmpty());
}

void TestDialogAbout::translatedPiecesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("fr") << "Tallowmere_fr.qm";
    QTest::newRow("cs") << "Tallowmere_cs.qm";
}

void TestDialogAbout::translatedPiecesFollowTheLanguage()
{
    QFETCH(QString, catalogue);
    QWidget parent;
    // Made before the translator is installed, to check that an open dialog follows the language
    // change.
    DialogAbout open(&parent);
    QTranslator translator;
    QVERIFY(translator.load(catalogue, QStringLiteral(":/translations")));
    const QString forWindow = translator.translate("DialogAbout", " for Window (and source code ready to compile)");
    const QString title = translator.translate("DialogAbout", "About Tallowmere ...");
    // Both strings must be translated and differ from the source text; otherwise the comparisons
    // below would pass without any translation.
    QVERIFY(!forWindow.isEmpty() && forWindow != QLatin1String(" for Window (and source code ready to compile)"));
    QVERIFY(!title.isEmpty() && title != QLatin1String("About Tallowmere ..."));

    QCoreApplication::installTranslator(&translator);
    DialogAbout made(&parent);
    // Delivers the language-change events posted by installing the translator before the titles
    // are read.
    QCoreApplication::sendPostedEvents();
    const QString html = DialogAbout::aboutText();
    const QString firstLine = made.findChild<QTextBrowser *>()->document()->begin().text();
    const QString openTitle = open.windowTitle();
    const QString madeTitle = made.windowTitle();
    QCoreApplication::removeTranslator(&translator);
    // Delivers the change back, so the open dialog's title returns to the source text.
    QCoreApplication::sendPostedEvents();

    // Name and version never change; the pieces around them do.
    QVERIFY(html.contains(QStringLiteral(">Tallowmere V1.7</span>")));
    QCOMPARE(firstLine, QStringLiteral("Tallowmere V1.7") + forWindow);
    QVERIFY(!html.contains(QStringLiteral("_str")));
    QCOMPARE(madeTitle, title);
    // A dialog already open follows the language change, and back.
    QCOMPARE(openTitle, title);
    QCOMPARE(open.windowTitle(), QStringLiteral("About Tallowmere ..."));
}

QTEST_MAIN(TestDialogAbout)
#include "tst_dialogabout.moc"
