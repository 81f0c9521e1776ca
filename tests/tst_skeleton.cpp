/*
 * Checks the bundled pictures and icons, the program's name and version, and that the main window
 * can be shown. Before each test slot, init makes any warning fail that test.
 */
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtTest>

#include "cglobalparams.h"
#include "mainwindow.h"
#include "testsupport.h"

class TestSkeleton : public QObject
{
    Q_OBJECT
private slots:
    void init() { failOnAnyWarning(); }
    void pictures_data();
    void pictures();
    void iconFiles();
    void nameAndVersion();
    void mainWindowShows();
};

void TestSkeleton::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("depth");
    // The size is used for both width and height. Depth 8 rows must also decode as
    // Format_Indexed8.
    QTest::newRow("program picture") << ":/images/tallowmere.jpg" << QByteArray("jpeg") << 64 << 32;
    QTest::newRow("splash png") << ":/images/tallowmereSplash.png" << QByteArray("png") << 512 << 8;
    QTest::newRow("splash jpg") << ":/images/tallowmereSplash.jpg" << QByteArray("jpeg") << 512 << 32;
}

void TestSkeleton::pictures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(int, size);
    QFETCH(int, depth);
    QImageReader reader(path);
    QCOMPARE(reader.format(), format);
    const QImage img = reader.read();
    QVERIFY2(!img.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(img.size(), QSize(size, size));
    QCOMPARE(img.depth(), depth);
    if (depth == 8)
        QCOMPARE(img.format(), QImage::Format_Indexed8);
}

static quint16 le16(const QByteArray &b, int at)
{
    // Reads a little-endian 16-bit value with the lower byte first: bytes 0x0C, 0x00 give 12.
    return quint16(quint8(b[at]) | (quint8(b[at + 1]) << 8));
}

void TestSkeleton::iconFiles()
{
    QFile ico(QStringLiteral(":/images/tallowmere.ico"));
    QVERIFY(ico.open(QIODevice::ReadOnly));
    const QByteArray data = ico.readAll();
    // In the ICO header, offset 2 holds the type (1 for icon) and offset 4 holds the entry count.
    QCOMPARE(le16(data, 2), quint16(1));
    QCOMPARE(le16(data, 4), quint16(12));
    QSet<QPair<int, int>> seen;
    for (int i = 0; i < 12; ++i) {
        // Entries are 16 bytes each and follow the 6-byte header, so entry 2 starts at 38. Byte 0
        // is the width, and bits per pixel sit at offset 6.
        const int e = 6 + 16 * i;
        const int size = quint8(data[e]);
        const int bpp = le16(data, e + 6);
        seen.insert({size, bpp});
    }
    // Four sizes times three depths make 12 pairs, the same as the entry count, so each pair must
    // appear exactly once.
    for (int size : {16, 32, 48, 64})
        for (int bpp : {4, 24, 32})
            QVERIFY2(seen.contains({size, bpp}), qPrintable(QString("%1/%2").arg(size).arg(bpp)));

    QFile icns(QStringLiteral(":/images/tallowmere.icns"));
    QVERIFY(icns.open(QIODevice::ReadOnly));
    const QByteArray mac = icns.readAll();
    QVERIFY(mac.startsWith("icns"));
    // The icns length is big-endian at bytes 4 to 7 and must equal the whole file's size.
    const quint32 length = (quint32(quint8(mac[4])) << 24) | (quint8(mac[5]) << 16) | (quint8(mac[6]) << 8) | quint8(mac[7]);
    QCOMPARE(length, quint32(mac.size()));
}

void TestSkeleton::nameAndVersion()
{
    QCOMPARE(cglobalparams::getAppName(), QStringLiteral("Tallowmere"));
    QCOMPARE(cglobalparams::getVersion(), QStringLiteral("V1.7"));
}

void TestSkeleton::mainWindowShows()
{
    TemporaryHome home;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestSkeleton)
#include "tst_skeleton.moc"
