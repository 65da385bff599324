// What the scanner of model sources finds in a source: every call of a routine that takes a
// variable's name (routines.h), with its arguments as the compiler reads them, the routine of
// the model each call lies in, and whatever makes the source unreadable.
//
// Fortran is read as gfortran, LLVM Flang and Intel-style compilers read it:
//   - fixed form: a line with C, c, D, d or * in column 1, or ! before column 6, or nothing
//     but blanks, is a comment; a mark in column 6 other than blank or 0 continues the
//     statement (a tab in columns 1 to 6 moves the statement to column 7, and a digit 1 to 9
//     after it is a continuation mark); the statement field ends at the line length (72 unless
//     told otherwise), and a character constant continued onto the next line holds the blanks
//     up to it; blanks outside character constants mean nothing;
//   - free form: ! starts a comment, & at the end of a line continues the statement (a
//     character constant resumes after a leading & on the next line), ; ends a statement;
//   - in both, a character constant is 'TEXT' or "TEXT" (a doubled quote stands for one, no
//     backslash escapes), optionally with a kind prefix (c_char_'TEXT') and joined by //;
//     arguments given by the orcarutl module's keywords (NAME='TEXT') stand in their places;
//     nH starts a Hollerith constant of n characters after , ( / or =; INCLUDE 'FILE' reads
//     the file in its place; a line whose first character is # is a preprocessor line.
// The hidden lengths of character arguments are those of the constants themselves: the
// compilers pass each after all listed arguments, as the library takes them.
//
// C and C++ are read as their compilers read them: comments, string literals with escapes and
// prefixes (raw strings included), adjacent literals joined, preprocessor lines skipped and the
// lines of an #if 0 group left out. A call passes every length itself.
//
// The scanner guesses nothing: an argument that is not a literal is reported as written.
#ifndef ORCARUTL_TOOLS_LINT_SCAN_H
#define ORCARUTL_TOOLS_LINT_SCAN_H

#include "tools/lint/routines.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vlint {

struct position {
    int line = 0;   // from 1
    int column = 0; // from 1, in bytes of the line
};

// One argument of a call: its text as written (blanks between tokens dropped where they mean
// nothing), and its value when it is a literal of the forms the lint reads.
struct argument {
    enum class form { other, text, integer };
    form is = form::other;
    std::string keyword; // Fortran: the keyword it is given by (KEYWORD=VALUE), upper case
    std::string written; // its value as written (without the keyword)
    position at;
    std::string text;   // form::text: the characters the literal holds
    int64_t number = 0; // form::integer
};

struct model_call {
    std::string file;
    position at; // the routine's name
    const by_name_routine* routine = nullptr;
    std::vector<argument> arguments;
    position end;      // the closing parenthesis
    int32_t unit = -1; // the routine of the model it lies in (scan_result::units), -1 outside any
    bool c_language = false;
};

// A subroutine, function or program of a Fortran source, or a function of a C source.
struct model_unit {
    std::string name;
    std::string file;
    position at;
};

struct scan_problem {
    std::string file;
    position at;
    std::string message;
};

struct scan_result {
    std::vector<model_call> calls;
    std::vector<model_unit> units;
    std::vector<scan_problem> problems; // what makes a source unreadable: its calls are not all
                                        // known
    std::vector<std::string> files;     // the files read, included ones after their includer
};

enum class source_form { fixed, free, c };

struct scan_options {
    source_form form = source_form::fixed;
    int fixed_line_length = 72; // 0: no limit
    // Finds the file that an INCLUDE line names, from the file that holds the line: sets the
    // file's path and text and answers true, or answers false (not found, or unreadable: then
    // message says why).
    std::function<bool(const std::string& name, const std::string& from, std::string& path,
                       std::string& text, std::string& message)>
        include;
};

// Scans one source (its whole text) into the result, which may hold earlier sources' calls.
void scan_source_text(const std::string& file, const std::string& text, const scan_options& o,
                      scan_result& out);

} // namespace vlint

#endif
