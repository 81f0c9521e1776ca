#ifndef LOGERRORS_H
#define LOGERRORS_H

#include <QString>
#include <QStringList>

// The log viewer's "Only errors" view, kept free of widgets.

// The line starts that the error view keeps after the header: the framing of
// every job and the run, and every error line. Translated with the context
// "DialogLog" at the moment of the call, so they match a log written in the
// language in force.
QStringList logErrorLinePrefixes();

// Reduces a whole log text to its errors: the six header lines whatever they
// hold, then every empty line and every line that starts (ignoring case) with
// one of logErrorLinePrefixes(). Each kept line is followed by a line feed.
QString logErrorsOnly(const QString &logText);

// The same reduction with the line starts given by the caller.
QString logErrorsOnly(const QString &logText, const QStringList &prefixes);

#endif
