// test_client - a client program for the process tests. Its one argument
// says how it uses the library; it prints what it saw on standard output.
//   close       open, close, exit
//   exit        open, exit without closing
//   term        open, then die by SIGTERM without closing
//   cycles N    N times open and close
//   hold        open, then wait for a line on standard input and exit
//   background  as hold, with the viewer in the background (fb_open(0))
#include "framebuffer.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Children of this process, zombies included.
int count_children()
{
    int count = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return -1;
    while (dirent *e = readdir(proc)) {
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        FILE *f = std::fopen(path, "r");
        if (!f)
            continue;
        int pid = 0, ppid = 0;
        char state = 0;
        // The command name may hold blanks; the fields after it follow ')'.
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f)) {
            const char *close = std::strrchr(line, ')');
            if (close && std::sscanf(line, "%d", &pid) == 1 &&
                std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
                ++count;
        }
        std::fclose(f);
    }
    closedir(proc);
    return count;
}

void open_and_report(int foreground = 1)
{
    uint32_t rc = fb_open(foreground);
    std::printf("open=%u children=%d\n", rc, count_children());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const char *how = argv[1];
    if (std::strcmp(how, "cycles") == 0) {
        int n = argc > 2 ? std::atoi(argv[2]) : 1;
        for (int i = 0; i < n; ++i) {
            open_and_report();
            std::printf("close=%u\n", fb_close());
        }
        return 0;
    }
    open_and_report(std::strcmp(how, "background") == 0 ? 0 : 1);
    if (std::strcmp(how, "close") == 0) {
        std::printf("close=%u\n", fb_close());
    } else if (std::strcmp(how, "exit") == 0) {
        std::exit(0);
    } else if (std::strcmp(how, "term") == 0) {
        raise(SIGTERM);
    } else if (std::strcmp(how, "hold") == 0 || std::strcmp(how, "background") == 0) {
        std::getchar();
    }
    return 0;
}
