/* Failures that real disks and tight limits cause, made on request for the
 * tests that link this library (it comes before the C library, so its
 * functions stand in for the system's; each one passes the call on while no
 * failure is asked for).
 *
 *   faultshim_failListing(suffix, entries): the listing of a directory whose
 *       path ends with suffix fails (errno EIO) after that many entries.
 *   faultshim_failThreads(count): the next count thread creations fail with
 *       EAGAIN (-1: every one).
 *   faultshim_failTmpfileClose(on): closing a file opened with O_TMPFILE
 *       fails with EIO (after closing it), as on a file system that
 *       reports a failed write only then.
 *   faultshim_beforeUnlink(name, path): just before the file named name is
 *       unlinked or renamed to another name, one byte is appended to path
 *       (a write that comes between a look at a file and its removal).
 *   faultshim_beforeRename(name, path): just before a file is renamed onto
 *       name (or exchanged with it), one byte is appended to path when path
 *       is not empty (a write that comes between a look at a file and its
 *       replacement); the name it came from is kept for
 *       faultshim_renamedFrom().
 *   faultshim_renamedFrom(): the name the last file renamed onto the
 *       watched name bore before ("" when none was).
 *   faultshim_failNamingOnto(name, after): once after renames or links
 *       onto name have passed, every later one fails with ENOSPC (a full
 *       folder, a failing volume: nothing can take that name again).
 *   faultshim_failChmod(name, mode): a chmod of the entry named name to
 *       exactly mode fails with EIO.
 *   faultshim_onRead(suffix, delayMs, grow, times): each of the next times
 *       reads (read, pread, copy_file_range) from a file whose path ends
 *       with suffix first sleeps delayMs and appends grow bytes to the file
 *       (a slow volume, a file written while it is read).
 *   faultshim_readBytes(), faultshim_readCalls(): the bytes those reads
 *       delivered and how many there were, since faultshim_onRead().
 *   faultshim_threadsMade(), faultshim_userLookups(): the threads made and
 *       the users looked up in the user database (getpwuid_r) since the
 *       last reset.
 *   faultshim_failCall(call, error): every later call of call fails with
 *       error, as on a volume that lacks it (exFAT or FAT through FUSE):
 *       "renameat2 flags" (a renameat2 with a flag; a taken name is still
 *       refused with EEXIST, as the kernel does), "linkat" (a taken name
 *       still EEXIST), "O_TMPFILE" (an open of an unnamed file), "fchmod",
 *       "fchown".
 *   faultshim_afterExclusiveCreate(name, path): just after a file named
 *       name is made exclusively (O_CREAT | O_EXCL), one byte is appended
 *       to path (another program writing into a name just claimed).
 *   faultshim_countCalls(suffix): from now on counts the looks at entries
 *       (fstatat, faccessat) on every thread, and the writes to files whose
 *       path ends with suffix (a run's log); faultshim_counted("looks") and
 *       faultshim_counted("writes") give the counts so far.
 *   faultshim_reset(): no failure any more, the counts back to 0, and
 *       nothing counted.
 *
 * The environment variable FAULTSHIM_THREADS=fail, read once, makes every
 * thread creation fail in a program started with this library preloaded.
 *
 * The environment variables FAULTSHIM_HOLD_UNDER (a folder),
 * FAULTSHIM_HOLD_FILE (a file) and FAULTSHIM_HOLD_AFTER (a count), read
 * once, hold a run still without a tree big enough to last: once that many
 * files have taken their names (linkat, renameat2) below the folder, every
 * later one waits, just before it takes its name, for as long as the file
 * exists.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <pwd.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
static char listingSuffix[4096];
static int listingEntries = -1;
static DIR *watchedDir;
static int watchedCount;
static int threadFailures;
static int envChecked;
static int tmpfileCloseFails;
static int tmpfileFds[1024];
static char unlinkName[256];
static char unlinkAppendTo[4096];
static char renameName[256];
static char renameAppendTo[4096];
static char renamedFrom[256];
static char namingName[256];
static int namingAfter;
static char chmodName[256];
static mode_t chmodMode;
static char readSuffix[4096];
static int readDelayMs;
static int readGrow;
static int readTimes;
static long long readBytes;
static int readCalls;
static int threadsMade;
static int userLookups;
static int renameFlagsError;
static int linkError;
static int tmpfileError;
static int fchmodError;
static int fchownError;
static char createdName[256];
static char createdAppendTo[4096];

static int counting;
static long long lookCount;
static long long writeCount;
static char writeSuffix[4096];

static void holdIfAsked(int dir);

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

void faultshim_reset(void)
{
    pthread_mutex_lock(&lock);
    listingSuffix[0] = 0;
    listingEntries = -1;
    watchedDir = NULL;
    threadFailures = 0;
    tmpfileCloseFails = 0;
    memset(tmpfileFds, 0, sizeof tmpfileFds);
    unlinkName[0] = 0;
    unlinkAppendTo[0] = 0;
    renameName[0] = 0;
    renameAppendTo[0] = 0;
    renamedFrom[0] = 0;
    namingName[0] = 0;
    chmodName[0] = 0;
    readSuffix[0] = 0;
    readTimes = 0;
    threadsMade = 0;
    userLookups = 0;
    renameFlagsError = 0;
    linkError = 0;
    tmpfileError = 0;
    fchmodError = 0;
    fchownError = 0;
    createdName[0] = 0;
    createdAppendTo[0] = 0;
    writeSuffix[0] = 0;
    __atomic_store_n(&counting, 0, __ATOMIC_SEQ_CST);
    pthread_mutex_unlock(&lock);
}

int faultshim_threadsMade(void)
{
    pthread_mutex_lock(&lock);
    const int made = threadsMade;
    pthread_mutex_unlock(&lock);
    return made;
}

int faultshim_userLookups(void)
{
    pthread_mutex_lock(&lock);
    const int lookups = userLookups;
    pthread_mutex_unlock(&lock);
    return lookups;
}

int getpwuid_r(uid_t uid, struct passwd *pwd, char *buffer, size_t size, struct passwd **result)
{
    pthread_mutex_lock(&lock);
    ++userLookups;
    pthread_mutex_unlock(&lock);
    return REAL(getpwuid_r)(uid, pwd, buffer, size, result);
}

void faultshim_afterExclusiveCreate(const char *name, const char *path)
{
    pthread_mutex_lock(&lock);
    snprintf(createdName, sizeof createdName, "%s", name);
    snprintf(createdAppendTo, sizeof createdAppendTo, "%s", path);
    pthread_mutex_unlock(&lock);
}

void faultshim_failCall(const char *call, int error)
{
    pthread_mutex_lock(&lock);
    if (strcmp(call, "renameat2 flags") == 0)
        renameFlagsError = error;
    else if (strcmp(call, "linkat") == 0)
        linkError = error;
    else if (strcmp(call, "O_TMPFILE") == 0)
        tmpfileError = error;
    else if (strcmp(call, "fchmod") == 0)
        fchmodError = error;
    else if (strcmp(call, "fchown") == 0)
        fchownError = error;
    pthread_mutex_unlock(&lock);
}

static int failing(const int *error)
{
    pthread_mutex_lock(&lock);
    const int e = *error;
    pthread_mutex_unlock(&lock);
    return e;
}

void faultshim_failListing(const char *suffix, int entries)
{
    pthread_mutex_lock(&lock);
    snprintf(listingSuffix, sizeof listingSuffix, "%s", suffix);
    listingEntries = entries;
    watchedDir = NULL;
    pthread_mutex_unlock(&lock);
}

void faultshim_failThreads(int count)
{
    pthread_mutex_lock(&lock);
    threadFailures = count;
    pthread_mutex_unlock(&lock);
}

void faultshim_failTmpfileClose(int on)
{
    pthread_mutex_lock(&lock);
    tmpfileCloseFails = on;
    pthread_mutex_unlock(&lock);
}

void faultshim_beforeUnlink(const char *name, const char *path)
{
    pthread_mutex_lock(&lock);
    snprintf(unlinkName, sizeof unlinkName, "%s", name);
    snprintf(unlinkAppendTo, sizeof unlinkAppendTo, "%s", path);
    pthread_mutex_unlock(&lock);
}

/* ---- Listings ---------------------------------------------------------- */

