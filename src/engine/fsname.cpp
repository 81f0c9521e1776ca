/*
 * Converts names between their bytes on disk and QString text with no loss, and recognizes and
 * makes the engine's hidden copy names and kept names. decode() takes Qt's UTF-8 path unless a
 * U+FFFD shows up. It then scans by hand with validSequence() and turns each byte that is not
 * valid UTF-8 (always 0x80 or above) into U+DC00 plus that byte. encode() reverses this by writing
 * the low byte of each unpaired surrogate in U+DC80..U+DCFF.
 */
#include "fsname.h"

#include <QRandomGenerator>

#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>

namespace FsName {

const char hiddenPrefix[] = ".tallowmere-copy.";
const char keptMark[] = ".tallowmere-kept-";

namespace {

const char markChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

bool isMarkChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

bool isHidden(const char *name)
{
    // The terminator is not counted, and the length check requires exactly six characters after
    // the prefix.
    const size_t prefix = sizeof(hiddenPrefix) - 1;
    if (std::strncmp(name, hiddenPrefix, prefix) != 0 || std::strlen(name) != prefix + 6)
        return false;
    for (const char *c = name + prefix; *c; ++c) {
        if (!isMarkChar(*c))
            return false;
    }
    return true;
}

bool isKept(QByteArrayView name)
{
    const qsizetype mark = qsizetype(sizeof(keptMark) - 1);
    // At least one byte must come before the mark, so a name made of only the mark and six
    // characters is refused.
    if (name.size() <= mark + 6)
        return false;
    const QByteArrayView tail = name.last(mark + 6);
    if (tail.first(mark) != QByteArrayView(keptMark, mark))
        return false;
    for (char c : tail.sliced(mark)) {
        if (!isMarkChar(c))
            return false;
    }
    return true;
}

QByteArray keptName(const char *name)
{
    const qsizetype mark = qsizetype(sizeof(keptMark) - 1);
    QByteArray kept(name);
    // The cut leaves room for the mark and six characters within NAME_MAX, and keeps at least one
    // byte of the name.
    kept.truncate(qMax<qsizetype>(1, NAME_MAX - mark - 6));
    kept += keptMark;
    for (int i = 0; i < 6; ++i)
        kept += markChars[QRandomGenerator::global()->bounded(int(sizeof markChars - 1))];
    return kept;
}

bool isLeftover(int dirFd, const char *name)
{
    struct stat st;
    // The name form is checked first, so fstatat runs only for names that already look hidden.
    return isHidden(name) && ::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(st.st_mode);
}

QByteArray encode(const QString &text)
{
    bool escaped = false;
    for (QChar c : text) {
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) {
            escaped = true;
            break;
        }
    }
    if (!escaped)
        return text.toUtf8();
    // Text made by decode(): the lone surrogates stand for the bytes that
    // could not be decoded; everything between them is UTF-8.
    QByteArray out;
    out.reserve(text.size() * 3);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ushort u = text.at(i).unicode();
        // A low surrogate that follows a high one is half of a real character, which toUtf8
        // encodes, and is not an escaped byte.
        const bool pairedLow = i > 0 && text.at(i - 1).isHighSurrogate();
        if (u >= 0xDC80 && u <= 0xDCFF && !pairedLow) {
            out += QStringView(text).mid(start, i - start).toUtf8();
            // Gives back the byte that was escaped: for example, U+DCFF becomes 0xFF.
            out += char(u & 0xFF);
            start = i + 1;
        }
    }
    out += QStringView(text).mid(start).toUtf8();
    return out;
}

// The length of the valid UTF-8 sequence at s (at most n bytes), 0 when
// none starts there.
static int validSequence(const unsigned char *s, qsizetype n)
{
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    int len;
    unsigned min;
    unsigned cp;
    if ((c & 0xE0) == 0xC0) { len = 2; min = 0x80; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; min = 0x800; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; min = 0x10000; cp = c & 0x07; }
    else return 0;
    if (n < len)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[k] & 0x3F);
    }
    // Refuses overlong forms, values beyond U+10FFFF and encoded surrogates. For example, C0 80
    // gives cp 0, which is below 0x80, so 0xC0 is escaped as U+DCC0 and the lone 0x80 then as
    // U+DC80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

QString decode(const char *bytes, qsizetype size)
{
    QString text = QString::fromUtf8(bytes, size);
    if (!text.contains(QChar(0xFFFD)))
        return text;
    // Either a real U+FFFD or bytes that are not UTF-8: decode by hand.
    const auto *s = reinterpret_cast<const unsigned char *>(bytes);
    text.clear();
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < size) {
        const int len = validSequence(s + i, size - i);
        if (len > 0) {
            i += len;
            continue;
        }
        // The valid run before the bad byte is flushed first, so the order of the bytes is kept.
        text += QString::fromUtf8(bytes + start, i - start);
        text += QChar(ushort(0xDC00 | s[i]));
        ++i;
        start = i;
    }
    text += QString::fromUtf8(bytes + start, size - start);
    return text;
}

} // namespace FsName
