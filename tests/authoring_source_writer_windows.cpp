// The source writer on Windows: what the platform refuses to replace (a file that another
// program holds open, a read-only file) is refused before anything is written, a failed write
// leaves the old file, and paths are UTF-8 texts.
#include "authoring_fixture.h"
#include "platform/files.h"

#include <windows.h>

using namespace authoring_test;

namespace {

std::wstring wide(const std::string& s) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.c_str(), -1, w.data(), n);
    w.resize(static_cast<size_t>(n - 1));
    return w;
}

int32_t write_source(vartab_handle t, const std::string& path) {
    in_text p(path.c_str());
    return vartab_write_source(t, p.get());
}

TEST(AuthoringWriterWindows, ATargetHeldOpenElsewhereIsLeftAsItWas) {
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    const std::string target = dir / "held.f";
    spit(target, "earlier source\n");
    // Held as an editor holds a file: shared for reading and writing, not for deletion.
    HANDLE held =
        CreateFileW(wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(write_source(g.t, target), 1);
    CloseHandle(held);
    EXPECT_EQ(slurp(target), "earlier source\n");
    EXPECT_EQ(dir.entries(), 1u);
    // Released, it is replaced.
    EXPECT_EQ(write_source(g.t, target), 0);
    EXPECT_NE(slurp(target), "earlier source\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(AuthoringWriterWindows, AReadOnlyTargetIsLeftAsItWas) {
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    const std::string target = dir / "locked.f";
    spit(target, "earlier source\n");
    ASSERT_TRUE(SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(write_source(g.t, target), 1);
    EXPECT_EQ(slurp(target), "earlier source\n");
    EXPECT_EQ(GetFileAttributesW(wide(target).c_str()) & FILE_ATTRIBUTE_READONLY,
              static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(dir.entries(), 1u);
    SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(AuthoringWriterWindows, DevicesAreRefused) {
    scratch_dir dir;
    table_guard g{make_table({{"A", 1, -1, 0, 1}})};
    for (const char* device : {"NUL", "CON", "COM1", "\\\\.\\NUL"})
        EXPECT_EQ(write_source(g.t, device), 1) << device;
    EXPECT_EQ(dir.entries(), 0u);
}

// A write that fails part-way (as on a full disk) leaves the old file and no temporary.
bool write_then_fail(FILE* f, void*) {
    fputs("half a source\n", f);
    return false;
}
bool write_all(FILE* f, void*) {
    return fputs("line one\nline two\n", f) >= 0;
}

TEST(AuthoringWriterWindows, AFailedWriteLeavesTheOldFile) {
    scratch_dir dir;
    const std::string target = dir / "conf.f";
    spit(target, "earlier source\n");
    EXPECT_FALSE(platform::replace_file(target.c_str(), write_then_fail, nullptr));
    EXPECT_EQ(slurp(target), "earlier source\n");
    EXPECT_EQ(dir.entries(), 1u);
    // The same replacement with a complete write goes through, in binary (LF stays LF).
    EXPECT_TRUE(platform::replace_file(target.c_str(), write_all, nullptr));
    EXPECT_EQ(slurp(target), "line one\nline two\n");
    EXPECT_EQ(dir.entries(), 1u);
}

TEST(AuthoringWriterWindows, PathsAreUtf8) {
    scratch_dir dir;
    table_guard g{make_table({{"N", 0, -1, 0, 1}, {"T", 1, 0, 0, 2}})};
    in_text fname("UNICODE");
    vartab_set_function_name(g.t, fname.get());
    const std::string target = dir / "Mod\xc3\xa8le \xce\xb1\xce\xb2.f"; // "Modèle αβ.f"
    ASSERT_EQ(write_source(g.t, target), 0);
    // The file carries the name the UTF-8 text spells, in the directory's own listing.
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((wide(dir.path) + L"\\*.f").c_str(), &found);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(std::wstring(found.cFileName), std::wstring(L"Mod\u00e8le \u03b1\u03b2.f"));
    FindClose(h);
    // And the reader takes the same path.
    in_text path(target.c_str());
    table_guard back{vartab_read_source(path.get())};
    ASSERT_NE(back.t, 0u);
    EXPECT_EQ(vartab_row_count(back.t), 2);
    EXPECT_STREQ(row(back.t, 1)->name, "T");
    // Text that is not UTF-8 names no file.
    EXPECT_EQ(write_source(g.t, dir / "bad\xff.f"), 1);
    EXPECT_EQ(dir.entries(), 1u);
}

} // namespace
