/*
 * Keeps explored entries small by giving each one a reference-counted Name instead of a path. A
 * root's name is a PathName that holds its text. A listed entry's name is one malloc'd block with
 * its bytes inline, holding a reference to its directory's name. Paths are rebuilt on demand by
 * walking up that chain, helped by a per-thread cache of the last four paths made. lookAt fills
 * the remaining fields from one fstatat, or two for a link. Copies, moves, EntrySet and EntryMap
 * each hold one reference per name and compare names by address.
 */
#include "engineentry.h"

#include "fstree.h"

#include <QAtomicInt>
#include <QVarLengthArray>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <utility>
#include <sys/stat.h>

namespace {

// A name without a parent; only these carry text, and only these are freed with delete.
struct PathName : EngineEntry::Name
{
    QString path;
};

EngineEntry::Name *pathName(const QString &path)
{
    auto *name = new PathName;
    name->ref.storeRelaxed(1);
    name->path = path;
    return name;
}

EngineEntry::Name *childName(EngineEntry::Name *parent, QByteArrayView bytes)
{
    // Allocates the header, the bytes and a terminating NUL, so that bytes() can be passed to
    // fstatat as a C string. The name "ab" takes sizeof(Name) + 3 bytes.
    void *memory = std::malloc(sizeof(EngineEntry::Name) + size_t(bytes.size()) + 1);
    if (!memory)
        throw std::bad_alloc();
    auto *name = new (memory) EngineEntry::Name;
    name->ref.storeRelaxed(1);
    name->size = quint32(bytes.size());
    name->parent = parent;
    // The child's reference keeps the directory's name alive for as long as the child exists.
    parent->ref.ref();
    // The bytes start right after the header, where Name::bytes() reads them.
    char *text = reinterpret_cast<char *>(name + 1);
    std::memcpy(text, bytes.constData(), size_t(bytes.size()));
    text[bytes.size()] = '\0';
    return name;
}

// Drops one reference, and with the last one the name and, in turn, the
// references it held up the chain (without recursion: trees are deep).
void release(EngineEntry::Name *name)
{
    // deref() returns false once the count reaches zero; only then is this name freed and its
    // reference to the parent dropped on the next turn.
    while (name && !name->ref.deref()) {
        EngineEntry::Name *parent = name->parent;
        // A root came from new PathName and is deleted as one; a child came from malloc with
        // placement new, so it is destroyed and freed by hand.
        if (!parent) {
            delete static_cast<PathName *>(name);
        } else {
            name->~Name();
            std::free(name);
        }
        name = parent;
    }
}

// Valid only for a name without a parent, since only those are PathName objects.
const QString &textOf(const EngineEntry::Name *name)
{
    return static_cast<const PathName *>(name)->path;
}

// One name's text, as a path holds it.
void appendName(QString &path, const EngineEntry::Name *n)
{
    const char *bytes = n->bytes();
    bool ascii = true;
    // Pure ASCII bytes are appended as Latin-1 without decoding; any byte of 0x80 or above sends
    // the whole name through FsName::decode.
    for (quint32 k = 0; k < n->size && ascii; ++k)
        ascii = static_cast<unsigned char>(bytes[k]) < 0x80;
    if (ascii)
        path += QLatin1String(bytes, qsizetype(n->size));
    else
        path += FsName::decode(bytes, qsizetype(n->size));
}

// The path that a name stands for: the path at the top of its chain, then
// every name below, each after a "/" (but the first after a root "/").
QString pathMadeOf(const EngineEntry::Name *name)
{
    // Collects the names from the leaf up to the root, excluding the root; sixty-four levels fit
    // without a heap allocation.
    QVarLengthArray<const EngineEntry::Name *, 64> chain;
    while (name->parent) {
        chain.append(name);
        name = name->parent;
    }
    const QString &top = textOf(name);
    if (chain.isEmpty())
        return top;
    // The length is only an estimate for reserve(): one slash plus the byte count per name.
    qsizetype length = top.size();
    for (const EngineEntry::Name *n : chain)
        length += 1 + qsizetype(n->size);
    QString path;
    path.reserve(length);
    path += top;
    // A root of "/" already ends in a slash, so its first name follows directly: "/" with "etc"
    // gives "/etc", not "//etc".
    bool slash = top != QLatin1String("/");
    // The chain was gathered leaf first, so it is walked backwards to append from the top down.
    for (qsizetype i = chain.size() - 1; i >= 0; --i) {
        if (slash)
            path += QLatin1Char('/');
        slash = true;
        appendName(path, chain.at(i));
    }
    return path;
}

// The paths made last on this thread, and their names, held so that their
// addresses stand for no other names meanwhile. The walk, the copy step
// and the folder-time pass ask for a folder's path and then for its
// entries' (or again for its own, or its parent's): made from one made a
// few levels above, a deep folder's path costs a copy of its text, not a
// step up its chain per level.
struct LastPaths
{
    static constexpr int kept = 4;
    static constexpr int levels = 4; // how far up a path made is looked for
    // Each slot holds one reference, so a cached address cannot be reused by a new name while it
    // is cached.
    EngineEntry::Name *name[kept] = {};
    QString path[kept];
    // The slot overwritten next, in round-robin order.
    int next = 0;
    ~LastPaths()
    {
        // Runs when the thread exits; release ignores the empty slots.
        for (EngineEntry::Name *n : name)
            release(n);
    }
    int find(const EngineEntry::Name *n) const
    {
        for (int i = 0; i < kept; ++i) {
            if (name[i] == n)
                return i;
        }
        return -1;
    }
};
// One cache per thread, so no lock is taken.
thread_local LastPaths lastPaths;

QString pathOf(const EngineEntry::Name *name)
{
    LastPaths &last = lastPaths;
    const EngineEntry::Name *below[LastPaths::levels];
    int up = 0;
    int found = last.find(name);
    if (found >= 0)
        return last.path[found];
    // Climbs at most four parents looking for a cached ancestor; below[0] is the name itself. If
    // "/a" is cached and the name is c under b under a, then below holds c and b, and the path
    // becomes "/a" + "/b" + "/c".
    for (const EngineEntry::Name *n = name; n->parent && up < LastPaths::levels && found < 0; n = n->parent) {
        below[up++] = n;
        found = last.find(n->parent);
    }
    QString path;
    if (found >= 0) {
        const QString &from = last.path[found];
        qsizetype length = from.size();
        for (int i = 0; i < up; ++i)
            length += 1 + qsizetype(below[i]->size);
        path.reserve(length);
        path += from;
        bool slash = from != QLatin1String("/");
        for (int i = up - 1; i >= 0; --i) {
            if (slash)
                path += QLatin1Char('/');
            slash = true;
            appendName(path, below[i]);
        }
    } else {
        path = pathMadeOf(name);
    }
    // The name is held through a non-const pointer only to count its reference.
    EngineEntry::Name *held = const_cast<EngineEntry::Name *>(name);
    held->ref.ref();
    // Drops the oldest slot's name, which is null during the first four calls.
    release(last.name[last.next]);
    last.name[last.next] = held;
    last.path[last.next] = path;
    last.next = (last.next + 1) % LastPaths::kept;
    return path;
}

} // namespace

