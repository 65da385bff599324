// The console's interrupt on POSIX systems (interrupt.h): SIGINT, SIGTERM and SIGHUP blocked
// and taken by sigwait on a thread of their own.
#include "platform/interrupt.h"

#include <csignal>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace platform {

void watch_interrupt(std::function<void()> stop) {
    std::signal(SIGPIPE, SIG_IGN);
    // A signal the editor was started with ignored (a background job's SIGINT, nohup's SIGHUP)
    // stays ignored: it never becomes pending, so it is left out of the watch.
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction current;
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&set, sig);
    }
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The first signal stops the editor in order; a second one, should that hang, ends the
    // process at once.
    std::thread([set, stop] {
        int signal = 0;
        while (sigwait(&set, &signal) != 0) {
        }
        stop();
        while (sigwait(&set, &signal) != 0) {
        }
        _exit(128 + signal);
    }).detach();
}

} // namespace platform
