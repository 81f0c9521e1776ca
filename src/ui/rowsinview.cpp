/*
 * Keeps the job widgets of the table's visible rows and current row in their cells, and takes them
 * out of every other row. Scroll-bar value and range changes, current-row changes and viewport
 * resizes all lead to refresh(). refresh() asks rowsInView() for the wanted rows, takes the
 * widgets back from carried jobs that are no longer wanted, and calls m_place for wanted rows that
 * are not yet carried. m_carrying holds guarded pointers, so a job deleted along with its row is
 * skipped. rowsToCarry() holds the choice itself and needs no table.
 */
#include "rowsinview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableWidget>

#include "cjob.h"

namespace {

const int Columns = 5;

// Column 4, and any column past it, gives the state label.
QWidget *rowWidget(const CJob *job, int column)
{
    switch (column) {
    case 0: return job->m_checkBoxeYN;
    case 1: return job->m_comboBoxBackupType;
    case 2: return job->m_labelWhatToBackup;
    case 3: return job->m_labelWhereToBackup;
    default: return job->m_labelState;
    }
}

} // namespace

RowsInView::RowsInView(QTableWidget *table, const QVector<CJob *> *jobs,
                       std::function<void(int, CJob *)> place, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_jobs(jobs)
    , m_place(std::move(place))
{
    // Connected after the view's own handling of the scroll bar, which
    // moves the rows first.
    QScrollBar *bar = table->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &RowsInView::refresh);
    connect(bar, &QScrollBar::rangeChanged, this, &RowsInView::refresh);
    connect(table->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RowsInView::refresh);
    table->viewport()->installEventFilter(this);
}

QVector<int> RowsInView::rowsToCarry(int firstInView, int lastInView, int current, int rows)
{
    QVector<int> carry;
    if (rows <= 0)
        return carry;
    // Example: firstInView 3, lastInView 7, current 20, rows 30 gives 3,4,5,6,7,20. A current row
    // of 5 adds nothing. A firstInView of -1 leaves only the current row.
    const int first = qBound(0, firstInView, rows - 1);
    const int last = qBound(-1, lastInView, rows - 1);
    if (firstInView >= 0) {
        for (int row = first; row <= last; ++row)
            carry << row;
    }
    if (current >= 0 && current < rows && !carry.contains(current)) {
        carry << current;
        // Sorting keeps the result ascending, which the binary_search in refresh() depends on.
        std::sort(carry.begin(), carry.end());
    }
    return carry;
}

QVector<int> RowsInView::rowsInView() const
{
    const int rows = m_table->rowCount();
    if (rows != m_jobs->size())
        return {};
    int first = -1;
    int last = -1;
    const int height = m_table->viewport()->height();
    if (rows > 0 && height > 0) {
        first = m_table->rowAt(0);
        // rowAt() gives -1 for a pixel below the last row, which is why last is then set to the
        // final row.
        last = m_table->rowAt(height - 1);
        if (first >= 0 && last < 0)
            last = rows - 1;  // the rows end above the bottom of the view
    }
    return rowsToCarry(first, last, m_table->currentRow(), rows);
}

void RowsInView::refresh()
{
    const int rows = m_table->rowCount();
    // m_refreshing stops nesting: if placing or removing widgets fires a connected signal during a
    // refresh, that call returns at once.
    if (m_refreshing || rows != m_jobs->size())
        return;
    m_refreshing = true;

    const QVector<int> wanted = rowsInView();

    QVector<QPointer<CJob>> carrying;
    carrying.reserve(wanted.size());
    for (const QPointer<CJob> &job : std::as_const(m_carrying)) {
        if (!job)
            continue;  // gone with its row
        const int row = m_jobs->indexOf(job.data());
        if (row < 0)
            continue;  // left the project; its row went with it
        // The binary search depends on rowsToCarry returning its rows in ascending order.
        if (std::binary_search(wanted.cbegin(), wanted.cend(), row))
            carrying << job;
        else
            takeOut(job.data(), row);
    }
    for (const int row : wanted) {
        CJob *job = m_jobs->at(row);
        // Jobs kept by the first loop already sit in their cells.
        if (std::find(carrying.cbegin(), carrying.cend(), job) != carrying.cend())
            continue;
        m_place(row, job);
        carrying << job;
    }
    m_carrying = carrying;
    m_refreshing = false;
}

void RowsInView::takeOut(CJob *job, int row)
{
    for (int column = 0; column < Columns; ++column) {
        QWidget *widget = rowWidget(job, column);
        // A cell that holds some other widget, or none, is left alone, so only this job's own
        // widget is taken out.
        if (!widget || m_table->cellWidget(row, column) != widget)
            continue;
        // The view lets go of a cell widget by deleting it later; this one
        // is the job's, and stays.
        m_table->removeCellWidget(row, column);
        // Cancelling the pending delete and dropping the parent leaves the widget hidden,
        // unparented and still owned by its job.
        QCoreApplication::removePostedEvents(widget, QEvent::DeferredDelete);
        widget->setParent(nullptr);
    }
}

bool RowsInView::eventFilter(QObject *watched, QEvent *event)
{
    // A resize changes how many rows fit in the view.
    if (event->type() == QEvent::Resize && watched == m_table->viewport())
        refresh();
    return QObject::eventFilter(watched, event);
}
