/* The first-order reactor of usrmodel.csv in C, with the names and conventions of a model built
 * by a Windows Fortran compiler: routines in upper case without an underscore (USRREG, USRRUN,
 * USRCFG), every argument by reference, 8-byte integers. It needs no C runtime, so the MSVC
 * linker (lld-link) links it against orcarutl.lib alone; MinGW links the same source against
 * the import library, for the answers to compare. USRRUN reads the block descriptor, which the
 * DLL imports as data. */
#include <orcarutl/usrutl.h>

#ifdef CMODEL_WITHOUT_CRT
/* Code that uses floating point refers to this symbol of the MSVC C runtime, not linked here. */
int _fltused = 0;
#endif

#define MODEL_API __declspec(dllexport)

/* The rows of usrmodel.csv: name cells in memory order, type, dimension, depth, io. */
static const char names[4][5] = {"V   ", "K   ", "CIN ", "COUT"};
static const int64_t columns[4][4] = {{1, -1, 0, 1}, {1, -1, 0, 1}, {1, -2, 0, 1}, {1, -2, 0, 2}};

static int64_t cell(const char* four) {
    return (int64_t)(int32_t)((uint32_t)(unsigned char)four[0] |
                              (uint32_t)(unsigned char)four[1] << 8 |
                              (uint32_t)(unsigned char)four[2] << 16 |
                              (uint32_t)(unsigned char)four[3] << 24);
}

MODEL_API int64_t USRCFG(int64_t* nvars, int64_t* icol, int64_t* irow) {
    *nvars = 4;
    if (*irow == 0) return 0; /* the version: no check */
    if (*irow < 1 || *irow > 4 || *icol < 1 || *icol > 8) return 0;
    if (*icol == 1) return cell(names[*irow - 1]);
    if (*icol <= 4) return cell("    ");
    return columns[*irow - 1][*icol - 5];
}

MODEL_API void USRREG(int64_t* block, int64_t* table) {
    int64_t inew = 0, version = 0, count = 0;
    int64_t ints[1] = {99999999};
    double reals[6] = {0}; /* one initial value per real leaf: V, K, CIN(2), COUT(2) */
    int64_t entry = (int64_t)(intptr_t)USRCFG;
    USRUTL_NUMREALS(&count);
    for (int64_t i = 1; i <= count && i <= 6; i++)
        USRUTL_GETREAL(&i, &reals[i - 1]);
    *table = USRUTL_SETCONFIG(&inew, block, &entry, &version, ints, reals);
}

MODEL_API void USRRUN(int64_t* block) {
    if (USRUTL_CUSRUTL[6] < 6) return; /* word 7: the block's reals */
    int64_t code = -2, one = 1;
    const int64_t n = USRUTL_SYMSIZ(block, &code);
    double v = 0, rate = 0;
    USRUTL_GET_REAL_PARAM("V", &one, &v, 1);
    USRUTL_GET_REAL_PARAM("K", &one, &rate, 1);
    for (int64_t k = 1; k <= n; k++) {
        double c = 0, out;
        USRUTL_GET_REAL_PARAM("CIN", &k, &c, 3);
        out = c / (1 + rate * v);
        USRUTL_SET_REAL_PARAM("COUT", &k, &out, 4);
    }
}
