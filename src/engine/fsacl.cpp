// POSIX ACLs through descriptors (fsacl.h).
#include "fsacl.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace FsAcl {

namespace {

const char accessName[] = "system.posix_acl_access";
const char defaultName[] = "system.posix_acl_default";

// The file system keeps no ACLs (ENOTSUP is the same number on Linux).
bool notKept(int error)
{
    return error == EOPNOTSUPP;
}

// One attribute through get(buffer, size); empty when missing.
template<typename Get>
FsResult readOne(const Get &get, QByteArray *value, bool *keeps)
{
    value->clear();
    // Small ACLs (a few entries) fit at once; a larger one is asked its size.
    char small[256];
    ssize_t size = get(small, sizeof small);
    for (int attempt = 0; size < 0 && errno == ERANGE && attempt < 4; ++attempt) {
        const ssize_t needed = get(nullptr, 0);
        if (needed < 0)
            break;
        value->resize(qsizetype(needed));
        size = get(value->data(), size_t(value->size()));
        if (size >= 0) {
            value->resize(qsizetype(size));
            return FsResult::done();
        }
    }
    if (size >= 0) {
        *value = QByteArray(small, qsizetype(size));
        return FsResult::done();
    }
    const int error = errno;
    value->clear();
    if (error == ENODATA)
        return FsResult::done();
    if (notKept(error)) {
        if (keeps)
            *keeps = false;
        return FsResult::done();
    }
    return FsResult::failed(error);
}

// Sets or removes one attribute; removing one that is not there, or one a
// file system that keeps none cannot have, is no failure.
// A removal that fails otherwise (a volume's driver may answer anything to
// a call it does not handle) fails only when the attribute is there.
template<typename Set, typename Remove, typename Size>
FsResult giveOne(const Set &set, const Remove &remove, const Size &size, const QByteArray &value)
{
    if (!value.isEmpty())
        return set(value.constData(), size_t(value.size())) == 0 ? FsResult::done() : FsResult::failed(errno);
    if (remove() == 0)
        return FsResult::done();
    const int error = errno;
    if (error == ENODATA || notKept(error) || size() < 0)
        return FsResult::done();
    return FsResult::failed(error);
}

// getxattrat (Linux 6.13): an attribute of name in dirFd, a link not
// followed, with no path through /proc to resolve. Its number is the same
// on every architecture.
constexpr long getxattratCall = 464;
struct XattrArgs
{
    quint64 value;
    quint32 size;
    quint32 flags;
};
std::atomic<bool> getxattratMissing{false};

// One attribute of name in dirFd through getxattrat; false (with errno
// ENOSYS) where the kernel has no such call.
ssize_t getAt(int dirFd, const char *name, const char *attribute, void *buffer, size_t size)
{
    if (getxattratMissing.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    XattrArgs args{quint64(reinterpret_cast<quintptr>(buffer)), quint32(size), 0};
    const long got = ::syscall(getxattratCall, dirFd, name, AT_SYMLINK_NOFOLLOW, attribute, &args, sizeof args);
    // Reading an ACL needs no permission: EPERM is a filter (a container's)
    // refusing a call it does not know.
    if (got < 0 && (errno == ENOSYS || errno == EPERM)) {
        getxattratMissing.store(true, std::memory_order_relaxed);
        errno = ENOSYS;
    }
    return ssize_t(got);
}

// The path of name in dirFd through /proc (the folder's own for no name):
// reaches exactly what the descriptor holds, O_PATH ones too.
QByteArray procPath(int dirFd, const char *name)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", dirFd);
    QByteArray result(path);
    if (name && *name)
        result.append('/').append(name);
    return result;
}

} // namespace

