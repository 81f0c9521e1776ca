// Draws the program's pictures with QPainter and writes them into a folder:
//   tallowmere-imagegen resources/images
// The output is committed; the build does not run this tool.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>
#include <QVector>

#include <climits>
#include <cstdio>

namespace {

// A candle on a dark-blue rounded square with a large "T": the program's mark.
QImage drawMark(int size, bool withText)
{
    // The image starts fully transparent so the corners outside the rounded square stay clear.
    // Every coordinate below is a fraction of s, so one drawing serves each size; at size 64 the
    // corner radius is 64 * 0.16 = 10.24 pixels.
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    QLinearGradient bg(0, 0, 0, s);
    bg.setColorAt(0, QColor(28, 48, 92));
    bg.setColorAt(1, QColor(10, 20, 44));
    // NoPen stays in force for every shape until the text, so none of the fills get an outline.
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(QRectF(0, 0, s, s), s * 0.16, s * 0.16);

    // Glow around the flame.
    QRadialGradient glow(QPointF(s * 0.5, s * 0.28), s * 0.32);
    glow.setColorAt(0, QColor(255, 210, 120, 170));
    glow.setColorAt(1, QColor(255, 210, 120, 0));
    p.setBrush(glow);
    // The ellipse shares the gradient's centre and radius, so the glow reaches zero alpha exactly
    // at its edge.
    p.drawEllipse(QPointF(s * 0.5, s * 0.28), s * 0.32, s * 0.32);

    // Candle body.
    QLinearGradient wax(s * 0.36, 0, s * 0.64, 0);
    wax.setColorAt(0, QColor(236, 226, 196));
    wax.setColorAt(1, QColor(196, 180, 140));
    p.setBrush(wax);
    p.drawRoundedRect(QRectF(s * 0.38, s * 0.42, s * 0.24, s * 0.46), s * 0.04, s * 0.04);

    // Wick and flame.
    p.setBrush(QColor(40, 30, 20));
    // The wick spans 0.36 to 0.43 of the height, so it starts just under the flame's lower tip at
    // 0.37 and reaches into the wax top at 0.42.
    p.drawRect(QRectF(s * 0.49, s * 0.36, s * 0.02, s * 0.07));
    QPainterPath flame;
    // Two mirrored cubic curves run from the tip at 0.12 down to 0.37 and back, closing a teardrop
    // that is symmetric about the centre line.
    flame.moveTo(s * 0.5, s * 0.12);
    flame.cubicTo(s * 0.58, s * 0.22, s * 0.58, s * 0.34, s * 0.5, s * 0.37);
    flame.cubicTo(s * 0.42, s * 0.34, s * 0.42, s * 0.22, s * 0.5, s * 0.12);
    // The gradient covers exactly the flame's vertical extent, so the tip is pale and the base
    // orange at any size.
    QLinearGradient fire(0, s * 0.12, 0, s * 0.37);
    fire.setColorAt(0, QColor(255, 240, 160));
    fire.setColorAt(1, QColor(255, 140, 30));
    p.setBrush(fire);
    p.drawPath(flame);

    // Callers pass false for the splash, which prints the name below the mark instead, and for
    // 16-pixel icons.
    if (withText) {
        QFont f;
        f.setBold(true);
        f.setPixelSize(int(s * 0.22));
        p.setFont(f);
        p.setPen(QColor(250, 250, 250));
        // The letter's box runs from 6% to 36% across, so it sits left of the candle body, which
        // starts at 38%.
        p.drawText(QRectF(s * 0.06, s * 0.62, s * 0.3, s * 0.3), Qt::AlignCenter, QStringLiteral("T"));
    }
    p.end();
    return img;
}

QImage drawSplash()
{
    const int size = 512;
    QImage img(size, size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), QColor(14, 26, 56));
    // The 256-pixel mark is centred horizontally: (512 - 256) / 2 = 128.
    p.drawImage(QRect(128, 60, 256, 256), drawMark(256, false));
    QFont f;
    f.setBold(true);
    f.setPixelSize(56);
    p.setFont(f);
    p.setPen(QColor(250, 236, 200));
    p.drawText(QRect(0, 340, size, 80), Qt::AlignCenter, QStringLiteral("Tallowmere"));
    f.setBold(false);
    f.setPixelSize(22);
    p.setFont(f);
    p.setPen(QColor(200, 200, 220));
    p.drawText(QRect(0, 420, size, 40), Qt::AlignCenter, QStringLiteral("Backup utility"));
    p.end();
    return img;
}

