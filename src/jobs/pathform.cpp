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

QString escaped(const QString &text)
{
    QString result;
    bool changed = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const ushort u = c.unicode();
        // Printable ASCII but the backslash stands for itself.
        if (u >= 0x20 && u < 0x7f && u != '\\') {
            if (changed)
                result += c;
            continue;
        }
        QChar::Category cat = c.category();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // A pair stands for one character beyond U+FFFF: kept unless it
            // is a format character.
            cat = QChar::category(QChar::surrogateToUcs4(c, text.at(i + 1)));
            if (cat != QChar::Other_Format) {
                if (changed)
                    result += QStringView(text).mid(i, 2);
                ++i;
                continue;
            }
        }
        const bool escape = u == '\\' || cat == QChar::Other_Control || cat == QChar::Other_Format
                            || cat == QChar::Other_Surrogate || cat == QChar::Separator_Line
                            || cat == QChar::Separator_Paragraph;
        if (!escape) {
            if (changed)
                result += c;
            continue;
        }
        if (!changed) {
            result = text.left(i);
            changed = true;
        }
        if (u == '\\')
            result += QLatin1String("\\\\");
        else if (u == '\n')
            result += QLatin1String("\\n");
        else if (u == '\r')
            result += QLatin1String("\\r");
        else if (u == '\t')
            result += QLatin1String("\\t");
        else if (u >= 0xDC80 && u <= 0xDCFF && cat == QChar::Other_Surrogate)
            // A lone surrogate of this range stands for a byte of a name
            // that is not valid UTF-8 (the engine's FsName): the byte itself.
            result += QStringLiteral("\\x%1").arg(u & 0xFF, 2, 16, QLatin1Char('0'));
        else if (cat == QChar::Other_Control && u < 0x80)
            result += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        else
            result += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        // The low half of a format character beyond U+FFFF goes the same way.
        if (c.isHighSurrogate() && cat == QChar::Other_Format) {
            ++i;
            result += QStringLiteral("\\u%1").arg(text.at(i).unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return changed ? result : text;
}

} // namespace PathForm
