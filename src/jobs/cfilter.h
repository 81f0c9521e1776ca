#ifndef CFILTER_H
#define CFILTER_H

#include <QString>

// One wildcard pattern typed by the user, checked before it enters the user
// filter list and stored simplified. A plain value class.
class CFilter
{
public:
    CFilter() = default;
    CFilter(const QString &text);

    QString toString() const { return m_pattern; }

    // Not empty, none of \ / : < > |, and a valid wildcard pattern.
    bool isValid() const;

    // Every run of "*" and "?" that holds a "*" becomes one "*"; the new
    // pattern is stored and returned. Only for a valid pattern.
    QString simplified();

private:
    QString m_pattern;
};

#endif
