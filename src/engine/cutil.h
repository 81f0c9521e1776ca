#ifndef CUTIL_H
#define CUTIL_H

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

#include "contentcompare.h"
#include "engineentry.h"
#include "fsaccess.h"
#include "fsacl.h"
#include "fstree.h"
#include "lookpool.h"
#include "pathtree.h"
#include "volumetraits.h"
#include "wildcard.h"

class CJobStatic;
class CLogFile;

// The engine object: the file-system work of one backup job. The worker makes
// one per job that runs, calls execute() once on its own thread and deletes
// it before the next job. While execute() runs, the GUI thread may read the
// step text and the progress counters and may set the cancel flag.
//
// Its files, one job each: the control flow of a job, its stop tests and
// counters in cutil.cpp; paths and roots in cutil_paths.cpp; exploring in
// cutil_walk.cpp; comparing in cutil_compare.cpp. The operations that
// change the disk: the primitives in cutil_primitives.cpp, a test run's
// view of the disk in cutil_testrun.cpp, the copy step in cutil_copies.cpp,
// the removals (a Move job's among them) in cutil_removals.cpp, archiving
// in cutil_archive.cpp and the directory step in cutil_dirstep.cpp. The
// path pieces they share, and the opening of a read-only directory for one
// change, are in cutil_support.h.
//
// Public are the operations the worker calls, the stop test, exploring,
// comparing, the primitives and the list operations, with the job's
// snapshot, its log, its counters, its step text and its lists; everything
// else is the engine's own: the steps' parts, the records of the job, the
// held trees. The engine's classes that work for the job are its friends,
// and tests reach the rest through CUtilProbe (tests/cutilprobe.h).
//
// Roots. The What and Where texts of the snapshot are brought once, when the
// object is made, to one form: QDir::cleanPath of the absolute path (no
// trailing "/", no "//" nor "/./"; "/" stays "/"). m_whatToBackup and
// m_whereToBackup hold that form and every path computation of the engine
// uses them, never the snapshot's texts: relative paths, the root mapping
// between the trees (mapPath), the archive paths and isInArchives. A root that
// is empty or relative is refused: the first stop test writes its unmount line.
//
// Held roots. The first stop test opens both roots (fstree.h) and the job
// keeps them open to its end: every read and every change below a root goes
// through the held descriptor, one directory level at a time and never
// through a link, and every stop test checks that the root paths still name
// the directories first opened. An unmounted volume, a root swapped for
// another directory or a link put in a tree during the job therefore stops
// the job or fails the one entry, and never carries a change elsewhere.
class CUtil : public QObject
{
    Q_OBJECT
public:
    CUtil(CJobStatic *job, CLogFile *log);
    ~CUtil() override;

    // ---- Called by the worker -------------------------------------------
    // Runs the job to its end, or until a stop test holds.
    void execute();
    bool isCanceled() const;
    // GUI thread: the job stops at its next stop test.
    void cancel();
    // GUI thread: a copy of the step text.
    QString getCurrentStep() const;
    // GUI thread: the two progress counters, read together.
    void progressCounters(qint64 *done, qint64 *total) const;