// An entry is kept in 48 bytes besides its name: a million-file tree's two
// lists take some 100 MB of them.
static_assert(sizeof(EngineEntry) <= 48, "an entry grew");

// Packs seconds into the high 34 bits and nanoseconds into the low 30. Since 999999999 < 2^30, no
// valid time packs to all ones, which is unknownChange. One second and five nanoseconds give (1 <<
// 30) | 5 = 1073741829.
quint64 EngineEntry::packedChangeTime(const struct timespec &ctime)
{
    if (ctime.tv_sec < 0 || quint64(ctime.tv_sec) >= (quint64(1) << 34) || ctime.tv_nsec < 0
        || ctime.tv_nsec >= 1000000000)
        return unknownChange;
    return (quint64(ctime.tv_sec) << 30) | quint64(ctime.tv_nsec);
}

struct timespec EngineEntry::unpackedChangeTime(quint64 packed)
{
    // No look finds a change time of -1 nanoseconds: an unknown one never
    // matches.
    if (packed == unknownChange)
        return {-1, -1};
    // Splits the value again: the top 34 bits are seconds, and the low 30 bits are nanoseconds.
    return {time_t(packed >> 30), long(packed & ((quint64(1) << 30) - 1))};
}

EngineEntry::EngineEntry(const EngineEntry &other)
    : m_size(other.m_size)
    , m_mtimeSec(other.m_mtimeSec)
    , m_ino(other.m_ino)
    , m_ctime(other.m_ctime)
    , m_mtimeNsec(other.m_mtimeNsec)
    , m_mode(other.m_mode)
    , m_ownKind(other.m_ownKind)
    , m_flags(other.m_flags)
{
    m_name = other.m_name;
    // A copy shares the name and adds one reference.
    if (m_name)
        m_name->ref.ref();
}

