#ifndef LOGERRORS_H
#define LOGERRORS_H

#include <QString>
#include <QStringList>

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

#endif
