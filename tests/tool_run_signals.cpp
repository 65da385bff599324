// vartab run ended by a signal (SIGTERM, SIGINT, SIGHUP) while its model runs: the model's
// process, and a process the model started, end before the tool does, and the tool ends by the
// signal; a SIGCHLD its parent ignored does not keep it from waiting for its model. On Windows
// each run lives in a job object that ends with the tool.
#include "tests/tool_fixture.h"

#if defined(_WIN32)

TEST(RunSignals, EachEndingSignalEndsTheModelsProcessesBeforeTheTool) {
    GTEST_SKIP() << "POSIX only: signals (on Windows a job object ends a run with the tool)";
}

#else

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using std::chrono::milliseconds;

// Whether a process runs: it exists and is no zombie (a zombie has ended; one whose parent is
// gone may wait for a reaper that a container does not have).
bool running(pid_t pid) {
    if (kill(pid, 0) != 0) return false;
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    return paren == std::string::npos || paren + 2 >= stat.size() || stat[paren + 2] != 'Z';
}

// Waits up to limit_ms for the tool to end and answers what waitpid gave (its status in
// *status); a tool still running then is killed, and 0 is answered.
pid_t wait_for_tool(pid_t tool, int limit_ms, int* status) {
    pid_t ended = 0;
    for (int waited = 0; waited < limit_ms && ended == 0; waited += 10) {
        ended = waitpid(tool, status, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(milliseconds(10));
    }
    if (ended == 0) kill(tool, SIGKILL), waitpid(tool, status, 0);
    return ended;
}

class RunSignals : public tool_test {
  protected:
    // Starts the tool in the directory with its output to files; answers its process id.
    pid_t start(const std::vector<std::string>& args, bool chld_ignored = false) const {
        const pid_t pid = fork();
        if (pid == 0) {
            if (chld_ignored) signal(SIGCHLD, SIG_IGN); // kept across exec
            if (chdir(dir.c_str()) != 0) _exit(126);
            const int out = open("tool.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = open("tool.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv = {const_cast<char*>(ORCARUTL_TOOL_PATH)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(ORCARUTL_TOOL_PATH, argv.data());
            _exit(127);
        }
        return pid;
    }
};

TEST_F(RunSignals, EachEndingSignalEndsTheModelsProcessesBeforeTheTool) {
    const std::string block = put("spin.json", "{\"values\": {\"X\": 1}}\n");
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::remove(path("pids.txt").c_str());
        const pid_t tool = start({"run", ORCARUTL_ENDS_MODEL, "--block", block, "--config",
                                  "ENDCFG", "--routine", "SPNFRK"});
        ASSERT_GT(tool, 0);
        // The model writes its process id and its child's once both run.
        std::string pids;
        for (int waited = 0; waited < 10000 && pids.empty(); waited += 10) {
            std::this_thread::sleep_for(milliseconds(10));
            pids = read_file(path("pids.txt"));
        }
        long model = 0, child = 0;
        ASSERT_EQ(std::sscanf(pids.c_str(), "%ld %ld", &model, &child), 2) << pids;
        EXPECT_TRUE(running(static_cast<pid_t>(model)));
        EXPECT_TRUE(running(static_cast<pid_t>(child)));

        kill(tool, sig);
        int status = 0;
        const pid_t ended = wait_for_tool(tool, 10000, &status);
        ASSERT_EQ(ended, tool) << "the tool did not end";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // Both were killed before the tool ended; a killed process may take a moment to go.
        for (int waited = 0; waited < 2000 && (running(static_cast<pid_t>(model)) ||
                                               running(static_cast<pid_t>(child)));
             waited += 10)
            std::this_thread::sleep_for(milliseconds(10));
        EXPECT_FALSE(running(static_cast<pid_t>(model)));
        EXPECT_FALSE(running(static_cast<pid_t>(child)));
        if (running(static_cast<pid_t>(child))) kill(static_cast<pid_t>(child), SIGKILL);
        if (running(static_cast<pid_t>(model))) kill(static_cast<pid_t>(model), SIGKILL);
        EXPECT_EQ(read_file(path("tool.out")), "");
    }
}

// A tool started with SIGCHLD ignored (a parent's disposition survives exec) still waits for
// its model: with the system reaping every child at once, the run never ended.
TEST_F(RunSignals, AToolStartedWithChildSignalsIgnoredStillTellsHowItsModelEnded) {
    const std::string block = put("ok.json", "{\"values\": {\"X\": 1}}\n");
    const pid_t tool =
        start({"run", ORCARUTL_ENDS_MODEL, "--block", block, "--config", "ENDCFG", "--routine",
               "ENDOK"},
              true);
    ASSERT_GT(tool, 0);
    int status = 0;
    const pid_t ended = wait_for_tool(tool, 20000, &status);
    ASSERT_EQ(ended, tool) << "the tool did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << "\n" << read_file(path("tool.err"));
    EXPECT_NE(read_file(path("tool.out")).find("Y"), std::string::npos)
        << read_file(path("tool.out"));
}

} // namespace

#endif
