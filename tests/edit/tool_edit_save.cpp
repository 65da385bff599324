// vartab edit's saves over loopback: the difference shown first, what is written against what
// `vartab new` writes for the same rows, the version offered when the layout changes, a file
// changed or replaced on disk, a failed save, and TABLE files.
#include "tests/edit/edit_fixture.h"

#include "platform/paths.h"

#include <filesystem>
#include <sys/stat.h>

using nlohmann::json;

namespace {

// The rows of mixer.csv with P inserted before T.
std::string mixer_rows_with_p(const std::string& csv) {
    std::string rows = csv;
    rows.insert(rows.find("T,"), "P, Real, Scalar, 0, Input Only\n");
    return rows;
}

} // namespace

// Save shows the change against the file first, writes what `vartab new` writes for the same
// rows, and `vartab show` of the saved file is the layout panel.
TEST_F(Edit, SaveWritesWhatNewWritesAndShowsTheDiffFirst) {
    copy_fixture("mixer.f");
    copy_fixture("mixer.csv");
    open("mixer.f");
    ok("insert", {{"row", 2}});
    cell(2, 0, "P");
    ok("function", {{"name", "mixer2"}, {"version", 42}});
    EXPECT_EQ(form["function"]["name"], "MIXER2");

    const json diff = ok("preview", json::object())["diff"];
    EXPECT_TRUE(diff["on_disk"]);
    EXPECT_FALSE(diff["stale"]);
    EXPECT_EQ(diff["function"], "MIXER2");
    EXPECT_EQ(diff["version"], 42);
    EXPECT_EQ(diff["problems"], json::array());
    EXPECT_EQ(diff["version_warning"], "");
    EXPECT_FALSE(diff.contains("new_version"));
    EXPECT_EQ(
        diff["lines"],
        (json{"added variable P: Real, Scalar, depth 0, Input Only", "moved real slot T: 2 -> 3",
              "moved real slot STREAM(0).RATE: 3 -> 4", "added real slot P: 2"}));
    EXPECT_EQ(diff["changes"]["slots"]["moved"].size(), 2u);

    const json saved = ok("save", {{"revision", diff["revision"]}, {"overwrite", false}})["saved"];
    EXPECT_EQ(saved["function"], "MIXER2");
    EXPECT_EQ(saved["version"], 42);
    EXPECT_FALSE(form["dirty"]);

    put("rows.csv", mixer_rows_with_p(read_file(path("mixer.csv"))));
    ASSERT_EQ(vartab({"new", "rows.csv", "-o", "expected.f", "--name", "MIXER2", "--config-version",
                      "42"})
                  .status,
              0);
    EXPECT_EQ(read_file(path("mixer.f")), read_file(path("expected.f")));

    const process_result show = vartab({"show", "mixer.f", "--json"});
    ASSERT_EQ(show.status, 0);
    const json shown = json::parse(show.out)["arrays"];
    const json panel = layout()["pages"];
    for (const char* kind : {"integer", "real", "string"})
        EXPECT_EQ(shown[kind], panel[kind]["entries"]) << kind;

    // Saved: nothing changes against the file any more.
    EXPECT_EQ(ok("preview", json::object())["diff"]["lines"], json::array());
}

