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

// The text as the run log writes it, so that every name reads back as one
// and only one name, on one line, and as it is on disk: a backslash as \\,
// the line feed, carriage return and tab as \n, \r and \t, other ASCII
// control characters as \xHH, a byte of a name that is not valid UTF-8
// (kept as a lone surrogate U+DC80..U+DCFF by the engine) as \xHH, and the
// other control characters, line and paragraph separators, format
// characters (bidirectional marks and overrides, zero-width joiners...)
// and other halves of surrogate pairs as \uHHHH, one escape per UTF-16
// unit. The jobs table shows paths in this form too.
QString escaped(const QString &text);

} // namespace PathForm

#endif
