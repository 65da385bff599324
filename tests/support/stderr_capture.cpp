#include "tests/support/stderr_capture.h"

#include "tests/support/run_process.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <unistd.h>

// The capture is a file in a directory of its own. (Not tmpfile(): the Windows C run-time
// makes its file in the root of the current drive, by a name that two processes can both be
// given, and then answers no file.)
std::string stderr_of(const std::function<void()>& run) {
    const std::string dir = make_temp_dir("stderr_");
    const std::string path = dir + "/stderr.txt";
    FILE* capture = dir.empty() ? nullptr : fopen(path.c_str(), "w+b");
    if (capture == nullptr) {
        ADD_FAILURE() << "no file to capture standard error in (" << path << ")";
        remove_tree(dir);
        return std::string();
    }
    fflush(stderr);
    const int saved = dup(2);
    dup2(fileno(capture), 2);
    run();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    fclose(capture);
    const std::string text = read_file(path);
    remove_tree(dir);
    return text;
}
