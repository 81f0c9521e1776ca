#include "logerrors.h"

#include <QCoreApplication>
#include <QTranslator>

namespace {

// The header of a run log always takes the first six lines.
constexpr int HeaderLineCount = 6;

const char *const ErrorViewPrefixes[] = {
    QT_TRANSLATE_NOOP("DialogLog", "Begin of"),
    QT_TRANSLATE_NOOP("DialogLog", "Time stamp"),
    QT_TRANSLATE_NOOP("DialogLog", "WhatDir"),
    QT_TRANSLATE_NOOP("DialogLog", "Backup type"),
    QT_TRANSLATE_NOOP("DialogLog", "WhereDir"),
    QT_TRANSLATE_NOOP("DialogLog", "End of"),
    QT_TRANSLATE_NOOP("DialogLog", "As the Y/N checkbox"),
    QT_TRANSLATE_NOOP("DialogLog", "Error :"),
    QT_TRANSLATE_NOOP("DialogLog", "Error while "),
    QT_TRANSLATE_NOOP("DialogLog",
                      "Due to the previous error, the following file has not been deleted : "),
};

// The catalogues a log may have been written with, besides English.
const char *const LogLanguages[] = {"fr", "cs"};

void appendUnique(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text, Qt::CaseInsensitive))
        list << text;
}

// The line starts as every built-in catalogue words them, English first.
// Read once: the catalogues are part of the program and never change.
const QStringList &builtInPrefixes()
{
    static const QStringList prefixes = [] {
        QStringList all;
        for (const char *text : ErrorViewPrefixes)
            appendUnique(all, QString::fromUtf8(text));
        for (const char *lang : LogLanguages) {
            QTranslator catalogue;
            if (!catalogue.load(QStringLiteral("Tallowmere_%1.qm").arg(QLatin1String(lang)),
                                QStringLiteral(":/translations")))
                continue;
            for (const char *text : ErrorViewPrefixes)
                appendUnique(all, catalogue.translate("DialogLog", text));
        }
        return all;
    }();
    return prefixes;
}

} // namespace

QStringList logErrorLinePrefixes()
{
    // A log keeps the language of the run that wrote it, which need not be
    // the language shown now: the starts of every language are recognised,
    // and those of the language installed at this moment as well.
    QStringList prefixes = builtInPrefixes();
    for (const char *text : ErrorViewPrefixes)
        appendUnique(prefixes, QCoreApplication::translate("DialogLog", text));
    return prefixes;
}

QString logErrorsOnly(const QString &logText)
{
    return logErrorsOnly(logText, logErrorLinePrefixes());
}

QString logErrorsOnly(const QString &logText, const QStringList &prefixes)
{
    const QVector<LogLineSpan> kept = logErrorLines(logText, logLines(logText), prefixes);
    QString result;
    result.reserve(logText.size() + 1);
    for (const LogLineSpan &line : kept) {
        result += QStringView(logText).mid(line.start, line.length);
        result += QLatin1Char('\n');
    }
    return result;
}

QVector<LogLineSpan> logLines(QStringView text)
{
    QVector<LogLineSpan> lines;
    lines.reserve(text.count(QLatin1Char('\n')) + 1);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            break;
        lines.append({start, end - start});
        start = end + 1;
    }
    lines.append({start, text.size() - start});
    return lines;
}

QVector<LogLineSpan> logErrorLines(QStringView text, const QVector<LogLineSpan> &lines,
                                   const QStringList &prefixes)
{
    // A line is kept when it is empty or starts, whatever the case, with one
    // of the prefixes. Most lines of a big log are actions: their first
    // character, folded, already tells most of them apart.
    QString firstChars;
    bool sortByFirst = true;
    for (const QString &prefix : prefixes) {
        if (prefix.isEmpty())
            return lines;  // every line starts with an empty text
        const QChar first = prefix.at(0).toCaseFolded();
        // A character beyond U+FFFF folds as a pair: no shortcut then.
        sortByFirst = sortByFirst && !first.isSurrogate();
        if (!firstChars.contains(first))
            firstChars += first;
    }
    QVector<LogLineSpan> kept;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const LogLineSpan &line = lines.at(i);
        bool keep = i < HeaderLineCount || line.length == 0;
        if (!keep && (!sortByFirst || firstChars.contains(text.at(line.start).toCaseFolded()))) {
            const QStringView shown = text.mid(line.start, line.length);
            for (const QString &prefix : prefixes) {
                if (shown.startsWith(prefix, Qt::CaseInsensitive)) {
                    keep = true;
                    break;
                }
            }
        }
        if (keep)
            kept.append(line);
    }
    return kept;
}
