#ifndef FSACL_H
#define FSACL_H

// The POSIX ACLs of a file or folder, as the kernel keeps them (the
// "system.posix_acl_access" and "system.posix_acl_default" extended
// attributes), read and given through descriptors: a copy carries its
// source's, and nothing it inherited from the folder it is made in.

#include "fstree.h"

#include <QByteArray>

#include <sys/types.h>

namespace FsAcl {

struct Acl
{
    // The access ACL beyond the mode bits; empty when the mode alone
    // grants access.
    QByteArray access;
    // A folder's default ACL (what a file made in it inherits); empty when
    // it has none.
    QByteArray defaults;

    bool extended() const { return !access.isEmpty(); }
    bool operator==(const Acl &o) const { return access == o.access && defaults == o.defaults; }
    bool operator!=(const Acl &o) const { return !(*this == o); }
};

// Reads the ACLs of what fd is open as (not an O_PATH descriptor). A file
// system that keeps no ACLs gives none, with keeps (when given) false.
FsResult read(int fd, Acl *acl, bool *keeps = nullptr);

// The same for name in the folder dirFd (any descriptor, O_PATH too), a
// link not followed (it has none); the folder itself for an empty name.
// directory: it is a folder, whose default ACL is read too.
FsResult readAt(int dirFd, const char *name, bool directory, Acl *acl, bool *keeps = nullptr);

// Gives what fd is open as (not O_PATH) exactly acl: the entries and the
// default ACL it lacks are removed, so nothing inherited from the folder
// the file was made in stays. directory: fd is a folder, whose default ACL
// is given too. Fails with EOPNOTSUPP where the file system keeps no ACLs
// and acl has any; giving none there is no failure. The mode bits follow
// the access ACL: the caller sets the mode afterwards.
FsResult give(int fd, const Acl &acl, bool directory);

// The same for name in the folder dirFd, a link not followed (the call
// fails on one); the folder itself for an empty name.
FsResult giveAt(int dirFd, const char *name, const Acl &acl, bool directory);

// The mode a copy of a source with acl gets where its file system keeps no
// ACLs: none of the group or other bits when the source's access ACL says
// more than its mode (an entry kept someone out that the bits would let
// in).
mode_t withoutAcls(mode_t mode, const Acl &acl);

} // namespace FsAcl

#endif
