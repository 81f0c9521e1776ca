/*
 * Walks a path one name at a time below an FsTree, keeping one Level per step in m_levels, with
 * index 0 the top. start() sets the top through the tree and gives it a descriptor duplicated for
 * the walk. down() looks the next name up from the deepest level's descriptor, and up() drops the
 * deepest level and reopens its parent when that parent was closed. m_openLevels lists the indices
 * of levels below the top that hold a descriptor, shallowest first, and closeSurplus() closes from
 * its front. The top is never in that list, so only closeAll() closes it.
 */
#include "fslevels.h"

#include "fstree.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FsLevels::FsLevels(bool followLinks)
    : m_followLinks(followLinks)
{
}

FsLevels::~FsLevels()
{
    closeAll();
}

void FsLevels::closeAll()
{
    for (Level &level : m_levels) {
        if (level.fd >= 0)
            ::close(level.fd);
        level.fd = -1;
    }
    m_levels.clear();
    m_openLevels.clear();
}

void FsLevels::start(FsTree *tree, const QByteArray &rel)
{
    closeAll();
    m_tree = tree;
    Level top;
    struct stat st;
    // A null tree counts as a failed look (EBADF), so the top becomes Blocked.
    const FsResult looked = tree ? tree->stat(rel, &st, false) : FsResult::failed(EBADF);
    if (!looked) {
        // Only ENOENT means Missing; any other failure, such as EACCES, makes the top Blocked.
        top.kind = looked.error == ENOENT ? Kind::Missing : Kind::Blocked;
    } else {
        top.dev = st.st_dev;
        top.ino = st.st_ino;
        top.looked = true;
        top.seen = Look::of(st);
        if (S_ISLNK(st.st_mode)) {
            top.kind = Kind::Link;
            struct stat target;
            // Without followLinks, the link's own look stands. With followLinks, the top counts as
            // looked at only when its target can be stat'ed, and then seen describes the target.
            top.looked = !m_followLinks || tree->stat(rel, &target, true);
            if (m_followLinks && top.looked)
                top.seen = Look::of(target);
        } else if (S_ISDIR(st.st_mode)) {
            top.kind = Kind::Directory;
            // A descriptor of the walk's own: the tree's may be closed by
            // its next lookup.
            const FsResult dir = tree->dirFd(rel);
            top.fd = dir ? ::fcntl(dir.fd, F_DUPFD_CLOEXEC, 0) : -1;
            // On descriptor exhaustion, the tree closes its other cached folders and the open is
            // tried once more.
            if (top.fd < 0 && dir && FsTree::outOfDescriptors(errno) && tree->relieve()) {
                const FsResult again = tree->dirFd(rel);
                top.fd = again ? ::fcntl(again.fd, F_DUPFD_CLOEXEC, 0) : -1;
            }
            top.opened = top.fd >= 0;
        } else {
            top.kind = Kind::Other;
        }
    }
    m_levels.append(top);
}

void FsLevels::lookAt(int dirFd, Level *level)
{
    const char *name = level->name.constData();
    // O_NOFOLLOW with O_DIRECTORY makes a link or a non-directory fail here, which leaves it to
    // the fstatat below.
    int fd = ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && FsTree::outOfDescriptors(errno)) {
        // Once more with fewer held: the walk's own but the one it
        // descends from, and the tree's.
        while (!m_openLevels.empty() && m_levels.at(m_openLevels.front()).fd != dirFd) {
            Level &held = m_levels[m_openLevels.front()];
            ::close(held.fd);
            held.fd = -1;
            m_openLevels.pop_front();
        }
        if (m_tree)
            m_tree->relieve();
        fd = ::openat(dirFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    struct stat st;
    if (fd >= 0) {
        // An entry opened but not statable is treated like one that cannot be reached.
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            level->kind = Kind::Blocked;
            return;
        }
        level->kind = Kind::Directory;
        level->fd = fd;
        level->opened = true;
        level->dev = st.st_dev;
        level->ino = st.st_ino;
        level->looked = true;
        level->seen = Look::of(st);
        return;
    }
    // Not a directory that could be opened: what a look at it tells.
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        level->kind = errno == ENOENT ? Kind::Missing : Kind::Blocked;
        return;
    }
    level->dev = st.st_dev;
    level->ino = st.st_ino;
    level->looked = true;
    level->seen = Look::of(st);
    if (S_ISLNK(st.st_mode)) {
        level->kind = Kind::Link;
        struct stat target;
        if (m_followLinks) {
            level->looked = ::fstatat(dirFd, name, &target, 0) == 0;
            if (level->looked)
                level->seen = Look::of(target);
        }
    } else {
        // A directory that could not be opened (descriptors ran out) is
        // one, but nothing below it is reached.
        level->kind = S_ISDIR(st.st_mode) ? Kind::Directory : Kind::Other;
    }
}

