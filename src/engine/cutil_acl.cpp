// The ACLs of what a run makes and fixes: a folder it makes and an entry
// whose permissions it fixes take their source's, and lose what they
// inherited from the folder they were made in (a copy takes its source's
// as it is written: FsCopy::copyAt).
#include "cutil_support.h"

#include "fsacl.h"
#include "fsrename.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

bool CUtil::readAcl(const QString &path, FsAcl::Acl *acl, bool *keeps)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    if (!tree)
        return false;
    if (rel.isEmpty())
        return tree->isOpen() && FsAcl::readAt(tree->rootFd(), "", acl, keeps).ok();
    QByteArray name;
    const FsResult dir = tree->parentFd(rel, &name);
    return dir && FsAcl::readAt(dir.fd, name.constData(), acl, keeps).ok();
}

bool CUtil::giveAcl(const QString &path, const FsAcl::Acl &acl, mode_t *mode)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    if (!tree)
        return false;
    FsResult given;
    if (rel.isEmpty()) {
        given = tree->isOpen() ? FsAcl::giveAt(tree->rootFd(), "", acl, true) : FsResult::failed(EBADF);
    } else {
        // Never through a link, nor onto a file with another name.
        QByteArray name;
        struct stat st = {};
        FsResult dir = tree->parentOfLoneName(rel, &name);
        if (dir && (::fstatat(dir.fd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode)))
            dir = FsResult::failed(ELOOP);
        given = dir ? FsAcl::giveAt(dir.fd, name.constData(), acl, S_ISDIR(st.st_mode)) : dir;
    }
    // A volume that keeps no ACLs (its driver may answer any of several
    // errors): no group or other bits for a source whose ACL says more.
    if (!given && FsRename::unsupported(given.error)) {
        *mode = FsAcl::withoutAcls(*mode, acl);
        return true;
    }
    return given.ok();
}

bool CUtil::takeSourceAcl(const QString &source, const QString &made, mode_t *mode)
{
    QByteArray rel;
    FsTree *tree = treeOf(source, &rel);
    struct stat st;
    if (!tree || !tree->stat(rel, &st, false))
        return false;
    // What a link leads to is not looked at here (a copy reads its ACLs
    // through what the link opened).
    if (S_ISLNK(st.st_mode))
        return true;
    FsAcl::Acl acl;
    return readAcl(source, &acl) && giveAcl(made, acl, mode);
}

bool CUtil::sameAcls(const QString &source, mode_t sourceMode, const QString &twin, mode_t twinMode)
{
    const mode_t wanted = FsCopy::madeMode(sourceMode);
    const mode_t found = FsCopy::madeMode(twinMode);
    FsAcl::Acl from;
    FsAcl::Acl to;
    bool keeps = true;
    // What cannot be read is judged by the modes alone.
    if (!readAcl(source, &from) || !readAcl(twin, &to, &keeps))
        return wanted == found;
    if (!keeps)
        return FsAcl::withoutAcls(wanted, from) == found;
    return wanted == found && from == to;
}
