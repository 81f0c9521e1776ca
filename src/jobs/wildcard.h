#ifndef WILDCARD_H
#define WILDCARD_H

#include <QRegExp>
#include <QString>
#include <QStringList>
#include <QVector>

// The program's one notion of a wildcard pattern: "*", "?" and bracketed
// sets, matched case-insensitively against a whole bare name (never a path).
namespace Wildcard {

// The compiled form of one pattern.
QRegExp compile(const QString &pattern);

// True when the pattern compiles.
bool isValid(const QString &pattern);

// True when the whole of name matches pattern.
bool matches(const QString &pattern, const QString &name);

// A list of patterns compiled once, to be matched against many names.
// An empty list matches nothing. Not to be shared between threads.
class List
{
public:
    List() = default;
    explicit List(const QStringList &patterns);

    bool isEmpty() const { return m_patterns.isEmpty(); }
    int size() const { return m_patterns.size(); }
    // True when any pattern matches the whole of name.
    bool matchesAny(const QString &name) const;

private:
    QVector<QRegExp> m_patterns;
};

} // namespace Wildcard

#endif
