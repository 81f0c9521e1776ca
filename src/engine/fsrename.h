#ifndef FSRENAME_H
#define FSRENAME_H

// Giving a file a name that must be free, on every volume that can hold
// the name: in one step where the file system can refuse a taken name
// itself, else by claiming the name first.

namespace FsRename {

// How the name may be given besides a rename that refuses a taken name.
enum class Way {
    RenameOnly,   // a rename; a file without that flag gets the name claimed
    LinkOrRename  // also a hard link, then the old name removed
};

// Renames from (in fromDir) to to (in toDir), never over a name that is
// taken. With RENAME_NOREPLACE where the file system has it; else (FUSE
// volumes such as exFAT and FAT sticks and most shares) with a hard link
// when way allows and the file system has them; else the name is claimed:
// an empty file is made under it exclusively (O_CREAT | O_EXCL, never
// through a link), dated at the epoch, and the file is renamed over it
// only while the name still holds that very file (its inode and volume,
// looked at through toDir while it is held open) and it is still empty.
// A name found taken, or the claim found gone or written to, is left as it
// is. Returns 0, or the error: EEXIST for a taken name.
int withoutReplacing(int fromDir, const char *from, int toDir, const char *to, Way way);

// Whether error says that the file system lacks a call or one of its
// flags (FUSE answers EINVAL for rename flags, EPERM for hard links it does
// not have, ENOSYS for modes) rather than that the call failed.
bool unsupported(int error);

} // namespace FsRename

#endif
