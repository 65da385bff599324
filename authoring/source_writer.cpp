// The configuration source writer: a table written out as the fixed-form Fortran INTEGER
// FUNCTION that answers the configuration calls with the table's rows.
//
// The file is replaced, never rewritten in place: the source goes to a fresh file in the
// target's directory, every write, the flush, the sync and the close are checked, and only a
// complete file is renamed over the target. A failure at any point removes the fresh file and
// leaves an existing target as it was.
#include "authoring/internal.h"
#include "authoring/row_index.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace authoring_detail;
using vartab_detail::table_of;

namespace {

constexpr size_t function_name_chars = 8;

// Function name from a path: the base name after the last '\', '/' or ':', up to its first
// '.', at most 8 characters, upper-cased.
void derive_function_name(vartab_handle table, const char* path) {
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    char name[function_name_chars + 1];
    size_t n = 0;
    while (n < function_name_chars && base[n] != '\0' && base[n] != '.') {
        name[n] = base[n];
        ++n;
    }
    name[n] = '\0';
    vartab_text text{0, name};
    vartab_set_function_name(table, &text);
}

// The dimension as the loaded function needs it: a row id becomes that row's position.
int32_t written_dimension(row_index* rows, int32_t dimension) {
    if (dimension < 0) return dimension;
    int32_t position = -1;
    return row_by_id(rows, dimension, &position) ? position : -1;
}

bool write_rows(FILE* f, vartab_handle table, row_index* rows) {
    const var_table* t = table_of(table);
    const char* fn = t->function_name;
    const int fl = static_cast<int>(strnlen(fn, VARTAB_FUNCTION_NAME_SIZE - 1));
    const int32_t n = t->row_count;
    if (fprintf(f, "      INTEGER FUNCTION %.*s(NVARS,ICOL,IROW)\n", fl, fn) < 0) return false;
    if (fprintf(f, "      PARAMETER (IPARAM_NVARS=%d)\n", static_cast<int>(n)) < 0) return false;
    if (fputs("      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n", f) < 0) return false;
    if (fputs("      DATA IVARIABLES/\n", f) < 0) return false;
    for (int32_t i = 0; i < n; ++i) {
        const var_row* r = row_record(t, i);
        if (r == nullptr) return false; // a table without a row's record cannot be written
        // The four Hollerith constants hold the first 16 characters, blank-padded.
        char name[16];
        const size_t len = row_name_length(r);
        for (size_t k = 0; k < sizeof name; ++k)
            name[k] = k < len ? r->name[k] : ' ';
        if (fprintf(f, "     1  4H%.4s,  4H%.4s,  4H%.4s,  4H%.4s,  %d,  %d,  %d,  %d%c\n", name,
                    name + 4, name + 8, name + 12, static_cast<int>(r->type),
                    static_cast<int>(written_dimension(rows, r->dimension)),
                    static_cast<int>(r->depth), static_cast<int>(r->io), i + 1 < n ? ',' : '/') < 0)
            return false;
    }
    if (n >= 1 && fputs("\n", f) < 0) return false;
    if (fprintf(f, "      DATA IVRSN/%d/\n", static_cast<int>(t->version)) < 0) return false;
    if (fputs("      NVARS = IPARAM_NVARS\n", f) < 0) return false;
    if (fputs("      IF(IROW .EQ. 0) THEN\n", f) < 0) return false;
    if (fprintf(f, "          %.*s=IVRSN\n", fl, fn) < 0) return false;
    if (fputs("      ELSE IF(IROW .LE. NVARS) THEN\n", f) < 0) return false;
    if (fprintf(f, "          %.*s=IVARIABLES(ICOL,IROW)\n", fl, fn) < 0) return false;
    if (fputs("      ENDIF\n", f) < 0) return false;
    if (fputs("      RETURN\n", f) < 0) return false;
    if (fputs("      END\n", f) < 0) return false;
    return true;
}

// Where the file goes: the directory (opened) and the name in it. A symbolic link as target is
// followed, so the file it points to is replaced and the link stays.
struct target_place {
    int dir_fd = -1;
    char* resolved = nullptr; // heap copy of the resolved path, when the target was a link
    const char* base = nullptr;
};

bool open_target_place(const char* path, target_place* place) {
    struct stat st;
    const char* p = path;
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        place->resolved = realpath(path, nullptr);
        if (place->resolved != nullptr) p = place->resolved;
    }
    const char* slash = std::strrchr(p, '/');
    place->base = slash ? slash + 1 : p;
    if (place->base[0] == '\0') return false;
    char* dir = nullptr;
    if (slash == nullptr) {
        dir = strdup(".");
    } else {
        size_t n = slash == p ? 1 : static_cast<size_t>(slash - p);
        dir = strndup(p, n);
    }
    if (dir == nullptr) return false;
    place->dir_fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::free(dir);
    return place->dir_fd >= 0;
}

