// Child processes on Windows (child.h). A child is this program started again, hidden, as
// "PROGRAM --vartab-child TOKEN": child_main reads the request from the inherited file that
// TOKEN names and runs the body. Each child lives in a job object of its own that ends every
// process in it when the child is ended, when the tool closes it, and when the tool ends in any
// way. Pages are file mappings and child files are temporary files deleted on their last close,
// both handed to the child as inherited handles, named by their numbers. A crash in the child
// (an exception nobody handles) ends it at once with the exception's code as its exit status,
// with no error box and no debugger.
#include "platform/child.h"
#include "platform/command_line_windows.h"
#include "platform/environment.h"
#include "platform/utf16_windows.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

const char child_marker[] = "--vartab-child";
child_body the_body = nullptr;

HANDLE handle_of(const std::string& token) {
    char* end = nullptr;
    const unsigned long long v = std::strtoull(token.c_str(), &end, 10);
    return token.empty() || *end != '\0' ? nullptr
                                         : reinterpret_cast<HANDLE>(static_cast<uintptr_t>(v));
}

std::string token_of(HANDLE h) {
    return std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
}

SECURITY_ATTRIBUTES inheritable() {
    SECURITY_ATTRIBUTES sa = {};
    sa.nLength = sizeof sa;
    sa.bInheritHandle = TRUE;
    return sa;
}

// A C stream over a handle of our own (the stream closes it).
FILE* stream_of(HANDLE h, const char* mode) {
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    FILE* f = _fdopen(fd, mode);
    if (f == nullptr) _close(fd);
    return f;
}

// An inheritable copy of a handle of this process.
HANDLE inheritable_copy(HANDLE h) {
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE,
                         DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// The names of the exceptions a model's crash is made of, by their codes.
struct exception_name {
    DWORD code;
    const char* name;
};
const exception_name exception_names[] = {
    {EXCEPTION_ACCESS_VIOLATION, "access violation"},
    {EXCEPTION_STACK_OVERFLOW, "stack overflow"},
    {EXCEPTION_ILLEGAL_INSTRUCTION, "illegal instruction"},
    {EXCEPTION_PRIV_INSTRUCTION, "privileged instruction"},
    {EXCEPTION_INT_DIVIDE_BY_ZERO, "integer division by zero"},
    {EXCEPTION_INT_OVERFLOW, "integer overflow"},
    {EXCEPTION_FLT_DIVIDE_BY_ZERO, "floating-point division by zero"},
    {EXCEPTION_FLT_INVALID_OPERATION, "invalid floating-point operation"},
    {EXCEPTION_FLT_OVERFLOW, "floating-point overflow"},
    {EXCEPTION_FLT_UNDERFLOW, "floating-point underflow"},
    {EXCEPTION_FLT_INEXACT_RESULT, "inexact floating-point result"},
    {EXCEPTION_FLT_DENORMAL_OPERAND, "denormal floating-point operand"},
    {EXCEPTION_FLT_STACK_CHECK, "floating-point stack check"},
    {EXCEPTION_ARRAY_BOUNDS_EXCEEDED, "array bounds exceeded"},
    {EXCEPTION_DATATYPE_MISALIGNMENT, "datatype misalignment"},
    {EXCEPTION_IN_PAGE_ERROR, "in-page error"},
    {EXCEPTION_BREAKPOINT, "breakpoint"},
    {EXCEPTION_NONCONTINUABLE_EXCEPTION, "noncontinuable exception"},
    {0xC0000409u, "stack buffer overrun"},
    {0xC0000374u, "heap corruption"},
    {0xC000013Au, "interrupted by Ctrl+C"},
};

// The exit status of a process that an exception ended is the exception's code: an NTSTATUS
// of error severity (its reserved bit clear), or one of the codes above. A negative status
// passed to exit (exit(-1) ends with 0xFFFFFFFF) has the reserved bit set: it is an exit.
bool exception_cause(DWORD code, std::string* cause) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", static_cast<unsigned long>(code));
    for (const exception_name& e : exception_names)
        if (e.code == code) {
            *cause = std::string(e.name) + " (exception " + hex + ")";
            return true;
        }
    if ((code & 0xC0000000u) != 0xC0000000u || (code & 0x10000000u) != 0) return false;
    *cause = std::string("exception ") + hex;
    return true;
}

LONG WINAPI end_on_exception(EXCEPTION_POINTERS* e) {
    TerminateProcess(GetCurrentProcess(), e->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

} // namespace

shared_page share_page(size_t size) {
    shared_page page;
    SECURITY_ATTRIBUTES sa = inheritable();
    HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, &sa, PAGE_READWRITE, 0,
                                  static_cast<DWORD>(size), nullptr);
    if (m == nullptr) return page;
    void* p = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (p == nullptr) {
        CloseHandle(m);
        return page;
    }
    page.bytes = static_cast<char*>(p);
    page.size = size;
    page.token = token_of(m);
    return page;
}

shared_page open_shared_page(const std::string& token, size_t size) {
    shared_page page;
    HANDLE m = handle_of(token);
    void* p = m != nullptr ? MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, size) : nullptr;
    if (p == nullptr) return page;
    page.bytes = static_cast<char*>(p);
    page.size = size; // the handle stays the parent's
    return page;
}

void release_page(shared_page& page) {
    if (page.bytes != nullptr) UnmapViewOfFile(page.bytes);
    if (HANDLE m = handle_of(page.token)) CloseHandle(m);
    page = shared_page{};
}

