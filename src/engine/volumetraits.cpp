#include "volumetraits.h"

#include "fsname.h"

#include <QFile>
#include <QRandomGenerator>
#include <QVector>

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <cstring>
#include <unistd.h>

namespace {

// The kinds of volume the look knows by their magic numbers.
constexpr unsigned long msdosMagic = 0x4d44;      // FAT, through the kernel
constexpr unsigned long exfatMagic = 0x2011bab0;  // exFAT, through the kernel
constexpr unsigned long ntfsMagic = 0x5346544e;   // NTFS, the old kernel driver
constexpr unsigned long ntfs3Magic = 0x7366746e;  // NTFS, the new kernel driver
constexpr unsigned long fuseMagic = 0x65735546;   // any volume through FUSE

// The entries right below the root that the look reads, at most.
constexpr int lookedEntries = 64;

// The name with the case of every letter turned, or an empty array when it
// has no letter that has another case.
QByteArray otherCase(QByteArrayView name)
{
    const QString text = FsName::decode(name.data(), name.size());
    QString turned;
    turned.reserve(text.size());
    for (const QChar c : text)
        turned += c.isLower() ? c.toUpper() : c.isUpper() ? c.toLower() : c;
    if (turned == text)
        return QByteArray();
    const QByteArray bytes = FsName::encode(turned);
    return bytes == name ? QByteArray() : bytes;
}

// Whether other, looked up in the directory dirFd, is the entry st. A
// volume through FUSE may number one file anew for each name it is looked
// up by: there the same kind, size and times, to the nanosecond, tell it.
bool sameEntryAt(int dirFd, const QByteArray &other, const struct stat &st)
{
    struct stat found;
    if (other.isEmpty() || ::fstatat(dirFd, other.constData(), &found, AT_SYMLINK_NOFOLLOW) != 0
        || found.st_dev != st.st_dev)
        return false;
    return found.st_ino == st.st_ino
           || ((found.st_mode & S_IFMT) == (st.st_mode & S_IFMT) && found.st_size == st.st_size
               && found.st_mtim.tv_sec == st.st_mtim.tv_sec && found.st_mtim.tv_nsec == st.st_mtim.tv_nsec
               && found.st_ctim.tv_sec == st.st_ctim.tv_sec && found.st_ctim.tv_nsec == st.st_ctim.tv_nsec);
}

QByteArray hiddenName()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name(FsName::hiddenPrefix);
    for (int i = 0; i < 6; ++i)
        name += letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return name;
}

// A hidden name free in dirFd.
QByteArray freeHiddenName(int dirFd)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = hiddenName();
        struct stat st;
        if (::fstatat(dirFd, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return name;
    }
    return QByteArray();
}

// A new empty file of the hidden form in dirFd, its name in *name; -1 when
// none could be made.
int makeHidden(int dirFd, QByteArray *name)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        *name = hiddenName();
        const int fd = ::openat(dirFd, name->constData(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Whether the mode set on the file at name of dirFd reads back as set.
bool modeHolds(int fd, mode_t mode)
{
    struct stat st;
    return ::fchmod(fd, mode) == 0 && ::fstat(fd, &st) == 0 && (st.st_mode & 07777) == mode;
}

// The type /proc/self/mountinfo gives the mount of device dev ("fuse.fusefat"
// for FAT through fusefat; most FUSE drivers give no type of their own).
QByteArray mountTypeOf(dev_t dev)
{
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (!mounts.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray device = QByteArray::number(major(dev)) + ':' + QByteArray::number(minor(dev));
    for (QByteArray line = mounts.readLine(); !line.isEmpty(); line = mounts.readLine()) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() > 2 && fields.at(2) == device && dash > 0 && dash + 1 < fields.size())
            return fields.at(dash + 1);
    }
    return QByteArray();
}

// Whether the FUSE volume of the directory dirFd keeps its files' inode
// numbers. A driver that numbers the files as they are looked up shows the
// number FUSE gives its root, 1, on the root of the mount; one that gives
// the numbers its volume keeps (NTFS-3g: 5, the root's record) another.
// fusefat says what it is by its type.
bool fuseKeepsInodes(int dirFd)
{
    struct stat st;
    if (::fstat(dirFd, &st) != 0)
        return true;
    if (mountTypeOf(st.st_dev) == "fuse.fusefat")
        return false;
    // Up to the root of the mount: the last folder on the same device.
    int fd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int depth = 0; fd >= 0 && depth < 4096; ++depth) {
        struct stat up;
        const int upFd = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (upFd < 0 || ::fstat(upFd, &up) != 0 || up.st_dev != st.st_dev
            || (up.st_ino == st.st_ino && up.st_dev == st.st_dev)) {
            if (upFd >= 0)
                ::close(upFd);
            break;
        }
        ::close(fd);
        fd = upFd;
        st = up;
    }
    if (fd >= 0)
        ::close(fd);
    return st.st_ino != 1;
}