    // ---- Control flow, exploring and comparing (cutil.cpp, cutil_walk.cpp,
    // cutil_compare.cpp) ---------------------------------------------------
    // The stop test: the cancel flag, then both roots (checkDirectories)
    // when a look at them is due: at the first stop test of every phase and
    // at most every rootLookIntervalMs within one.
    bool isStopped();
    // Whether the roots still name the directories held since the job's
    // start (the What root is not looked at for Clean). The first one found
    // missing or changed writes its unmount line, once for the life of the
    // object.
    bool checkDirectories();
    void synchronize(QString whatDir, QString whereDir);
    // Appends to out, in pre-order, the accepted entries below and including
    // the given ones. The first element of entries is a root and is listed
    // even when it is a link to a directory; links below it are never
    // descended. A directory that cannot be listed writes
    // "Error while exploring : " + its path and is remembered for compare().
    void explore(QList<EngineEntry> *out, QList<EngineEntry> entries, QStringList dirPatterns,
                 QStringList filePatterns);
    // True when no pattern matches the entry's bare name.
    bool isAccepted(const EngineEntry &entry, QStringList patterns);
    void compare(QList<EngineEntry> *what, QList<EngineEntry> *where, QList<EngineEntry> *whereOnly,
                 QList<EngineEntry> *toWhat, QList<EngineEntry> *toWhere, QList<EngineEntry> *toFix);
    // 1 same date (within the tolerance), 0 What newer, 2 Where newer.
    int compareDates(const EngineEntry &what, const EngineEntry &where);
    bool compareSizes(const EngineEntry &what, const EngineEntry &where);
    // Compares the owner, group and other permission bits.
    bool comparePermissions(const EngineEntry &a, const EngineEntry &b);
    // Whether twin has the permissions a copy of source gets: its mode bits
    // and its ACLs, read through looks (cutil_acl.cpp). On a volume that
    // keeps no ACLs, a source with an extended one stands for a twin
    // without group or other bits. Neither is a link.
    class AclLooks;
    struct AclLooksEnd
    {
        void operator()(AclLooks *looks) const;
    };
    std::unique_ptr<AclLooks, AclLooksEnd> aclLooks();
    bool sameAcls(const EngineEntry &source, const EngineEntry &twin, AclLooks *looks);
    // Whether path begins with the archives folder's path: the folder, what
    // lies inside it, and any entry of the Where directory whose name begins
    // with the folder's name (an archives folder the user renamed).
    bool isInArchives(QString path);
    // Gives the destination file the source's modification time.
    bool setModificationDate(QString source, QString destination);

    // ---- File operations (cutil_primitives.cpp and the files of the steps)
    // Primitives: one file-system call, one log line; in a test run the line
    // the real run would write after the changes named so far (a directory
    // goes only when empty, is made only where its parent is), and nothing
    // changed.
    bool copyFile(QString source, QString destination);
    // archive: a directory of the job's archive folder (see
    // claimArchiveFolder).
    bool makeDir(QDir directory, QString name, bool archive = false);
    bool makePath(QDir directory, QString relativePath);
    bool removeDir(QDir directory, QString name);
    bool removeFile(QString path);
    bool setPermissions(QString path, QFile::Permissions permissions);
    // List operations; each tests isStopped() before every entry.
    void removeOrArchive(QList<EngineEntry> *list);
    bool makeArchiveDirs(QString parentPath);
    void copyEntries(QList<EngineEntry> *list, QString fromRoot, QString toRoot);
    void fixPermissions(QList<EngineEntry> *list);
    void fixDirectories(QStringList directories, QString fromRoot, QString toRoot);
    void removeAll(QList<EngineEntry> *list);
    void removeEntries(QList<EngineEntry> *list);

    CJobStatic *m_job;        // not owned
    CLogFile *m_logFile;      // not owned
    std::atomic<bool> m_canceled;
    bool m_dirsAvailable;
    int m_percent;            // only CProcess::getProgress, GUI thread
    qint64 m_total;           // under m_lock
    qint64 m_done;            // under m_lock
    QString m_archiveName;
    QString m_archivePath;
    QString m_archivesDirName;
    QString m_archivesRoot;
    QString m_currentStep;    // under m_lock
    // The explored trees and the comparison's lists, as compact entries
    // (engineentry.h) that answer as QFileInfo does.
    QList<EngineEntry> *m_whatList;
    QList<EngineEntry> *m_whereList;
    QList<EngineEntry> *m_whereOnlyList;
    QList<EngineEntry> *m_toWhatList;
    QList<EngineEntry> *m_toWhereList;
    QList<EngineEntry> *m_toFixList;

private:
    // The engine's own classes that work for the job reach its records as
    // members do: the copy step's workers (parallelcopies.h) and the look
    // pool's scope (cutil_walk.cpp). The tests reach what they look at
    // through CUtilProbe (tests/cutilprobe.h).
    friend class ParallelCopies;
    friend class LookPoolScope;
    friend class CUtilProbe;

    // ---- Stop tests (cutil.cpp) ------------------------------------------
    // The stop test between two phases: always looks at both roots.
    bool isStoppedAtBoundary();
    // Whether the next stop test looks at the roots.
    bool rootLookDue() const;
    // The stop test made inside one entry (between the patterns of a name,
    // between the chunks of a copy): the cancel flag and the roots already
    // found lost, without looking at the disk.
    bool isStoppedQuick();

