#ifndef VOLUMETRAITS_H
#define VOLUMETRAITS_H

// What the volume of a job's tree keeps: modes, the case of names, the
// rename flags and hard links. A job learns it once for each tree, when it
// opens its roots, and hands it to the steps that act on it.

#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

struct VolumeTraits
{
    // A mode set is the mode read back (not so on FAT, exFAT, or NTFS
    // mounted without permissions, where every entry shows one fixed mode).
    bool keepsModes = true;
    // Names that differ only in case are two names (not so on FAT, exFAT,
    // or NTFS mounted with ignore_case, which may list names in another
    // case than they were given).
    bool keepsCase = true;
    // renameat2 takes RENAME_NOREPLACE, and RENAME_EXCHANGE.
    bool renameNoReplace = true;
    bool renameExchange = true;
    // A file may be given a second name (linkat).
    bool hardLinks = true;
    // A file keeps its inode number while it exists. Not so through FUSE
    // where the driver numbers each file as it is looked up (exFAT through
    // exfat-fuse, FAT through fusefat): once the kernel forgets the file
    // (memory pressure), it gets another number. There the kind, size and
    // times tell whether an entry is still the one seen, never its number.
    bool stableInodes = true;
    // Learnt by trying on names of the job's own, not only by looking.
    bool tried = false;
    // Looking settled the modes and the case: the volume is of a kind
    // whose answers are known, or what its entries show left no doubt.
    // Looking cannot tell the rename flags and hard links of a volume
    // through FUSE: it takes it to have neither.
    bool settled = true;
};

namespace VolumeProbe {

// By looking only, for a test run and for a tree the job never writes
// into: the kind of volume (statfs), the modes that the root and the
// entries right below it show (a volume that keeps no modes shows one and
// the same mode for folders and files alike), and one of those names
// looked up in another case. Writes nothing.
VolumeTraits look(int rootFd);

// By trying, for a tree the job writes into where looking leaves doubt
// (trying changes the root's change time, so it is not done where a look
// suffices: a second run over trees that have not changed changes nothing
// at all): a file of the engine's own
// hidden form (FsName::isLeftover, so a run killed meanwhile leaves
// nothing that is taken for user data) is made in the root through the
// held descriptor, given two modes, looked up in another case, renamed
// with each flag and given a second name; every name made is removed and
// the root's modification time given back. Where the root takes no new
// name (read only, another's), what look() says.
VolumeTraits trial(int rootFd);

// Whether two names on disk are one name on a volume without case.
bool sameWithoutCase(QByteArrayView a, QByteArrayView b);
// The form of a name under which names that differ only in case meet.
QString folded(QByteArrayView name);
QString folded(const QString &name);

// The mode a new file (or folder) gets: 0666 (0777) less the umask. A
// copy or folder made from a volume that keeps no modes gets it, never
// the fixed mode such a volume shows.
mode_t newMode(bool directory);

} // namespace VolumeProbe

#endif
