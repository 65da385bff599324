/* A host program that loads a model DLL as the host loads user models (LoadLibrary, then its
 * routines by name: USRREG and USRRUN, or gfortran's usrreg_ and usrrun_), sets up a block of
 * two components in the stand-in host with the reactor's inputs, lets the model register its
 * configuration and run, and prints the outputs.
 *
 *     model_host MODEL.DLL */
#include <stdio.h>
#include <windows.h>

#include "host/standin/standin.h"
#include <orcarutl/usrutl.h>

typedef void (*reg_routine)(int64_t* block, int64_t* table);
typedef void (*run_routine)(int64_t* block);

static FARPROC routine(HMODULE model, const char* upper, const char* gfortran) {
    FARPROC f = GetProcAddress(model, upper);
    return f ? f : GetProcAddress(model, gfortran);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: model_host MODEL.DLL\n");
        return 2;
    }
    HMODULE model = LoadLibraryA(argv[1]);
    if (model == NULL) {
        fprintf(stderr, "model_host: cannot load %s (error %lu)\n", argv[1], GetLastError());
        return 1;
    }
    reg_routine reg = (reg_routine)(void (*)(void))routine(model, "USRREG", "usrreg_");
    run_routine run = (run_routine)(void (*)(void))routine(model, "USRRUN", "usrrun_");
    if (reg == NULL || run == NULL) {
        fprintf(stderr, "model_host: %s has no USRREG or USRRUN\n", argv[1]);
        return 1;
    }

    standin_reset(STANDIN_PACK_MEMORY, STANDIN_DEFAULT_SENTINEL, 2);
    int64_t in[1] = {standin_make_port(STANDIN_TYPE_MATERIAL)};
    int64_t out[1] = {standin_make_port(STANDIN_TYPE_MATERIAL)};
    int64_t block = standin_make_block(1, in, 0, 1, out, 0);
    standin_write_descriptor(USRUTL_CUSRUTL, 0, 0, 0, 6); /* V, K, CIN(2), COUT(2) */
    const double inputs[4] = {2.0, 0.5, 1.0, 0.5};
    for (int64_t i = 1; i <= 4; i++)
        USRUTL_SETREAL(&i, (double*)&inputs[i - 1]);

    int64_t table = 0;
    reg(&block, &table);
    if (table <= 0) {
        fprintf(stderr, "model_host: the model registered no table (%lld)\n", (long long)table);
        return 1;
    }
    USRUTL_CUSRUTL[9] = table;
    run(&block);
    for (int64_t i = 5; i <= 6; i++) {
        double v = 0;
        USRUTL_GETREAL(&i, &v);
        printf("COUT(%d) = %g\n", (int)(i - 5), v);
    }
    USRUTL_DELCONFIG(&table);
    return 0;
}
