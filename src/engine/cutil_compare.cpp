// Comparing: the pairing of the explored trees and the tests of one pair.
#include "cutil_support.h"

#include "cjobstatic.h"
#include "clogfile.h"

#include <QMap>

#include <limits>
#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace CUtilSupport;

namespace {

// Whether one side of a pair is a directory (itself, or where a link leads)
// and the other is not: neither can stand for the other.
bool kindsDiffer(const EngineEntry &a, const EngineEntry &b)
{
    return a.isDir() != b.isDir() || isRealDirectory(a) != isRealDirectory(b);
}

// Whether key is one of paths or lies below one of them. Keys are relative
// paths: "" for the root, otherwise beginning with "/".
bool atOrBelowAny(const QString &key, const QSet<QString> &paths)
{
    if (paths.isEmpty())
        return false;
    if (paths.contains(key))
        return true;
    for (qsizetype i = key.indexOf(QLatin1Char('/')); i >= 0;
         i = key.indexOf(QLatin1Char('/'), i + 1)) {
        if (paths.contains(key.left(i)))
            return true;
    }
    return false;
}

// An entry of a tree by its directory and its own name.
struct NameKey
{
    const EngineEntry::Name *directory;
    QByteArrayView name;
    bool operator==(const NameKey &other) const
    {
        return directory == other.directory && name == other.name;
    }
};

// The entries of a list found by listing, by their directory's name and
// their own: an open-addressed table of their positions, at most seven
// eighths full, so that a look-up costs a few probes (a sorted list of
// positions cost a score of comparisons, each a look at an entry and its
// name scattered in memory, and sorting it took as long again). Four
// bytes a slot, about what the sorted list took an entry; a list too long
// for that gets no table (usable() false).
class NameIndex
{
public:
    explicit NameIndex(const QList<EngineEntry> &list)
        : m_list(list)
    {
        if (quint64(list.size()) >= quint64(std::numeric_limits<quint32>::max()) / 2)
            return;
        size_t capacity = 16;
        while (capacity * 7 < size_t(list.size()) * 8)
            capacity *= 2;
        m_slots.assign(capacity, 0);
        m_mask = capacity - 1;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const EngineEntry &entry = list.at(i);
            if (!entry.parentName())
                continue;
            size_t slot = hashOf(NameKey{entry.parentName(), entry.nameBytes()}) & m_mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = quint32(i + 1);
        }
    }
    bool usable() const { return !m_slots.empty(); }
    // The position of an entry of that key (the first put in), or -1.
    qsizetype find(const NameKey &key) const
    {
        for (size_t slot = hashOf(key) & m_mask; m_slots[slot] != 0; slot = (slot + 1) & m_mask) {
            const qsizetype at = qsizetype(m_slots[slot]) - 1;
            const EngineEntry &entry = m_list.at(at);
            if (NameKey{entry.parentName(), entry.nameBytes()} == key)
                return at;
        }
        return -1;
    }

private:
    static size_t hashOf(const NameKey &key) { return qHash(key.name, qHash(quintptr(key.directory))); }

    const QList<EngineEntry> &m_list;
    std::vector<quint32> m_slots; // a position + 1; 0 for none
    size_t m_mask = 0;
};

} // namespace