// What the look has seen so far.
struct Seen
{
    mode_t rootBits = 0;
    bool oneMode = true;  // the root and the entries below it show one mode
    bool sawFile = false;
    int topEntries = 0;
    bool caseKnown = false;
    bool keepsCase = true;
};

// The folders the look lists at most, the root among them.
constexpr int lookedFolders = 8;

// Lists the open directory dirFd (closed here): at the top, the modes of its
// entries; one name with letters looked up in another case; its folders
// added to folders while there is room.
void lookAt(int dirFd, bool top, Seen *seen, QVector<int> *folders)
{
    DIR *dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return;
    }
    int looked = 0;
    while (struct dirent *d = ::readdir(dir)) {
        if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0)
            continue;
        struct stat st;
        if (::fstatat(dirFd, d->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        if (top && (st.st_mode & 07777) != seen->rootBits)
            seen->oneMode = false;
        seen->sawFile = seen->sawFile || (top && S_ISREG(st.st_mode));
        seen->topEntries += top ? 1 : 0;
        if (!seen->caseKnown) {
            const QByteArray other = otherCase(QByteArrayView(d->d_name, qsizetype(std::strlen(d->d_name))));
            if (!other.isEmpty()) {
                seen->caseKnown = true;
                seen->keepsCase = !sameEntryAt(dirFd, other, st);
            }
        }
        if (S_ISDIR(st.st_mode) && folders->size() < lookedFolders && !FsName::isHidden(d->d_name)) {
            const int below = ::openat(dirFd, d->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (below >= 0)
                folders->append(below);
        }
        if (!top && seen->caseKnown)
            break;
        // A folder of many names without letters: enough is seen of it.
        if (++looked >= lookedEntries && (seen->caseKnown || looked >= 16 * lookedEntries))
            break;
    }
    ::closedir(dir);
}

} // namespace

namespace VolumeProbe {

VolumeTraits look(int rootFd)
{
    VolumeTraits traits;
    struct statfs fs;
    const unsigned long kind = ::fstatfs(rootFd, &fs) == 0 ? (unsigned long)(fs.f_type) : 0;
    const bool fat = kind == msdosMagic || kind == exfatMagic;
    const bool ntfs = kind == ntfsMagic || kind == ntfs3Magic;
    const bool fuse = kind == fuseMagic;
    if (fat || ntfs)
        traits.keepsModes = false;
    if (fat)
        traits.keepsCase = false;
    if (fat || fuse)
        traits.hardLinks = false;
    if (fuse) {
        traits.renameNoReplace = false;
        traits.renameExchange = false;
        traits.stableInodes = fuseKeepsInodes(rootFd);
    }

    struct stat root;
    const int dirFd = ::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fstat(dirFd, &root) != 0) {
        if (dirFd >= 0)
            ::close(dirFd);
        return traits;
    }
    Seen seen;
    seen.rootBits = root.st_mode & 07777;
    // The folders below are listed, a few, only while no name has told the
    // case yet (a root of years and numbers).
    QVector<int> folders{dirFd};
    for (int listed = 0; listed < folders.size(); ++listed) {
        const int fd = folders.at(listed);
        if (listed == 0 || !seen.caseKnown)
            lookAt(fd, listed == 0, &seen, &folders);
        else
            ::close(fd);
    }
    if (seen.caseKnown)
        traits.keepsCase = seen.keepsCase;
    // Through FUSE, one mode on files and folders alike, or 0777 on the
    // root, shows a volume that keeps none; several modes, one that does.
    if (fuse && seen.oneMode && (seen.sawFile || seen.rootBits == 0777))
        traits.keepsModes = false;
    // A volume through FUSE (or NTFS) says what it keeps only through its
    // entries: a root that shows too little leaves doubt.
    if (ntfs)
        traits.settled = seen.caseKnown;
    // FAT through fusefat says what it is.
    if (fuse && mountTypeOf(root.st_dev) == "fuse.fusefat") {
        traits.keepsModes = false;
        traits.keepsCase = false;
        return traits;
    }
    if (fuse)
        traits.settled = seen.caseKnown && (!seen.oneMode || seen.sawFile || (seen.topEntries > 0 && seen.rootBits == 0777));
    return traits;
}

