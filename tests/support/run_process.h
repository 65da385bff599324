// The platform layer's processes, paths and whole files (platform/process.h, platform/paths.h)
// by their plain names, as the suites call them.
#ifndef ORCARUTL_TESTS_SUPPORT_RUN_PROCESS_H
#define ORCARUTL_TESTS_SUPPORT_RUN_PROCESS_H

#include "platform/paths.h"
#include "platform/process.h"

using platform::file_exists;
using platform::make_directory;
using platform::make_temp_dir;
using platform::native_path;
using platform::null_device;
using platform::process_result;
using platform::read_file;
using platform::regular_files_in;
using platform::remove_tree;
using platform::run_process;
using platform::write_file;

#endif
