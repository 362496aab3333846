// snapshots.cpp - the headless viewer.
#include "snapshots.h"

#include "png_file.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

constexpr long kTickNs = 16'666'667; // about one displayed frame

bool write_or_say(const std::string &path, const ViewerSession &s)
{
    std::string error;
    if (write_png(path, s.picture->shown, &error))
        return true;
    std::fprintf(stderr, "Tevlar.Exe: %s\n", error.c_str());
    return false;
}

std::string frame_path(const std::string &folder, int number)
{
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", number);
    return folder + "/" + name;
}

} // namespace

std::string snapshot_name(const std::string &title)
{
    // A title that starts with the client's path is named by its last part.
    std::string safe;
    for (char c : title.substr(title.rfind('/') + 1))
        safe += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    char when[32];
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &local);
    return safe + "-" + when + ".png";
}

int run_snapshots(ViewerSession *s, const std::string &folder)
{
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "Tevlar.Exe: cannot make the snapshot folder %s: %s\n", folder.c_str(),
                     std::strerror(errno));
        return 1;
    }
    int frames = 0;
    if (!write_or_say(frame_path(folder, ++frames), *s))
        return 1;
    for (;;) {
        struct timespec tick = {0, kTickNs};
        nanosleep(&tick, nullptr);
        switch (poll_client(s)) {
        case Tick::nothing:
            break;
        case Tick::changed:
            if (!write_or_say(frame_path(folder, ++frames), *s))
                return 1;
            break;
        case Tick::closed:
            return write_or_say(folder + "/final.png", *s) ? 0 : 1;
        }
    }
}
