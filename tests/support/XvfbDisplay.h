#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace hush::testing {

// A virtual X display of the test's own (Xvfb, Mesa's llvmpipe behind it): started on a free display number, which
// Xvfb picks and reports itself (-displayfd), made this process's DISPLAY, and stopped when the test ends. A test that
// needs a window fails when Xvfb cannot start: scripts/install-deps brings it, and a rendering test that quietly
// skipped would prove nothing.
class XvfbDisplay {
public:
    explicit XvfbDisplay(int width = 1280, int height = 720) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(pipeFds[1]);
        const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                              screen.c_str(), "-nolisten",  "tcp",      "-noreset", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawnp(&_pid, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        if (spawned != 0) {
            _pid = -1;
            ::close(pipeFds[0]);
            return;
        }
        // Xvfb writes the display's number once it accepts clients.
        std::string number;
        char c = 0;
        while (::read(pipeFds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(pipeFds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        _display = ":" + number;
        ::setenv("DISPLAY", _display.c_str(), 1);
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay() {
        ::unsetenv("DISPLAY");
        Stop();
    }

    // False when Xvfb could not be started (not installed).
    [[nodiscard]] bool Ready() const { return !_display.empty(); }
    // ":N", also in this process's DISPLAY.
    [[nodiscard]] const std::string& Display() const { return _display; }

private:
    void Stop() {
        if (_pid <= 0) return;
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        _pid = -1;
    }

    pid_t _pid = -1;
    std::string _display;
};

}  // namespace hush::testing
