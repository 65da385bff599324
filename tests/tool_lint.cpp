// vartab lint: a table of model sources in fixed form, free form and C, each holding a mistake
// or the correct forms, with the exact lines that lint prints for it and its exit status; then
// the command's result line, options, JSON and unreadable inputs.
#include "tests/tool_fixture.h"

namespace {

using lint = tool_test;

// The form of a case's source. model() picks the wrapper by it and file_of() the file name, whose
// extension tells lint how to read the text, so the two must agree on every form.
enum class form { fixed, free, c };

// The model source of a case: a routine RUN whose body (from line 2) is the case's lines.
std::string model(form f, const std::string& body) {
    // The body brings its own columns and must end its last line itself, or the closing line would
    // join it. The routine's name comes back in expected texts, as in "before RUN sets it", so
    // renaming it here changes those too.
    switch (f) {
    case form::fixed:
        return "      SUBROUTINE RUN\n" + body + "      END\n";
    case form::free:
        return "subroutine run\n" + body + "end subroutine\n";
    default:
        return "void run(void) {\n" + body + "}\n";
    }
}

// Expected lines begin with this name, as in m.f90:4:29. Cases of the same form share one file,
// each overwriting the one before.
const char* file_of(form f) {
    return f == form::fixed ? "m.f" : f == form::free ? "m.f90" : "m.c";
}

struct lint_case {
    const char* what;
    form f;
    std::string body;
    std::vector<std::string> options; // beside --config tank.csv
    std::string out;                  // every line before the result line
    // 0 also when there are only warnings, 1 when a call has an error, 2 when part of the source
    // could not be read, such as a constant left open or an INCLUDE that is not found.
    int status;
};

// Ends with its line end, so the next expected line can follow directly. It must stay above the
// table: objects of one source file are initialised in order of definition, and the table copies
// this text while it is built.
const std::string nearest_v = "no variable of that name; nearest declared: V, NC, F\n";

// Expected positions are FILE:LINE:COLUMN, counted from 1, and the column points at the part at
// fault. In IRC = USRUTL_GET_REAL_PARAM('CIN', 3, X), indented by six blanks, the routine's name
// starts at column 13 and its 21 characters end at 33; the parenthesis is at 34, the quote of the
// name at 35 and the element at 42. A wrong kind is therefore reported at 13, an unknown name at
// 35 and this element out of range at 42. Changing a case's indent shifts its expected numbers.
const lint_case cases[] = {
    // The correct forms of every routine.
    {"every routine, fixed form",
     form::fixed,
     "      IRC = USRUTL_GETVAR('CIN', K)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('V', IONE, X)\n"
     "      IRC = USRUTL_GET_INT_PARAM('NC', IONE, N)\n"
     "      IRC = USRUTL_SET_REAL_PARAM('COUT', K, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('COUT', K, X)\n"
     "      IRC = USRUTL_SET_CHAR_PARAM('STATE', IONE, 'OK')\n"
     "      IRC = USRUTL_GET_CHAR_PARAM('STATE', IONE, S, N)\n"
     "      IRC = USRUTL_SET_HCHAR_PARAM('STATE', IONE, IW, 8)\n"
     "      IRC = USRUTL_GET_HCHAR_PARAM('STATE', IONE, IW, 2, N)\n"
     "      IRC = USRUTL_SET_INT_PARAM('NCALL', 1, N + 1)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('F', 2, X)\n"
     "      IRC = USRUTL_SET_REAL_PARAM('PROF', 3, X)\n",
     {"--components", "2", "--set", "NC=3"},
     "",
     0},
    {"every routine, free form",
     form::free,
     "  use orcarutl\n"
     "  irc = usrutl_getvar('CIN', k)\n"
     "  irc = usrutl_get_int_param('NC', 1_8, n)\n"
     "  irc = usrutl_set_real_param('COUT', k, x); irc = usrutl_get_real_param('COUT', k, x)\n"
     "  irc = usrutl_set_char_param('STATE', one, 'OK')\n"
     "  irc = usrutl_get_char_param(c_char_'STATE', one, s, n)\n"
     "  irc = usrutl_set_hchar_param('STATE', one, iw, 8_8)\n",
     {},
     "",
     0},
    {"every routine, C",
     form::c,
     "    USRUTL_GETVAR(\"CIN\", &k, 3);\n"
     "    USRUTL_GET_INT_PARAM(\"NC\", &one, &n, 2);\n"
     "    USRUTL_SET_REAL_PARAM(\"COUT\", &k, &x, 4);\n"
     "    usrutl_get_real_param_(\"COUT\", &k, &x, 4);\n"
     "    USRUTL_SET_CHAR_PARAM(\"STATE\", &one, \"OK\", 5, 2);\n"
     "    USRUTL_GET_CHAR_PARAM(\"STATE\", &one, s, &n, 5, sizeof s);\n"
     "    USRUTL_GET_HCHAR_PARAM(\"STATE\", &one, w, &two, &n, 5);\n"
     "    USRUTL_GET_REAL_PARAM(\"F\", &(int64_t){2}, &x, 1);\n",
     {},
     "",
     0},

    // The mistakes the diagnostic build names at run time, named here from the source.
    {"a misspelt name",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n",
     {},
     "m.f:2:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v,
     1},
    {"lower case, trailing blanks",
     form::free,
     "  irc = usrutl_get_real_param('cin', k, x)\n  irc = usrutl_get_real_param('CIN ', k, x)\n",
     {},
     "m.f90:2:31: error: USRUTL_GET_REAL_PARAM('cin', k): no variable of that name: the name is "
     "in lower case; declared as 'CIN'\n"
     "m.f90:3:31: error: USRUTL_GET_REAL_PARAM('CIN ', k): no variable of that name: the name "
     "has trailing blanks; declared as 'CIN'\n",
     1},
    {"the routine of another kind",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('NC', IONE, X)\n"
     "      IRC = USRUTL_SET_CHAR_PARAM('COUT', K, 'HOT')\n",
     {},
     "m.f:2:13: error: USRUTL_GET_REAL_PARAM('NC', IONE): NC is an Integer variable, not Real; "
     "use USRUTL_GET_INT_PARAM\n"
     "m.f:3:13: error: USRUTL_SET_CHAR_PARAM('COUT', K): COUT is a Real variable, not Char; use "
     "USRUTL_SET_REAL_PARAM\n",
     1},
    {"elements: the lower bound always, the upper one of lengths not given never",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('CIN', 0, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('CIN', 3, X)\n"
     "      IRC = USRUTL_SET_REAL_PARAM('PROF', 4, X)\n",
     {},
     "m.f:2:42: warning: USRUTL_GET_REAL_PARAM('CIN', 0): element 0 is at or below 0; the first "
     "element is used\n",
     0},
    {"elements beyond lengths given: a host count, an Integer's value, an empty array",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('CIN', 3, X)\n"
     "      IRC = USRUTL_SET_REAL_PARAM('PROF', 4, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('F', 1, X)\n",
     {"--components", "2", "--set", "NC=3", "--material-inlets", "0"},
     "m.f:2:42: error: USRUTL_GET_REAL_PARAM('CIN', 3): element 3 is beyond the array CIN (2 "
     "elements)\n"
     "m.f:3:43: error: USRUTL_SET_REAL_PARAM('PROF', 4): element 4 is beyond the array PROF (3 "
     "elements)\n"
     "m.f:4:40: error: USRUTL_GET_REAL_PARAM('F', 1): element 1 is beyond the array FEEDS (0 "
     "elements)\n",
     1},
    {"a structure, a variable out of reach",
     form::fixed,
     "      IRC = USRUTL_GETVAR('GRID', 1)\n      IRC = USRUTL_GET_REAL_PARAM('CELL', K, X)\n",
     {},
     "m.f:2:27: error: USRUTL_GETVAR('GRID', 1): GRID is a structure; name one of its members\n"
     "m.f:3:35: error: USRUTL_GET_REAL_PARAM('CELL', K): CELL lies in 2 arrays; a by-name "
     "routine carries one element number\n",
     1},
    {"values the library never stores",
     form::fixed,
     "      IRC = USRUTL_SET_INT_PARAM('NCALL', 1, 99999999)\n"
     "      IRC = USRUTL_SET_HCHAR_PARAM('STATE', 1, IW, 0)\n",
     {},
     "m.f:2:46: error: USRUTL_SET_INT_PARAM('NCALL', 1): 99999999 stands for no value and is not "
     "stored\n"
     "m.f:3:52: error: USRUTL_SET_HCHAR_PARAM('STATE', 1): a length of 0 or less names no text\n",
     1},
    {"arguments missing",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('V', X)\n",
     {},
     "m.f:2:13: error: USRUTL_GET_REAL_PARAM('V', X): USRUTL_GET_REAL_PARAM takes 3 arguments, "
     "not 2\n",
     1},
    {"C: lengths that are not the literals'",
     form::c,
     "    USRUTL_GET_REAL_PARAM(\"V\", &one, &v, 2);\n"
     "    USRUTL_SET_CHAR_PARAM(\"STATE\", &one, \"HOT\", 5, 4);\n"
     "    USRUTL_GETVAR(\"V\", &one);\n",
     {},
     "m.c:2:42: error: USRUTL_GET_REAL_PARAM('V', &one): the name's length is given as 2; 'V' "
     "has 1 character\n"
     "m.c:3:52: error: USRUTL_SET_CHAR_PARAM('STATE', &one): the text's length is given as 4; "
     "'HOT' has 3 characters\n"
     "m.c:4:5: error: USRUTL_GETVAR('V', &one): USRUTL_GETVAR takes 3 arguments in C: the listed "
     "ones, then the name's length, not 2\n",
     1},
    {"an input set, an output read before its routine sets it",
     form::fixed,
     "      IRC = USRUTL_SET_REAL_PARAM('V', IONE, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('COUT', K, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('COUT', K, X)\n"
     "      IRC = USRUTL_SET_CHAR_PARAM('STATE', IONE, 'OK')\n"
     "      IRC = USRUTL_GET_CHAR_PARAM('STATE', IONE, S, N)\n",
     {},
     "m.f:2:13: warning: USRUTL_SET_REAL_PARAM('V', IONE): V is declared Input Only; the model "
     "sets it here\n"
     "m.f:3:13: warning: USRUTL_GET_REAL_PARAM('COUT', K): COUT is declared Output Only and is "
     "read here before RUN sets it\n",
     0},

    // Fortran as the compilers read it.
    {"fixed form: comment lines and comments",
     form::fixed,
     "C     IRC = USRUTL_GET_REAL_PARAM('X1', IONE, X)\n"
     "*     IRC = USRUTL_GET_REAL_PARAM('X2', IONE, X)\n"
     "c     IRC = USRUTL_GET_REAL_PARAM('X3', IONE, X)\n"
     "D     IRC = USRUTL_GET_REAL_PARAM('X4', IONE, X)\n"
     "   !  IRC = USRUTL_GET_REAL_PARAM('X5', IONE, X)\n"
     "      IRC = USRUTL_GET_REAL_PARAM('V', IONE, X) ! 'X6'\n",
     {},
     "",
     0},
    {"fixed form: continuation marks, tab form, blanks that mean nothing, CALL",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM(\n"
     "     &  'CIN', K,\n"
     "     1  X)\n"
     "\tIRC = USRUTL_GET_REAL_PARAM('V',\n"
     "\t1IONE, X)\n"
     "      IRC = U S R U T L _ G E T _ R E A L _ P A R A M ('NC', 1_8, X)\n"
     "      CALL USRUTL_GETVAR('VV', 1)\n",
     {},
     "m.f:7:13: error: USRUTL_GET_REAL_PARAM('NC', 1_8): NC is an Integer variable, not Real; "
     "use USRUTL_GET_INT_PARAM\n"
     "m.f:8:26: error: USRUTL_GETVAR('VV', 1): " +
         nearest_v,
     1},
    {"fixed form: a constant continued holds the blanks up to column 72",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('CI\n     &N', K, X)\n",
     {},
     "m.f:2:35: error: USRUTL_GET_REAL_PARAM('CI                                   N', K): no "
     "variable of that name; no declared name is close\n",
     1},
    {"fixed form: no blanks without a line length",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('CI\n     &N', K, X)\n",
     {"--fixed-line-length", "0"},
     "",
     0},
    {"fixed form: text after column 72 is not read",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('V', IONE, X)                          'VV'\n",
     {},
     "",
     0},
    {"fixed form: a call whose end lies after column 72",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM(                                       'V', IONE, X)\n",
     {},
     "m.f:2:13: error: the call of USRUTL_GET_REAL_PARAM does not end: its closing parenthesis "
     "is missing\n",
     2},
    {"character constants: quotes doubled, Hollerith, // and kinds",
     form::fixed,
     "      IRC = USRUTL_GET_REAL_PARAM('V''', IONE, X)\n"
     "      DATA H /4H'ABC/\n"
     "      IRC = USRUTL_GET_INT_PARAM('N'//'C', IONE, N)\n"
     "      IRC = USRUTL_GETVAR(c_char_'VV', +1)\n",
     {},
     "m.f:2:35: error: USRUTL_GET_REAL_PARAM('V'', IONE): " + nearest_v +
         "m.f:5:27: error: USRUTL_GETVAR('VV', +1): " + nearest_v,
     1},
    {"free form: &, ;, comments, and a rename of USE",
     form::free,
     "  use orcarutl, only: getr => usrutl_get_real_param\n"
     "  irc = getr('CI&\n"
     "    &N', k, x) ; irc = getr('VV', k, x) ! 'X'\n"
     "  ! irc = usrutl_get_real_param('X7', k, x)\n"
     "  irc = usrutl_get_real_param( &\n"
     "     'V', &  ! the name\n"
     "     ione, x)\n",
     {},
     "m.f90:4:29: error: USRUTL_GET_REAL_PARAM('VV', k): " + nearest_v,
     1},
    {"free form: arguments by the module's keywords, in any order; calls the compiler refuses",
     form::free,
     "  use orcarutl\n"
     "  irc = usrutl_get_real_param(name='VV', element=k, value=x)\n"
     "  irc = usrutl_set_real_param(value=x, element=4_8, Name='PROF')\n"
     "  irc = usrutl_get_real_param('CIN', value=x, element=0)\n"
     "  irc = usrutl_get_real_param(name='VV', k, x)\n"
     "  irc = usrutl_get_real_param('V', elem=k, value=x)\n",
     {"--set", "NC=3"},
     "m.f90:3:36: error: USRUTL_GET_REAL_PARAM('VV', k): " + nearest_v +
         "m.f90:4:48: error: USRUTL_SET_REAL_PARAM('PROF', 4_8): element 4 is beyond the array "
         "PROF (3 elements)\n"
         "m.f90:5:55: warning: USRUTL_GET_REAL_PARAM('CIN', 0): element 0 is at or below 0; the "
         "first element is used\n",
     1},
    {"INCLUDE: the library's own, and a file beside the source",
     form::fixed,
     "      INCLUDE 'usrutl.fi'\n      INCLUDE 'calls.fi'\n",
     {},
     "calls.fi:1:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v,
     1},
    {"#include \"FILE\" as INCLUDE; not a compiler's header, nor a line of #if 0",
     form::fixed,
     "#include <omp_lib.h>\n#if 0\n#include \"nothere.fi\"\n#endif\n#include \"calls.fi\"\n",
     {},
     "calls.fi:1:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v,
     1},

    // C and C++ as the compilers read them.
    {"C: comments, #if 0, literals, escapes, declarations",
     form::c,
     "    /* USRUTL_GET_REAL_PARAM(\"X1\", &one, &v, 2); */\n"
     "    // USRUTL_GET_REAL_PARAM(\"X2\", &one, &v, 2);\n"
     "#if 0\n"
     "    USRUTL_GET_REAL_PARAM(\"X3\", &one, &v, 2);\n"
     "#else\n"
     "    USRUTL_GET_REAL_PARAM(\"V\", &one, &v, 1);\n"
     "#endif\n"
     "    const char* s = \"USRUTL_GET_REAL_PARAM(\\\"X4\\\", &one, &v, 2)\";\n"
     "    const char* r = R\"x(USRUTL_GET_REAL_PARAM(\"X5\", &one, &v, 2))x\";\n"
     "    int n = 1'000 + '\"';\n"
     "    int64_t USRUTL_GETVAR(const char* name, int64_t* element, int64_t name_len);\n"
     "    USRUTL_GET_REAL_PARAM(\"C\" \"IN\", &(int64_t){2}, &v, 3);\n"
     "    usrutl_get_real_param_(\"\\x56V\", &one, &v, 2);\n"
     "    USRUTL_GET_REAL_PARAM(name, &one, &v, strlen(name));\n",
     {},
     "m.c:14:28: error: USRUTL_GET_REAL_PARAM('VV', &one): " + nearest_v,
     1},

    // What cannot be read is an error with its line.
    {"a character constant not closed",
     form::free,
     "  irc = usrutl_get_real_param('V, k, x)\n",
     {},
     "m.f90:2:9: error: the call of USRUTL_GET_REAL_PARAM does not end: its closing parenthesis "
     "is missing\n"
     "m.f90:2:31: error: a character constant is not closed before its statement ends\n",
     2},
    {"an INCLUDE file not found",
     form::fixed,
     "      INCLUDE 'missing.fi'\n",
     {},
     "m.f:2:15: error: INCLUDE 'missing.fi': the file is not found beside m.f\n",
     2},
    {"an INCLUDE file within itself",
     form::fixed,
     "      INCLUDE 'self.fi'\n",
     {},
     "self.fi:1:15: error: INCLUDE 'self.fi': self.fi is included within itself\n",
     2},
    {"C: a comment not closed",
     form::c,
     "    USRUTL_GET_REAL_PARAM(\"V\", &one, &v, 1);\n    /* not closed\n",
     {},
     "m.c:3:5: error: a comment is not closed\n",
     2},
};

TEST_F(lint, EachMistakeAndEachCorrectFormOfAModelSourceGivesItsLines) {
    // All cases are checked against the same rows; what lint knows of the lengths depends on each
    // case's options. With --set NC=3, PROF has 3 elements and element 4 is an error; without it,
    // element 4 is passed over.
    put("tank.csv", read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/lint/tank.csv"));
    // Serves the cases that include calls.fi. Neither usrutl.fi nor nothere.fi is written: lint
    // accepts the first without a file here and skips the second inside #if 0. missing.fi is
    // absent so that it gets reported.
    put("calls.fi", "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n");
    // Includes itself, so lint must notice that the file is already being read instead of going
    // round without end. The error is placed at the INCLUDE inside self.fi, 1:15.
    put("self.fi", "      INCLUDE 'self.fi'\n");
    for (const lint_case& c : cases) {
        SCOPED_TRACE(c.what);
        put(file_of(c.f), model(c.f, c.body));
        std::vector<std::string> args = {"lint", file_of(c.f), "--config", "tank.csv"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const process_result r = vartab(args);
        // The result line comes last and starts with "lint ", so the last occurrence separates the
        // findings from it. Its counts are left to the lint_command tests.
        const size_t result = r.out.rfind("lint ");
        // Without a result line the comparison below would take in the whole output. ASSERT leaves
        // the test function, so the cases after a failing one are not run either.
        ASSERT_NE(result, std::string::npos) << r.out << r.err;
        // An exact comparison: an additional finding fails as well as a missing one, which makes
        // the cases with an empty text tests against false alarms.
        EXPECT_EQ(r.out.substr(0, result), c.out);
        EXPECT_EQ(r.status, c.status);
        // Findings, errors included, go to standard output; standard error is kept for failures of
        // the command itself, such as a configuration that cannot be read.
        EXPECT_EQ(r.err, "");
    }
}

// Two models and the rows they are checked against, for the command's own behaviour.
class lint_command : public lint {
  protected:
    void SetUp() override {
        // The base has to run first, as it makes the directory that put() writes into.
        lint::SetUp();
        put("tank.csv", read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/lint/tank.csv"));
        // 'VV' is a literal that matches no row, while NAME is a variable whose value the source
        // does not tell, so the first call is an error and the second cannot be checked.
        put("a.f", model(form::fixed, "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n"
                                      "      IRC = USRUTL_GET_REAL_PARAM(NAME, IONE, X)\n"));
        // The call is well formed, with the name's length of 1 passed last. Its one finding is
        // that it sets V, which is declared Input Only: a warning, and one that --no-io takes
        // away.
        put("b.c", model(form::c, "    USRUTL_SET_REAL_PARAM(\"V\", &one, &v, 1);\n"));
    }
};

TEST_F(lint_command, TheResultLineCountsTheCallsAndWarningsFailOnlyWhenStrict) {
    process_result r = vartab({"lint", "b.c", "--config", "tank.csv"});
    EXPECT_EQ(r.out, "b.c:2:5: warning: USRUTL_SET_REAL_PARAM('V', &one): V is declared Input "
                     "Only; the model sets it here\n"
                     "lint passes: 1 call checked in 1 file against tank.csv; 1 warning\n");
    EXPECT_EQ(r.status, 0);
    r = vartab({"lint", "b.c", "--config", "tank.csv", "--strict"});
    // The same warning now fails the lint. The result line names --strict as the reason, since it
    // has no error to count.
    EXPECT_EQ(r.out.substr(r.out.find("lint ")),
              "lint fails: 1 call checked in 1 file against tank.csv; 1 warning, --strict\n");
    EXPECT_EQ(r.status, 1);
    // --no-io drops the finding itself, so --strict has nothing left to fail on and the result
    // line ends after the configuration's name.
    r = vartab({"lint", "b.c", "--config", "tank.csv", "--strict", "--no-io"});
    EXPECT_EQ(r.out, "lint passes: 1 call checked in 1 file against tank.csv\n");
    EXPECT_EQ(r.status, 0);

    // a.f holds two calls and b.c one. The call by NAME is counted apart, so 2 calls are checked
    // and 1 is not. --verbose adds the note line for it, but the status of 1 comes from the 'VV'
    // error.
    r = vartab({"lint", "a.f", "b.c", "--config", "tank.csv", "--no-io", "--verbose"});
    EXPECT_EQ(r.out, "a.f:2:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v +
                         "a.f:3:13: note: USRUTL_GET_REAL_PARAM(NAME, IONE): the name is not a "
                         "literal; not checked\n"
                         "lint fails: 2 calls checked in 2 files against tank.csv; 1 error, 1 "
                         "not checked (names that are not literals)\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(lint_command, JsonListsEveryCallWithItsRowAndEveryFinding) {
    const process_result r = vartab({"lint", "a.f", "b.c", "--config", "tank.csv", "--json"});
    EXPECT_EQ(r.status, 1);
    // The call by NAME is counted in not_literal even without --verbose.
    EXPECT_EQ(python_json(r.out, "j['result'], j['errors'], j['warnings'], j['not_literal'], "
                                 "j['files']"),
              "fails 1 1 1 ['a.f', 'b.c']\n");
    // Positions and severities are those of the text output. A name that matches no row has a null
    // row, which Python prints as None; V has its row in the configuration, 3.
    EXPECT_EQ(python_json(r.out, "[(f['file'], f['line'], f['column'], f['severity'], f['row']) "
                                 "for f in j['findings']]"),
              "[('a.f', 2, 35, 'error', None), ('b.c', 2, 5, 'warning', 3)]\n");
    // Calls without a finding are listed too, such as the one by NAME. A literal name comes
    // without its quotes, an element as the source writes it, & included, and the unit is the
    // routine around the call, RUN or run as model() spells it.
    EXPECT_EQ(python_json(r.out, "[(c['routine'], c['access'], c['name'], c['literal'], "
                                 "c['element'], c['row'], c['unit']) for c in j['calls']]"),
              "[('USRUTL_GET_REAL_PARAM', 'get', 'VV', True, 'IONE', None, 'RUN'), "
              "('USRUTL_GET_REAL_PARAM', 'get', 'NAME', False, 'IONE', None, 'RUN'), "
              "('USRUTL_SET_REAL_PARAM', 'set', 'V', True, '&one', 3, 'run')]\n");
}

TEST_F(lint_command, TheConfigurationIsASourceOrATableFile) {
    // The source is written from the same table, so both runs below check against the same
    // variables and must find the same things.
    ASSERT_EQ(vartab({"new", "tank.csv", "-o", "tank.f"}).status, 0);
    const process_result table = vartab({"lint", "a.f", "--config", "tank.csv"});
    const process_result source = vartab({"lint", "a.f", "--config", "tank.f"});
    // Cut before the result line, which names the configuration file and so differs between the
    // two runs.
    EXPECT_EQ(source.out.substr(0, source.out.find("lint ")),
              table.out.substr(0, table.out.find("lint ")));
    EXPECT_EQ(source.status, 1);

    // A row the library does not build is declared but not in the layout.
    put("bad.f", "      INTEGER FUNCTION CFG(NVARS,ICOL,IROW)\n"
                 "      PARAMETER (IPARAM_NVARS=2)\n"
                 "      INTEGER IVARIABLES(8,IPARAM_NVARS), IVRSN\n"
                 "      DATA IVARIABLES/\n"
                 "     1  4HV   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1,\n"
                 "     1  4HW   ,  4H    ,  4H    ,  4H    ,  1,  -1,  2,  1/\n"
                 "      DATA IVRSN/3/\n"
                 "      NVARS = IPARAM_NVARS\n"
                 "      CFG = 0\n"
                 "      END\n");
    // The last four numbers of a row in bad.f are its type, dimension, depth and io. W has depth 2
    // straight after V, which has depth 0 and is a Real, not a structure, so nothing one level up
    // can hold W and its row is not built.
    put("w.f", model(form::fixed, "      IRC = USRUTL_GET_REAL_PARAM('W', IONE, X)\n"));
    const process_result r = vartab({"lint", "w.f", "--config", "bad.f"});
    EXPECT_EQ(r.out.substr(0, r.out.find("lint ")),
              "w.f:2:35: error: USRUTL_GET_REAL_PARAM('W', IONE): W is declared (row 2) but not "
              "in the layout: an array around it has no elements, or the row is not built\n");
    EXPECT_EQ(r.status, 1);
}

TEST_F(lint_command, WhatCannotBeReadEndsWithStatus2) {
    // A source that cannot be read does not stop the others: b.c is still checked, and the two
    // that failed count both as files and as source problems. notes.txt does not exist yet, so its
    // message shows that the unknown extension is reported before the absence of the file.
    process_result r =
        vartab({"lint", "nope.f", "notes.txt", "b.c", "--config", "tank.csv", "--no-io"});
    EXPECT_EQ(r.out, "nope.f: error: No such file or directory\n"
                     "notes.txt: error: the language is not known from the file's extension (a "
                     "Fortran source: give --fixed-form or --free-form)\n"
                     "lint fails: 1 call checked in 3 files against tank.csv; 2 source "
                     "problems\n");
    EXPECT_EQ(r.status, 2);
    // With the form given by option the same file name is read, and its misspelt variable gives
    // the status of an ordinary error.
    put("notes.txt", "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n");
    r = vartab({"lint", "notes.txt", "--config", "tank.csv", "--fixed-form"});
    EXPECT_EQ(r.status, 1);

    // Unlike a missing source, a missing configuration leaves nothing to check against, so it is
    // reported on standard error.
    r = vartab({"lint", "b.c", "--config", "nope.csv"});
    EXPECT_EQ(r.err, "vartab: nope.csv: No such file or directory\n");
    EXPECT_EQ(r.status, 2);
    put("bad.csv", "name,type,dimension,depth,io\nA,Real,Scalar,0,Nope\n");
    r = vartab({"lint", "b.c", "--config", "bad.csv"});
    EXPECT_EQ(r.err, "bad.csv:2: row 1 (A): io \"Nope\": not an IO text; accepted: Input Only, "
                     "Output Only, Both (in any case)\n"
                     "vartab: bad.csv: neither a configuration source nor a TABLE file whose "
                     "rows can be read\n");
    EXPECT_EQ(r.status, 2);

    // INCLUDE files are found beside the source, then in the directories given.
    make_directory(path("inc"));
    put("inc/calls.fi", "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n");
    put("i.f", model(form::fixed, "      INCLUDE 'calls.fi'\n"));
    // Here calls.fi lies only in inc, so the INCLUDE fails without -I. With it, the finding names
    // the file by the directory as given, inc/calls.fi.
    EXPECT_EQ(vartab({"lint", "i.f", "--config", "tank.csv"}).status, 2);
    r = vartab({"lint", "i.f", "--config", "tank.csv", "-I", "inc"});
    EXPECT_EQ(r.out.substr(0, r.out.find("lint ")),
              "inc/calls.fi:1:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v);
    EXPECT_EQ(r.status, 1);
    // Beside a source in a directory whose name is not ASCII too.
    const std::string dir = "\xc3\xa4";
    // The name is one letter in UTF-8, two bytes above 127. The local dir hides the fixture's
    // member in this function, but path() and put() still use the member.
    make_directory(path(dir));
    put(dir + "/calls.fi", "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n");
    // No -I is given and no calls.fi lies at the top of the test's directory, so the finding can
    // come only from the file beside j.f. The two bytes are printed as they are, unlike control
    // characters.
    put(dir + "/j.f", model(form::fixed, "      INCLUDE 'calls.fi'\n"));
    r = vartab({"lint", dir + "/j.f", "--config", "tank.csv"});
    EXPECT_EQ(r.out.substr(0, r.out.find("lint ")),
              dir + "/calls.fi:1:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v);
}

// A build system reruns the lint when a file it read changes: a lint that passes writes the
// stamp and its make rule, naming the included files and the configuration; one that fails
// writes neither.
TEST_F(lint_command, AStampNamesEveryFileTheLintRead) {
    make_directory(path("my inc"));
    put("my inc/calls.fi", "      IRC = USRUTL_GET_REAL_PARAM('V', IONE, X)\n");
    put("i.f", model(form::fixed, "      INCLUDE 'calls.fi'\n"));
    process_result r =
        vartab({"lint", "i.f", "--config", "tank.csv", "-I", "my inc", "--stamp", "i.lint"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(file_exists(path("i.lint")));
    // The rule's file is the stamp's name plus .d. The blank in "my inc" is written with a
    // backslash, because make would otherwise read two file names there.
    EXPECT_EQ(read_file(path("i.lint.d")),
              "i.lint: \\\n  i.f \\\n  my\\ inc/calls.fi \\\n  tank.csv\n");

    // Only the included file changes, and the lint fails. The new stamp name matters: i.lint is
    // still there from the first run and would hide whether this run wrote one.
    put("my inc/calls.fi", "      IRC = USRUTL_GET_REAL_PARAM('VV', IONE, X)\n");
    r = vartab({"lint", "i.f", "--config", "tank.csv", "-I", "my inc", "--stamp", "j.lint"});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(file_exists(path("j.lint")));
    EXPECT_FALSE(file_exists(path("j.lint.d")));
}

// Paths with control characters reach the terminal escaped in every line lint prints, and a
// path that holds a line end, which no make rule can name, leaves the stamp unwritten.
TEST_F(lint_command, PathsWithControlCharactersAreShownEscapedAndKeptOutOfRules) {
#if defined(_WIN32)
    // GTEST_SKIP returns from the test, so on Windows the code after it is compiled but not run.
    GTEST_SKIP() << "POSIX only: file names with control characters";
#endif
    // A hex escape takes in every hexadecimal digit that follows it; in these names the dot ends
    // it. A name going on with a letter from a to f would have to be split into two literals.
    put("t\x1b.csv", read_file(path("tank.csv")));
    put("a\x01.f", read_file(path("a.f")));
    process_result r =
        vartab({"lint", "a\x01.f", "--config", "t\x1b.csv", "--no-io", "--verbose"});
    EXPECT_EQ(r.out, "a\\x01.f:2:35: error: USRUTL_GET_REAL_PARAM('VV', IONE): " + nearest_v +
                         "a\\x01.f:3:13: note: USRUTL_GET_REAL_PARAM(NAME, IONE): the name is "
                         "not a literal; not checked\n"
                         "lint fails: 1 call checked in 1 file against t\\x1b.csv; 1 error, 1 "
                         "not checked (names that are not literals)\n");
    std::string text = read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f");
    // Both texts have 14 characters. The table was declared with 7 rows, so a count of 8 no longer
    // fits it; the expected text is a warning, and the layout still follows the rows.
    text.replace(text.find("IPARAM_NVARS=7"), 14, "IPARAM_NVARS=8"); // not valid as it stands
    put("c\x01.f", text);
    // The path stands in the message twice, as its prefix and inside the command it suggests, and
    // has to be escaped in both places.
    r = vartab({"lint", "b.c", "--config", "c\x01.f"});
    EXPECT_EQ(r.err, "vartab: c\\x01.f: warning: the source is not valid Fortran or not readable "
                     "as it stands (see vartab check c\\x01.f); the layout follows its rows as "
                     "written\n");

    put("n\nl.c", read_file(path("b.c")));
    // --no-io leaves this copy of b.c without a finding, so the status of 2 comes from the stamp
    // that cannot be written and not from the lint.
    r = vartab({"lint", "n\nl.c", "--config", "tank.csv", "--no-io", "--stamp", "n.lint"});
    EXPECT_EQ(r.status, 2);
    // The line end is printed as \x0a; printed raw, it would break the message in two.
    EXPECT_EQ(r.err, "vartab: no stamp written: the path n\\x0al.c holds a line end, which a "
                     "make rule cannot name\n");
    EXPECT_FALSE(file_exists(path("n.lint")));
    EXPECT_FALSE(file_exists(path("n.lint.d")));
}

} // namespace