EngineEntry::EngineEntry(EngineEntry &&other) noexcept
    : m_size(other.m_size)
    , m_mtimeSec(other.m_mtimeSec)
    , m_ino(other.m_ino)
    , m_ctime(other.m_ctime)
    , m_mtimeNsec(other.m_mtimeNsec)
    , m_mode(other.m_mode)
    , m_ownKind(other.m_ownKind)
    , m_flags(other.m_flags)
{
    // The source is left without a name, so its destructor releases nothing.
    m_name = std::exchange(other.m_name, nullptr);
}

EngineEntry &EngineEntry::operator=(const EngineEntry &other)
{
    if (this != &other) {
        // Copying first takes a reference to other's name before the move assignment releases this
        // entry's own name.
        EngineEntry copy(other);
        *this = std::move(copy);
    }
    return *this;
}

EngineEntry &EngineEntry::operator=(EngineEntry &&other) noexcept
{
    if (this != &other) {
        // Drops this entry's reference before taking over other's, which needs no new reference.
        release(m_name);
        m_name = std::exchange(other.m_name, nullptr);
        m_size = other.m_size;
        m_mtimeSec = other.m_mtimeSec;
        m_ino = other.m_ino;
        m_ctime = other.m_ctime;
        m_mtimeNsec = other.m_mtimeNsec;
        m_mode = other.m_mode;
        m_ownKind = other.m_ownKind;
        m_flags = other.m_flags;
    }
    return *this;
}

EngineEntry::~EngineEntry()
{
    release(m_name);
}

EngineEntry::EngineEntry(const QFileInfo &info)
    : m_name(pathName(info.absoluteFilePath()))
{
    look();
}

EngineEntry::EngineEntry(const QString &absolutePath)
    : m_name(pathName(absolutePath))
{
    look();
}

EngineEntry EngineEntry::inDirectory(int directoryFd, const QString &directoryPath, const QByteArray &name)
{
    // A temporary root for directoryPath; after childName takes its own reference, releasing this
    // one leaves the root alive through the child.
    Name *directory = pathName(directoryPath);
    EngineEntry entry;
    entry.m_name = childName(directory, name);
    release(directory);
    // Looked at relative to the open directory by its raw bytes, so the path is never built.
    entry.lookAt(directoryFd, entry.m_name->bytes());
    return entry;
}

EngineEntry EngineEntry::inDirectory(int directoryFd, const EngineEntry &parent, const QByteArray &name)
{
    EngineEntry entry = namedIn(parent, name);
    if (entry.m_name && entry.m_name->parent)
        entry.lookAt(directoryFd, entry.m_name->bytes());
    return entry;
}

EngineEntry EngineEntry::namedIn(const EngineEntry &parent, QByteArrayView name)
{
    EngineEntry entry;
    // Without a parent name, the child hangs from a root with an empty path, kept alive only by
    // the child's reference.
    Name *directory = parent.m_name ? parent.m_name : pathName(QString());
    entry.m_name = childName(directory, name);
    if (!parent.m_name)
        release(directory);
    return entry;
}

void EngineEntry::lookIn(int directoryFd)
{
    // Passes false, so a link is never followed here; its target is set later by lookedThrough.
    if (m_name && m_name->parent)
        lookAt(directoryFd, m_name->bytes(), false);
}

void EngineEntry::lookedThrough(const struct stat &target)
{
    // Fills only the target's fields; the inode, change time and kind from the link's own look
    // stay as they were.
    m_flags |= Exists;
    m_size = target.st_size;
    m_mtimeSec = qint64(target.st_mtim.tv_sec);
    m_mtimeNsec = quint32(target.st_mtim.tv_nsec);
    m_mode = quint16(target.st_mode);
}

QString EngineEntry::absoluteFilePath() const
{
    return m_name ? pathOf(m_name) : QString();
}

void EngineEntry::look()
{
    // The absolute path is encoded to bytes and resolved from the current directory, which fstatat
    // ignores for an absolute path.
    lookAt(AT_FDCWD, FsName::encode(absoluteFilePath()).constData());
}

