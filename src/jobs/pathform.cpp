#include "pathform.h"

#include <QFileInfo>

namespace PathForm {

QString existingForm(const QString &path)
{
    if (path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString composed = path.normalized(QString::NormalizationForm_C);
    if (composed != path && QFileInfo::exists(composed))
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
