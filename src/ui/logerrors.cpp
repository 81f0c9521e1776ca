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
    // Empty parts are kept: a text ending with a line feed gives an empty
    // last part, and the empty lines between jobs stay as separators.
    const QStringList lines = logText.split(QLatin1Char('\n'));
    QString result;
    result.reserve(logText.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        bool keep = i < HeaderLineCount || line.isEmpty();
        for (int p = 0; !keep && p < prefixes.size(); ++p)
            keep = line.startsWith(prefixes.at(p), Qt::CaseInsensitive);
        if (keep) {
            result += line;
            result += QLatin1Char('\n');
        }
    }
    return result;
}
