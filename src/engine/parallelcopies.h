#ifndef PARALLELCOPIES_H
#define PARALLELCOPIES_H

// The copies of small files in a real run, made on a few worker threads
// (copyqueue.h), and the lines of everything the job's thread does while
// they are under way (the copy step, cutil_copies.cpp).
//
// The files of one folder that come one after the other in the list go over
// in batches. Each batch, and whatever the job's thread did meanwhile for an
// entry of its own (a folder made, a refused entry, a file it copied
// itself), waits in list order until its turn, and its lines are written
// then: the log reads as if everything had been done one entry after the
// other. So a folder is made without waiting for the copies before it, and
// the job's thread is woken once per batch, not per file.

#include "clogfile.h"
#include "copyqueue.h"
#include "engineentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

class CUtil;
class FsTree;

class ParallelCopies
{
public:
    // Files up to this size are handed to the workers; a larger one is
    // copied by the job's thread, chunk by chunk between its stop tests.
    static constexpr qint64 smallFileLimit = qint64(1) << 20;

    // Where the files handed over come from and go to: their folders, in
    // their trees (null: beyond them), and the destination folder's path,
    // for the lines.
    struct Folder
    {
        FsTree *fromTree = nullptr;
        QByteArray fromRel;
        FsTree *toTree = nullptr;
        QByteArray toRel;
        QString toPath;
    };

    // move: the job removes what it copied, so the copies' sources are noted.
    ParallelCopies(CUtil *util, int workers, bool move);
    // Whether a copy's "Fixing permissions" line follows its "Copying"
    // line: not on a volume that keeps no modes, where none is set.
    void setModeLines(bool written) { m_modeLines = written; }
    // Takes back what was handed over, as a stop does.
    ~ParallelCopies();
    ParallelCopies(const ParallelCopies &) = delete;
    ParallelCopies &operator=(const ParallelCopies &) = delete;

    // Whether any copy thread could be made.
    bool hasWorkers() const { return m_queue.threadCount() > 0; }
    // Whether nothing waits to be taken back: no copy, no line.
    bool isEmpty() const { return m_pending.empty(); }
    // True once a copy found the process out of descriptors: the job's
    // thread then copies the rest itself, two descriptors at a time.
    bool shortOfDescriptors() const { return m_short; }

    // The folders of the file at path, to be copied to destination.
    Folder folderOf(const QString &path, const QString &destination) const;

    // Hands over the copy of the file explored as entry, named name in both
    // folders (which must stay the same for every file of a folder); when
    // as many files are under way as the window holds, first takes back the
    // oldest. False, with nothing handed over, when the process is out of
    // descriptors for its folders: the caller copies it itself.
    bool add(const EngineEntry &entry, const Folder &folder, const QByteArray &name, bool replace, int mode,
             const FsSeen *expected);

    // The lines written from beginOwn() to endOwn() are those of the job's
    // own work on one entry: while copies handed over before are under way,
    // they are kept and written after theirs.
    void beginOwn();
    void endOwn();

    // Takes back everything handed over, and writes the lines; with
    // stopping, no worker starts another file.
    void finishAll(bool stopping);

private:
    // What waits in list order: a batch of copies with the entries of its
    // files, or the lines of the job's own work on an entry.
    struct Item
    {
        std::unique_ptr<CopyBatch> batch;
        std::vector<EngineEntry> entries;
        Folder folder;
        bool submitted = false;
        QList<CLogFile::Line> lines;
        bool holds(const Folder &f) const
        {
            return folder.fromTree == f.fromTree && folder.toTree == f.toTree && folder.fromRel == f.fromRel
                   && folder.toRel == f.toRel;
        }
    };
    // The directory of the files last handed over from one tree, shared by
    // their batches while it stays the directory its name leads to.
    struct Directory
    {
        FsTree *tree = nullptr;
        QByteArray rel;
        FsIdentity identity;
        std::shared_ptr<HeldDirectory> held;
    };

    bool open(const Folder &folder);
    void submitOpen();
    void makeRoom();
    std::shared_ptr<HeldDirectory> directoryOf(Directory &last, FsTree *tree, const QByteArray &parent,
                                               bool destination, int *error);
    void takeBack(bool wait);
    qint64 finish(Item &item, size_t i);

    CUtil *m_util;
    bool m_move;
    // The lines' fixed texts, translated once.
    const QString m_copying;
    const QString m_failing;
    const QString m_fixing;
    const QString m_kept;
    const QString m_fixingFailed;
    bool m_modeLines = true;
    std::atomic<bool> m_aborted{false};
    bool m_short = false;
    Directory m_from;
    Directory m_to;
    std::deque<Item> m_pending;
    qsizetype m_count = 0;  // the files and own entries waiting in m_pending
    int m_batches = 0;      // the batches among them
    qsizetype m_room = CopyQueue::batchSize; // the most files and entries waiting, up to the window
    Item *m_open = nullptr; // the batch still taking files: the last item
    QList<CLogFile::Line> m_own; // the lines kept from beginOwn() on
    bool m_capturing = false;
    // Last: its workers are gone before the rest.
    CopyQueue m_queue;
};

#endif