    // ---- Comparing (cutil_compare.cpp) -------------------------------------
    // Whether the two paths are one file (same device and inode), links
    // not followed.
    bool isSameFile(const QString &first, const QString &second);

    // ---- What the volumes of the trees keep (cutil_paths.cpp) -------------
    // Learnt once, as the roots are opened (volumetraits.h): by looking,
    // and where that leaves doubt, in a real run, by trying on a tree it
    // writes into (Where; What too for Synchro and Move).
    void learnVolumes();
    // Of the tree whose root is root, and of the tree path lies in.
    const VolumeTraits &traitsOfRoot(const QString &root) const;
    const VolumeTraits &traitsAt(const QString &path);
    // The mode a copy of an entry of that mode, from a tree whose volume
    // has those traits, stands for: its own, or where the volume keeps no
    // modes the mode of a new file or folder (VolumeProbe::newMode).
    static mode_t sourceMode(mode_t mode, const VolumeTraits &from);
    // mapPath through the pairs the comparison made without case whose
    // names differ (a Where folder "photos" for the What folder "Photos"):
    // what goes below one goes below its twin under the twin's own name.
    QString mapToTwin(const QString &path, const QString &fromRoot, const QString &toRoot) const;
    // Whether a name at the top of Where, as bytes, is the archives
    // folder's or begins with it (without case where Where keeps none).
    bool namedLikeArchives(QByteArrayView name) const;

    // ---- Paths (cutil_paths.cpp) -----------------------------------------
    // The root form described above.
    static QString normalizedRoot(const QString &text);
    // The path relative to root: empty for the root itself, else beginning
    // with "/". Root "/" counts as the empty prefix.
    static QString relativePath(const QString &path, const QString &root);
    // Carries path from the fromRoot tree to the toRoot tree.
    static QString mapPath(const QString &path, const QString &fromRoot, const QString &toRoot);

    // ---- File operations: the steps' own parts ---------------------------
    // setPermissions given the whole mode of what the entry at path stands
    // for: it gets the bits FsCopy::madeMode keeps of it. aclSource, when
    // given: the entry it stands for, whose ACLs it takes first.
    bool setMode(QString path, mode_t mode, const QString &aclSource = QString());
    bool makeArchiveFolder();
    // Before the first file is archived: takes the job's archive folder
    // name, or, when a folder or anything else has that name already (an
    // earlier job in the same second), the first free one of name + "_2",
    // "_3"... A real run makes the folder (and the archives folder when it
    // is missing) at once, so no other job can take it meanwhile; makePath
    // then finds it there, or says why it is not. False only when no name
    // is free, or the archives folder is another user's: nothing is
    // archived then.
    bool claimArchiveFolder();
    // Whether the archives folder or the job's archive folder stands,
    // another user's (cutil_archive.cpp).
    bool archiveFolderForeign();
    // The directories of the archive folder are made private (0700) and
    // filled; once the deletion phase is over each gets the mode of the
    // Where directory it stands for (the archive folder and the archives
    // folder: the Where directory itself).
    void finishArchiveDirs();
    // fixDirectories given the directories as a tree of names (which it
    // fills with their ancestors): a deep chain costs its names, not a path
    // per folder.
    void fixDirectories(PathTree *directories, const QString &fromRoot, const QString &toRoot);
    // The held directory of path's folder, checked in place, and its name.
    int parentInPlaceOf(const QString &path, QByteArray *name);
    // A Move job's removal of a What file whose bytes are in Where; see
    // cutil_removals.cpp.
    bool removeMovedFile(const QString &path, const FsStamp &expected, qint64 size);
    // Removes the link at path only while it is still the link explored
    // (its inode and change time, looked at without following it); a name
    // that now holds something else stays, with its line.
    bool removeLinkAsSeen(const QString &path, const FsSeen &expected, qint64 size);
    // Whether entry is a file of the user's that a run kept aside
    // (FsName::isKept), which no job removes or archives.
    static bool isKeptAside(const EngineEntry &entry);
    // removeDir for a listed directory; a link to one, or one that could not
    // be listed, is never removed.
    void removeDirectoryEntry(const EngineEntry &entry);

