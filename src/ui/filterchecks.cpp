#include "filterchecks.h"

#include "cfilter.h"
#include "wildcard.h"

namespace FilterChecks {

TypedVerdict checkTyped(const QString &typed, const QStringList &listed, QString *simplified)
{
    CFilter filter(typed);
    if (typed.isEmpty())
        return TypedVerdict::Empty;
    if (!filter.isValid())
        return TypedVerdict::NotCanonical;
    const QString pattern = filter.simplified();
    if (containsIgnoringCase(listed, pattern))
        return TypedVerdict::AlreadyListed;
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

bool isUsableChosenName(const QString &name)
{
    return !name.isEmpty() && Wildcard::matches(name, name);
}

} // namespace FilterChecks
