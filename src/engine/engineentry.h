#ifndef ENGINEENTRY_H
#define ENGINEENTRY_H

#include <QAtomicInt>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QString>

#include "fstree.h"

// One entry of an explored tree: its name and what one look at the disk told
// about it, kept in a few words instead of a QFileInfo (a tree of a million
// entries stays in memory for a whole job).
//
// Names. An entry found by listing its directory keeps its own name, as the
// bytes the file system gave, and a link to its directory's name; an entry
// made from a path (a root) keeps that path. The names are shared: the
// directory's name lives as long as any entry below it, in whatever list
// that entry was copied to, and is never changed once made (so entries may
// be handed from thread to thread). A path is made from the names only when
// asked for (absoluteFilePath and the like): the engine asks for it where a
// log line or a system call needs it.
//
// The accessors answer as QFileInfo's of the same names answer for the same
// entry at the moment it was looked at: a link is reported by isSymLink(),
// and everything else (isDir, isFile, size, lastModified, permissions) is
// about the link's target; a link whose target is missing does not exist,
// has size 0 and no modification time. permissions() holds the owner, group
// and other bits only; the *User flags describe the running user, not the
// entry, and the engine never reads them.
class EngineEntry
{
public:
    // A name of the shared store: an entry's own name (its bytes follow the
    // record) with a counted link to its directory's name, or, without that
    // link, a path given as text (engineentry.cpp). Every name holds one
    // reference to its parent, so a directory's name lives as long as
    // anything below it does.
    struct Name
    {
        QAtomicInt ref;
        quint32 size = 0; // of the bytes that follow, for a name with a parent
        Name *parent = nullptr;

        const char *bytes() const { return reinterpret_cast<const char *>(this + 1); }
    };

    EngineEntry() = default;
    EngineEntry(const EngineEntry &other);
    EngineEntry(EngineEntry &&other) noexcept;
    EngineEntry &operator=(const EngineEntry &other);
    EngineEntry &operator=(EngineEntry &&other) noexcept;
    ~EngineEntry();
    // Looks at the disk now. Implicit, so that a QFileInfo (a root, a list
    // built by hand) can stand where an entry is expected.
    EngineEntry(const QFileInfo &info);
    explicit EngineEntry(const QString &absolutePath);
    // The entry name of the open directory directoryFd, whose absolute path
    // is directoryPath: one lstat, and one stat more for a link. The name is
    // kept as FsName::decode gives it, so that its bytes come back exactly.
    static EngineEntry inDirectory(int directoryFd, const QString &directoryPath, const QByteArray &name);
    // The same for an entry of the directory parent, open as directoryFd:
    // the entry keeps its name and a link to parent's, and no path is made.
    static EngineEntry inDirectory(int directoryFd, const EngineEntry &parent, const QByteArray &name);
    // The same in two steps: the entry named, then looked at in the open
    // directory (the second may run on another thread, the entry touched by
    // no other meanwhile). lookIn makes one lstat and never looks through a
    // link: a link stays one whose target is not known (it does not
    // exist()) until lookedThrough() tells what it leads to.
    static EngineEntry namedIn(const EngineEntry &parent, QByteArrayView name);
    void lookIn(int directoryFd);
    // What the link leads to, as target (a look that followed it) says.
    void lookedThrough(const struct stat &target);

    // The path, made from the names each time it is asked for.
    QString absoluteFilePath() const;
    // The parent directory's absolute path ("/" for an entry of "/").
    QString absolutePath() const;
    // Everything after the last "/".
    QString fileName() const;
    // The name as the file system gave it, for an entry found by listing its
    // directory; empty for an entry made from a path.
    QByteArrayView nameBytes() const
    {
        if (!m_name || !m_name->parent)
            return QByteArrayView();
        return QByteArrayView(m_name->bytes(), qsizetype(m_name->size));
    }
    // Identifies the entry's name: an entry and its copies share it, and
    // the entries found in one directory share their parentName(). Null for
    // an entry made by the default constructor.
    const Name *name() const { return m_name; }
    // The name of the directory the entry was found in; null for an entry
    // made from a path.
    const Name *parentName() const { return m_name ? m_name->parent : nullptr; }

