// File identities and replacements on Windows (file_identity.h). A link is a reparse point (a
// symbolic link or a junction); it is opened as itself, never followed.
#include "platform/file_identity.h"

#include "platform/utf16_windows.h"

#include <algorithm>
#include <random>

namespace platform {

namespace {

std::string last_error() {
    return "Windows error " + std::to_string(GetLastError());
}

file_identity of_handle(HANDLE h) {
    file_identity id;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info)) return id;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        id.kind = file_kind::link;
    } else if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        id.kind = file_kind::other;
    } else if (GetFileType(h) == FILE_TYPE_DISK) {
        id.kind = file_kind::regular;
        id.device = info.dwVolumeSerialNumber;
        id.file = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    } else {
        id.kind = file_kind::other;
    }
    return id;
}

} // namespace

file_identity identify(const std::string& path) {
    const HANDLE h =
        CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD e = GetLastError();
        file_identity id;
        if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) id.kind = file_kind::other;
        return id;
    }
    const file_identity id = of_handle(h);
    CloseHandle(h);
    return id;
}

file_identity replace_unfollowed(const std::string& path, const std::string& bytes,
                                 std::string& why) {
    const size_t slash = path.find_last_of("/\\");
    const std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::random_device random;
    std::wstring temp;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; attempt++) {
        temp = widen(dir + "." + base + "." + std::to_string(random() % 1000000000u));
        h = CreateFileW(temp.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (h == INVALID_HANDLE_VALUE) {
        why = last_error();
        return {};
    }
    bool ok = true;
    for (size_t done = 0; ok && done < bytes.size();) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        ok = WriteFile(h, bytes.data() + done, chunk, &wrote, nullptr) && wrote > 0;
        done += wrote;
    }
    ok = ok && FlushFileBuffers(h);
    const file_identity made = ok ? of_handle(h) : file_identity{};
    if (!ok) why = last_error();
    CloseHandle(h);
    // Moving over a link replaces the link itself.
    if (ok && !MoveFileExW(temp.c_str(), widen(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        why = last_error();
        ok = false;
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        return {};
    }
    return made;
}

held_file::~held_file() {
    release();
}

void held_file::release() {
    identity_ = {};
}

// Nothing needs holding here: a file index carries a sequence number that changes when its
// record is given to another file, so an identity is never handed on; and a file held open
// could not be replaced by others (Windows refuses to replace or remove the name of an open
// file), which would stop other programs from saving it.
file_identity held_file::hold(const std::string& path) {
    release();
    identity_ = identify(path);
    return identity_;
}

} // namespace platform
