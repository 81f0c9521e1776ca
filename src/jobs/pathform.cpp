#include "pathform.h"

#include <QFileInfo>

namespace PathForm {

QString existingForm(const QString &path)
{
    // Only a name that has a second spelling is looked at on disk: a project
    // of ordinary paths loads without a look at any of them.
    if (path.isEmpty())
        return path;
    const QString composed = path.normalized(QString::NormalizationForm_C);
    if (composed == path || QFileInfo::exists(path))
        return path;
    if (QFileInfo::exists(composed))
        return composed;
    return path;
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

QString visible(const QString &text)
{
    QString shown = text;
    for (QChar &c : shown) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n'))
            c = QChar::ReplacementCharacter;
    }
    return shown;
}

} // namespace PathForm
