#include "support/kill_loop.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "engine/log.h"

namespace testing_support {

int WriteRoundsUntilKilled(const std::function<void(int round)>& writeRound, std::chrono::microseconds delay) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return -1;
    }
    if (child == 0) {
        ::close(fds[0]);
        engine::Log::SetSink({});
        engine::Log::SetConsole(false);
        for (int round = 1;; ++round) {
            writeRound(round);
            if (::write(fds[1], &round, sizeof round) != sizeof round) ::_exit(1);
        }
    }
    ::close(fds[1]);
    int last = -1;
    int round = 0;
    // Blocks until the first round is complete, so every kill hits a child at work.
    if (::read(fds[0], &round, sizeof round) == sizeof round) {
        last = round;
        std::this_thread::sleep_for(delay);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The write end is closed now: drain every report up to the kill.
    while (::read(fds[0], &round, sizeof round) == sizeof round) last = round;
    ::close(fds[0]);
    if (!WIFSIGNALED(status)) return -1;
    return last;
}

}  // namespace testing_support
