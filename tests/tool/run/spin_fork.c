/* A model that starts a process of its own and spins: both write their process ids to
 * pids.txt in the current directory (POSIX only), so that a test can see that ending the tool
 * ends them both. */
#include <orcarutl/usrutl.h>

#include <stdio.h>
#include <unistd.h>

void spnfrk(int64_t* block) {
    (void)block;
    double x = 0;
    int64_t one = 1;
    USRUTL_GET_REAL_PARAM("X", &one, &x, 1);
    const pid_t child = fork();
    if (child == 0) {
        for (volatile unsigned long k = 0;; k++) {
        }
    }
    FILE* f = fopen("pids.txt.part", "w");
    if (f != NULL) {
        fprintf(f, "%ld %ld\n", (long)getpid(), (long)child);
        fclose(f);
        rename("pids.txt.part", "pids.txt");
    }
    for (volatile unsigned long k = 0;; k++) {
    }
}
