#ifndef FSCOPY_H
#define FSCOPY_H

// The copy of one file through the held trees (fstree.h): written unnamed
// or under a hidden name, and named only when complete.

#include "fstree.h"

#include <functional>

class LinkAccess;

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>

namespace FsCopy {

enum class Result { Done, Failed, Stopped };

// What a copy came to, with the error that failed it (0 when none is
// known): carried with the result, never read from errno afterwards, where
// a later call may have left another one (an old EMFILE would make the
// rest of a job copy on one thread).
struct Outcome
{
    Result result = Result::Failed;
    int error = 0;
    // A replacement that found the user's file changed and could put it
    // back under its name in no way: the name it is kept under in the
    // destination directory (keepAside), for a line to name it.
    QByteArray kept;
    // A copy done whose volume refused its mode or its group: it keeps
    // its bytes under its name, for its owner alone where the group could
    // not be set, and its permissions are an error of their own.
    bool permissionsRefused = false;
};

// Copies the regular file at fromRel (a link followed) to toRel, in chunks,
// asking stopped() between them and once more just before the copy takes
// its name. Only the source's data is copied: its
// holes stay holes in the copy (a sparse file takes no more room than it
// did). The copy is written as an unnamed file
// (O_TMPFILE) in the destination directory, or under a hidden name where
// the file system has no unnamed files; it gets its mode (madeMode), its
// group (groupFor), the source's ACLs and none it inherited (fsacl.h; no
// group or other bits for a source with an extended ACL where the copy's
// file system keeps none) and the source's modification time through its
// descriptor and takes its name only when complete. A volume that refuses
// the mode or the group still takes the copy (Outcome::permissionsRefused).
// Without replace an existing name makes it fail (atomically, or through a
// claim of the name where the file system cannot refuse a taken name in a
// rename: fsrename.h);
// with replace the old file is replaced in one step, never when it is a
// directory. A failed or stopped copy leaves nothing behind and the
// destination as it was; the outcome's error then tells why when the
// source or the copy could not be opened. source, when given, receives the stamp of the
// source as it was opened, before its bytes were read. mode: the permission
// bits the copy gets, -1 for those madeMode keeps of the source's. expected, for a replacement:
// the destination as it was explored; one that changed since (written to,
// replaced, another kind) is left as it is and the copy fails.
// The copy takes a name only once every write and a close of the new file
// have succeeded (a file system may report a failed write only then).
// A copy reads at most the size its source had when it was opened, and the
// source is looked at again through its descriptor once its bytes are
// written: one written to, grown or cut meanwhile (another size,
// modification or change time) makes the copy fail (error ESTALE), never
// take a name: its bytes may be of no moment the file ever had.
Outcome copyFile(FsTree &from, const QByteArray &fromRel, FsTree &to, const QByteArray &toRel,
                 bool replace, const std::function<bool()> &stopped, FsStamp *source = nullptr,
                int mode = -1);

// The same between two directories given by descriptor: fromName of
// fromDir to toName of toDir. knownRegular: the source was seen to be a
// regular file (not a link) and is opened at once, never through a link.
// inPlace, when given, is asked just before the copy takes its name: false
// (its directory was moved away, or something else stands at its name)
// fails the copy. writable, when given, is called with true just before a
// name is added to or taken from toDir (the new file made, the copy named,
// a hidden copy removed) and with false just after: a read-only directory
// is opened only around these, never while the bytes are written. The two
// directory descriptors must stay open for the whole call.
// A replacement exchanges the two names and looks at the file exchanged
// out: one changed since expected was seen goes back under its name.
// links: the job's way through its links (fsaccess.h), which the source,
// when it is a link, is opened by (stopped asked while that open is under
// way); null for a way made for this copy alone, whose open is waited for.
Outcome copyAt(int fromDir, const char *fromName, int toDir, const char *toName, bool replace,
               const std::function<bool()> &stopped, int mode, bool knownRegular,
               FsStamp *source = nullptr, const FsSeen *expected = nullptr,
               const std::function<bool()> &inPlace = {},
               const std::function<void(bool)> &writable = {}, LinkAccess *links = nullptr);

// The mode of every file and folder a job makes (copies, new folders, the
// folders of an archive, the permission step), from the mode of what it
// stands for (its type bits included): the nine permission bits, and for a
// folder its sticky bit too, so that a shared folder stays one in which
// nobody removes or replaces another's files. Never setuid nor setgid: no
// copy is given them.
mode_t madeMode(mode_t mode);

// The group a copy takes before it takes its name, or -1 to keep the one
// it has (made): a copy whose group is not its source's, with a mode that
// grants its group anything, takes the source's group when root runs the
// job, else the running user's. A copy never gives a group access that its
// source did not give it (a folder of Where whose group, or setgid bit, is
// another user's choice).
gid_t groupFor(const struct stat &source, gid_t made, mode_t mode);

// Puts the file open as fd, whose last name was just removed, back under
// name in dir (never over a taken name): linked again when it still has
// another name, else as a new file with its bytes, mode, owner and
// modification time, written unnamed or, where the file system has no
// unnamed files, under a kept name (FsName::keptName: never the hidden
// form of a copy, which runs remove), then renamed. False when it could not
// be put back; keptAs then receives the kept name it stands under when its
// bytes were whole but its own name refused them (empty when none).
bool putBack(int fd, int dir, const char *name, QByteArray *keptAs = nullptr);

// Renames from to to in dir, never over a taken name: in one step where
// the file system can, else by a hard link, else (a FUSE volume with
// neither) over a claim of the name (fsrename.h).
bool renameFree(int dir, const char *from, const char *to);

// Renames from in dir to a kept name made of name (FsName::keptName),
// which no run removes; kept, when given, receives it. False when no such
// name could be taken.
bool keepAside(int dir, const char *from, const char *name, QByteArray *kept);

// Bytes copied between two stop tests.
qint64 chunkSize();
// Tests only: the bytes copied between two stop tests of every later copy;
// 0 for the program's own.
void setChunkSize(qint64 bytes);

// Tests only: false makes every copy take the hidden-name way, and every
// putting back the marked-name way, as on a file system without unnamed
// files.
void setUnnamedFilesAllowed(bool allowed);

} // namespace FsCopy

#endif
