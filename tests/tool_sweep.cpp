// vartab run --sweep: the heater's feed temperature over a range, a grid of two sweeps, an
// Integer that dimensions an array swept, points that fail, and sweeps that cannot be run. The
// plots are checked by tests/tool/plot_test.py (the SVG parsed, and drawn by a browser).
#include "tests/tool_run_fixture.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {

class Sweep : public run_test {
  protected:
    // The CSV's lines, each split at its commas (no field of these holds one).
    static std::vector<std::vector<std::string>> csv(const std::string& text) {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::istringstream l(line);
            std::string f;
            while (std::getline(l, f, ','))
                fields.push_back(f);
            if (!line.empty() && line.back() == ',') fields.push_back("");
            rows.push_back(fields);
        }
        return rows;
    }
    static size_t column(const std::vector<std::string>& head, const std::string& name) {
        for (size_t i = 0; i < head.size(); i++)
            if (head[i] == name) return i;
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
};

// TOUT = FEED_T + DUTY / (FEED_F * sum(Z * CP)) = FEED_T + 4000 / (0.5 * 101).
TEST_F(Sweep, TheHeatersFeedTemperatureOverTwentyOnePoints) {
    const process_result r = heater({"--sweep", "FEED_T=300:400:21", "--csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 22u) << r.out;
    const auto& head = rows[0];
    EXPECT_EQ(head[0], "point");
    EXPECT_EQ(head[1], "FEED_T");
    EXPECT_EQ(head.back(), "status");
    const size_t tout = column(head, "PRODUCT.TOUT"), tseg3 = column(head, "TSEG(3)");
    EXPECT_EQ(column(head, "NCALL"), 2u); // outputs only: Both counts, NSEG and FEED_P do not
    for (size_t p = 1; p <= 21; p++) {
        SCOPED_TRACE(p);
        EXPECT_EQ(rows[p][0], std::to_string(p));
        const double t = 300 + 5.0 * static_cast<double>(p - 1);
        EXPECT_EQ(std::atof(rows[p][1].c_str()), t);
        EXPECT_NEAR(std::atof(rows[p][tout].c_str()), t + 4000 / 50.5, 1e-9);
        EXPECT_EQ(rows[p][tout], rows[p][tseg3]);
        EXPECT_EQ(rows[p].back(), "ran");
    }
    // Each point's own output goes to standard error, in point order.
    EXPECT_LT(r.err.find("FEED_T = 300.00"), r.err.find("FEED_T = 305.00")) << r.err;
}

// A range wider than the largest double, or one whose span is finite but whose span times a
// point's number is not, still gives its ends and finite points between them.
TEST_F(Sweep, ARangeNearTheLargestDoubleHasFinitePoints) {
    const struct {
        const char* sweep;
        double expected[5];
    } cases[] = {
        {"FEED_T=1.5e308:-1.5e308:5", {1.5e308, 0.75e308, 0, -0.75e308, -1.5e308}},
        // 2^1023: twice the span is beyond the largest double, every point exact.
        {"FEED_T=0:8.98846567431158e307:5", {0, 0x1p1021, 0x1p1022, 0x1.8p1022, 0x1p1023}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sweep);
        const process_result r = heater({"--sweep", c.sweep, "--csv"});
        EXPECT_EQ(r.status, 0) << r.err;
        const auto rows = csv(r.out);
        ASSERT_EQ(rows.size(), 6u) << r.out;
        for (size_t p = 1; p <= 5; p++)
            EXPECT_EQ(std::strtod(rows[p][1].c_str(), nullptr), c.expected[p - 1]) << rows[p][1];
    }
}

TEST_F(Sweep, TwoSweepsMakeAGridTheFirstVaryingSlowest) {
    const process_result r =
        heater({"--sweep", "FEED_T=300,350", "--sweep", "FEED_F=0.5,1", "--json", "-j", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(python_json(r.out, "[(p['inputs']['FEED_T'], p['inputs']['FEED_F'], "
                                 "round(p['outputs']['PRODUCT.TOUT'], 6)) for p in j['points']]"),
              "[(300, 0.5, 379.207921), (300, 1, 339.60396), (350, 0.5, 429.207921), (350, 1, "
              "389.60396)]\n");
}

// An Integer that dimensions an array gives each point its own layout: the columns are every
// output any point has, empty where a point has none.
TEST_F(Sweep, AnIntegerThatDimensionsAnArrayGivesEachPointItsLayout) {
    const process_result r = heater({"--sweep", "NSEG=1,3", "--csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1][column(rows[0], "TSEG(2)")], "");
    EXPECT_EQ(rows[1][column(rows[0], "TSEG(0)")], rows[1][column(rows[0], "PRODUCT.TOUT")]);
    EXPECT_EQ(rows[2][column(rows[0], "TSEG(2)")], rows[2][column(rows[0], "PRODUCT.TOUT")]);
}

// A point that fails is a line of its own with its reason; the others are reported, and the
// tool's status is the failed point's.
TEST_F(Sweep, APointThatFailsIsALineOfItsOwn) {
    const std::string block = put("ends.json", "{\"values\": {\"X\": 1}}\n");
    const process_result r = vartab({"run", ORCARUTL_ENDS_MODEL, "--block", block, "--config",
                                     "ENDCFG", "--routine", "ENDROOT", "--sweep",
                                     "X=-1,4,200,9", "--csv"});
    EXPECT_EQ(r.status, 3) << r.err;
    const auto rows = csv(r.out);
    ASSERT_EQ(rows.size(), 5u) << r.out;
    EXPECT_EQ(rows[0], (std::vector<std::string>{"point", "X", "N", "Y", "status"}));
    EXPECT_EQ(rows[1][3], "nan");
    EXPECT_EQ(rows[2][3], "2");
    EXPECT_EQ(rows[3][3], "");
    EXPECT_EQ(rows[3][4].rfind("\"the model crashed: ", 0), 0u) << rows[3][4];
    EXPECT_EQ(rows[4][3], "3");
    EXPECT_NE(r.err.find("vartab: point 3 (X=200): the model crashed: "), std::string::npos)
        << r.err;
}

// A point's output is kept up to a mebibyte, and what it printed beyond is counted: a model that
// prints without end at every point of a long sweep must not fill the tool's memory.
TEST_F(Sweep, APointsOutputIsKeptUpToAMebibyte) {
    const std::string block = put("ends.json", "{\"values\": {\"X\": 1}}\n");
    const process_result r = vartab({"run", ORCARUTL_ENDS_MODEL, "--block", block, "--config",
                                     "ENDCFG", "--routine", "ENDCHAT", "--sweep", "X=0,3"});
    EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
    EXPECT_GT(r.err.size(), 1u << 20);
    EXPECT_LT(r.err.size(), (1u << 20) + 200);
    EXPECT_NE(r.err.find("\n[vartab: the model's output went on for "), std::string::npos);
    const std::string end = " more bytes, left out here]\n";
    EXPECT_EQ(r.err.substr(r.err.size() - end.size()), end);
}

TEST_F(Sweep, SweepsThatCannotBeRunAreTroubleBeforeAnythingRuns) {
    struct bad {
        std::vector<std::string> sweeps;
        const char* message;
    };
    const bad cases[] = {
        {{"FEED_T=300:400"}, "--sweep FEED_T=300:400: expected FROM:TO:POINTS, three numbers"},
        {{"FEED_T=300:400:1"}, "--sweep FEED_T=300:400:1: POINTS must be a whole number from 2 to "
                               "10000"},
        {{"FEED_T=3,x"}, "--sweep FEED_T=3,x: \"x\" is not a number"},
        {{"=1,2"}, "--sweep =1,2: expected NAME=FROM:TO:POINTS, NAME=V1,V2,... or "
                   "NAME(ELEMENT)=..."},
        {{"Z(0)=1,2"}, "--sweep Z(0)=1,2: the element must be a whole number from 1 to 1000000 "
                       "in parentheses"},
        {{"FEED_T=1,2", "FEED_P=1,2", "FEED_F=1,2"},
         "--sweep FEED_F=1,2: at most two sweeps (a grid) are run at once"},
        {{"TT=1,2"}, "--sweep TT=1,2: no variable \"TT\" in the model's configuration (declared: "
                     "NSEG, NCALL, FEED_T, FEED_P, FEED_F, Z, CP, DUTY, TSEG, PRODUCT, TOUT, POUT, "
                     "X, PHASE)"},
        {{"NSEG=1.5,2"}, "--sweep NSEG=1.5,2: \"NSEG\" is an Integer variable: give a whole "
                         "number, not 1.5"},
        {{"Z(4)=1,2"}, "--sweep Z(4)=1,2: element 4 of \"Z\" is beyond its array"},
    };
    for (const bad& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> more;
        for (const std::string& s : c.sweeps)
            more.insert(more.end(), {"--sweep", s});
        const process_result r = heater(more);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, std::string("vartab: ") + c.message + "\n");
    }
}

} // namespace
