// Helpers of the tests where root backs up trees other users own parts of:
// giving files to a user, ACLs, and what a user may open himself.
#ifndef OTHERUSERS_H
#define OTHERUSERS_H

#include "enginefixture.h"

#include <QString>
#include <QVector>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace OtherUsers {

inline bool isRoot()
{
    return ::geteuid() == 0;
}

inline bool chownTo(const QString &path, uid_t uid, gid_t gid)
{
    return ::lchown(EngineFixture::native(path).constData(), uid, gid) == 0;
}

inline bool chmodTo(const QString &path, mode_t mode)
{
    return ::chmod(EngineFixture::native(path).constData(), mode) == 0;
}

inline gid_t groupOf(const QString &path)
{
    struct stat st;
    return ::lstat(EngineFixture::native(path).constData(), &st) == 0 ? st.st_gid : gid_t(-1);
}

// Gives path an access ACL (or, with isDefault, a folder its default ACL):
// the owner rwx, the user uid the permissions userBits (0..7), its group
// and the others groupBits and otherBits. errno tells why it failed
// (EOPNOTSUPP: no ACLs on this file system).
inline bool setAcl(const QString &path, uid_t uid, int userBits, int groupBits, int otherBits,
                   bool isDefault = false)
{
    struct Entry
    {
        quint16 tag;
        quint16 perm;
        quint32 id;
    };
    const quint32 undefined = 0xffffffffu;
    // In the order of their tags: user_obj, user, group_obj, mask, other.
    const Entry entries[] = {{0x01, 7, undefined},
                             {0x02, quint16(userBits), quint32(uid)},
                             {0x04, quint16(groupBits), undefined},
                             {0x10, quint16(userBits | groupBits), undefined},
                             {0x20, quint16(otherBits), undefined}};
    QByteArray value;
    const quint32 version = 2;
    value.append(reinterpret_cast<const char *>(&version), sizeof version);
    value.append(reinterpret_cast<const char *>(entries), sizeof entries);
    return ::setxattr(EngineFixture::native(path).constData(),
                      isDefault ? "system.posix_acl_default" : "system.posix_acl_access", value.constData(),
                      size_t(value.size()), 0)
           == 0;
}

// The access ACL of path (the default one with isDefault) as the kernel
// keeps it; empty when it has none.
inline QByteArray aclOf(const QString &path, bool isDefault = false)
{
    char value[1024];
    const ssize_t size = ::lgetxattr(EngineFixture::native(path).constData(),
                                     isDefault ? "system.posix_acl_default" : "system.posix_acl_access", value,
                                     sizeof value);
    return size > 0 ? QByteArray(value, qsizetype(size)) : QByteArray();
}

// The supplementary groups of the calling thread.
inline QVector<gid_t> threadGroups()
{
    QVector<gid_t> groups(::getgroups(0, nullptr));
    groups.resize(::getgroups(int(groups.size()), groups.data()));
    return groups;
}

// The user nobody and his group, or null.
inline const struct passwd *nobodyUser()
{
    return ::getpwnam("nobody");
}

// A user id the user database does not know (a third owner besides root
// and nobody), or 0 when none was found.
inline uid_t spareUid()
{
    for (uid_t uid = 4242; uid < 4342; ++uid) {
        if (!::getpwuid(uid))
            return uid;
    }
    return 0;
}

// Whether the user uid (group gid, no other groups) may open path for
// reading, as the kernel decides it in a process of his own (ACLs
// included): a folder is opened to be listed.
inline bool mayOpenAs(uid_t uid, gid_t gid, const QString &path)
{
    const QByteArray name = EngineFixture::native(path);
    const pid_t child = ::fork();
    if (child < 0)
        return true; // taken as the worst case
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(2);
        const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        ::_exit(fd >= 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return true;
    return WEXITSTATUS(status) != 1; // a child that could not become him counts as a yes
}

} // namespace OtherUsers

#endif
