#ifndef ROWSINVIEW_H
#define ROWSINVIEW_H

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class CJob;
class QTableWidget;

// Only the rows of the jobs table that are in view, and the current row,
// carry their jobs' widgets as cell widgets; every other job keeps its
// widgets to itself, hidden and without parent, as a job that was never
// shown. A table of thousands of rows thus holds, lays out and paints a
// few dozen widgets: every widget the toolkit paints is weighed against all
// the widgets beside it, and every layout of the table places each of its
// cell widgets.
//
// Taking a widget out of its cell never deletes it: the widgets hold the
// job's check state, type and paths, and the job goes on owning them. A
// row removed from the table takes the widgets it carries with it, as
// before (its job is leaving the project).
//
// The rows follow the view by themselves as it scrolls, as its viewport
// changes size and as the current row changes; after adding or removing
// rows, the window calls refresh() once its job vector matches the rows.
class RowsInView : public QObject
{
    Q_OBJECT
public:
    // `place` puts a job's five widgets into a row of the table.
    RowsInView(QTableWidget *table, const QVector<CJob *> *jobs,
               std::function<void(int row, CJob *job)> place, QObject *parent = nullptr);

    // Gives the rows now in view (and the current row) their jobs' widgets
    // and takes them from the rows that left it. Does nothing while the
    // table's rows and the job vector differ in number.
    void refresh();

    // The jobs whose widgets stand in the table now.
    int carryingRows() const { return int(m_carrying.size()); }

    // The rows in view and the current row, ascending: those that carry
    // widgets once refresh() has run. Empty while the table's rows and the
    // job vector differ in number.
    QVector<int> rowsInView() const;

    // Which rows carry widgets: those from `firstInView` to `lastInView`
    // and `current` (each -1 for none), within 0 .. rows - 1, ascending.
    static QVector<int> rowsToCarry(int firstInView, int lastInView, int current, int rows);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeOut(CJob *job, int row);

    QTableWidget *m_table;
    const QVector<CJob *> *m_jobs;
    std::function<void(int, CJob *)> m_place;
    QVector<QPointer<CJob>> m_carrying;
    bool m_refreshing = false;
};

#endif