// Low byte first; for example, 0x0102 is written as 02 01. The .ico headers use this order.
void putLe16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}

void putLe32(QByteArray &b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// High byte first. The .icns chunk lengths use this order.
void putBe32(QByteArray &b, quint32 v)
{
    for (int i = 3; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xff));
}

// The 16 colours of the classic 4-bit icon palette.
const QVector<QRgb> &palette16()
{
    static const QVector<QRgb> pal = {
        qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
        qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
        qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
        qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return pal;
}

// Returns the palette index with the smallest squared RGB distance. Alpha is ignored. Because the
// comparison is strict, a tie keeps the lower index.
int nearest16(QRgb c)
{
    int best = 0;
    int bestD = INT_MAX;
    const QVector<QRgb> &pal = palette16();
    for (int i = 0; i < pal.size(); ++i) {
        const int dr = qRed(c) - qRed(pal[i]);
        const int dg = qGreen(c) - qGreen(pal[i]);
        const int db = qBlue(c) - qBlue(pal[i]);
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// One icon image in the bitmap form of an .ico entry: header, palette,
// colour rows bottom-up, then the 1-bit transparency mask.
QByteArray icoBitmap(const QImage &src, int bpp)
{
    // After this conversion, each scan line can be read as an array of QRgb. Width alone sets n,
    // so the image is treated as square.
    const QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int n = img.width();
    QByteArray b;
    putLe32(b, 40);
    putLe32(b, quint32(n));
    // The height field is doubled because the entry stacks colour rows and mask rows of equal
    // height.
    putLe32(b, quint32(n * 2));
    putLe16(b, 1);
    putLe16(b, quint16(bpp));
    putLe32(b, 0);
    putLe32(b, 0);
    putLe32(b, 0);
    putLe32(b, 0);
    // Only 4-bit entries carry a palette, so only they declare 16 colours.
    putLe32(b, bpp == 4 ? 16 : 0);
    putLe32(b, 0);
    if (bpp == 4) {
        // Palette entries are written as blue, green, red, then a zero byte.
        for (QRgb c : palette16()) {
            b.append(char(qBlue(c)));
            b.append(char(qGreen(c)));
            b.append(char(qRed(c)));
            b.append(char(0));
        }
    }
    // Each row is padded to a multiple of 4 bytes. For n = 16 and bpp = 4: (64 + 31) / 32 * 4 = 8
    // bytes, which is exactly 16 half-byte pixels.
    const int rowBytes = ((n * bpp + 31) / 32) * 4;
    // Rows are written bottom-up, so the last scan line comes first.
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(rowBytes, '\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            const QRgb c = line[x];
            if (bpp == 32) {
                row[4 * x] = char(qBlue(c));
                row[4 * x + 1] = char(qGreen(c));
                row[4 * x + 2] = char(qRed(c));
                row[4 * x + 3] = char(qAlpha(c));
            } else if (bpp == 24) {
                row[3 * x] = char(qBlue(c));
                row[3 * x + 1] = char(qGreen(c));
                row[3 * x + 2] = char(qRed(c));
            } else {
                const int idx = nearest16(c);
                // Even x sets the high nibble and clears the low one. Odd x ORs its index into the
                // low nibble, so the leftmost pixel of each pair is in the high bits.
                if (x % 2 == 0)
                    row[x / 2] = char(idx << 4);
                else
                    row[x / 2] = char(row[x / 2] | idx);
            }
        }
        b.append(row);
    }
    // The mask uses one bit per pixel with the same 4-byte padding; n = 16 gives 4 bytes per row,
    // of which only 2 hold pixels.
    const int maskBytes = ((n + 31) / 32) * 4;
    for (int y = n - 1; y >= 0; --y) {
        QByteArray row(maskBytes, '\0');
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 0; x < n; ++x) {
            // A pixel with alpha below 128 sets its bit, marking it transparent. Bit 7 of each
            // byte is the leftmost of its 8 pixels.
            if (qAlpha(line[x]) < 128)
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        b.append(row);
    }
    return b;
}

QByteArray makeIco()
{
    struct Entry { int size; int bpp; QByteArray data; };
    QVector<Entry> entries;
    // 4 sizes times 3 depths give 12 entries. The 16-pixel images are drawn without the letter.
    for (int size : {16, 32, 48, 64}) {
        const QImage mark = drawMark(size, size >= 32);
        for (int bpp : {4, 24, 32})
            entries.append({size, bpp, icoBitmap(mark, bpp)});
    }
    QByteArray out;
    // The header holds a reserved zero, type 1, then the entry count.
    putLe16(out, 0);
    putLe16(out, 1);
    putLe16(out, quint16(entries.size()));
    // The first image starts after the 6-byte header and 16 bytes per directory entry: 6 + 16 * 12
    // = 198. Offsets accumulate in the same order the data is appended below.
    quint32 offset = 6 + 16 * quint32(entries.size());
    for (const Entry &e : entries) {
        // Width and height are single bytes; every size used here fits.
        out.append(char(e.size));
        out.append(char(e.size));
        out.append(char(e.bpp == 4 ? 16 : 0));
        out.append(char(0));
        putLe16(out, 1);
        putLe16(out, quint16(e.bpp));
        putLe32(out, quint32(e.data.size()));
        putLe32(out, offset);
        offset += quint32(e.data.size());
    }
    for (const Entry &e : entries)
        out.append(e.data);
    return out;
}

QByteArray pngBytes(const QImage &img)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // The save result is not checked, so a failure yields an empty array.
    img.save(&buf, "PNG");
    return bytes;
}

QByteArray makeIcns()
{
    struct Kind { const char *type; int size; };
    // Each 4-byte type code is paired with the pixel size of the PNG stored under it.
    const Kind kinds[] = {{"icp4", 16}, {"icp5", 32}, {"icp6", 64}, {"ic07", 128}, {"ic08", 256}};
    QByteArray body;
    for (const Kind &k : kinds) {
        const QByteArray png = pngBytes(drawMark(k.size, k.size >= 32));
        body.append(k.type, 4);
        // A chunk's length counts its own 4-byte type and 4-byte length plus the PNG data.
        putBe32(body, quint32(png.size() + 8));
        body.append(png);
    }
    QByteArray out("icns", 4);
    // The file length also includes its own 8-byte header.
    putBe32(out, quint32(body.size() + 8));
    out.append(body);
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // && stops at a failed open. The write must return the full size to count as success, and the
    // file closes when f goes out of scope.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    // QPainter text drawing needs a QGuiApplication, so it is created before anything is drawn.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: tallowmere-imagegen OUTPUT_DIR\n");
        return 2;
    }
    // Paths are only joined here and the directory is not created, so it must already exist.
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Each later step is chained with ok &&, so after the first failure the remaining writes are
    // skipped.
    bool ok = true;

    QImage icon = drawMark(64, true);
    // JPEG has no alpha, so the icon is composited over the background colour first and its
    // transparent corners become dark blue.
    QImage flat(64, 64, QImage::Format_RGB32);
    flat.fill(QColor(10, 20, 44));
    {
        QPainter p(&flat);
        p.drawImage(0, 0, icon);
    }
    ok = ok && flat.save(out.filePath(QStringLiteral("tallowmere.jpg")), "JPEG", 92);

    const QImage splash = drawSplash();
    // The splash is reduced to a palette of at most 256 colours, with diffusion dither softening
    // the gradient steps.
    const QImage indexed = splash.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    ok = ok && indexed.save(out.filePath(QStringLiteral("tallowmereSplash.png")), "PNG");

    QImageWriter jpeg(out.filePath(QStringLiteral("tallowmereSplash.jpg")), "JPEG");
    jpeg.setQuality(90);
    // The splash JPEG is written as a progressive scan.
    jpeg.setProgressiveScanWrite(true);
    ok = ok && jpeg.write(splash);

    ok = ok && writeFile(out.filePath(QStringLiteral("tallowmere.ico")), makeIco());
    ok = ok && writeFile(out.filePath(QStringLiteral("tallowmere.icns")), makeIcns());

    if (!ok) {
        std::fprintf(stderr, "tallowmere-imagegen: could not write the pictures\n");
        return 1;
    }
    return 0;
}
