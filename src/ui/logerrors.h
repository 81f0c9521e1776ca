#ifndef LOGERRORS_H
#define LOGERRORS_H

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVector>

// The log viewer's "Only errors" view, kept free of widgets.

// The line starts that the error view keeps after the header: the framing of
// every job and the run, and every error line, as worded in English and in
// every built-in catalogue (context "DialogLog"), and as translated by the
// language in force, so that a log matches whatever language wrote it.
QStringList logErrorLinePrefixes();

// Reduces a whole log text to its errors: the six header lines whatever they
// hold, then every empty line and every line that starts (ignoring case) with
// one of logErrorLinePrefixes(). Each kept line is followed by a line feed.
QString logErrorsOnly(const QString &logText);

// The same reduction with the line starts given by the caller.
QString logErrorsOnly(const QString &logText, const QStringList &prefixes);

// One line of a log text: where it starts and how many characters it has,
// its line feed not counted.
struct LogLineSpan
{
    qsizetype start = 0;
    qsizetype length = 0;
};

// The lines of a text, split at every line feed with the empty ones kept: a
// text ending with a line feed has an empty last line, an empty text one
// empty line.
QVector<LogLineSpan> logLines(QStringView text);

// The lines of `lines` that the error view keeps, in order, as
// logErrorsOnly() keeps them.
QVector<LogLineSpan> logErrorLines(QStringView text, const QVector<LogLineSpan> &lines,
                                   const QStringList &prefixes);

#endif