    // ---- What lies at a path of the held trees (cutil_support.cpp), and a
    // test run's view of it (cutil_testrun.cpp) ------------------------------
    // The kind of what lies at path, links not followed. Blocked: a level
    // above it is a link or not a directory, so it cannot be reached.
    enum class Kind { Missing, Directory, Link, Other, Blocked };
    Kind kindAt(const QString &path);
    // What path (a link at the last level followed, only as its owner could
    // follow it: m_links) is; false when it cannot be looked at, or a stop
    // came first.
    bool statFollowing(const QString &path, struct stat *st);
    // Whether path (a link followed) is a regular file.
    bool isRegularFile(const QString &path);
    // The kind of what lies at path once the changes that a test run has
    // named so far are made: a directory it says it made is there, what it
    // says it removed is not. In a real run, kindAt.
    Kind plannedKindAt(const QString &path);
    // Whether a real run could add or remove a name in the directory at dir
    // (for a test run): one the test run says it makes is the run's own; an
    // existing one must let the program's user write into it, or, with
    // ownerOpens, be that user's (a real run opens it, see OpenedForChange).
    bool writableInTestRun(const QString &dir, bool ownerOpens);
    // Whether what lies at path, in either tree, belongs to a user other
    // than the one running the job and the owner of its twin in the other
    // tree: what went into it would be his to read (his folder, his group,
    // his setgid bit), though its source may have been kept from him by a
    // folder above it, so nothing goes in; and its permissions are his
    // business, so the permission step leaves it alone. One the run makes
    // is its own. A Synchro copies back into a user's folder of What only
    // when its twin in Where is his too.
    bool ownedByAnother(const QString &path);
    // Whether a real run could change the mode or time of what lies at path
    // (for a test run): only its owner, or root, may; what is not there yet
    // is the run's own.
    bool ownedInTestRun(const QString &path);
    // Whether the directory at path holds nothing but what a test run has
    // said it removes (the engine's hidden files among them, where the job
    // removes them: in a tree it copies into).
    bool emptyAfterTestRemovals(const QString &path);
    // The copy primitive (cutil_primitives.cpp), for a new file or, with
    // replace, over the file the comparison paired with the source. The
    // lines are those of any copy; a copy stopped by the user writes none.
    // seen, when given, receives the stamp of the source as a real copy read
    // it. mode: the permission bits the copy gets (-1: those madeMode keeps
    // of the source's); knownRegular: the source was explored as a regular
    // file, not a link.
    bool copyPrimitive(const QString &source, const QString &destination, bool replace,
                       FsStamp *seen = nullptr, int mode = -1, bool knownRegular = false,
                       const FsSeen *expected = nullptr, const std::function<void(bool)> &writable = {},
                       bool *permissionsRefused = nullptr);
    // A read-only directory of the user's opened for one change
    // (cutil_support.h).
    class OpenedForChange;
    // The copy step's decisions on the directories it writes into
    // (cutil_copies.cpp).
    class DestinationGuard;
    // Gives the folder a real run made at made the group its source at
    // source calls for (cutil_copies.cpp).
    bool takeSourceGroup(const QString &source, const QString &made, mode_t mode);
    // The ACLs of what lies at path (a link: none; a directory: its
    // default ACL too), through the held trees; keeps, when given, is false
    // where its volume keeps no ACLs (cutil_acl.cpp). False when they could
    // not be read.
    bool readAcl(const QString &path, bool directory, FsAcl::Acl *acl, bool *keeps = nullptr);
    // Gives what lies at path (never through a link, nor a file with
    // another name) exactly acl, dropping what it inherited. Where its
    // volume keeps no ACLs, mode loses what FsAcl::withoutAcls takes.
    bool giveAcl(const QString &path, const FsAcl::Acl &acl, mode_t *mode);
    // Gives what a real run made or fixes at made the ACLs of its source at
    // source (nothing for a link: a copy reads them through what it opens).
    bool takeSourceAcl(const QString &source, const QString &made, mode_t *mode);
    // Archives the Where file at path by moving it to archiveCopy, in one
    // step within Where (cutil_archive.cpp).
    bool moveIntoArchive(const QString &path, const QString &archiveCopy);
    // Whether two files hold the same bytes, both read through the held
    // trees (cutil_removals.cpp).
    ContentCompare::Result compareContents(const QString &first, const QString &second, FsStamp *firstSeen);

