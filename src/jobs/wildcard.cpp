/*
 * Compiles wildcard patterns into case-insensitive QRegExp objects and matches them against whole
 * names, one pattern at a time or as a list compiled once.
 */
#include "wildcard.h"

namespace Wildcard {

QRegExp compile(const QString &pattern)
{
    return QRegExp(pattern, Qt::CaseInsensitive, QRegExp::Wildcard);
}

bool isValid(const QString &pattern)
{
    return compile(pattern).isValid();
}

bool matches(const QString &pattern, const QString &name)
{
    return compile(pattern).exactMatch(name);
}

List::List(const QStringList &patterns)
{
    m_patterns.reserve(patterns.size());
    for (const QString &p : patterns)
        m_patterns.append(compile(p));
}

bool List::matchesAny(const QString &name) const
{
    for (const QRegExp &re : m_patterns) {
        // exactMatch needs the whole name to match, so "*.tmp" fits "a.TMP" but not "a.tmp.bak".
        if (re.exactMatch(name))
            return true;
    }
    return false;
}

} // namespace Wildcard
