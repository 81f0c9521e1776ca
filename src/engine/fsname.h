#ifndef FSNAME_H
#define FSNAME_H

// The names of the engine's file-system layer: the bytes on disk of a
// name and its text, and the engine's own hidden files.

#include <QByteArray>
#include <QString>

namespace FsName {

// The bytes on disk of a text made by decode(), and back. A name that is
// not valid UTF-8 keeps each byte that cannot be decoded as a lone
// surrogate U+DC80..U+DCFF, so every byte string has a text of its own and
// comes back from it unchanged: such a name is looked up, compared, copied
// and removed under its exact bytes.
QByteArray encode(const QString &text);
QString decode(const char *bytes, qsizetype size);
inline QString decode(const QByteArray &bytes) { return decode(bytes.constData(), bytes.size()); }

// The name prefix of the engine's own hidden files (copies in progress).
extern const char hiddenPrefix[];
// Whether name has the exact form of such a file's name: the prefix and
// six letters or digits.
bool isHidden(const char *name);
// Whether the entry name of the directory dirFd is such a file left by a
// stopped copy: a regular file under a hidden name. Never user data:
// exploring skips it. Any other entry (another name that merely begins
// like one, a directory, a link) is the user's.
bool isLeftover(int dirFd, const char *name);

// The mark of the names under which the engine keeps a file of the user's
// that it could not leave under its own name (a replacement or a removal
// that found it changed and could not put it back): the file's name, this
// mark and six letters or digits. Never of the hidden form above, so never
// taken for a copy in progress; no job removes or archives an entry of
// that form.
extern const char keptMark[];
// Whether name has that form: something before the mark, the mark, and six
// letters or digits.
bool isKept(QByteArrayView name);
// A name of that form made of name (cut so that the whole fits in a name).
QByteArray keptName(const char *name);

} // namespace FsName

#endif
