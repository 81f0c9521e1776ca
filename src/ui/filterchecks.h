#ifndef FILTERCHECKS_H
#define FILTERCHECKS_H

#include <QString>
#include <QStringList>

// Widget-free decisions of the Job Filters tab.
namespace FilterChecks {

enum class TypedVerdict {
    Empty,          // nothing typed
    NotCanonical,   // forbidden or control character, or not a wildcard pattern
    AlreadyListed,  // the simplified pattern is in the list, in any letter case
    Accepted        // add *simplified to the list
};

// Checks a pattern typed by the user (taken as typed, not trimmed) against
// the patterns already in the user filter list. On Accepted, simplified
// receives the form to add.
TypedVerdict checkTyped(const QString &typed, const QStringList &listed, QString *simplified);

// True when some entry equals text, ignoring letter case.
bool containsIgnoringCase(const QStringList &list, const QString &text);

// The pattern for a file or directory name chosen in a dialog: the name
// with each wildcard character put in a set of its own ("*" as "[*]", "?" as
// "[?]", "[" as "[[]", "]" as "[]]", and the backslash, which the syntax
// partly reads as an escape, as "[\]"), so that it matches that name alone
// (in any letter case, as every pattern does): "star*dir" never excludes
// "stardustdir", and "[old]" can be excluded.
QString chosenNamePattern(const QString &name);

// A chosen name's pattern is usable only when it matches the very name it
// was taken from; otherwise it would protect nothing.
bool isUsableChosenName(const QString &pattern, const QString &name);

} // namespace FilterChecks

#endif