// A layout that changes under the same version: the save offers the rows' version, as
// `vartab new` makes it, as the first choice; keeping the old one is the other.
TEST_F(Edit, ALayoutChangeOffersTheRowsVersion) {
    copy_fixture("mixer.f");
    copy_fixture("mixer.csv");
    open("mixer.f");
    ok("insert", {{"row", 2}});
    cell(2, 0, "P");
    json diff = ok("preview", json::object())["diff"];
    const std::string warning = diff["version_warning"];
    EXPECT_NE(warning.find("the version stays 7"), std::string::npos) << warning;
    ASSERT_TRUE(diff.contains("new_version"));
    EXPECT_EQ(diff["version"], 7);

    put("rows.csv", mixer_rows_with_p(read_file(path("mixer.csv"))));
    ASSERT_EQ(vartab({"new", "rows.csv", "-o", "expected.f", "--name", "MIXER"}).status, 0);
    const std::string expected = read_file(path("expected.f"));
    EXPECT_NE(expected.find("DATA IVRSN/" + std::to_string(diff["new_version"].get<int>()) + "/"),
              std::string::npos);

    // Chosen: the file is what `vartab new` writes for the rows, and the form keeps it.
    ok("save", {{"revision", diff["revision"]}, {"version", diff["new_version"]}});
    EXPECT_EQ(read_file(path("mixer.f")), expected);
    EXPECT_EQ(form["version"]["value"], diff["new_version"]);

    // Kept on purpose: the old version is written.
    cell(2, 0, "Q");
    diff = ok("preview", json::object())["diff"];
    const int kept = diff["version"];
    ok("save", {{"revision", diff["revision"]}, {"version", kept}});
    EXPECT_NE(read_file(path("mixer.f")).find("DATA IVRSN/" + std::to_string(kept) + "/"),
              std::string::npos);
}

// A file changed on disk since it was opened is caught at save, and the author chooses.
TEST_F(Edit, AStaleFileIsCaughtAtSave) {
    copy_fixture("mixer.f");
    open("mixer.f");
    cell(2, 4, "Input Only");
    std::string other = read_file(path("mixer.f"));
    other.replace(other.find("DATA IVRSN/7/"), 13, "DATA IVRSN/8/");
    put("mixer.f", other);

    json diff = ok("preview", json::object())["diff"];
    EXPECT_TRUE(diff["stale"]);
    EXPECT_EQ(diff["since"], "opened");
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}}, 409), "stale");
    EXPECT_EQ(read_file(path("mixer.f")), other);

    // Changed again after the preview: the preview must be seen again, overwrite or not.
    put("mixer.f", other + "C\n");
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}, {"overwrite", true}}, 409),
              "changed");
    EXPECT_EQ(read_file(path("mixer.f")), other + "C\n");

    // The author chooses to overwrite; the file is then the one last saved.
    save_after_preview(true);
    EXPECT_NE(
        read_file(path("mixer.f")).find("4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1,"),
        std::string::npos);
    put("mixer.f", other);
    diff = ok("preview", json::object())["diff"];
    EXPECT_TRUE(diff["stale"]);
    EXPECT_EQ(diff["since"], "saved");

    // Or to load the file and drop the form's changes.
    cell(2, 4, "Both");
    ok("reload", json::object());
    EXPECT_FALSE(form["dirty"]);
    EXPECT_EQ(rows[2]["io"], "Both");
    EXPECT_EQ(form["version"]["value"], 8);
    EXPECT_FALSE(ok("preview", json::object())["diff"]["stale"]);
}

// The save writes FILE and nothing else: FILE replaced by a link (to a file of the same
// contents, or of others) is refused, and the link's target is untouched.
TEST_F(Edit, ASaveNeverWritesThroughALink) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights that a Windows user may not have";
#else
    copy_fixture("mixer.f");
    open("mixer.f");
    cell(2, 4, "Input Only");
    const std::string original = read_file(path("mixer.f"));
    const std::string replaced = "mixer.f was replaced by a link or another file; save refused";
    // The link's target holds what FILE held: a save would not even see a change.
    const auto swap_in_link = [&](const std::string& target_text) {
        put("target.f", target_text);
        std::filesystem::remove(path("mixer.f"));
        std::filesystem::create_symlink("target.f", path("mixer.f"));
    };
    struct swap_case {
        const char* what;
        std::string target;
        bool overwrite;
    };
    const swap_case cases[] = {
        {"a link to the same contents", original, false},
        {"a link to other contents, overwritten", original + "C other\n", true},
    };
    for (const swap_case& c : cases) {
        swap_in_link(c.target);
        const json diff = ok("preview", json::object())["diff"];
        EXPECT_EQ(diff["replaced"], replaced) << c.what;
        EXPECT_EQ(
            refused("save", {{"revision", diff["revision"]}, {"overwrite", c.overwrite}}, 409),
            "replaced")
            << c.what;
        EXPECT_EQ(refused("save", {{"revision", "absent"}, {"overwrite", true}}, 409), "replaced");
        EXPECT_EQ(read_file(path("target.f")), c.target) << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink(path("mixer.f"))) << c.what;
    }