void FsLevels::down(const QByteArray &name)
{
    Level child;
    child.name = name;
    const Level &parent = m_levels.last();
    // Below a Missing level everything is Missing. Below a link, a non-directory, or a directory
    // with no descriptor, everything is Blocked.
    if (parent.kind == Kind::Missing)
        child.kind = Kind::Missing;
    else if (parent.kind == Kind::Directory && parent.fd >= 0)
        lookAt(parent.fd, &child);
    else
        child.kind = Kind::Blocked;
    m_levels.append(child);
    if (child.fd >= 0) {
        // The new level is the deepest open one, so it goes at the back of the list. up() relies
        // on this when it pops from the back.
        m_openLevels.push_back(int(m_levels.size()) - 1);
        // For example, with heldLevels 8, a ninth open level below the top pushes index 9 and
        // closeSurplus closes index 1.
        closeSurplus();
    }
}

void FsLevels::up()
{
    if (m_levels.size() <= 1)
        return;
    Level below = m_levels.takeLast();
    if (below.fd >= 0)
        m_openLevels.pop_back();
    const Level &deepest = m_levels.last();
    if (deepest.opened && deepest.fd < 0)
        reopenDeepest(below);
    // below stays open until after reopenDeepest, because its descriptor is where ".." is opened
    // from.
    if (below.fd >= 0)
        ::close(below.fd);
}

void FsLevels::reopenDeepest(const Level &below)
{
    const int index = int(m_levels.size()) - 1;
    Level &level = m_levels[index];
    // From the level below: the folder it lies in must be the one met on
    // the way down, and the name must still lead from it to that level.
    if (below.fd >= 0) {
        // ".." is followed on purpose here. The two identity checks that follow decide whether the
        // result is accepted.
        const int fd = ::openat(below.fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat st;
        struct stat named;
        // Accepts the parent only if it has the dev/ino recorded on the way down and below's name
        // in it still has below's dev/ino. Otherwise the descriptor is closed and the slower path
        // runs.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_dev == level.dev && st.st_ino == level.ino
            && ::fstatat(fd, below.name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
            && named.st_dev == below.dev && named.st_ino == below.ino) {
            level.fd = fd;
            m_openLevels.push_back(index);
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
    // Else from the nearest open level above, name by name: each level is
    // what that lookup finds now.
    int from = index - 1;
    // Stops at index 0 even if the top has no descriptor. In that case, every rebuilt level comes
    // out Blocked.
    while (from > 0 && m_levels.at(from).fd < 0)
        --from;
    for (int i = from + 1; i <= index; ++i) {
        const Level &parent = m_levels.at(i - 1);
        Level found;
        found.name = m_levels.at(i).name;
        if (parent.kind == Kind::Missing)
            found.kind = Kind::Missing;
        else if (parent.kind == Kind::Directory && parent.fd >= 0)
            lookAt(parent.fd, &found);
        else
            found.kind = Kind::Blocked;
        if (m_levels.at(i).fd >= 0)
            ::close(m_levels.at(i).fd); // not held, but kept safe
        // Each rebuilt level replaces the old one whole, so its kind and identity are whatever the
        // fresh lookup found.
        m_levels[i] = found;
        if (found.fd >= 0)
            m_openLevels.push_back(i);
    }
    // The rebuild can open more than heldLevels levels, so the list is trimmed back again.
    closeSurplus();
}

void FsLevels::closeSurplus()
{
    // Closes the shallowest first, so the deepest heldLevels levels, the ones up() reaches next,
    // stay open.
    while (int(m_openLevels.size()) > heldLevels) {
        Level &held = m_levels[m_openLevels.front()];
        ::close(held.fd);
        held.fd = -1;
        m_openLevels.pop_front();
    }
}

bool FsLevels::look(Look *look) const
{
    const Level &level = m_levels.last();
    // When the level could not be looked at, *look is left untouched.
    if (level.looked)
        *look = level.seen;
    return level.looked;
}
