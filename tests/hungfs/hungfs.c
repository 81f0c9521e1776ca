/* A volume that stops answering, as a network share that hangs: the tests
 * of a look or an open that never comes back mount it.
 *
 *   tallowmere-hungfs MOUNTPOINT ANSWERED
 *
 * Its root holds one file, "report". The first ANSWERED lookups of that
 * name are answered; every later one never is, and writes the line
 * "parked" on standard output as it comes. Nothing is kept in the
 * kernel's caches, so every path walk that reaches the name asks again.
 * "ready" is written once it is mounted. It ends on SIGTERM, SIGINT or
 * SIGHUP, and when the process that started it dies: the lookups held up
 * then fail, and the volume is unmounted.
 */
#define FUSE_USE_VERSION 34
#include <fuse_lowlevel.h>

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

static const char content[] = "the hung volume's report\n";
static int toAnswer;
static int answered;

static void attributes(fuse_ino_t ino, struct stat *st)
{
    memset(st, 0, sizeof *st);
    st->st_ino = ino;
    if (ino == FUSE_ROOT_ID) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    } else {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = sizeof content - 1;
    }
}

static void lookup(fuse_req_t req, fuse_ino_t parent, const char *name)
{
    if (parent != FUSE_ROOT_ID || strcmp(name, "report") != 0) {
        fuse_reply_err(req, ENOENT);
        return;
    }
    if (answered >= toAnswer) {
        /* Never answered. */
        printf("parked\n");
        fflush(stdout);
        return;
    }
    ++answered;
    struct fuse_entry_param entry;
    memset(&entry, 0, sizeof entry);
    entry.ino = 2;
    attributes(entry.ino, &entry.attr);
    fuse_reply_entry(req, &entry);
}

static void getattr(fuse_req_t req, fuse_ino_t ino, struct fuse_file_info *fi)
{
    (void)fi;
    struct stat st;
    attributes(ino, &st);
    fuse_reply_attr(req, &st, 0);
}

static void readFile(fuse_req_t req, fuse_ino_t ino, size_t size, off_t off, struct fuse_file_info *fi)
{
    (void)ino;
    (void)fi;
    const size_t length = sizeof content - 1;
    if ((size_t)off >= length)
        fuse_reply_buf(req, NULL, 0);
    else
        fuse_reply_buf(req, content + off, size < length - (size_t)off ? size : length - (size_t)off);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MOUNTPOINT ANSWERED\n", argv[0]);
        return 2;
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1)
        return 1; /* its starter is gone already */
    toAnswer = atoi(argv[2]);
    static const struct fuse_lowlevel_ops ops = {
        .lookup = lookup,
        .getattr = getattr,
        .read = readFile,
    };
    char *args[] = {argv[0], "-o", "allow_other,fsname=tallowmere-hungfs", NULL};
    struct fuse_args fargs = FUSE_ARGS_INIT(3, args);
    struct fuse_session *session = fuse_session_new(&fargs, &ops, sizeof ops, NULL);
    if (!session)
        return 1;
    int status = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        if (fuse_session_mount(session, argv[1]) == 0) {
            printf("ready\n");
            fflush(stdout);
            status = fuse_session_loop(session) < 0 ? 1 : 0;
            fuse_session_unmount(session);
        }
        fuse_remove_signal_handlers(session);
    }
    fuse_session_destroy(session);
    return status;
}
