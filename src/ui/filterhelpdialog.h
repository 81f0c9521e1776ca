#ifndef FILTERHELPDIALOG_H
#define FILTERHELPDIALOG_H

#include <QString>

class QDialog;
class QWidget;

// The small window that explains the wildcard syntax of the filters.
namespace FilterHelp {

// The whole help text, translated piece by piece.
QString text();

// Builds the help dialog beside mainWindow; the caller runs and deletes it.
QDialog *create(QWidget *mainWindow);

} // namespace FilterHelp

#endif