static void watch(DIR *dir)
{
    if (!dir || listingEntries < 0)
        return;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd(dir));
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    const size_t len = strlen(listingSuffix);
    if ((size_t)n >= len && strcmp(path + n - len, listingSuffix) == 0) {
        watchedDir = dir;
        watchedCount = 0;
    }
}

DIR *fdopendir(int fd)
{
    DIR *dir = REAL(fdopendir)(fd);
    pthread_mutex_lock(&lock);
    watch(dir);
    pthread_mutex_unlock(&lock);
    return dir;
}

DIR *opendir(const char *name)
{
    DIR *dir = REAL(opendir)(name);
    pthread_mutex_lock(&lock);
    watch(dir);
    pthread_mutex_unlock(&lock);
    return dir;
}

static int listingFails(DIR *dir)
{
    int fail = 0;
    pthread_mutex_lock(&lock);
    if (dir == watchedDir && listingEntries >= 0)
        fail = watchedCount++ >= listingEntries;
    pthread_mutex_unlock(&lock);
    return fail;
}

struct dirent *readdir(DIR *dir)
{
    if (listingFails(dir)) {
        errno = EIO;
        return NULL;
    }
    return REAL(readdir)(dir);
}

struct dirent64 *readdir64(DIR *dir)
{
    if (listingFails(dir)) {
        errno = EIO;
        return NULL;
    }
    return REAL(readdir64)(dir);
}

