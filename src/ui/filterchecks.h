#ifndef FILTERCHECKS_H
#define FILTERCHECKS_H

#include <QString>
#include <QStringList>

// Widget-free decisions of the Job Filters tab.
namespace FilterChecks {

enum class TypedVerdict {
    Empty,          // nothing typed
    NotCanonical,   // forbidden character or not a wildcard pattern
    AlreadyListed,  // the simplified pattern is in the list, in any letter case
    Accepted        // add *simplified to the list
};

// Checks a pattern typed by the user (taken as typed, not trimmed) against
// the patterns already in the user filter list. On Accepted, simplified
// receives the form to add.
TypedVerdict checkTyped(const QString &typed, const QStringList &listed, QString *simplified);

// True when some entry equals text, ignoring letter case.
bool containsIgnoringCase(const QStringList &list, const QString &text);

// A file or directory name chosen in a dialog becomes an exclude pattern as
// it stands. It is usable only when, read as a pattern, it matches the very
// name it was taken from: "[a]b" would not, so it would protect nothing.
bool isUsableChosenName(const QString &name);

} // namespace FilterChecks

#endif
