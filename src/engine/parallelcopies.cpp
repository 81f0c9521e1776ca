#include "parallelcopies.h"

#include "cutil_support.h"

using namespace CUtilSupport;

ParallelCopies::ParallelCopies(CUtil *util, int workers, bool move)
    : m_util(util)
    , m_move(move)
    , m_copying(CUtil::tr("Copying : "))
    , m_failing(CUtil::tr("Error while copying : "))
    , m_fixing(CUtil::tr("Fixing permissions : "))
    , m_kept(CUtil::tr("Due to the previous error, the following file has not been deleted : "))
    , m_fixingFailed(CUtil::tr("Error while fixing permissions : "))
    , m_queue(workers, &util->m_canceled, &m_aborted, &util->m_links)
{
}

ParallelCopies::~ParallelCopies()
{
    m_util->m_logFile->captureLines(nullptr);
    finishAll(true);
}

ParallelCopies::Folder ParallelCopies::folderOf(const QString &path, const QString &destination) const
{
    Folder folder;
    folder.fromTree = m_util->treeOf(parentOf(path), &folder.fromRel);
    folder.toPath = parentOf(destination);
    folder.toTree = m_util->treeOf(folder.toPath, &folder.toRel);
    return folder;
}

bool ParallelCopies::add(const EngineEntry &entry, const Folder &folder, const QByteArray &name, bool replace,
                         int mode, const FsSeen *expected)
{
    makeRoom();
    if (m_aborted.load())
        return true; // a line could not be written: this copy never starts
    if (!m_open || m_open->batch->files.size() >= size_t(CopyQueue::batchSize) || !m_open->holds(folder)) {
        submitOpen();
        // What is back already frees its directories and goes out now.
        takeBack(false);
        if (!open(folder))
            return false;
    }
    CopyFile file;
    file.name = name;
    file.replace = replace;
    file.mode = mode;
    file.knownRegular = entry.isFile() && !entry.isSymLink();
    if (expected) {
        file.hasExpected = true;
        file.expected = *expected;
    }
    // Its folder cannot be reached: it fails without a worker.
    file.started = !m_open->batch->from;
    m_open->batch->files.push_back(std::move(file));
    m_open->entries.push_back(entry);
    ++m_count;
    // A worker that has nothing to do gets it at once.
    if (m_queue.wantsWork())
        submitOpen();
    return true;
}

void ParallelCopies::beginOwn()
{
    // Out of descriptors: the folders the batches hold go first, and from
    // now on the job's thread copies alone, one entry after the other.
    if (m_short)
        finishAll(false);
    if (m_pending.empty())
        return;
    // Room for this entry too: no more than the window are done ahead of
    // their lines.
    submitOpen();
    makeRoom();
    if (m_pending.empty())
        return;
    m_own.clear();
    m_util->m_logFile->captureLines(&m_own);
    m_capturing = true;
}

void ParallelCopies::endOwn()
{
    if (!m_capturing)
        return;
    m_util->m_logFile->captureLines(nullptr);
    m_capturing = false;
    if (m_own.isEmpty())
        return;
    Item item;
    item.lines = std::move(m_own);
    m_own.clear();
    m_pending.push_back(std::move(item));
    ++m_count;
}

void ParallelCopies::finishAll(bool stopping)
{
    if (stopping)
        m_aborted.store(true);
    else
        submitOpen();
    while (!m_pending.empty())
        takeBack(true);
}

// A new batch for the files of folder, open for more; false when the
// process is out of descriptors for its directories. A folder that cannot
// be reached makes a batch without directories, whose files fail without a
// worker.
bool ParallelCopies::open(const Folder &folder)
{
    Item item;
    item.batch.reset(new CopyBatch);
    item.folder = folder;
    if (folder.fromTree && folder.toTree) {
        int error = 0;
        item.batch->from = directoryOf(m_from, folder.fromTree, folder.fromRel, false, &error);
        item.batch->to = item.batch->from ? directoryOf(m_to, folder.toTree, folder.toRel, true, &error) : nullptr;
        if (!item.batch->to && FsTree::outOfDescriptors(error)) {
            m_short = true;
            return false;
        }
        if (!item.batch->to)
            item.batch->from.reset();
    }
    m_pending.push_back(std::move(item));
    m_open = &m_pending.back();
    ++m_batches;
    return true;
}

// Hands the open batch to the workers.
void ParallelCopies::submitOpen()
{
    if (!m_open)
        return;
    if (m_open->batch->from && !m_open->batch->files.empty()) {
        m_queue.submit(m_open->batch.get());
        m_open->submitted = true;
    }
    m_open = nullptr;
}

// Each batch holds its folders open (HeldDirectory): so many batches, and
// no more, keep descriptors from the trees, which may need them. The step
// begins with one batch's room, twice as much after every wait up to the
// window, so that it never hands over many files before a first stop test
// has seen copies made.
void ParallelCopies::makeRoom()
{
    while ((m_count >= m_room || m_batches >= CopyQueue::window / CopyQueue::batchSize) && !m_pending.empty()) {
        takeBack(true);
        m_room = qMin(2 * m_room, qsizetype(CopyQueue::window));
    }
}

