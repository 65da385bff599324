#include "tests/edit/editor_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

editor_process::~editor_process() {
    if (pid > 0) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

bool editor_process::start(const std::string& tool, const std::string& dir,
                           std::vector<std::string> args) {
    out.clear();
    int out_pipe[2];
    if (pipe(out_pipe) != 0) return false;
    err_path = dir + "/editor.err";
    args.insert(args.begin(), {tool, "edit"});
    pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], 1);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err >= 0) dup2(err, 2);
        close(out_pipe[0]), close(out_pipe[1]);
        if (chdir(dir.c_str()) != 0) _exit(127);
        // As from a terminal: the test runner may have started us with SIGINT ignored.
        signal(SIGINT, SIG_DFL);
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(out_pipe[1]);
    if (pid < 0) {
        close(out_pipe[0]);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p = {out_pipe[0], POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) continue;
        char buf[512];
        const ssize_t n = read(out_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(out_pipe[0]);
    std::smatch m;
    static const std::regex line(R"(^http://127\.0\.0\.1:([0-9]+)/\?token=([0-9a-f]{64})\n$)");
    if (!std::regex_match(out, m, line)) return false;
    url = out.substr(0, out.size() - 1);
    port = std::stoi(m[1].str());
    token = m[2].str();
    return true;
}

int editor_process::wait_exit(int timeout_ms) {
    if (pid <= 0) return -1;
    for (int waited = 0; waited <= timeout_ms; waited += 20) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            pid = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string editor_process::err() const {
    std::ifstream in(err_path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

http_reply editor_process::send(const std::string& method, const std::string& target,
                                const http_headers& h, const std::string& body) const {
    return http_send(static_cast<uint16_t>(port), method, target, h, body);
}

std::pair<int, nlohmann::json> editor_process::post(const std::string& route,
                                                    const nlohmann::json& body) const {
    http_headers h = headers();
    h.emplace_back("Content-Type", "application/json");
    const http_reply r = send("POST", "/api/" + route, h, body.dump());
    if (r.status < 0) return {-1, nullptr};
    return {r.status, nlohmann::json::parse(r.body, nullptr, false)};
}
