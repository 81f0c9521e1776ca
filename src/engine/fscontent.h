#ifndef FSCONTENT_H
#define FSCONTENT_H

// The bytes of a copy: from an open source to an open destination, at the
// pace that lets a stop be heard, holes kept as holes. The names a copy
// takes, and when, are fscopy.cpp's.

#include "fscopy.h"

#include <functional>
#include <sys/stat.h>

namespace FsCopy {

// Copies in (which st describes, as it was opened) to out, up to the size
// it had then: a file that grows meanwhile (a download, a disk image), or
// that was empty then, does not keep the copy going. stopped() is asked
// between chunks, at least every 50 ms, and between extents.
Result copyContent(int in, int out, const struct stat &st, const std::function<bool()> &stopped);

// Whether the file open as in is still as st saw it when it was opened:
// nothing written, grown, cut or set since.
bool unchangedSinceOpen(int in, const struct stat &st);

} // namespace FsCopy

#endif