// error receives why no directory was found (0 when no reason is known);
// destination: the copies go into it.
std::shared_ptr<HeldDirectory> ParallelCopies::directoryOf(Directory &last, FsTree *tree, const QByteArray &parent,
                                                           bool destination, int *error)
{
    *error = 0;
    const FsResult dir = tree->dirFd(parent); // checked against its name when due
    if (!dir) {
        *error = dir.error;
        return nullptr;
    }
    const int fd = dir.fd;
    const FsIdentity identity = tree->identityOf(parent);
    if (!(last.held && last.tree == tree && last.rel == parent && last.identity == identity)) {
        auto held = std::make_shared<HeldDirectory>(fd);
        if (!held->valid() && FsTree::outOfDescriptors(held->error()) && m_util->relieveDescriptors()) {
            const FsResult again = tree->dirFd(parent);
            if (!again) {
                *error = again.error;
                return nullptr;
            }
            held = std::make_shared<HeldDirectory>(again.fd);
        }
        if (!held->valid()) {
            *error = held->error();
            return nullptr;
        }
        // Each copy into it asks, before it takes its name, whether the
        // directory still stands at its name, and every one above it at
        // theirs (the destination; the source side only reads).
        if (destination && !parent.isEmpty() && !held->watch(tree->rootFd(), parent, identity)) {
            *error = held->error();
            return nullptr;
        }
        // And whether the root itself still stands at its path.
        if (destination)
            held->watchRoot(tree);
        last.tree = tree;
        last.rel = parent;
        last.identity = identity;
        last.held = held;
    }
    return last.held;
}

// Takes back the oldest items whose copies are done, and writes their lines
// in one write; wait: the oldest first, once its copies are done (a stop
// test then, since this may take a while).
void ParallelCopies::takeBack(bool wait)
{
    CLogFile *log = m_util->m_logFile;
    log->beginGroup();
    qint64 bytes = 0;
    while (!m_pending.empty()) {
        Item &item = m_pending.front();
        if (m_open == &item) {
            if (!wait)
                break; // still taking files
            submitOpen();
        }
        if (item.submitted && !item.batch->done.load(std::memory_order_acquire)) {
            if (!wait)
                break;
            m_queue.wait(item.batch.get());
        }
        if (wait && m_util->isStoppedQuick())
            m_aborted.store(true);
        wait = false;
        for (size_t i = 0; i < item.entries.size(); ++i)
            bytes += finish(item, i);
        for (const CLogFile::Line &line : std::as_const(item.lines))
            log->addLine(line);
        m_count -= item.batch ? qsizetype(item.entries.size()) : 1;
        m_batches -= item.batch ? 1 : 0;
        m_pending.pop_front();
    }
    log->endGroup();
    if (bytes > 0)
        m_util->addDone(bytes);
    // A line that could not be written: no copy starts any more.
    if (m_util->logFailed())
        m_aborted.store(true);
}

// The records and lines of the file i of item's batch; the bytes it copied.
qint64 ParallelCopies::finish(Item &item, size_t i)
{
    CopyFile &file = item.batch->files[i];
    const EngineEntry &entry = item.entries[i];
    if (!file.started)
        return 0; // never started: the job stopped before it
    // Out of descriptors: once more, here, with fewer directories held and
    // no worker holding files open.
    if (file.result == FsCopy::Result::Failed && FsTree::outOfDescriptors(file.error)) {
        m_short = true;
        for (const Item &other : m_pending) {
            if (other.submitted)
                m_queue.wait(other.batch.get());
        }
        m_util->relieveDescriptors();
        CopyBatch *batch = item.batch.get();
        const FsCopy::Outcome outcome =
            FsCopy::copyAt(batch->from->fd(), file.name.constData(), batch->to->fd(), file.name.constData(),
                           file.replace, [this] { return m_util->isStoppedQuick(); }, file.mode, file.knownRegular,
                           &file.seen, file.hasExpected ? &file.expected : nullptr,
                           [batch] { return batch->to->stillInPlace(); }, {}, &m_util->m_links);
        file.result = outcome.result;
        file.error = outcome.error;
        file.kept = outcome.kept;
        file.permissionsRefused = outcome.permissionsRefused;
    }
    CLogFile *log = m_util->m_logFile;
    switch (file.result) {
    case FsCopy::Result::Stopped:
        m_util->m_failedCopies.insert(entry);
        return 0;
    case FsCopy::Result::Failed:
        log->addLine(m_failing, joined(item.folder.toPath, FsName::decode(file.name)));
        if (!file.kept.isEmpty())
            log->addLine(m_kept, joined(item.folder.toPath, FsName::decode(file.kept)));
        m_util->m_failedCopies.insert(entry);
        return 0;
    case FsCopy::Result::Done:
        break;
    }
    const QString destination = joined(item.folder.toPath, FsName::decode(file.name));
    log->addLine(m_copying, destination);
    m_util->m_copiedFiles.insert(entry);
    if (m_move)
        m_util->m_copiedSources.insert(entry.name(), file.seen);
    if (m_modeLines)
        log->addLine(file.permissionsRefused ? m_fixingFailed : m_fixing, destination);
    return entry.size();
}