void close_target_place(target_place* place) {
    if (place->dir_fd >= 0) close(place->dir_fd);
    std::free(place->resolved);
}

// A fresh file "<base>.XXXXXX" in the directory (base cut to fit a file name), created with
// mode 0666 less the umask, as any newly created file. Answers its descriptor, or -1.
int create_temporary(const target_place* place, char* name, size_t size) {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static uint64_t counter = 0;
    size_t keep = strnlen(place->base, NAME_MAX - 7);
    if (keep + 8 > size) keep = size - 8;
    std::memcpy(name, place->base, keep);
    name[keep] = '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 20) ^
                     (static_cast<uint64_t>(getpid()) << 40) ^ (++counter * 0x9E3779B97F4A7C15ull);
        for (size_t k = 0; k < 6; ++k) {
            name[keep + 1 + k] = digits[x % 62];
            x /= 62;
        }
        name[keep + 7] = '\0';
        int fd = openat(place->dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

extern "C" {

int32_t vartab_write_source(vartab_handle table, const vartab_text* path) {
    if (path == nullptr || path->text == nullptr || table == 0) return 1;
    const var_table* t = table_of(table);
    if (t == nullptr || t->rows == 0) return 1;

    target_place place;
    if (!open_target_place(path->text, &place)) {
        close_target_place(&place);
        return 1;
    }
    // An existing target must be a regular file; it lends the new file its mode and owner.
    struct stat old;
    bool exists = fstatat(place.dir_fd, place.base, &old, 0) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        close_target_place(&place);
        return 1;
    }
    char temp[NAME_MAX + 1];
    int fd = create_temporary(&place, temp, sizeof temp);
    if (fd < 0) {
        close_target_place(&place);
        return 1;
    }
    bool ok = true;
    if (exists) {
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!fchown(fd, old.st_uid, old.st_gid); // kept where the caller may
        ok = fchmod(fd, old.st_mode & 07777) == 0;
    }

    if (table_of(table)->function_name[0] == '\0') derive_function_name(table, path->text);

    FILE* f = ok ? fdopen(fd, "w") : nullptr;
    if (f == nullptr) {
        close(fd);
        ok = false;
    } else {
        row_index rows = row_index_of(table, true);
        ok = write_rows(f, table, &rows);
        row_index_release(&rows);
        ok = fflush(f) == 0 && ok;
        ok = fsync(fileno(f)) == 0 && ok;
        ok = fclose(f) == 0 && ok;
    }
    if (ok) ok = renameat(place.dir_fd, temp, place.dir_fd, place.base) == 0;
    if (!ok)
        unlinkat(place.dir_fd, temp, 0);
    else
        fsync(place.dir_fd);
    close_target_place(&place);
    return ok ? 0 : 1;
}

void vartab_set_function_name(vartab_handle table, vartab_text* name) {
    var_table* t = table_of(table);
    if (t == nullptr || name == nullptr || name->text == nullptr) return;
    size_t n = strnlen(name->text, function_name_chars + 1);
    if (n == 0 || n > function_name_chars) return;
    upper_in_place(name->text);
    std::memcpy(t->function_name, name->text, n + 1);
}

void vartab_function_info(vartab_handle table, char* name, int32_t* version) {
    const var_table* t = table_of(table);
    if (t == nullptr) return;
    if (name != nullptr) {
        size_t n = strnlen(t->function_name, VARTAB_FUNCTION_NAME_SIZE - 1);
        std::memcpy(name, t->function_name, n);
        name[n] = '\0';
    }
    if (version != nullptr) *version = t->version;
}

int32_t vartab_row_count(vartab_handle table) {
    const var_table* t = table_of(table);
    return t ? t->row_count : 0;
}

} // extern "C"
