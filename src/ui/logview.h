#ifndef LOGVIEW_H
#define LOGVIEW_H

#include <QListView>
#include <QString>
#include <QVector>

#include "logerrors.h"

class LogLinesModel;

// The log viewer's text: a read-only list of the log's lines, one row each,
// all of one height, so that the view places a row by its number and never
// lays out the lines it does not show. Opening, End or Page Up on a log of
// a million lines thus costs what a few dozen lines cost.
//
// It reads like the text it shows: lines are not cut and a horizontal
// scroll bar reaches the end of the longest; the keys scroll the view
// (Home and Ctrl+Home to the top, End and Ctrl+End to the bottom, Page Up
// and Page Down, the arrows) without moving a selection; the mouse selects
// lines, Ctrl+A all of them, and Ctrl+C copies the selected lines.
class LogView : public QListView
{
    Q_OBJECT
public:
    explicit LogView(QWidget *parent = nullptr);

    // Shows `lines` of `text` (shared, not copied), from the top.
    void showLines(const QString &text, QVector<LogLineSpan> lines);
    // Shows nothing, and lets go of the text.
    void clearLines();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QSize rowSizeFor(const QString &text, const QVector<LogLineSpan> &lines);
    void copySelectedLines();

    LogLinesModel *m_lines;
};

#endif