#endif
}

// Another file renamed over FILE, with the same contents, is refused too; FILE loaded again is
// the file from then on.
TEST_F(Edit, ASaveNeverWritesIntoAnotherFile) {
    copy_fixture("mixer.f");
    open("mixer.f");
    cell(2, 4, "Input Only");
    const std::string original = read_file(path("mixer.f"));
    const std::string replaced = "mixer.f was replaced by a link or another file; save refused";
    put("other.f", original);
    std::filesystem::rename(path("other.f"), path("mixer.f"));
    const json diff = ok("preview", json::object())["diff"];
    EXPECT_EQ(diff["replaced"], replaced);
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}, {"overwrite", true}}, 409),
              "replaced");
    EXPECT_EQ(read_file(path("mixer.f")), original);

    // Loaded again, the file on disk is FILE from then on.
    ok("reload", json::object());
    cell(2, 4, "Output Only");
    save_after_preview();
    EXPECT_NE(read_file(path("mixer.f")), original);
}

// FILE given as a link: the editor edits the file it points to, and saves that file alone.
TEST_F(Edit, ALinkGivenAsFileIsFollowedOnceAtTheStart) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links need rights that a Windows user may not have";
#else
    copy_fixture("mixer.f");
    std::filesystem::create_symlink("mixer.f", path("link.f"));
    open("link.f");
    EXPECT_NE(editor.err().find("link.f is a link; editing"), std::string::npos) << editor.err();
    cell(2, 4, "Input Only");
    save_after_preview();
    EXPECT_TRUE(std::filesystem::is_symlink(path("link.f")));
    EXPECT_NE(
        read_file(path("mixer.f")).find("4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  1,"),
        std::string::npos);
#endif
}

// A save that fails leaves the file and the form as they were and says why.
TEST_F(Edit, AFailedSaveLeavesFileAndFormAsTheyWere) {
    std::filesystem::create_directory(path("sub"));
    open("sub/new.f");
    cell(0, 0, "x");
    const json before = rows;
    const json function = form["function"];
    const json diff = ok("preview", json::object())["diff"];
    std::filesystem::remove_all(path("sub"));
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}}, 500), "write");
    EXPECT_FALSE(file_exists(path("sub/new.f")));
    ok("state", json::object());
    EXPECT_EQ(rows, before);
    EXPECT_EQ(form["function"], function); // the derived name was not kept
    EXPECT_TRUE(form["dirty"]);

#ifndef _WIN32
    // A FIFO where the file would be is refused, not read.
    std::filesystem::create_directory(path("sub"));
    ASSERT_EQ(mkfifo(path("sub/new.f").c_str(), 0600), 0);
    EXPECT_EQ(ok("preview", json::object())["diff"]["replaced"],
              "sub/new.f was replaced by a link or another file; save refused");
#endif
    ok("quit", {{"discard", true}});
    EXPECT_EQ(editor.wait_exit(10000), 0);

    // A TABLE file saved whose source cannot be written: FILE holds the form, and the editor
    // knows it (nothing unsaved, nothing changed on disk); the next save writes the source.
    copy_fixture("mixer.csv");
    std::filesystem::create_directory(path("gen"));
    open("mixer.csv", {"--source", "gen/mixcf.f"});
    cell(2, 4, "Output Only");
    std::filesystem::remove_all(path("gen"));
    const json table_diff = ok("preview", json::object())["diff"];
    EXPECT_EQ(refused("save", {{"revision", table_diff["revision"]}}, 500), "write_source");
    EXPECT_NE(
        read_file(path("mixer.csv")).find("T,       Real,    Scalar,          0, Output Only"),
        std::string::npos);
    ok("state", json::object());
    EXPECT_FALSE(form["dirty"]);
    EXPECT_FALSE(ok("preview", json::object())["diff"]["stale"]);
    std::filesystem::create_directory(path("gen"));
    save_after_preview();
    EXPECT_TRUE(file_exists(path("gen/mixcf.f")));
}