    // ---- Step text and counters, under m_lock ----------------------------
    void setCurrentStep(const QString &step);
    void addTotal(qint64 amount);
    void addDone(qint64 amount);
    void setCounters(qint64 done, qint64 total);

    // Closes some of the directories both trees hold open, when the process
    // ran out of descriptors, so that the open can be tried again; false
    // when none was open.
    bool relieveDescriptors();

    // The held tree whose root holds path (the deeper one when both do),
    // with path's bytes relative to that root; null when neither does.
    FsTree *treeOf(const QString &path, QByteArray *relative);

    // True when the job is only a test run (check state not 2).
    bool isTestRun() const;
    // How often, at most, the roots are looked at within one phase.
    static constexpr qint64 rootLookIntervalMs = 50;
    // How often, at most, the open directories below the roots are checked
    // again against their names within one phase (and always when a phase
    // begins): a link put in place of a directory is seen within this time.
    static constexpr qint64 recheckIntervalMs = 20;
    // True once a line of the run log could not be written: from then on
    // nothing is changed, and the job stops as for a cancel.
    bool logFailed() const;
    // Tests only: called at the start of every stop test with its number,
    // counting from 1; may cancel or change the disk. Empty in the program.
    void setStopTestHook(const std::function<void(int)> &hook) { m_stopTestHook = hook; }

    // The roots in their one form (see above).
    QString m_whatToBackup;
    QString m_whereToBackup;
    // The roots, held open from the first stop test to the end of the job.
    FsTree m_whatTree;
    FsTree m_whereTree;
    // What their volumes keep (learnVolumes).
    VolumeTraits m_whatTraits;
    VolumeTraits m_whereTraits;
    // The pairs the comparison made without case whose names differ, by
    // relative path: the Where twin of a What entry, and the other way.
    QHash<QString, QString> m_whereNames;
    QHash<QString, QString> m_whatNames;
    // The engine's own hidden files found while exploring, by tree.
    QHash<FsTree *, QList<QByteArray>> m_hiddenFound;
    // False when a Move job's copies could not be made durable: it then
    // removes nothing.
    bool m_copiesDurable = true;
    // The entries whose copy failed in this job (file operations), which
    // the lists they were copied from and the explored trees share.
    EntrySet m_failedCopies;
    // The entries copied in this job (a test run's copies included), which
    // the lists they were copied from and the explored trees share.
    EntrySet m_copiedFiles;
    // The sources of a real run's copies as they were when read: a Move
    // removes a copied file only while it is still the file that was read.
    // Keyed by the entries' names, which m_copiedFiles holds.
    QHash<const EngineEntry::Name *, FsStamp> m_copiedSources;
    // A Move job's comparison: the position in m_whereList of every What
    // entry's twin (-1 for none), in the order of m_whatList.
    QList<qsizetype> m_whatTwins;
    // The directories made and the entries removed in this job (in a test
    // run: those it says it makes and removes, so that every later line
    // names what the real run would do after those changes; the engine's
    // hidden files count as removed, as the real run removes them first). A
    // real run keeps its removals for a Mirror job's directory step only.
    // The directories are kept as a tree of names (a deep chain made costs
    // its names, not a path per folder); the removals as the entries
    // removed (of the lists the removal steps walk), and in a test run by
    // their paths too, in m_testRunPlan.
    PathTree m_madeDirs;
    EntrySet m_removed;
    // A test run's record, by path, of what it says the run changes, for
    // the view of the disk its later steps take (cutil_testrun.cpp): the
    // paths it removes (the engine's hidden files among them) are the set.
    // A tree of names: a deep chain costs its names, not a path per folder.
    PathTree m_testRunPlan;
    // What a test run found on disk of the folders it asked about (their
    // kind, whether a real run could write into them): nothing changes on
    // disk in a test run, so each is asked once (cutil_testrun.cpp).
    PathTree m_testRunFolders;
    // The archive directories this job made, parents first, with the modes
    // they get once filled.
    struct ArchiveDirectory
    {
        QString path;
        mode_t mode;
        // The group and ACLs of the Where directory it stands for, as they
        // were when it was made (that directory may be gone by the end),
        // which it takes as a copy would; unknown: none.
        bool known;
        gid_t group;
        FsAcl::Acl acl;
    };
    QVector<ArchiveDirectory> m_archiveDirs;
    bool m_archiveClaimed = false;
    bool m_archiveFree = true;
    // The archives folder or the archive folder stands already, another
    // user's: nothing is archived, and its line is written once.
    bool m_archiveForeign = false;
    bool m_archiveForeignNamed = false;
    // What the deletion phase found standing already: the archive folder
    // (the path its line names), and the last archive directory a file
    // went into (files come directory by directory). Forgotten when a real
    // move fails, so that the next file looks again.
    QString m_archiveFolderReady;
    QString m_archiveParentReady;
    // The What entries whose Where twin is of another kind (a directory
    // against anything else): never copied over, fixed or removed, nor is
    // anything below them; the copy step names each with one error line.
    EntrySet m_kindMismatches;
    // Top-level What entries whose names begin with the archives folder's:
    // never explored below, copied or removed; the copy step names each
    // with one error line, since their copies would land among Where's
    // archives.
    EntrySet m_whatArchives;
    // The What entries whose Where twin is the very same file (a bind
    // mount, a hard link across the trees): never copied or removed.
    EntrySet m_sameFiles;
    // For every copy that is to replace an existing file (by its source
    // entry): that file as exploring saw it. A file changed since is not
    // replaced.
    EntryMap<FsSeen> m_replacing;
    // The change times this job's own removals gave files that kept other
    // names, by inode and the change time before: a file whose other name
    // went is still the file exploring saw.
    struct OwnChangeKey
    {
        quint64 ino;
        qint64 sec;
        quint32 nsec;
        bool operator==(const OwnChangeKey &o) const { return ino == o.ino && sec == o.sec && nsec == o.nsec; }
    };
    friend size_t qHash(const OwnChangeKey &key, size_t seed = 0)
    {
        return qHashMulti(seed, key.ino, key.sec, key.nsec);
    }
    QHash<OwnChangeKey, struct timespec> m_ownChangeTimes;
    void noteOwnChange(quint64 ino, const struct timespec &before, const struct timespec &after);
    // The change time of file ino, seen as ctime, once this job's own
    // removals of its other names are counted.
    struct timespec withOwnChanges(quint64 ino, struct timespec ctime) const;
    // The run log's own file, left out of both walks.
    FsIdentity m_logIdentity;

