#ifndef CONTENTCOMPARE_H
#define CONTENTCOMPARE_H

#include <QString>

#include <atomic>
#include <functional>

// Whether two regular files hold the same bytes. Used before a Move job
// removes a What file that it did not copy: size and date say nothing about
// content.
namespace ContentCompare {

enum class Result {
    Same,       // both regular files, byte for byte equal
    Different,  // sizes or bytes differ
    Unreadable, // either one is missing, a link, not a regular file, or fails to read
    Canceled    // the cancel flag was set before the end
};

// Reads the two open files from their current positions to their ends, in
// chunks, and stops at the first difference or when cancel is set, or when
// stopped, asked between chunks, says so (Canceled).
Result compareOpen(int firstFd, int secondFd, const std::atomic<bool> &cancel,
                   const std::function<bool()> &stopped = {});

// Opens both paths for reading without following a link at the last level
// and compares them as compareOpen does.
Result compareFiles(const QString &first, const QString &second, const std::atomic<bool> &cancel);

} // namespace ContentCompare

#endif
