#ifndef JOBSTABLERULES_H
#define JOBSTABLERULES_H

#include <QString>
#include <QThread>

// Widget-free decisions of the jobs table and of starting a run, kept apart
// so that they can be checked without a window.
namespace JobsTableRules {

// Width of the State column for a table of `rows` rows. Between 2 and 7 rows
// the column keeps the width it has (`currentWidth`).
int stateColumnWidth(int rows, int currentWidth);
// The width a project load leaves, which adds its `rows` rows one by one
// from an empty table: none leaves the width as it is.
int stateColumnWidthAfterLoad(int rows, int currentWidth);

// A path is present when it is not empty and a file or a directory of that
// name exists (a relative path is taken from the working directory). The
// path is the text FsName::decode makes of the bytes on disk, so a name
// that is not UTF-8 is looked up under its own bytes.
bool isPathPresent(const QString &path);

// An absolute path as a directory chooser gives it, with each byte of a
// name that is not UTF-8 shown as U+FFFD, given back the bytes on disk (as
// FsName::decode's text): a level not found as it stands is the one entry
// of its folder whose name reads as that level. The path as it stands when
// it exists, when a level is missing, or when two entries read alike.
QString withNamesOnDisk(const QString &path);

// Readiness of one job from its type index (2 is Clean, which has no What
// directory; one outside 0 to 3, an empty type box, is never ready) and
// whether its two paths are present.
bool isJobReady(int typeIndex, bool whatPresent, bool wherePresent);
// The same, looking at the two paths.
bool isJobReady(int typeIndex, const QString &what, const QString &where);

// The path kept after a directory chooser returned `answer` for a label that
// held `old`: a cancelled chooser (empty answer) keeps `old`; the answer is
// kept as it stands when it exists, and taken in composed Unicode form only
// when it does not and the composed form does (on Linux the two forms may
// name two different folders); one trailing "/" is dropped unless the path
// is "/" itself. A name that the chooser could not decode gets its bytes
// back (withNamesOnDisk).
QString chosenDirectory(const QString &answer, const QString &old);

// The worker priority for the preferences value 0 to 6 (Idle to
// TimeCritical); anything outside that range gives the normal priority.
QThread::Priority workerPriority(int value);

} // namespace JobsTableRules

#endif