void CUtil::compare(QList<EngineEntry> *what, QList<EngineEntry> *where, QList<EngineEntry> *whereOnly,
                    QList<EngineEntry> *toWhat, QList<EngineEntry> *toWhere, QList<EngineEntry> *toFix)
{
    if (isStopped())
        return;
    if (what->isEmpty() || where->isEmpty())
        return;
    const Type t = type();

    const QString whatRoot = what->first().absoluteFilePath();
    const QString whereRoot = where->first().absoluteFilePath();
    // Relative paths below which a tree could not be read: nothing is known
    // there, so nothing there is queued.
    QSet<QString> whatUnknown;
    for (const QString &p : m_unlistable.value(what))
        whatUnknown.insert(relativePath(p, whatRoot));
    QSet<QString> whereUnknown;
    for (const QString &p : m_unlistable.value(where))
        whereUnknown.insert(relativePath(p, whereRoot));

    auto append = [this](QList<EngineEntry> *list, const EngineEntry &entry) {
        list->append(entry);
        addTotal(entry.size());
    };

    // Where's entries by their directory and their name: the twin of a What
    // entry is the entry of that name in its directory's twin. The keys look
    // into the names that where holds, which stay as they are while the
    // index lives.
    const qsizetype wherePrefix = prefixOf(whereRoot).size();
    const qsizetype whatPrefix = prefixOf(whatRoot).size();
    // The path of a tree's entry relative to its root, as relativePath()
    // gives it.
    const auto keyOf = [](const EngineEntry &entry, const QString &root, qsizetype prefix) {
        const QString path = entry.absoluteFilePath();
        return path == root ? QString() : path.mid(prefix);
    };
    if (isStopped())
        return;
    const NameIndex index(*where);
    // The roots are each other's twins.
    qsizetype whereRootAt = -1;
    for (qsizetype k = 0; k < where->size() && whereRootAt < 0; ++k) {
        if (!where->at(k).parentName() && where->at(k).absoluteFilePath() == whereRoot)
            whereRootAt = k;
    }
    const auto isWhatRoot = [&](const EngineEntry &entry) { return entry.absoluteFilePath() == whatRoot; };
    // Any other entry whose directory was not met before it (a list made by
    // hand) is looked for by its relative path, in a map made the first time
    // one is.
    QHash<QString, qsizetype> byPath;
    bool byPathMade = false;
    // Where entries paired with a What entry (or left alone for it), by
    // position; the Where twin of every What directory paired, and the What
    // directories without one, by name.
    std::vector<bool> taken(size_t(where->size()), false);
    QHash<const EngineEntry::Name *, const EngineEntry::Name *> twinDirectories;
    QSet<const EngineEntry::Name *> lonelyDirectories;
    // Where either volume keeps no case, a What entry without a twin of its
    // very name pairs with one whose name differs only in case, unless a
    // What entry of that very name is there to take it: Where's entries by
    // their directory and their folded name, and What's by their name.
    const bool withoutCase = !m_whatTraits.keepsCase || !m_whereTraits.keepsCase;
    QMultiHash<QPair<quintptr, QString>, qsizetype> whereFolded;
    std::unique_ptr<NameIndex> whatIndex;
    if (withoutCase) {
        for (qsizetype k = 0; k < where->size(); ++k) {
            const EngineEntry &entry = where->at(k);
            if (entry.parentName())
                whereFolded.insert(qMakePair(quintptr(entry.parentName()), VolumeProbe::folded(entry.nameBytes())), k);
        }
        whatIndex.reset(new NameIndex(*what));
    }
    const auto twinWithoutCase = [&](const EngineEntry &entry, const EngineEntry::Name *whereParent) -> qsizetype {
        const auto key = qMakePair(quintptr(whereParent), VolumeProbe::folded(entry.nameBytes()));
        for (auto it = whereFolded.constFind(key); it != whereFolded.constEnd() && it.key() == key; ++it) {
            const qsizetype k = it.value();
            if (!taken[size_t(k)]
                && !(whatIndex->usable() && whatIndex->find(NameKey{entry.parentName(), where->at(k).nameBytes()}) >= 0))
                return k;
        }
        return -1;
    };
    // The position of the Where twin of a What entry, or -1.
    const auto twinOf = [&](const EngineEntry &entry) -> qsizetype {
        qsizetype found = -1;
        const EngineEntry::Name *parent = entry.parentName();
        const auto parentTwin = parent ? twinDirectories.constFind(parent) : twinDirectories.constEnd();
        if (parentTwin != twinDirectories.constEnd() && index.usable()) {
            found = index.find(NameKey{parentTwin.value(), entry.nameBytes()});
            if (withoutCase && (found < 0 || taken[size_t(found)]))
                found = twinWithoutCase(entry, parentTwin.value());
        } else if (parent && lonelyDirectories.contains(parent)) {
            return -1;
        } else if (!parent && isWhatRoot(entry)) {
            found = whereRootAt;
        } else {
            if (!byPathMade) {
                byPath.reserve(where->size());
                for (qsizetype k = 0; k < where->size(); ++k)
                    byPath.insert(keyOf(where->at(k), whereRoot, wherePrefix), k);
                byPathMade = true;
            }
            found = byPath.value(keyOf(entry, whatRoot, whatPrefix), -1);
        }
        return found < 0 || taken[size_t(found)] ? -1 : found;
    };
    // Records the pairing (or its absence) that the entries below a What
    // directory look for.
    const auto take = [&](const EngineEntry &entry, qsizetype twin) {
        if (twin >= 0)
            taken[size_t(twin)] = true;
        if (!entry.isDir() || !entry.name())
            return;
        if (twin >= 0)
            twinDirectories.insert(entry.name(), where->at(twin).name());
        else
            lonelyDirectories.insert(entry.name());
    };

    const bool byDate = m_job->m_checkBox_UpdateOnModifiedDate;
    const bool bySize = (t == Mirror && m_job->m_checkBox_UpdateOnFileSize);
    // A volume that keeps no modes has none to compare: every entry shows
    // one fixed mode, and none set there would take.
    const bool byPermissions = (t == Mirror && m_job->m_checkBox_UpdatePermissions && m_whereTraits.keepsModes);
    const auto acls = byPermissions ? aclLooks() : nullptr;
    QStringList whereMismatchedDirs;
    // A Move job removes a What file only when its twin holds its bytes.
    m_whatTwins.clear();
    if (t == Move && what == m_whatList && where == m_whereList)
        m_whatTwins.fill(-1, what->size());
    for (qsizetype i = 0; i < what->size(); ++i) {
        if (isStopped())
            return;
        const EngineEntry &entry = what->at(i);
        // The path only where a line or a look needs it.
        QString pathText;
        const auto path = [&]() -> const QString & {
            if (pathText.isNull())
                pathText = entry.absoluteFilePath();
            return pathText;
        };
        const qsizetype twinAt = twinOf(entry);
        if (!m_whatTwins.isEmpty())
            m_whatTwins[i] = twinAt;
        if (!whereUnknown.isEmpty() && atOrBelowAny(keyOf(entry, whatRoot, whatPrefix), whereUnknown)) {
            take(entry, twinAt);
            continue;
        }
        // Named like Where's archives: the copy step names it and refuses.
        if (m_whatArchives.contains(entry)) {
            take(entry, twinAt);
            append(toWhere, entry);
            continue;
        }
        if (twinAt < 0) {
            take(entry, twinAt);
            append(toWhere, entry);
            continue;
        }
        const EngineEntry &twin = where->at(twinAt);
        take(entry, twinAt);
        // Paired without case under another name: what goes below either
        // goes below the other under its own name.
        if (withoutCase && entry.nameBytes() != twin.nameBytes()) {
            const QString whatKey = keyOf(entry, whatRoot, whatPrefix);
            const QString whereKey = keyOf(twin, whereRoot, wherePrefix);
            m_whereNames.insert(whatKey, whereKey);
            m_whatNames.insert(whereKey, whatKey);
        }
        const bool isRoot = i == 0 || (!entry.parentName() && path() == whatRoot);

        // A directory against anything else: neither side can stand for
        // the other. The copy step names the pair; nothing is replaced,
        // fixed or removed for it.
        if (!isRoot && kindsDiffer(entry, twin)) {
            m_kindMismatches.insert(entry);
            if (isRealDirectory(twin))
                whereMismatchedDirs.append(keyOf(entry, whatRoot, whatPrefix));
            append(toWhere, entry);
            continue;
        }

        // One file reached from both trees (a file bound onto its twin):
        // copying it onto itself or removing it would lose it.
        if (!entry.isDir() && entry.inode() != 0 && entry.inode() == twin.inode()
            && isSameFile(path(), twin.absoluteFilePath())) {
            m_sameFiles.insert(entry);
            continue;
        }

        // A copy queued for a pair replaces its twin, only while the twin is
        // still what was seen now.
        if (byDate) {
            const int dates = compareDates(entry, twin);
            if (dates == 0) {
                append(toWhere, entry);
                toWhere->last().setPaired(true);
                m_replacing.insert(entry, twin.seen());
                continue;
            }
            if (dates == 2) {
                append(toWhat, twin);
                toWhat->last().setPaired(true);
                m_replacing.insert(twin, entry.seen());
                continue;
            }
        }
        if (bySize && !compareSizes(entry, twin)) {
            append(toWhere, entry);
            toWhere->last().setPaired(true);
            m_replacing.insert(entry, twin.seen());
            continue;
        }
        // The ACLs count too, where neither side is a link.
        if (byPermissions
            && !(entry.isSymLink() || twin.isSymLink()
                     ? comparePermissions(entry, twin)
                     : sameAcls(entry, twin, acls.get())))
            append(toFix, entry);
    }

    if (isStopped())
        return;
    // The Where entries left, in the order of their relative paths.
    QMap<QString, qsizetype> left;
    for (qsizetype i = 0; i < where->size(); ++i) {
        if (!taken[size_t(i)])
            left.insert(keyOf(where->at(i), whereRoot, wherePrefix), i);
    }
    // Where entries whose What twins lie in a directory that could not be
    // read are no leftovers: they are left alone.
    for (const QString &p : std::as_const(whatUnknown)) {
        left.remove(p);
        const QString below = p + QLatin1Char('/');
        auto it = left.lowerBound(below);
        while (it != left.end() && it.key().startsWith(below))
            it = left.erase(it);
    }
    // Nor is what lies in a Where directory whose What twin is a file: a
    // Mirror job does not delete it.
    if (t == Mirror) {
        for (const QString &p : std::as_const(whereMismatchedDirs)) {
            const QString below = p + QLatin1Char('/');
            auto it = left.lowerBound(below);
            while (it != left.end() && it.key().startsWith(below))
                it = left.erase(it);
        }
    }
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        if (isStopped())
            return;
        if (t == Mirror)
            append(whereOnly, where->at(it.value()));
        else if (t == Synchro)
            append(toWhat, where->at(it.value()));
    }
}