    mutable QMutex m_lock;

    // Directories that could not be listed, by the list they were explored into.
    QHash<const QList<EngineEntry> *, QStringList> m_unlistable;

    bool removePrimitive(const QString &path, const QString &parent, bool directory,
                         const EngineEntry *entry = nullptr);
    // Records a removal made, or in a test run named (cutil_testrun.cpp):
    // entry, when given, is what the removal steps' lists hold of it.
    void noteRemoved(const EngineEntry *entry, const QString &path);
    // Records an archive directory just made, with the mode of its Where
    // twin (kept private when that cannot be looked at).
    void noteArchiveDirectory(const QString &path);
    enum Type { Unknown, Mirror, Synchro, Clean, Move };
    Type type() const { return m_type; }
    Type typeOfText() const;
    void callStopTestHook();
    void openRoots();
    // Removes, in a real run, the hidden files found in a tree the job
    // changes.
    void removeHiddenFiles(FsTree *tree);
    bool rootsOverlap() const;
    // Paces the rechecks of the folders a walk holds (FsTree::recheck): the
    // look that follows one checks its folder's whole path again, up to the
    // root (the held levels above it once were dropped), which in a deep
    // chain costs its depth, longer than the interval itself. The next
    // recheck waits at least as long after the slowest stretch between two
    // stop tests since the last one, so that the walk goes on between them
    // rather than checking every level's whole path.
    struct RecheckPace
    {
        qint64 lastStopTest = 0;
        qint64 slowest = 0;
        qint64 slowestEnd = 0;
        // Notes a stop test at now: whether a recheck may come.
        bool allows(qint64 now)
        {
            const qint64 stretch = lastStopTest == 0 || now < lastStopTest ? 0 : now - lastStopTest;
            lastStopTest = now;
            if (stretch > slowest) {
                slowest = stretch;
                slowestEnd = now;
            }
            return now < slowestEnd || now - slowestEnd >= slowest;
        }
        void rechecked(qint64 now)
        {
            slowest = 0;
            slowestEnd = now;
        }
    };
    // True while the job's own walk holds its rechecks back (RecheckPace).
    bool m_recheckHeld = false;
    // One walk of a tree. On the job's thread it writes its lines and
    // records what it finds as it goes; on the helper thread that explores
    // Where meanwhile (helper set) it touches neither the log nor the
    // stop-test hook, and keeps what it finds for the job's thread.
    struct Walk
    {
        QList<EngineEntry> *out = nullptr;
        const QVector<QRegExp> *dirPatterns = nullptr;
        const QVector<QRegExp> *filePatterns = nullptr;
        bool skipArchives = false;
        bool helper = false;
        const std::atomic<bool> *abandoned = nullptr; // helper: the job no longer waits
        qint64 lastRecheck = 0;                       // helper: its own clock
        RecheckPace pace;
        QStringList unlistable;                       // helper: in walk order
        QList<QByteArray> hidden;                     // helper
        bool rootInsideOther = false;                 // helper
        QVector<QPair<quint64, quint64>> directories; // helper: identities met
        QHash<quint64, QByteArray> volumes;           // helper: as m_whereVolumes
    };
    // Where an entry of a walk lies: its tree and its path below that
    // tree's root (null tree: in neither); atTop: right below the walk's
    // root.
    struct Place
    {
        FsTree *tree = nullptr;
        QByteArray rel;
        bool atTop = false;
    };
    bool exploreEntry(Walk &walk, const EngineEntry &entry, bool isRoot);
    bool exploreOne(Walk &walk, const EngineEntry &entry, bool isRoot, QList<EngineEntry> *children,
                    Place *place);
    // Looks at the entries named in the open directory dirFd, on the look
    // pool's threads too when sharing them pays (lookpool.h).
    void lookAll(QList<EngineEntry> *entries, int dirFd);
    // Looks through the links among entries (which lookAll looked at without
    // following them) as their owners could: m_links. False when a stop
    // came first, the walk's or the job's.
    bool lookThroughLinks(Walk &walk, QList<EngineEntry> *entries, int dirFd);
    // The helpers that share the looks of a walk, while the trees are
    // explored (made and ended by LookPoolScope, cutil_walk.cpp).
    std::unique_ptr<LookPool> m_lookPool;
    bool walkStopped(Walk &walk);
    void noteUnlistable(Walk &walk, const QString &path);
    bool isAcceptedCompiled(const EngineEntry &entry, const QVector<QRegExp> &patterns,
                            const Walk *walk = nullptr);
    // Explores Where as synchronize() does, on a helper thread while the
    // job's thread explores What.
    void exploreBothTrees(const QString &whatDir, const QString &whereDir);
    // True while the helper thread walks Where: the job's thread leaves
    // that tree alone.
    bool m_whereOnHelper = false;