VolumeTraits trial(int rootFd)
{
    struct stat root;
    if (::fstat(rootFd, &root) != 0)
        return look(rootFd);
    QByteArray name;
    const int fd = makeHidden(rootFd, &name);
    if (fd < 0)
        return look(rootFd);
    VolumeTraits traits;
    traits.tried = true;
    traits.settled = true;
    traits.keepsModes = modeHolds(fd, 0640) && modeHolds(fd, 0604);
    struct statfs fs;
    if (::fstatfs(rootFd, &fs) == 0 && (unsigned long)(fs.f_type) == fuseMagic)
        traits.stableInodes = fuseKeepsInodes(rootFd);
    struct stat made;
    const bool known = ::fstat(fd, &made) == 0;
    ::close(fd);
    traits.keepsCase = !(known && sameEntryAt(rootFd, otherCase(name), made));

    QByteArray renamed = freeHiddenName(rootFd);
    if (!renamed.isEmpty() && ::renameat2(rootFd, name.constData(), rootFd, renamed.constData(), RENAME_NOREPLACE) == 0)
        name = renamed;
    else
        traits.renameNoReplace = false;

    QByteArray other;
    const int otherFd = makeHidden(rootFd, &other);
    if (otherFd >= 0) {
        ::close(otherFd);
        traits.renameExchange =
            ::renameat2(rootFd, name.constData(), rootFd, other.constData(), RENAME_EXCHANGE) == 0;
        ::unlinkat(rootFd, other.constData(), 0);
    } else {
        traits.renameExchange = false;
    }

    const QByteArray second = freeHiddenName(rootFd);
    traits.hardLinks = !second.isEmpty() && ::linkat(rootFd, name.constData(), rootFd, second.constData(), 0) == 0;
    if (traits.hardLinks)
        ::unlinkat(rootFd, second.constData(), 0);
    ::unlinkat(rootFd, name.constData(), 0);

    // The root's time as it was: the names came and went.
    const int dirFd = ::openat(rootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        const struct timespec times[2] = {root.st_atim, root.st_mtim};
        ::futimens(dirFd, times);
        ::close(dirFd);
    }
    return traits;
}

QString folded(const QString &name)
{
    return name.toCaseFolded();
}

QString folded(QByteArrayView name)
{
    return FsName::decode(name.data(), name.size()).toCaseFolded();
}

bool sameWithoutCase(QByteArrayView a, QByteArrayView b)
{
    return a == b || folded(a) == folded(b);
}

mode_t newMode(bool directory)
{
    // Read once: umask() itself would set it, for a moment, for every thread.
    static const mode_t mask = [] {
        QFile status(QStringLiteral("/proc/self/status"));
        if (status.open(QIODevice::ReadOnly)) {
            for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
                if (line.startsWith("Umask:")) {
                    bool ok = false;
                    const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                    if (ok)
                        return mode_t(value & 0777);
                }
            }
        }
        return mode_t(022);
    }();
    return (directory ? mode_t(0777) : mode_t(0666)) & ~mask;
}

} // namespace VolumeProbe