FsResult read(int fd, Acl *acl, bool *keeps)
{
    if (keeps)
        *keeps = true;
    *acl = Acl();
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return FsResult::failed(errno);
    FsResult got = readOne([fd](void *b, size_t n) { return ::fgetxattr(fd, accessName, b, n); }, &acl->access,
                           keeps);
    if (got && S_ISDIR(st.st_mode))
        got = readOne([fd](void *b, size_t n) { return ::fgetxattr(fd, defaultName, b, n); }, &acl->defaults,
                      keeps);
    return got;
}

FsResult readAt(int dirFd, const char *name, bool directory, Acl *acl, bool *keeps)
{
    if (keeps)
        *keeps = true;
    *acl = Acl();
    const QByteArray path = procPath(dirFd, name);
    const char *p = path.constData();
    // The folder itself through its descriptor's own entry, which is
    // followed; an entry of it never (a link put there meanwhile has none).
    const bool follow = !(name && *name);
    const auto get = [p, follow](const char *attribute, void *b, size_t n) {
        return follow ? ::getxattr(p, attribute, b, n) : ::lgetxattr(p, attribute, b, n);
    };
    // An entry of the folder by the call made for it, where the kernel has
    // one: a third of the time of a path through /proc.
    if (!follow && !getxattratMissing.load(std::memory_order_relaxed)) {
        FsResult got = readOne([dirFd, name](void *b, size_t n) { return getAt(dirFd, name, accessName, b, n); },
                               &acl->access, keeps);
        if (got && directory)
            got = readOne([dirFd, name](void *b, size_t n) { return getAt(dirFd, name, defaultName, b, n); },
                          &acl->defaults, keeps);
        if (got || got.error != ENOSYS)
            return got;
        *acl = Acl();
    }
    FsResult got = readOne([&get](void *b, size_t n) { return get(accessName, b, n); }, &acl->access, keeps);
    if (got && directory)
        got = readOne([&get](void *b, size_t n) { return get(defaultName, b, n); }, &acl->defaults, keeps);
    return got;
}

FsResult give(int fd, const Acl &acl, bool directory)
{
    FsResult given = giveOne([fd](const void *v, size_t n) { return ::fsetxattr(fd, accessName, v, n, 0); },
                             [fd] { return ::fremovexattr(fd, accessName); },
                             [fd] { return ::fgetxattr(fd, accessName, nullptr, 0); }, acl.access);
    if (given && directory)
        given = giveOne([fd](const void *v, size_t n) { return ::fsetxattr(fd, defaultName, v, n, 0); },
                        [fd] { return ::fremovexattr(fd, defaultName); },
                        [fd] { return ::fgetxattr(fd, defaultName, nullptr, 0); }, acl.defaults);
    return given;
}

FsResult giveAt(int dirFd, const char *name, const Acl &acl, bool directory)
{
    const QByteArray path = procPath(dirFd, name);
    const char *p = path.constData();
    const bool follow = !(name && *name);
    const auto set = [p, follow](const char *attribute, const void *v, size_t n) {
        return follow ? ::setxattr(p, attribute, v, n, 0) : ::lsetxattr(p, attribute, v, n, 0);
    };
    const auto remove = [p, follow](const char *attribute) {
        return follow ? ::removexattr(p, attribute) : ::lremovexattr(p, attribute);
    };
    const auto size = [p, follow](const char *attribute) {
        return follow ? ::getxattr(p, attribute, nullptr, 0) : ::lgetxattr(p, attribute, nullptr, 0);
    };
    FsResult given = giveOne([&set](const void *v, size_t n) { return set(accessName, v, n); },
                             [&remove] { return remove(accessName); }, [&size] { return size(accessName); },
                             acl.access);
    if (given && directory)
        given = giveOne([&set](const void *v, size_t n) { return set(defaultName, v, n); },
                        [&remove] { return remove(defaultName); }, [&size] { return size(defaultName); },
                        acl.defaults);
    return given;
}

mode_t withoutAcls(mode_t mode, const Acl &acl)
{
    return acl.extended() ? mode & ~mode_t(S_IRWXG | S_IRWXO) : mode;
}

} // namespace FsAcl
