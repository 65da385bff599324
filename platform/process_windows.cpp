// Processes on Windows (process.h): CreateProcessW with both output pipes read to their end, the
// command line quoted so that the program's argv is the given one (command_line_windows.h).
//
// Under wine a test may also start a program of the machine that runs wine (python3, the cross
// compiler): wine starts it, but hands back no process to wait on or to take the exit status
// from. Such a program (one that is no PE image) is run through /bin/sh, which leaves its exit
// status in a file of ours.
#include "platform/command_line_windows.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/utf16_windows.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace platform {

namespace {

// The command line of argv: the program by its full path ("/work/x" and "Z:\work\x" alike), then
// the arguments, each quoted.
std::wstring command_line(const std::vector<std::string>& argv) {
    std::wstring program = widen(argv[0]);
    wchar_t full[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(program.c_str(), MAX_PATH * 4, full, nullptr);
    if (n > 0 && n < MAX_PATH * 4) program = full;
    std::wstring line;
    append_quoted(line, program);
    for (size_t i = 1; i < argv.size(); ++i) {
        line += L' ';
        append_quoted(line, widen(argv[i]));
    }
    return line;
}

void drain(HANDLE pipe, std::string* sink) {
    char buf[4096];
    DWORD n = 0;
    while (ReadFile(pipe, buf, sizeof buf, &n, nullptr) && n > 0)
        sink->append(buf, n);
    CloseHandle(pipe);
}

bool is_pe_image(const std::string& path) {
    std::ifstream f(fs_path(path), std::ios::binary);
    char magic[2] = {};
    return f.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

// The name of a file for the machine that runs wine; empty when not under wine.
std::string host_file_name(const std::string& path) {
    typedef char*(CDECL * unix_name)(const WCHAR*);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    unix_name to_unix = kernel ? reinterpret_cast<unix_name>(reinterpret_cast<void*>(
                                     GetProcAddress(kernel, "wine_get_unix_file_name")))
                               : nullptr;
    char* name = to_unix ? to_unix(widen(path).c_str()) : nullptr;
    if (name == nullptr) return std::string();
    std::string out(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}

// *started (when given) tells whether the program was started at all.
process_result run_windows_process(const std::vector<std::string>& argv, const std::string& cwd,
                                   bool* started = nullptr);

// A program of the machine under wine, through /bin/sh. Wine neither connects such a program to
// our pipes nor lets us wait for it: the shell puts its output and, last, its exit status into
// files of ours, and the status file's arrival ends the wait.
process_result run_host_process(const std::vector<std::string>& argv, const std::string& cwd) {
    process_result r;
    const std::string work = make_temp_dir("host_run.");
    const std::string host_work = work.empty() ? std::string() : host_file_name(work);
    if (host_work.empty()) {
        remove_tree(work);
        return r;
    }
    std::vector<std::string> shell = {
        "/bin/sh", "-c",
        "w=$1; shift; \"$@\" >\"$w/out\" 2>\"$w/err\" </dev/null; echo $? >\"$w/s\"; "
        "mv \"$w/s\" \"$w/status\"",
        "sh", host_work};
    shell.insert(shell.end(), argv.begin(), argv.end());
    bool started = false;
    run_windows_process(shell, cwd, &started);
    const std::string status = work + "\\status";
    for (int waited = 0; started && waited < 600000 && !file_exists(status); waited += 5)
        Sleep(5);
    const std::string code = read_file(status);
    r.status = code.empty() ? -1 : std::atoi(code.c_str());
    r.out = read_file(work + "\\out");
    r.err = read_file(work + "\\err");
    remove_tree(work);
    return r;
}

} // namespace

process_result run_process(const std::vector<std::string>& argv, const std::string& cwd) {
    if (!argv.empty() && !is_pe_image(argv[0]) && !host_file_name(argv[0]).empty())
        return run_host_process(argv, cwd);
    return run_windows_process(argv, cwd);
}

namespace {

process_result run_windows_process(const std::vector<std::string>& argv, const std::string& cwd,
                                   bool* started_out) {
    process_result r;
    if (argv.empty()) return r;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write, err_read, err_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return r;
    if (!CreatePipe(&err_read, &err_write, &inherit, 0)) {
        CloseHandle(out_read), CloseHandle(out_write);
        return r;
    }
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(err_read, HANDLE_FLAG_INHERIT, 0);

    std::wstring line = command_line(argv);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out_write;
    si.hStdError = err_write;
    PROCESS_INFORMATION pi = {};
    const std::wstring dir = widen(cwd);
    const BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        cwd.empty() ? nullptr : dir.c_str(), &si, &pi);
    CloseHandle(out_write), CloseHandle(err_write);
    std::thread err_reader(drain, err_read, &r.err);
    drain(out_read, &r.out);
    err_reader.join();
    if (started_out != nullptr) *started_out = started != 0;
    if (!started || pi.hProcess == nullptr) return r;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) r.status = static_cast<int>(code);
    CloseHandle(pi.hProcess), CloseHandle(pi.hThread);
    return r;
}

} // namespace

running_program::~running_program() {
    kill();
    if (output_ != -1) CloseHandle(reinterpret_cast<HANDLE>(output_));
}

bool running_program::start(const std::vector<std::string>& argv, const std::string& cwd,
                            const std::string& err_path) {
    if (argv.empty() || process_ != -1) return false;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE out_read, out_write;
    if (!CreatePipe(&out_read, &out_write, &inherit, 0)) return false;
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
    const HANDLE err = CreateFileW(widen(err_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::wstring line = command_line(argv);
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = out_write;
    si.hStdError = err != INVALID_HANDLE_VALUE ? err : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION pi = {};
    const std::wstring dir = widen(cwd);
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                       nullptr, cwd.empty() ? nullptr : dir.c_str(), &si, &pi);
    CloseHandle(out_write);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
    if (!started) {
        CloseHandle(out_read);
        return false;
    }
    CloseHandle(pi.hThread);
    process_ = reinterpret_cast<std::intptr_t>(pi.hProcess);
    id_ = static_cast<std::intptr_t>(pi.dwProcessId);
    output_ = reinterpret_cast<std::intptr_t>(out_read);
    return true;
}

std::string running_program::read_line(int timeout_ms) {
    std::string line;
    const HANDLE out = reinterpret_cast<HANDLE>(output_);
    for (int waited = 0; output_ != -1 && (line.empty() || line.back() != '\n');) {
        DWORD ready = 0;
        if (!PeekNamedPipe(out, nullptr, 0, nullptr, &ready, nullptr)) break;
        if (ready == 0) {
            if (waited >= timeout_ms) break;
            Sleep(20);
            waited += 20;
            continue;
        }
        char c;
        DWORD got = 0;
        if (!ReadFile(out, &c, 1, &got, nullptr) || got == 0) break;
        line += c;
    }
    return line;
}

int running_program::wait(int timeout_ms) {
    if (process_ == -1) return -1;
    const HANDLE p = reinterpret_cast<HANDLE>(process_);
    if (WaitForSingleObject(p, static_cast<DWORD>(timeout_ms)) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    const int status = GetExitCodeProcess(p, &code) ? static_cast<int>(code) : -1;
    CloseHandle(p);
    process_ = -1;
    return status;
}

bool running_program::interrupt() {
    return process_ != -1 &&
           GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, static_cast<DWORD>(id_)) != 0;
}

void running_program::kill() {
    if (process_ == -1) return;
    const HANDLE p = reinterpret_cast<HANDLE>(process_);
    TerminateProcess(p, 1);
    WaitForSingleObject(p, 10000);
    CloseHandle(p);
    process_ = -1;
}

} // namespace platform
