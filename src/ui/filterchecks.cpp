/*
 * Holds the Job Filters tab's widget-free checks. checkTyped screens a typed pattern through
 * CFilter and PathForm, then compares its simplified form case-insensitively with the listed
 * patterns. chosenNamePattern turns a name picked in a dialog into a pattern, and
 * isUsableChosenName confirms that pattern still matches that name.
 */
#include "filterchecks.h"

#include "cfilter.h"
#include "pathform.h"
#include "wildcard.h"

namespace FilterChecks {

TypedVerdict checkTyped(const QString &typed, const QStringList &listed, QString *simplified)
{
    CFilter filter(typed);
    if (typed.isEmpty())
        return TypedVerdict::Empty;
    // A control character could not be stored in the project file.
    if (!filter.isValid() || PathForm::hasControlCharacter(typed))
        return TypedVerdict::NotCanonical;
    // Duplicates are looked for by the simplified form, not by the text as typed.
    const QString pattern = filter.simplified();
    if (containsIgnoringCase(listed, pattern))
        return TypedVerdict::AlreadyListed;
    // simplified may be null. It is written only on the Accepted path, so other verdicts leave the
    // caller's string unchanged.
    if (simplified)
        *simplified = pattern;
    return TypedVerdict::Accepted;
}

bool containsIgnoringCase(const QStringList &list, const QString &text)
{
    for (const QString &entry : list) {
        if (QString::compare(entry, text, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString chosenNamePattern(const QString &name)
{
    QString pattern;
    pattern.reserve(name.size());
    // A name with no special character comes out unchanged. Each special one grows the pattern by
    // two characters, e.g. "a?b" gives "a[?]b".
    for (const QChar c : name) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')
            || c == QLatin1Char(']') || c == QLatin1Char('\\')) {
            pattern += QLatin1Char('[');
            pattern += c;
            pattern += QLatin1Char(']');
        } else {
            pattern += c;
        }
    }
    return pattern;
}

bool isUsableChosenName(const QString &pattern, const QString &name)
{
    // An empty name is refused before matching, so it can never yield a pattern.
    return !name.isEmpty() && Wildcard::matches(pattern, name);
}

} // namespace FilterChecks
