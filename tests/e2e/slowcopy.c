/* Preloaded into the program by the end-to-end cases that need a run to
 * last: each copy_file_range call waits SLOWCOPY_MS milliseconds (read once)
 * before it is passed on, so that a run of a few hundred small files is
 * still copying when the case acts on it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

ssize_t copy_file_range(int in, off_t *inOffset, int out, off_t *outOffset, size_t length,
                        unsigned int flags)
{
    static long delay = -1;
    if (delay < 0) {
        const char *text = getenv("SLOWCOPY_MS");
        delay = text ? atol(text) : 0;
    }
    if (delay > 0) {
        struct timespec wait = {delay / 1000, (delay % 1000) * 1000000L};
        while (nanosleep(&wait, &wait) != 0) {
        }
    }
    ssize_t (*real)(int, off_t *, int, off_t *, size_t, unsigned int) =
        (ssize_t(*)(int, off_t *, int, off_t *, size_t, unsigned int))dlsym(RTLD_NEXT, "copy_file_range");
    return real(in, inOffset, out, outOffset, length, flags);
}