void EngineEntry::lookAt(int directoryFd, const char *name, bool throughLink)
{
    // Everything is cleared first, so a failed look leaves an entry that does not exist, with
    // inode 0 and change time 0.
    m_flags = 0;
    m_size = 0;
    m_mtimeSec = 0;
    m_mtimeNsec = 0;
    m_ino = 0;
    m_ctime = 0;
    m_mode = 0;
    m_ownKind = 0;
    struct stat st;
    if (::fstatat(directoryFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    m_ino = st.st_ino;
    m_ctime = packedChangeTime(st.st_ctim);
    // S_IFMT bits shifted right by 12 fit in four bits of a byte.
    m_ownKind = quint8((st.st_mode & S_IFMT) >> kindShift);
    if (S_ISLNK(st.st_mode)) {
        m_flags |= Link;
        // On a missing target only Link stays set, and size, time and mode remain 0.
        if (!throughLink || ::fstatat(directoryFd, name, &st, 0) != 0)
            return; // the target is missing, or not looked at here
    }
    m_flags |= Exists;
    m_size = st.st_size;
    m_mtimeSec = qint64(st.st_mtim.tv_sec);
    m_mtimeNsec = quint32(st.st_mtim.tv_nsec);
    m_mode = quint16(st.st_mode);
}

FsSeen EngineEntry::seen() const
{
    FsSeen seen;
    // Undoes the shift, giving back the entry's own S_IFMT bits.
    seen.kind = mode_t(m_ownKind) << kindShift;
    seen.ino = ino_t(m_ino);
    seen.ctime = unpackedChangeTime(m_ctime);
    // A link's size and time are its target's here: its inode and change
    // time tell whether it is still the same link.
    seen.contentKnown = S_ISREG(seen.kind);
    seen.size = off_t(m_size);
    seen.mtime = {time_t(m_mtimeSec), long(m_mtimeNsec)};
    return seen;
}

QString EngineEntry::absolutePath() const
{
    // A listed entry's directory path comes from its parent name, often from the per-thread cache.
    if (m_name && m_name->parent)
        return pathOf(m_name->parent);
    const QString path = absoluteFilePath();
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // For a root, splits at the last slash: "/a/b" gives "/a", while "/etc" or a path with no
    // slash gives "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString EngineEntry::fileName() const
{
    // The stored bytes decoded, with no path built.
    if (m_name && m_name->parent)
        return FsName::decode(m_name->bytes(), qsizetype(m_name->size));
    const QString path = absoluteFilePath();
    // With no slash, lastIndexOf gives -1 and the whole path is returned.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

bool EngineEntry::isDir() const
{
    return exists() && S_ISDIR(m_mode);
}

bool EngineEntry::isFile() const
{
    return exists() && S_ISREG(m_mode);
}

QDateTime EngineEntry::lastModified() const
{
    // Milliseconds come from seconds and truncated nanoseconds; before 1970, -1 s and 500000000 ns
    // give -500 ms.
    return exists() ? QDateTime::fromMSecsSinceEpoch(m_mtimeSec * 1000 + m_mtimeNsec / 1000000) : QDateTime();
}

QFile::Permissions EngineEntry::permissions() const
{
    QFile::Permissions result;
    if (!exists())
        return result;
    // Only the nine owner, group and other bits are mapped; setuid, setgid and sticky are left
    // out.
    static const struct { mode_t bit; QFile::Permission permission; } bits[] = {
        {S_IRUSR, QFile::ReadOwner}, {S_IWUSR, QFile::WriteOwner}, {S_IXUSR, QFile::ExeOwner},
        {S_IRGRP, QFile::ReadGroup}, {S_IWGRP, QFile::WriteGroup}, {S_IXGRP, QFile::ExeGroup},
        {S_IROTH, QFile::ReadOther}, {S_IWOTH, QFile::WriteOther}, {S_IXOTH, QFile::ExeOther},
    };
    for (const auto &b : bits) {
        if (m_mode & b.bit)
            result |= b.permission;
    }
    return result;
}

void EngineEntry::release(Name *name)
{
    ::release(name);
}

void EntrySet::insert(const EngineEntry &entry)
{
    // A duplicate is skipped, so the set holds exactly one reference per name.
    if (!entry.m_name || m_names.contains(entry.m_name))
        return;
    entry.m_name->ref.ref();
    m_names.insert(entry.m_name);
}

bool EntrySet::contains(const EngineEntry &entry) const
{
    return entry.m_name && m_names.contains(entry.m_name);
}

bool EntrySet::containsAtOrAbove(const EngineEntry &entry) const
{
    // An empty set answers without walking the chain.
    if (m_names.isEmpty())
        return false;
    // Checks the entry's own name, then each directory name up to its root.
    for (EngineEntry::Name *name = entry.m_name; name; name = name->parent) {
        if (m_names.contains(name))
            return true;
    }
    return false;
}

void EntrySet::clear()
{
    // Each name held gives back the reference that insert took.
    for (EngineEntry::Name *name : std::as_const(m_names))
        release(name);
    m_names.clear();
}
