// An X display name that no server answers for as long as the object lives:
// its number is taken by the X servers' own lock protocol (an exclusive
// /tmp/.X<N>-lock), so no server can start there meanwhile, and one that
// has a listening socket there without a lock is passed over.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>

class UnusedDisplay {
public:
    UnusedDisplay()
    {
        for (int number = 1000; number < 30000; ++number) {
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
            if (fd < 0)
                continue;
            char pid[16];
            const int length = std::snprintf(pid, sizeof pid, "%10d\n", int(getpid()));
            const bool written = write(fd, pid, length) == length;
            close(fd);
            if (written && !Answers(number)) {
                lock_ = lock;
                name_ = ":" + std::to_string(number);
                return;
            }
            unlink(lock.c_str());
        }
        throw std::runtime_error("no unused X display number to take");
    }
    ~UnusedDisplay() { unlink(lock_.c_str()); }
    UnusedDisplay(const UnusedDisplay&) = delete;
    UnusedDisplay& operator=(const UnusedDisplay&) = delete;

    // ":N"
    const std::string& Name() const { return name_; }

private:
    // Whether something listens on the display's socket, in the file system
    // or in the abstract namespace, where X servers listen too.
    static bool Answers(int number)
    {
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        for (const bool abstract : {false, true}) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::memcpy(address.sun_path + (abstract ? 1 : 0), path.c_str(), path.size());
            const socklen_t size
                = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + (abstract ? 1 : 0));
            const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool answered
                = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&address), size) == 0;
            if (probe >= 0)
                close(probe);
            if (answered)
                return true;
        }
        return false;
    }

    std::string lock_;
    std::string name_;
};
