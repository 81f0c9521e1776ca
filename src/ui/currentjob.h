#ifndef CURRENTJOB_H
#define CURRENTJOB_H

#include <QString>

class CJob;
class MainWindow;

// What the Job Options and Job Filters tabs show of a job's row widgets.
QString whatText(const CJob *job);
QString whereText(const CJob *job);
QString typeText(const CJob *job);  // the translated type name
int typeIndex(const CJob *job);     // 0 Mirror, 1 Synchro, 2 Clean, 3 Move; -1 without a type box

// The job of the jobs table's current row, or null when no row is current.
CJob *currentTableJob(const MainWindow *window);

// Previous (-1) or Next (+1) on the Job Options and Job Filters tabs: makes
// the neighbouring row current. False, with nothing changed, when there is
// no current row or no neighbour in that direction.
bool selectNeighbourJob(MainWindow *window, int step);

#endif