    bool exists() const { return m_flags & Exists; }
    bool isSymLink() const { return m_flags & Link; }
    bool isDir() const;
    bool isFile() const;
    qint64 size() const { return exists() ? m_size : 0; }
    QDateTime lastModified() const;
    // The whole seconds of the modification time (rounded down, before
    // 1970 too), without making the QDateTime.
    qint64 lastModifiedSecs() const { return exists() ? m_mtimeSec : 0; }
    // Whether lastModified() of both is the same (both invalid included).
    bool sameModificationTime(const EngineEntry &other) const
    {
        return exists() == other.exists()
               && (!exists()
                   || (m_mtimeSec == other.m_mtimeSec && m_mtimeNsec / 1000000 == other.m_mtimeNsec / 1000000));
    }
    // The inode of the entry itself (a link's own, not its target's); 0 when
    // it could not be looked at.
    quint64 inode() const { return m_ino; }
    // The entry itself as this look saw it, for the look a copy takes
    // before it replaces the entry.
    FsSeen seen() const;
    QFile::Permissions permissions() const;
    // The whole mode (type and every permission bit, setuid, setgid and
    // sticky included); 0 when it does not exist.
    mode_t mode() const { return exists() ? mode_t(m_mode) : mode_t(0); }
    // Set by the comparison on an entry queued to replace its twin in the
    // other tree: only then may its copy take the place of an existing file.
    bool isPaired() const { return m_flags & Paired; }
    void setPaired(bool paired) { m_flags = paired ? (m_flags | Paired) : (m_flags & ~Paired); }
    bool permission(QFile::Permissions permissions) const
    {
        return (this->permissions() & permissions) == permissions;
    }

private:
    friend class EntrySet;
    template <typename T>
    friend class EntryMap;
    // A reference more to name, and one dropped (with the name once it was
    // the last).
    static void hold(Name *name) { name->ref.ref(); }
    static void release(Name *name);
    void look();
    void lookAt(int directoryFd, const char *name, bool throughLink = true);

    enum Flag : quint8 { Exists = 1, Link = 2, Paired = 4 };
    Name *m_name = nullptr; // one reference held
    // Times are kept as the system gives them, seconds and nanoseconds
    // apart: any date a file system holds (before 1970, after 2262) keeps
    // its order, where one count of nanoseconds would wrap.
    qint64 m_size = 0;
    qint64 m_mtimeSec = 0;  // of the target
    quint64 m_ino = 0;      // of the entry itself
    // The entry's own change time, only ever compared for equality with a
    // later look: seconds since 1970 in the high 34 bits (to the year 2514,
    // past any clock a file system stamps with), nanoseconds in the low 30.
    // One outside that range is unknownChange, which no look matches: the
    // entry counts as changed, and is neither replaced nor removed.
    quint64 m_ctime = 0;
    quint32 m_mtimeNsec = 0;
    quint16 m_mode = 0;   // of the target (st_mode fits in 16 bits)
    quint8 m_ownKind = 0; // S_IFMT bits of the entry itself, >> kindShift
    quint8 m_flags = 0;
    static constexpr int kindShift = 12;
    static constexpr quint64 unknownChange = ~quint64(0);
    static quint64 packedChangeTime(const struct timespec &ctime);
    static struct timespec unpackedChangeTime(quint64 packed);
};

Q_DECLARE_TYPEINFO(EngineEntry, Q_RELOCATABLE_TYPE);

// Entries by identity: an entry and every copy of it are one, an entry made
// apart with the same path is another. It keeps the names it holds, so that
// no later entry can take the place of one gone; a word or two per entry
// where a set of paths takes a path each.
class EntrySet
{
public:
    EntrySet() = default;
    EntrySet(const EntrySet &) = delete;
    EntrySet &operator=(const EntrySet &) = delete;
    ~EntrySet() { clear(); }

    // An entry made by the default constructor is never held.
    void insert(const EngineEntry &entry);
    bool contains(const EngineEntry &entry) const;
    // Whether the set holds the entry or one of the directories it was
    // found in (an entry made from a path has none).
    bool containsAtOrAbove(const EngineEntry &entry) const;
    bool isEmpty() const { return m_names.isEmpty(); }
    qsizetype size() const { return m_names.size(); }
    void reserve(qsizetype size) { m_names.reserve(size); }
    void clear();

private:
    QSet<EngineEntry::Name *> m_names; // one reference each
};

// A value for each entry held, with the identity EntrySet gives entries.
template <typename T>
class EntryMap
{
public:
    EntryMap() = default;
    EntryMap(const EntryMap &) = delete;
    EntryMap &operator=(const EntryMap &) = delete;
    ~EntryMap() { clear(); }

    // Gives the entry its value, in place of the one it had; an entry made
    // by the default constructor is never held.
    void insert(const EngineEntry &entry, const T &value)
    {
        EngineEntry::Name *name = entry.m_name;
        if (!name)
            return;
        const auto it = m_values.find(name);
        if (it != m_values.end()) {
            *it = value;
            return;
        }
        EngineEntry::hold(name);
        m_values.insert(name, value);
    }
    // The entry's value, or null when it has none.
    const T *find(const EngineEntry &entry) const
    {
        if (!entry.m_name)
            return nullptr;
        const auto it = m_values.constFind(entry.m_name);
        return it == m_values.constEnd() ? nullptr : &it.value();
    }
    bool contains(const EngineEntry &entry) const { return find(entry) != nullptr; }
    bool isEmpty() const { return m_values.isEmpty(); }
    qsizetype size() const { return m_values.size(); }
    void clear()
    {
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
            EngineEntry::release(it.key());
        m_values.clear();
    }

private:
    QHash<EngineEntry::Name *, T> m_values; // one reference each
};

#endif
