#ifndef DIALOGLOG_H
#define DIALOGLOG_H

#include <QDialog>
#include <QString>
#include <QVector>

#include "logerrors.h"

class Ui_DialogLog;
class QEvent;

// The log viewer: shows a whole run log as plain text, or only its errors.
// Made for one showing: built on a path, titled and run modally with
// execWithFileTitle(), then deleted. The file is read once, when the dialog
// is built; its lines are shown by a view that reads only those in sight
// (LogView), so a log of any length opens, switches and scrolls at once.
class DialogLog : public QDialog
{
    Q_OBJECT
public:
    DialogLog(const QString &logFilePath, QWidget *parent);
    ~DialogLog() override;

    // Titles the window with the log's file name and runs it modally.
    int execWithFileTitle();

public slots:
    void on_pushButton_LogOk_clicked();
    void on_pushButton_Console_clicked();
    void on_checkBox_OnlyErrors_stateChanged(int state);

protected:
    void changeEvent(QEvent *event) override;

private:
    void initLogWindow();
    void showFullLog();
    void showErrorsOnly();
    QString fileTitle() const;

    Ui_DialogLog *ui;
    QString m_logText;
    QVector<LogLineSpan> m_logLines;  // the lines of m_logText
    QString m_logFilePath;
    QWidget *m_parent;
};

#endif
