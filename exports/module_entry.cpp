// The module entry. The library has no initialisation of its own: on process attach it only
// turns off the loader's thread notifications. ELF loaders need no entry.
#include "exports/export.h"

#if defined(_WIN32)
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}
#endif
