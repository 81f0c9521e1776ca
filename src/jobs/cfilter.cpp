/*
 * Validates one typed wildcard pattern, deferring to Wildcard after its own character checks, and
 * collapses star runs in the stored pattern.
 */
#include "cfilter.h"

#include "wildcard.h"

CFilter::CFilter(const QString &text)
    : m_pattern(text)
{
}

bool CFilter::isValid() const
{
    if (m_pattern.isEmpty())
        return false;
    static const QString forbidden = QStringLiteral("\\/:<>|");
    for (const QChar c : forbidden) {
        if (m_pattern.contains(c))
            return false;
    }
    return Wildcard::isValid(m_pattern);
}

QString CFilter::simplified()
{
    // Example: "?**?" becomes "**?", then "**", then "*" across the three passes.
    static const QString passes[] = {QStringLiteral("?*"), QStringLiteral("*?"), QStringLiteral("**")};
    const QString star = QStringLiteral("*");
    for (const QString &sequence : passes) {
        while (m_pattern.contains(sequence))
            m_pattern.replace(sequence, star);
    }
    return m_pattern;
}
