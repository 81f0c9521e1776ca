#ifndef FSTREE_SUPPORT_H
#define FSTREE_SUPPORT_H

// What the files of the held tree (fstree.cpp, fstree_changes.cpp) share.

#include "fstree.h"

#include <cerrno>
#include <climits>

namespace FsTreeSupport {

// Done, or failed with the errno the call that failed set.
inline FsResult answer(bool ok)
{
    return ok ? FsResult::done() : FsResult::failed(errno);
}

} // namespace FsTreeSupport

#endif