// The source beside a TABLE file replaced by another file (a checkout, a build) is refused as
// FILE is; loaded again from the dialog, the file there now is the one written from then on.
TEST_F(Edit, ASourceReplacedBesideATableIsTakenAgainOnReload) {
    copy_fixture("mixer.csv");
    open("mixer.csv", {"--source", "mixcf.f"});
    save_after_preview();
    put("other.f", read_file(path("mixcf.f")));
    std::filesystem::rename(path("other.f"), path("mixcf.f"));
    cell(2, 4, "Output Only");
    const json diff = ok("preview", json::object())["diff"];
    EXPECT_EQ(diff["replaced"], "mixcf.f was replaced by a link or another file; save refused");
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}, {"overwrite", true}}, 409),
              "replaced");
    ok("reload", json::object());
    EXPECT_EQ(ok("preview", json::object())["diff"]["replaced"], "");
    cell(2, 4, "Output Only");
    save_after_preview();
    // Replaced again, then removed: the form's changes are saved, and the source written anew.
    put("other.f", "C another\n");
    std::filesystem::rename(path("other.f"), path("mixcf.f"));
    cell(2, 4, "Input Only");
    std::filesystem::remove(path("mixcf.f"));
    save_after_preview();
    ASSERT_EQ(vartab({"new", "mixer.csv", "-o", "expected.f", "--name", "MIXCF"}).status, 0);
    EXPECT_EQ(read_file(path("mixcf.f")), read_file(path("expected.f")));
    EXPECT_NE(read_file(path("mixer.csv")).find("T,       Real,    Scalar,          0, Input Only"),
              std::string::npos);
}

// On a file system that ignores case, a --source that is FILE by another case of its name
// cannot be told at the start while neither exists; the first save writes the rows to FILE and
// not the source over them.
TEST_F(Edit, ASourceThatTurnsOutToBeFileIsNotWrittenOverIt) {
#ifndef _WIN32
    GTEST_SKIP() << "names differ by case alone only on a file system that ignores case";
#else
    open("new.csv", {"--source", "NEW.CSV"});
    cell(0, 0, "x");
    const json diff = ok("preview", json::object())["diff"];
    EXPECT_EQ(refused("save", {{"revision", diff["revision"]}}, 500), "write_source");
    EXPECT_NE(read_file(path("new.csv")).find("X"), std::string::npos);
    EXPECT_EQ(read_file(path("new.csv")).find("FUNCTION"), std::string::npos);
#endif
}

// A TABLE file as a spreadsheet writes it, with a byte order mark and CR LF line ends, keeps
// both through saves; the mark is no part of the first row's name.
TEST_F(Edit, ATableKeepsItsByteOrderMarkAndLineEnds) {
    const std::string csv = "\xEF\xBB\xBF"
                            "A, Real, Scalar, 0, Input Only\r\n"
                            "B, Real, Scalar, 0, Both\r\n";
    put("sheet.csv", csv);
    open("sheet.csv");
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    save_after_preview();
    EXPECT_EQ(read_file(path("sheet.csv")), csv);
    cell(0, 4, "Output Only");
    save_after_preview();
    EXPECT_EQ(read_file(path("sheet.csv")), "\xEF\xBB\xBF"
                                            "A, Real, Scalar, 0, Output Only\r\n"
                                            "B, Real, Scalar, 0, Both\r\n");
}