    // The job's own pattern lists, compiled once.
    QStringList m_dirPatternTexts;
    QStringList m_filePatternTexts;
    QVector<QRegExp> m_dirPatterns;
    QVector<QRegExp> m_filePatterns;
    QVector<QRegExp> compiled(const QStringList &patterns) const;

    Type m_type; // the snapshot's type text, recognised once
    bool m_whatRootValid;
    bool m_whereRootValid;
    bool m_rootsOpened = false;
    // When the directories held below the roots were last checked against
    // their names (EngineClock::steadyMs), and whether a new phase asks for
    // that check at once.
    qint64 m_lastRecheck = 0;
    bool m_recheckDue = true;
    // The same for the look at the roots themselves.
    qint64 m_lastRootLook = 0;
    bool m_rootLookDue = true;
    // Set while exploring when one tree holds the other's root or one of
    // its directories (a bind mount): the job then does nothing.
    bool m_rootInsideOther = false;
    // The identities of the What directories explored: a Where directory
    // with one of them is the same directory reached by two paths (a bind
    // mount inside a tree), and sets m_rootInsideOther as well.
    QSet<QPair<quint64, quint64>> m_whatDirectories;
    // One Where directory of every other file system mounted inside Where,
    // by device: a Move job makes its copies there durable too.
    QHash<quint64, QByteArray> m_whereVolumes;
    int m_stopTests;
    std::function<void(int)> m_stopTestHook;
    // The way through the links of both trees, for the looks of exploring,
    // the copies and their checks: each owner's links on a thread of his.
    LinkAccess m_links;
};

#endif
