#include "tests/support/stderr_capture.h"

#include <stdio.h>
#include <unistd.h>

std::string stderr_of(const std::function<void()>& run) {
    fflush(stderr);
    FILE* capture = tmpfile();
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    rewind(capture);
    char buf[512];
    for (size_t n; (n = fread(buf, 1, sizeof buf, capture)) > 0;)
        text.append(buf, n);
    fclose(capture);
    return text;
}