// A TABLE file is edited as such: its rows in the form, saved in its own separator and column
// spacing with its comment lines and header kept; with --source the configuration function is
// written beside it, the one `vartab new` writes for the rows.
TEST_F(Edit, ATableFileIsSavedInItsOwnFormWithItsSource) {
    copy_fixture("mixer.csv");
    const std::string csv = read_file(path("mixer.csv"));
    open("mixer.csv", {"--source", "mixcf.f"});
    EXPECT_EQ(form["kind"], "table");
    EXPECT_EQ(form["function"]["written"], "MIXCF");
    EXPECT_FALSE(form["version"]["editable"]);
    EXPECT_EQ(names(),
              (std::vector<std::string>{"NC", "FLOW", "T", "PROFILE", "STREAM", "RATE", "TAG"}));
    EXPECT_EQ(refused("function", {{"version", 3}}, 400), "table");

    // Saved unchanged, the file is byte for byte what it was; the version shown above the form
    // and in the layout panel is the one written.
    const int shown = form["version"]["value"];
    EXPECT_EQ(layout()["layout"]["version"], shown);
    EXPECT_EQ(save_after_preview()["saved"]["version"], shown);
    EXPECT_EQ(read_file(path("mixer.csv")), csv);
    ASSERT_EQ(vartab({"new", "mixer.csv", "-o", "expected.f", "--name", "MIXCF"}).status, 0);
    EXPECT_EQ(read_file(path("mixcf.f")), read_file(path("expected.f")))
        << "the source beside the TABLE file";

    // A row inserted in the middle: the comments stay at the top, the columns line up.
    ok("insert", {{"row", 2}});
    cell(2, 0, "pressure");
    cell(2, 4, "Output Only");
    const json saved = save_after_preview()["saved"];
    const std::string rows_csv = read_file(path("mixer.csv"));
    EXPECT_EQ(rows_csv.substr(0, rows_csv.find("NC,")), csv.substr(0, csv.find("NC,")));
    EXPECT_NE(rows_csv.find("PRESSURE, Real,    Scalar,          0, Output Only\n"),
              std::string::npos)
        << rows_csv;
    EXPECT_NE(rows_csv.find("FLOW,     Real,    Material Inlet,  0, Input Only\n"),
              std::string::npos)
        << rows_csv;
    ASSERT_EQ(vartab({"new", "mixer.csv", "-o", "expected.f", "--name", "MIXCF"}).status, 0);
    EXPECT_EQ(read_file(path("mixcf.f")), read_file(path("expected.f")));
    EXPECT_NE(read_file(path("mixcf.f"))
                  .find("DATA IVRSN/" + std::to_string(saved["version"].get<int>()) + "/"),
              std::string::npos);
    EXPECT_EQ(form["version"]["value"], saved["version"]);
}

// The separators a TABLE file may have, kept on save, with comment lines between rows above
// the row they stood above; a new TABLE file starts with a header.
TEST_F(Edit, ATableKeepsItsSeparatorAndItsComments) {
    struct table_case {
        const char* file;
        std::string text;
        std::string after; // once TAG's IO is Both and row 2 is deleted
    };
    const table_case cases[] = {
        {"semi.csv",
         "A;Real;Scalar;0;Input Only\nB;Real;Scalar;0;Input Only\n# about "
         "TAG\nTAG;Char;Scalar;0;Input Only\n",
         "A;Real;Scalar;0;Input Only\n# about TAG\nTAG;Char;Scalar;0;Both\n"},
        {"tabs.tsv",
         "A\tReal\tScalar\t0\tInput Only\r\nB\tReal\tScalar\t0\tInput "
         "Only\r\nTAG\tChar\tScalar\t0\tInput Only\r\n# end\r\n",
         "A\tReal\tScalar\t0\tInput Only\r\nTAG\tChar\tScalar\t0\tBoth\r\n# end\r\n"},
        {"comma.txt",
         "# top\nA, Real, Scalar, 0, Input Only\n\n# about B\nB, Real, Scalar, 0, Input Only\nTAG, "
         "Char, Scalar, 0, Input Only\n",
         "# top\nA, Real, Scalar, 0, Input Only\n\n# about B\nTAG, Char, Scalar, 0, Both\n"},
    };
    for (const table_case& c : cases) {
        put(c.file, c.text);
        open(c.file); // a new editor for each case
        cell(2, 4, "Both");
        ok("delete", {{"row", 1}});
        save_after_preview();
        EXPECT_EQ(read_file(path(c.file)), c.after) << c.file;
        ok("quit", json::object());
        EXPECT_EQ(editor.wait_exit(10000), 0);
    }
    open("new.tsv");
    cell(0, 0, "x");
    save_after_preview();
    EXPECT_EQ(read_file(path("new.tsv")),
              "name\ttype\tdimension\tdepth\tio\nX\tReal\tScalar\t0\tInput Only\n");
}