int closedir(DIR *dir)
{
    pthread_mutex_lock(&lock);
    if (dir == watchedDir)
        watchedDir = NULL;
    pthread_mutex_unlock(&lock);
    return REAL(closedir)(dir);
}

/* ---- Threads ----------------------------------------------------------- */

int pthread_create(pthread_t *thread, const pthread_attr_t *attr, void *(*start)(void *), void *arg)
{
    int fail = 0;
    pthread_mutex_lock(&lock);
    if (!envChecked) {
        envChecked = 1;
        const char *e = getenv("FAULTSHIM_THREADS");
        if (e && strcmp(e, "fail") == 0)
            threadFailures = -1;
    }
    if (threadFailures != 0) {
        fail = 1;
        if (threadFailures > 0)
            --threadFailures;
    } else {
        ++threadsMade;
    }
    pthread_mutex_unlock(&lock);
    if (fail)
        return EAGAIN;
    return REAL(pthread_create)(thread, attr, start, arg);
}

/* ---- Closing unnamed files --------------------------------------------- */

static void appendOneByte(const char *path);

static void noteOpened(int fd, int flags, const char *path)
{
    if (fd >= 0 && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
        char appendTo[4096] = "";
        pthread_mutex_lock(&lock);
        if (createdName[0] && strcmp(path, createdName) == 0) {
            snprintf(appendTo, sizeof appendTo, "%s", createdAppendTo);
            createdName[0] = 0;
        }
        pthread_mutex_unlock(&lock);
        if (appendTo[0])
            appendOneByte(appendTo);
    }
    if (fd < 0 || fd >= 1024 || (flags & O_TMPFILE) != O_TMPFILE)
        return;
    pthread_mutex_lock(&lock);
    if (tmpfileCloseFails)
        tmpfileFds[fd] = 1;
    pthread_mutex_unlock(&lock);
}

int openat(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && failing(&tmpfileError)) {
        errno = failing(&tmpfileError);
        return -1;
    }
    const int fd = REAL(openat)(dir, path, flags, mode);
    noteOpened(fd, flags, path);
    return fd;
}

int openat64(int dir, const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if ((flags & O_TMPFILE) == O_TMPFILE && failing(&tmpfileError)) {
        errno = failing(&tmpfileError);
        return -1;
    }
    const int fd = REAL(openat64)(dir, path, flags, mode);
    noteOpened(fd, flags, path);
    return fd;
}