bool CUtil::isSameFile(const QString &first, const QString &second)
{
    QByteArray firstRel;
    QByteArray secondRel;
    FsTree *firstTree = treeOf(first, &firstRel);
    FsTree *secondTree = treeOf(second, &secondRel);
    struct stat a;
    struct stat b;
    return firstTree && secondTree && firstTree->stat(firstRel, &a, false)
           && secondTree->stat(secondRel, &b, false) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int CUtil::compareDates(const EngineEntry &what, const EngineEntry &where)
{
    if (what.isDir())
        return 1;
    // Whole seconds on both sides, then the difference.
    const qint64 d = where.lastModifiedSecs() - what.lastModifiedSecs();
    const qint64 tolerance = qMax(0, m_job->m_spinBox_DeltaSecond);
    if (qAbs(d) <= tolerance)
        return 1;
    return d < 0 ? 0 : 2;
}

bool CUtil::compareSizes(const EngineEntry &what, const EngineEntry &where)
{
    if (what.isDir())
        return true;
    return what.size() == where.size();
}

bool CUtil::comparePermissions(const EngineEntry &a, const EngineEntry &b)
{
    // The bits a made entry gets: a folder's sticky bit among them; those
    // of a new entry for one on a volume that keeps no modes.
    return FsCopy::madeMode(sourceMode(a.mode(), m_whatTraits)) == FsCopy::madeMode(b.mode());
}