// A TABLE file whose lines or fields the form cannot hold is not opened: every fault is said,
// as `vartab new` says it; rows the library builds otherwise than they read are opened.
TEST_F(Edit, ATableThatCannotBeAFormIsRefused) {
    put("bad.csv", "A, Real, Scalar, 0, Input Only\nB, Reall, Scalar, 0, Input Only\nC, Real\n");
    const process_result r = vartab({"edit", "bad.csv", "--no-browser"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    // Each fault on a line of its own, as `vartab new` prints them.
    EXPECT_EQ(
        r.err,
        "bad.csv:2: row 2 (B): type \"Reall\": not a type; accepted: Integer, Real, Char, "
        "Struct (in any case)\n"
        "bad.csv:3: expected 5 fields (name, type, dimension, depth, io) separated by ',' (as "
        "the first row is), found 2; accepted separators: ',', ';' or tabs (--separator)\n"
        "vartab: bad.csv: not opened: 2 lines or fields that the form cannot hold\n");

    put("rules.csv", "A, Real, Scalar, 0, Input Only\nB, Real, Scalar, 1, Input Only\n"
                     "A, Real, Scalar, 0, Input Only\n");
    open("rules.csv");
    EXPECT_EQ(blocks(1).at(0).at(0), "Parent of this row is missing, must set the depth to 0");
    EXPECT_EQ(rows[2]["typed"], "A"); // refused by the cell setter, kept as typed
    EXPECT_EQ(blocks(2).at(0).at(0), "Variable already exists");
}

// A FILE whose path is not ASCII is read, compared and saved as it is: what is on disk after a
// save is what the editor saved, and the model's sources are found beside it.
TEST_F(Edit, AFileNamedInAnyScriptIsTheFileSaved) {
    make_directory(path("\xc3\xb6lbad"));
    const std::string file = "\xc3\xb6lbad/w\xc3\xa4rme.f";
    put(file, read_file(std::string(ORCARUTL_SOURCE_DIR) + "/tests/tool/mixer.f"));
    put("\xc3\xb6lbad/run.f",
        "      SUBROUTINE RUN\n      IRC = USRUTL_GET_REAL_PARAM('T', IONE, X)\n"
        "      END\n");
    open(file);
    EXPECT_EQ(ok("preview", json::object())["diff"]["lines"], json::array());
    cell(2, 4, "Output Only");
    save_after_preview();
    const json diff = ok("preview", json::object())["diff"];
    EXPECT_FALSE(diff["stale"]);
    EXPECT_EQ(diff["lines"], json::array());
    EXPECT_NE(read_file(path(file)).find("4HT   ,  4H    ,  4H    ,  4H    ,  1,  -1,  0,  2,"),
              std::string::npos);
    const json model = ok("model", {{"sources", {"run.f"}}})["model"];
    EXPECT_EQ(model["checked"], 1) << model.dump();
    EXPECT_EQ(model["errors"], 0) << model.dump();
}
