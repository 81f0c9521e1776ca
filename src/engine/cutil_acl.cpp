// The ACLs of what a run makes and fixes: a folder it makes and an entry
// whose permissions it fixes take their source's, and lose what they
// inherited from the folder they were made in (a copy takes its source's
// as it is written: FsCopy::copyAt).
#include "cutil_support.h"

#include "fsacl.h"
#include "fsrename.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

bool CUtil::readAcl(const QString &path, bool directory, FsAcl::Acl *acl, bool *keeps)
{
    QByteArray rel;
    FsTree *tree = treeOf(path, &rel);
    if (!tree)
        return false;
    if (rel.isEmpty())
        return tree->isOpen() && FsAcl::readAt(tree->rootFd(), "", directory, acl, keeps).ok();
    QByteArray name;
    const FsResult dir = tree->parentFd(rel, &name);
    return dir && FsAcl::readAt(dir.fd, name.constData(), directory, acl, keeps).ok();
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
    return readAcl(source, S_ISDIR(st.st_mode), &acl) && giveAcl(made, acl, mode);
}

// The ACLs of the entries of one list after the other, each read through
// a descriptor of its folder's that is kept while the entries of that
// folder follow: a comparison reads them without a path per entry.
class CUtil::AclLooks
{
public:
    explicit AclLooks(CUtil *util) : m_util(util) {}
    ~AclLooks()
    {
        for (const Folder &folder : m_folders) {
            if (folder.fd >= 0)
                ::close(folder.fd);
        }
    }
    AclLooks(const AclLooks &) = delete;
    AclLooks &operator=(const AclLooks &) = delete;

    // side: 0 for the entries of one list, 1 for those of the other.
    bool read(int side, const EngineEntry &entry, bool directory, FsAcl::Acl *acl, bool *keeps)
    {
        const EngineEntry::Name *parent = entry.parentName();
        const QByteArrayView bytes = entry.nameBytes();
        if (!parent || bytes.isEmpty() || bytes.size() > NAME_MAX)
            return m_util->readAcl(entry.absoluteFilePath(), directory, acl, keeps);
        Folder &folder = m_folders[side];
        if (parent != folder.name) {
            if (folder.fd >= 0)
                ::close(folder.fd);
            folder.name = parent;
            QByteArray rel;
            QByteArray name;
            FsTree *tree = m_util->treeOf(entry.absoluteFilePath(), &rel);
            folder.fd = tree && !rel.isEmpty() ? tree->ownParentFd(rel, &name).fd : -1;
        }
        if (folder.fd < 0)
            return false;
        char name[NAME_MAX + 1];
        std::memcpy(name, bytes.data(), size_t(bytes.size()));
        name[bytes.size()] = '\0';
        return FsAcl::readAt(folder.fd, name, directory, acl, keeps).ok();
    }

private:
    struct Folder
    {
        const EngineEntry::Name *name = nullptr;
        int fd = -1;
    };
    CUtil *m_util;
    Folder m_folders[2];
};

std::unique_ptr<CUtil::AclLooks, CUtil::AclLooksEnd> CUtil::aclLooks()
{
    return std::unique_ptr<AclLooks, AclLooksEnd>(new AclLooks(this));
}

void CUtil::AclLooksEnd::operator()(AclLooks *looks) const
{
    delete looks;
}

bool CUtil::sameAcls(const EngineEntry &source, const EngineEntry &twin, AclLooks *looks)
{
    const mode_t wanted = FsCopy::madeMode(sourceMode(source.mode(), m_whatTraits));
    const mode_t found = FsCopy::madeMode(twin.mode());
    const bool directory = source.isDir() && twin.isDir();
    FsAcl::Acl from;
    FsAcl::Acl to;
    bool keeps = true;
    // What cannot be read is judged by the modes alone.
    if (!looks->read(0, source, directory, &from, nullptr) || !looks->read(1, twin, directory, &to, &keeps))
        return wanted == found;
    if (!keeps)
        return FsAcl::withoutAcls(wanted, from) == found;
    return wanted == found && from == to;
}