child_file make_child_file() {
    child_file f;
    wchar_t dir[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, dir);
    if (n == 0 || n > MAX_PATH) return f;
    static unsigned counter = 0;
    SECURITY_ATTRIBUTES sa = inheritable();
    for (int attempt = 0; attempt < 100; attempt++) {
        const std::wstring name = std::wstring(dir) + L"vartab-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" +
                                  std::to_wstring(++counter) + L".tmp";
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                               CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return f;
        }
        f.token = token_of(h);
        f.file = stream_of(h, "w+b");
        if (f.file == nullptr) f.token.clear();
        return f;
    }
    return f;
}

FILE* open_child_file(const std::string& token, const char* mode) {
    HANDLE copy = nullptr;
    HANDLE h = handle_of(token);
    if (h == nullptr || !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0,
                                         FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return stream_of(copy, mode);
}

struct child_process {
    HANDLE process = nullptr;
    HANDLE job = nullptr; // null when the child could not be given one
    bool ended = false;
};

void set_child_body(child_body body) {
    the_body = body;
}

bool child_main(int argc, char** argv, int* status) {
    if (argc != 3 || std::strcmp(argv[1], child_marker) != 0 || the_body == nullptr) return false;
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    SetUnhandledExceptionFilter(end_on_exception);
    // The model's prints reach their place as they are made, also when it crashes: C's stdio
    // unbuffered (its runtime knows no line buffering), gfortran's units too.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    set_environment("GFORTRAN_UNBUFFERED_PRECONNECTED", "y");
    std::string request;
    FILE* f = open_child_file(argv[2], "rb");
    if (f != nullptr) {
        std::rewind(f);
        char buf[8192];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            request.append(buf, n);
        std::fclose(f);
    }
    *status = the_body(request);
    std::fflush(nullptr);
    return true;
}

size_t max_children() {
    return MAXIMUM_WAIT_OBJECTS;
}

child_process* start_child(const std::string& request, FILE* output, std::string* error) {
    std::fflush(nullptr);
    child_file req = make_child_file();
    if (req.file == nullptr ||
        std::fwrite(request.data(), 1, request.size(), req.file) != request.size() ||
        std::fflush(req.file) != 0) {
        if (req.file) std::fclose(req.file);
        *error = "cannot make the temporary file of its request";
        return nullptr;
    }
    std::wstring program(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    program.resize(n < program.size() ? n : 0);
    std::wstring line;
    append_quoted(line, program);
    line += L' ' + widen(child_marker) + L' ' + widen(req.token);

    HANDLE out = inheritable_copy(output != nullptr
                                      ? reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(output)))
                                      : GetStdHandle(STD_ERROR_HANDLE));
    HANDLE in = inheritable_copy(GetStdHandle(STD_INPUT_HANDLE));
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = out;
    PROCESS_INFORMATION pi = {};
    const BOOL started = !program.empty() &&
                         CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED, nullptr, nullptr, &si, &pi);
    const DWORD why = GetLastError();
    if (out) CloseHandle(out);
    if (in) CloseHandle(in);
    std::fclose(req.file); // the child holds its own handle of it
    if (!started) {
        *error = "error " + std::to_string(why);
        return nullptr;
    }
    child_process* c = new child_process;
    c->process = pi.hProcess;
    c->job = CreateJobObjectW(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags =
        JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    if (c->job != nullptr &&
        (!SetInformationJobObject(c->job, JobObjectExtendedLimitInformation, &limits,
                                  sizeof limits) ||
         !AssignProcessToJobObject(c->job, pi.hProcess))) {
        CloseHandle(c->job);
        c->job = nullptr;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    return c;
}

int wait_any(child_process* const* children, size_t count, int64_t timeout_ms, child_end* end) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    size_t positions[MAXIMUM_WAIT_OBJECTS];
    DWORD n = 0;
    for (size_t i = 0; i < count && n < MAXIMUM_WAIT_OBJECTS; i++)
        if (!children[i]->ended) {
            handles[n] = children[i]->process;
            positions[n++] = i;
        }
    if (n == 0) return wait_failed;
    const DWORD wait = timeout_ms < 0 ? INFINITE
                       : timeout_ms > 0x7FFFFFFF ? 0x7FFFFFFF
                                                 : static_cast<DWORD>(timeout_ms);
    const DWORD r = WaitForMultipleObjects(n, handles, FALSE, wait);
    if (r == WAIT_TIMEOUT) return -1;
    if (r < WAIT_OBJECT_0 || r >= WAIT_OBJECT_0 + n) return wait_failed;
    child_process* c = children[positions[r - WAIT_OBJECT_0]];
    DWORD code = 0;
    GetExitCodeProcess(c->process, &code);
    *end = child_end{};
    if (exception_cause(code, &end->cause))
        end->crashed = true;
    else
        end->exit_code = static_cast<int>(code);
    if (c->job != nullptr) TerminateJobObject(c->job, 1); // what it started and left behind
    c->ended = true;
    return static_cast<int>(positions[r - WAIT_OBJECT_0]);
}

void end_child(child_process* c) {
    if (c->ended) return;
    if (c->job == nullptr || !TerminateJobObject(c->job, 1)) TerminateProcess(c->process, 1);
    WaitForSingleObject(c->process, INFINITE);
    c->ended = true;
}

void release_child(child_process* c) {
    if (c == nullptr) return;
    end_child(c);
    CloseHandle(c->process);
    if (c->job != nullptr) CloseHandle(c->job);
    delete c;
}

} // namespace platform
