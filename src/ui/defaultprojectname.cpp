/*
 * Validates the default project name field through ProjectRules. validate() refuses any text
 * containing a slash, treats names that ProjectRules rejects as unfinished, and records each name
 * it accepts. fixup() and accepted() put the last recorded name back in place of a rejected one.
 */
#include "defaultprojectname.h"

#include "projectrules.h"

// The initial text is taken only if ProjectRules accepts it; otherwise the field starts from the
// fallback name.
DefaultProjectNameValidator::DefaultProjectNameValidator(const QString &initial, QObject *parent)
    : QValidator(parent)
    , m_lastAccepted(ProjectRules::isDefaultProjectName(initial) ? initial
                                                                 : ProjectRules::fallbackProjectName())
{
}

QValidator::State DefaultProjectNameValidator::validate(QString &input, int &) const
{
    if (input.contains(QLatin1Char('/')))
        return Invalid;
    if (!ProjectRules::isDefaultProjectName(input))
        return Intermediate;
    // This is written from a const method, hence the mutable field. It is what fixup() restores.
    m_lastAccepted = input;
    return Acceptable;
}

void DefaultProjectNameValidator::fixup(QString &input) const
{
    input = accepted(input);
}

QString DefaultProjectNameValidator::accepted(const QString &text) const
{
    return ProjectRules::isDefaultProjectName(text) ? text : m_lastAccepted;
}