int close(int fd)
{
    int fail = 0;
    if (fd >= 0 && fd < 1024) {
        pthread_mutex_lock(&lock);
        fail = tmpfileFds[fd];
        tmpfileFds[fd] = 0;
        pthread_mutex_unlock(&lock);
    }
    const int result = REAL(close)(fd);
    if (fail) {
        errno = EIO;
        return -1;
    }
    return result;
}

/* ---- Removals ---------------------------------------------------------- */

static void beforeNameGoes(const char *name)
{
    char appendTo[4096] = "";
    pthread_mutex_lock(&lock);
    if (unlinkName[0] && strcmp(name, unlinkName) == 0) {
        snprintf(appendTo, sizeof appendTo, "%s", unlinkAppendTo);
        unlinkName[0] = 0;
    }
    pthread_mutex_unlock(&lock);
    if (appendTo[0]) {
        const int fd = REAL(openat)(AT_FDCWD, appendTo, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
        if (fd >= 0) {
            (void)!write(fd, "+", 1);
            REAL(close)(fd);
        }
    }
}

int unlinkat(int dir, const char *name, int flags)
{
    beforeNameGoes(name);
    return REAL(unlinkat)(dir, name, flags);
}

static void appendOneByte(const char *path)
{
    const int fd = REAL(openat)(AT_FDCWD, path, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
    if (fd >= 0) {
        (void)!write(fd, "+", 1);
        REAL(close)(fd);
    }
}

/* ---- Renames ----------------------------------------------------------- */

void faultshim_beforeRename(const char *name, const char *path)
{
    pthread_mutex_lock(&lock);
    snprintf(renameName, sizeof renameName, "%s", name);
    snprintf(renameAppendTo, sizeof renameAppendTo, "%s", path);
    renamedFrom[0] = 0;
    pthread_mutex_unlock(&lock);
}

const char *faultshim_renamedFrom(void)
{
    return renamedFrom;
}

static void beforeRename(const char *from, const char *to)
{
    char appendTo[4096] = "";
    pthread_mutex_lock(&lock);
    if (renameName[0] && strcmp(to, renameName) == 0) {
        snprintf(renamedFrom, sizeof renamedFrom, "%s", from);
        snprintf(appendTo, sizeof appendTo, "%s", renameAppendTo);
        renameAppendTo[0] = 0; /* one write */
    }
    pthread_mutex_unlock(&lock);
    if (appendTo[0]) {
        const int fd = REAL(openat)(AT_FDCWD, appendTo, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
        if (fd >= 0) {
            (void)!write(fd, "+", 1);
            REAL(close)(fd);
        }
    }
}

void faultshim_failNamingOnto(const char *name, int after)
{
    pthread_mutex_lock(&lock);
    snprintf(namingName, sizeof namingName, "%s", name);
    namingAfter = after;
    pthread_mutex_unlock(&lock);
}

/* Whether a rename or link onto to must fail. */
static int namingFails(const char *to)
{
    int fail = 0;
    pthread_mutex_lock(&lock);
    if (namingName[0] && strcmp(to, namingName) == 0) {
        if (namingAfter > 0)
            --namingAfter;
        else
            fail = 1;
    }
    pthread_mutex_unlock(&lock);
    return fail;
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    beforeNameGoes(from);
    beforeRename(from, to);
    if (namingFails(to)) {
        errno = ENOSPC;
        return -1;
    }
    return REAL(renameat)(fromDir, from, toDir, to);
}

static int taken(int dir, const char *name)
{
    struct stat st;
    return fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    holdIfAsked(toDir);
    if (flags && failing(&renameFlagsError)) {
        errno = (flags & RENAME_NOREPLACE) && taken(toDir, to) ? EEXIST : failing(&renameFlagsError);
        return -1;
    }
    beforeNameGoes(from);
    beforeRename(from, to);
    if (namingFails(to)) {
        errno = ENOSPC;
        return -1;
    }
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

/* ---- A run held still --------------------------------------------------- */

static int holdRead;
static char holdUnder[4096];
static char holdFile[4096];
static long holdAfter;
static long holdNamed;

/* Waits while the hold file exists, when dir lies below the held folder and
 * the files named there so far are past the count. */
static void holdIfAsked(int dir)
{
    int wait = 0;
    pthread_mutex_lock(&lock);
    if (!holdRead) {
        holdRead = 1;
        const char *under = getenv("FAULTSHIM_HOLD_UNDER");
        const char *file = getenv("FAULTSHIM_HOLD_FILE");
        const char *after = getenv("FAULTSHIM_HOLD_AFTER");
        if (under && file) {
            snprintf(holdUnder, sizeof holdUnder, "%s", under);
            snprintf(holdFile, sizeof holdFile, "%s", file);
            holdAfter = after ? atol(after) : 0;
        }
    }
    pthread_mutex_unlock(&lock);
    if (!holdUnder[0] || dir < 0)
        return;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    const size_t len = strlen(holdUnder);
    if (strncmp(path, holdUnder, len) != 0 || (path[len] != 0 && path[len] != '/'))
        return;
    pthread_mutex_lock(&lock);
    wait = ++holdNamed > holdAfter;
    pthread_mutex_unlock(&lock);
    struct stat st;
    const struct timespec step = {0, 20 * 1000 * 1000};
    while (wait && stat(holdFile, &st) == 0)
        nanosleep(&step, NULL);
}

/* ---- Volumes without links or modes ------------------------------------ */

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    holdIfAsked(toDir);
    if (failing(&linkError)) {
        errno = taken(toDir, to) ? EEXIST : failing(&linkError);
        return -1;
    }
    if (namingFails(to)) {
        errno = ENOSPC;
        return -1;
    }
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

/* ---- Modes ------------------------------------------------------------- */

void faultshim_failChmod(const char *name, mode_t mode)
{
    pthread_mutex_lock(&lock);
    snprintf(chmodName, sizeof chmodName, "%s", name);
    chmodMode = mode;
    pthread_mutex_unlock(&lock);
}

int fchmodat(int dir, const char *name, mode_t mode, int flags)
{
    int fail = 0;
    const char *base = strrchr(name, '/');
    base = base ? base + 1 : name;
    pthread_mutex_lock(&lock);
    fail = chmodName[0] && strcmp(base, chmodName) == 0 && (mode & 07777) == chmodMode;
    pthread_mutex_unlock(&lock);
    if (fail) {
        errno = EIO;
        return -1;
    }
    return REAL(fchmodat)(dir, name, mode, flags);
}

/* ---- Reads ------------------------------------------------------------- */

void faultshim_onRead(const char *suffix, int delayMs, int grow, int times)
{
    pthread_mutex_lock(&lock);
    snprintf(readSuffix, sizeof readSuffix, "%s", suffix);
    readDelayMs = delayMs;
    readGrow = grow;
    readTimes = times;
    readBytes = 0;
    readCalls = 0;
    pthread_mutex_unlock(&lock);
}

long long faultshim_readBytes(void)
{
    pthread_mutex_lock(&lock);
    const long long bytes = readBytes;
    pthread_mutex_unlock(&lock);
    return bytes;
}

int faultshim_readCalls(void)
{
    pthread_mutex_lock(&lock);
    const int calls = readCalls;
    pthread_mutex_unlock(&lock);
    return calls;
}

/* Whether fd reads the watched file: it is then slowed down and grown. */
static int beforeRead(int fd)
{
    pthread_mutex_lock(&lock);
    int watched = readSuffix[0] && readTimes > 0;
    int delayMs = readDelayMs;
    int grow = readGrow;
    pthread_mutex_unlock(&lock);
    if (!watched)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = 0;
    pthread_mutex_lock(&lock);
    const size_t len = strlen(readSuffix);
    watched = (size_t)n >= len && strcmp(path + n - len, readSuffix) == 0 && readTimes > 0;
    if (watched)
        --readTimes;
    pthread_mutex_unlock(&lock);
    if (!watched)
        return 0;
    if (delayMs > 0) {
        struct timespec t = {delayMs / 1000, (long)(delayMs % 1000) * 1000000L};
        while (nanosleep(&t, &t) != 0 && errno == EINTR) {
        }
    }
    if (grow > 0) {
        const int out = REAL(openat)(AT_FDCWD, path, O_WRONLY | O_APPEND | O_CLOEXEC, 0);
        if (out >= 0) {
            static const char block[65536];
            for (int left = grow; left > 0;) {
                const ssize_t w = write(out, block, left < (int)sizeof block ? (size_t)left : sizeof block);
                if (w <= 0)
                    break;
                left -= (int)w;
            }
            REAL(close)(out);
        }
    }
    return 1;
}

static void afterRead(int watched, ssize_t n)
{
    if (!watched)
        return;
    pthread_mutex_lock(&lock);
    ++readCalls;
    if (n > 0)
        readBytes += n;
    pthread_mutex_unlock(&lock);
}

ssize_t copy_file_range(int in, loff_t *inOffset, int out, loff_t *outOffset, size_t length, unsigned int flags)
{
    const int watched = beforeRead(in);
    const ssize_t n = REAL(copy_file_range)(in, inOffset, out, outOffset, length, flags);
    afterRead(watched, n);
    return n;
}

ssize_t pread(int fd, void *buffer, size_t count, off_t offset)
{
    const int watched = beforeRead(fd);
    const ssize_t n = REAL(pread)(fd, buffer, count, offset);
    afterRead(watched, n);
    return n;
}

ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset)
{
    const int watched = beforeRead(fd);
    const ssize_t n = REAL(pread64)(fd, buffer, count, offset);
    afterRead(watched, n);
    return n;
}

ssize_t read(int fd, void *buffer, size_t count)
{
    const int watched = beforeRead(fd);
    const ssize_t n = REAL(read)(fd, buffer, count);
    afterRead(watched, n);
    return n;
}

/* ---- Volumes without modes --------------------------------------------- */

int fchmod(int fd, mode_t mode)
{
    if (failing(&fchmodError)) {
        errno = failing(&fchmodError);
        return -1;
    }
    return REAL(fchmod)(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    if (failing(&fchownError)) {
        errno = failing(&fchownError);
        return -1;
    }
    return REAL(fchown)(fd, owner, group);
}

/* ---- Counted calls ---- */

void faultshim_countCalls(const char *suffix)
{
    pthread_mutex_lock(&lock);
    snprintf(writeSuffix, sizeof writeSuffix, "%s", suffix);
    __atomic_store_n(&lookCount, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&writeCount, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&counting, 1, __ATOMIC_SEQ_CST);
    pthread_mutex_unlock(&lock);
}

long long faultshim_counted(const char *what)
{
    if (strcmp(what, "looks") == 0)
        return __atomic_load_n(&lookCount, __ATOMIC_SEQ_CST);
    if (strcmp(what, "writes") == 0)
        return __atomic_load_n(&writeCount, __ATOMIC_SEQ_CST);
    return -1;
}

static void countLook(void)
{
    if (__atomic_load_n(&counting, __ATOMIC_RELAXED))
        __atomic_fetch_add(&lookCount, 1, __ATOMIC_RELAXED);
}

int fstatat(int dir, const char *path, struct stat *st, int flags)
{
    countLook();
    return REAL(fstatat)(dir, path, st, flags);
}

int fstatat64(int dir, const char *path, struct stat64 *st, int flags)
{
    countLook();
    return REAL(fstatat64)(dir, path, st, flags);
}

int faccessat(int dir, const char *path, int mode, int flags)
{
    countLook();
    return REAL(faccessat)(dir, path, mode, flags);
}

ssize_t write(int fd, const void *buffer, size_t count)
{
    if (__atomic_load_n(&counting, __ATOMIC_RELAXED)) {
        char link[64];
        char target[4096];
        snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t n = readlink(link, target, sizeof target - 1);
        if (n > 0) {
            target[n] = 0;
            /* Set before counting began: read without the lock, which a
             * write of the shim's own may be made under. */
            const size_t suffixLength = strlen(writeSuffix);
            const int matches = suffixLength > 0 && (size_t)n >= suffixLength
                                && strcmp(target + n - suffixLength, writeSuffix) == 0;
            if (matches)
                __atomic_fetch_add(&writeCount, 1, __ATOMIC_RELAXED);
        }
    }
    return REAL(write)(fd, buffer, count);
}
