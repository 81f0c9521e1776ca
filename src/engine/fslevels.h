#ifndef FSLEVELS_H
#define FSLEVELS_H

// A path of folders below a held tree (fstree.h), walked one name at a
// time: each level is opened from the level above it (openat with
// O_NOFOLLOW | O_DIRECTORY, never through a link), so reaching a folder
// costs one lookup from its parent, not one of its whole path from the
// root. A deep chain of folders is thus walked down and back up in time in
// proportion to its levels.
//
// Only the few deepest levels stay open. Going back up opens a closed
// level again from the one below it (".."), and takes it only when it is
// the folder met on the way down and the name still leads from it to the
// level below (the check the tree's cache makes of a held folder); else
// the level is looked up again from the top, name by name, and is what
// that lookup finds.
//
// The walk only looks: every change is made through the tree's own calls,
// which check the whole path of what they change.

#include <QByteArray>
#include <QVector>

#include <deque>

#include <sys/stat.h>
#include <sys/types.h>

class FsTree;

class FsLevels
{
public:
    // What a level is, as a look at it without following a link tells
    // (FsTree::stat); Blocked: a level above it is not a directory that
    // could be opened (a link, a file, a folder without search
    // permission), so it cannot be reached.
    enum class Kind { Directory, Missing, Link, Other, Blocked };

    // followLinks: a level that is a link is looked at through it (its
    // target's time and mode, as stat() gives them); nothing below it is
    // reached either way.
    explicit FsLevels(bool followLinks);
    ~FsLevels();
    FsLevels(const FsLevels &) = delete;
    FsLevels &operator=(const FsLevels &) = delete;

    // Starts again at the folder rel of tree (its root when empty): the top
    // level, found as the tree finds it (FsTree::dirFd, FsTree::stat).
    void start(FsTree *tree, const QByteArray &rel);
    // One level down: the entry name of the deepest level.
    void down(const QByteArray &name);
    // One level up; the top level stays.
    void up();
    // The levels below the top.
    int depth() const { return int(m_levels.size()) - 1; }

    // What a look at a level told of what it is (its target, for a link
    // looked at through it).
    struct Look
    {
        mode_t mode = 0;
        uid_t uid = 0;
        struct timespec mtime = {0, 0};
        static Look of(const struct stat &st) { return Look{st.st_mode, st.st_uid, st.st_mtim}; }
    };

    // The deepest level.
    Kind kind() const { return m_levels.last().kind; }
    // What the deepest level is; false when it could not be looked at.
    bool look(Look *look) const;

    // How many levels stay open below the top, at most.
    static constexpr int heldLevels = 8;

private:
    struct Level
    {
        QByteArray name;
        int fd = -1; // held, or -1 (closed, or nothing to open)
        Kind kind = Kind::Blocked;
        bool opened = false; // a directory that could be opened
        bool looked = false;
        dev_t dev = 0; // of the entry itself
        ino_t ino = 0;
        Look seen;
    };
    // Finds and looks at level's name in the open directory dirFd.
    void lookAt(int dirFd, Level *level);
    // Opens the deepest level again when it was closed.
    void reopenDeepest(const Level &below);
    // Closes the shallowest open levels beyond heldLevels.
    void closeSurplus();
    void closeAll();

    FsTree *m_tree = nullptr;
    bool m_followLinks;
    QVector<Level> m_levels;
    // The levels below the top that hold a descriptor, shallowest first.
    std::deque<int> m_openLevels;
};

#endif
