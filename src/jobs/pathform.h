#ifndef PATHFORM_H
#define PATHFORM_H

#include <QString>

// How a path from a file or a chooser is kept and shown. On Linux a name is
// bytes: the composed and the decomposed spelling of "é" are two different
// names, and a name may hold control characters that no XML file can keep.
namespace PathForm {

// The path as it stands when something of that name exists; otherwise its
// composed (NFC) form when that exists; otherwise the path as it stands.
QString existingForm(const QString &path);

// True when text holds a control character (C0, DEL or C1).
bool hasControlCharacter(const QString &text);

// text with each control character but the line feed shown as U+FFFD, for
// a message.
QString visible(const QString &text);

} // namespace PathForm

#endif
