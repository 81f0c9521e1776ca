#ifndef DEFAULTPROJECTNAME_H
#define DEFAULTPROJECTNAME_H

#include <QValidator>

// Keeps the default project field to a bare file name: a "/" is refused as
// it is typed or pasted, and a field left empty (or holding "." or "..")
// gets back the last name it held when the user leaves it.
class DefaultProjectNameValidator : public QValidator
{
public:
    explicit DefaultProjectNameValidator(const QString &initial, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    // The text to keep for `text`: itself when it is a name the field
    // accepts, else the last accepted one.
    QString accepted(const QString &text) const;

private:
    mutable QString m_lastAccepted;
};

#endif
