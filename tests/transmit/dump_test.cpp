/*
 * Dumps small sketches through `debug_xmit` and compares parts of the text. Most tests go through
 * `dump_of`, which writes to a temporary file and returns the masked text, and `expect_lines`,
 * which looks for runs of whole lines in it. Tests that expect a failure, or need the blanks at
 * line ends, use a `text_file` directly. The expected tags follow from the order of writing, so a
 * record added or moved in the dump shifts the numbers after it. Two extension classes take part
 * in the writing, and the last test checks that a dump leaves the solver's later results alone.
 */
#include "graph/g_node.h"
#include "host/context.h"
#include "support/host.h"
#include "support/install_extension.h"
#include "support/text_file.h"
#include "transmit/transmit_writer.h"

#include <gmock/gmock.h>

#include <cstring>

namespace rkn::test {
namespace {

// The masked text is taken before `file` goes out of scope, which removes the file. A failed dump
// is reported but still returns what was written.
std::string dump_of(host& h, int samples = 0) {
    const text_file file;
    EXPECT_EQ(h.solver().debug_xmit(file.name(), samples), 1);
    return file.masked();
}

// The line breaks around each run make it match whole lines, so "VALUE 6" cannot pass on "VALUE
// 60" or "FVALUE 6". The runs may stand in any order, but none can be the dump's very first line.
void expect_lines(const std::string& dump, std::initializer_list<const char*> runs) {
    for (const char* lines : runs) EXPECT_THAT(dump, testing::HasSubstr(std::string("\n") + lines + "\n"));
}

// Reads the raw text because the masked one has lost the blank before each line break, which is
// what is checked here.
TEST(Dump, OfAnEmptyModelHasItsOptionsAndEndsEachLineWithABlank) {
    const text_file file;
    ASSERT_EQ(host().solver().debug_xmit(file.name(), 0), 1);
    EXPECT_THAT(file.raw(),
                testing::HasSubstr("\n# Number of partitions 1 \n# \nCLASS DISPLAY_LIST 0 \nRKN_VERSION "
                                   "50.3.18 \nRES_LINEAR 1e-08 \nRES_SIZE 1000 \nFCACHEING 1 \n"));
    EXPECT_THAT(file.raw(),
                testing::EndsWith(
                    "\nFSOLVE_ALL_OVER_RIGID 1 \nFVERSION_NUMBER RKN_OP_STATUS_420 \n# \n# end of data \n"));
}

TEST(Dump, ReportsAFileThatCannotBeOpenedOrFilled) {
    host h("point a 0 0");
    // The first path cannot be opened, while /dev/full opens and then fails to take the data. The
    // cast gives the null the same type as the two strings, without which the list has no common
    // element type.
    for (const char* name : {"/no/such/folder/dump", "/dev/full", static_cast<const char*>(nullptr)})
        EXPECT_EQ(h.solver().debug_xmit(name, 0), 0);
    // After three failures the same host still writes a good dump.
    expect_lines(dump_of(h), {"CLASS POINT 1\nFVALUE 0 0"});
}

TEST(Dump, WritesEachKindThatAScriptCanMake) {
    // Geometry is written newest first and usually takes two numbers, one for the shape and one
    // for the item. With points a and b, b gets 1 and 2 and a gets 3 and 4, so a distance from a
    // to b has FEND_1 TAG 4 and FEND_2 TAG 2. Its own records follow from 5, starting with a point
    // halfway, at (2, 0) for ends at 0 and 4. POSITION in contrast counts the items in the order
    // they were added.
    const struct {
        const char* script;
        const char* lines;
    } cases[] = {
        {"point a 1.5 2 \n fix a",
         "CLASS POINT 1\nFVALUE 1.5 2\n#\nCLASS VERTEX 2\nPOSITION 1\nVISIBLE 2\nFVIS 1\nPICKING_TAG "
         "1\nSTATUS G_FIXD (UNKNOWN)\nFIXED 1\n"
         "USER_LABEL %P\nRKN_LABEL %P\nFMY_POINT TAG 1\nFDEBUG_INT 1\nFPARTITION 1\n#"},
        {"line l 1 2 0 1", "CLASS LINE 1\nFBASE_POINT 1 2\nFDIRECTION 0 1\n#\nCLASS BOUNDED_LINE 2"},
        {"ellipse e 1 2 1 0 5 3",
         "CLASS ELLIPSE 1\nFIS_PERIODIC 1\nFCENTRE 1 2\nFDIRECTION 1 0\nFMAJOR_RADIUS 5\nFMINOR_RADIUS 3\n#"},
        {"point a 0 0 \n point b 4 0 \n distance d a b 4",
         "CLASS POINT 5\nFVALUE 2 0\n#\nCLASS RKN_IDIMENSION 6\nTYPE 0\nVALUE 4\n#\nCLASS DIMENSION_INFO "
         "7\nFRKN_IDIM TAG 6\n#\nCLASS DIMENSION 8"},
        {"point a 0 0 \n point b 4 0 \n distance d a b 4 \n evaluate \n change d 6", "TYPE 0\nVALUE 6"},
        {"point a 0 0 \n point b 4 0 \n distance d a b 4 along 1 0",
         "FCENTRE TAG 5\nN_ROOT 0\nDISTANCE 0.5\nRATIO 0.5\nFANTICLOCKWISE 1\nFDIRECTION 1 0\nFDIRECTED "
         "1\n#"},
        {"circle c 1 2 5 \n radius r c 5",
         "FEND_1 TAG 2\nFDIMENSION TAG 4\nFDIMENSION_INFO TAG 5\nFCENTRE TAG 3\nRATIO 0.5\nDISTANCE 5"},
        {"circle c 0 1 1 \n line l 0 0 1 0 \n tangent t c l",
         "CLASS CONSTRAINT 7\nALIGNMENT ALIGNMENT_FREE\nPOSITION 3\nVISIBLE 0"},
        {"line l 0 0 0 1 \n point a 1 0 \n point b -1 0 \n symmetric s a b l",
         "FEND_1 TAG 4\nFEND_2 TAG 2\nFDIMENSION TAG 7\nFDIMENSION_INFO TAG 8\nFMID_G TAG 6"},
        {"point a 0 0 \n point b 4 2 \n set s a b", "CLASS SET_GEOM 5\nPOS 2 1\nDIR 0 1\n#\nCLASS SET 6"},
        {"point o 1 2 \n pattern p o", "FPATTERN TAG 3\nFPATREF TAG 2"},
        {"point a 0 0 \n point b 2 0 \n spline s 1 a b",
         "DEGREE 1\nKNOT_VECTOR 0 0 1 1\nN_CPOINTS 2\nCP_VECTORS 0 0\n 2 0\nCP_WEIGHTS 1 1"},
        {"variable x 7 \n equation e -3 2.5 x", "TERMS 2.5 2\nFCONST -3\nFSTRING 2.5*v1-3=0\nFGIVEN 3"},
        {"variable x 7",
         "CLASS POINT 1\nFVALUE 100 128\n#\nCLASS VARIABLE 2\nPOSITION 1\nVISIBLE 2\nFVIS 1\nPICKING_TAG "
         "1\nUSER_LABEL %P\nRKN_LABEL %P\nSTATUS G_UNKNOWN (UNKNOWN)\nFNAME v1\nFPOINT TAG 1\nFVALUE "
         "7\nFDEBUG_INT 1\n#"},
        {"circle c 1 2 5", "CLASS CIRCLE 1\nFCENTRE 1 2\nFDIRECTION 1 0\nFRADIUS 5\nALLOW_ZERO_RADIUS "
                           "RKN_ALLOW_ZERO_RADIUS_DEFAULT\nALLOW_CIRCLE_INVERSION "
                           "RKN_ALLOW_CIRCLE_INVERSION_DEFAULT\n#\nCLASS ARC "
                           "2\nPOSITION 1"},
        {"ellipse e 0 0 1 0 5 3 \n minor_radius r e 3",
         "FCENTRE TAG 3\nRATIO 0.5\nDISTANCE 1.570796326794897\nUSER_LABEL %P"},
        {"point a 0 0 \n point b 4 0 \n coincident k a b",
         "CLASS RKN_IDIMENSION 5\nTYPE 6\nVALUE 0\n#\nCLASS DIMENSION_INFO 6\nFRKN_IDIM TAG 5\n#\nCLASS "
         "CONSTRAINT 7\nPOSITION 3\nVISIBLE 0"},
        {"line l 0 0 1 0 \n line m 0 0 0 1 \n angle an l m 90",
         "RATIO 0.5\nFSECTOR 100\nFANTICLOCKWISE 1\nFRKN_ANGLE 1\n#"},
        {"point a 0 0 \n point b 4 0 \n point m 2 1 \n midpoint k a b m",
         "CLASS CENTERED_CONSTRAINT 9\nPOSITION 4\nVISIBLE 0\nFVIS 1\nPICKING_TAG 4\nSTATUS D_UNKNOWN "
         "(UNRESOLVED)\nFEND_1 TAG 6\nFEND_2 TAG 4\nFDIMENSION TAG 7\nFDIMENSION_INFO TAG 8\nFMID_G TAG 2"},
        {"point a 0 0 \n point b 4 0 \n point c 0 1 \n point d 4 1 \n equal_distance k a b c d",
         "CLASS EQUAL_DIST_CONSTRAINT 11\nPOSITION 5\nVISIBLE 0\nFVIS 1\nPICKING_TAG 5\nSTATUS D_UNKNOWN "
         "(UNRESOLVED)\nFEND_1 TAG 8\nFEND_2 TAG 6\nFDIMENSION TAG 9\nFDIMENSION_INFO TAG 10\nFEND3 TAG "
         "4\nFEND4 TAG 2"},
        {"point o 9 9 \n pattern p o \n point q 10 9 \n point r 9 10 \n patterned k q r p 1 \n scalable_set "
         "s q r",
         "CLASS SCALABLE_SET 10\nPOSITION 5\nVISIBLE 2\nFVIS 1\nPICKING_TAG 5\nSTATUS G_UNKNOWN "
         "(UNKNOWN)\nFIXED 0\nFSET_GEOM TAG 9\nUSER_LABEL %P\nRKN_LABEL %P\nMEMBER TAGS 4 6\nFDEBUG_INT "
         "1\nFPARTITION 1\n#"},
        {"point o 9 9 \n pattern p o \n point q 10 9 \n point r 9 10 \n patterned k q r p 1 \n evaluate",
         "FPATTERN_NODE TAG 8\nFMULTIPLIER 1"},
    };
    // Each script gets a fresh host, as the tags count from 1 only in a sketch that holds nothing
    // else.
    for (const auto& [script, lines] : cases) {
        host h(script);
        expect_lines(dump_of(h), {lines});
    }
}

TEST(Dump, SamplesACurveAndFollowsItWithItsOffsets) {
    host h("point p 1 1");
    // The parabola (t, t²) has first derivative (1, 2t) and second (0, 2), so each number in the
    // samples can be checked by hand. It has no corners, so the side is not used.
    h.add_curve("c", {[](double t, RKN_discontinuity_side) {
                          return curve_point{{t, t * t}, {1, 2 * t}, {0, 2}};
                      },
                      parameter_range{0, 2}});
    h.add_offset("o", "c", RKN_OFFSET_LEFT, 0.25);
    // Puts p at parameter 1, where the curve passes through (1, 1). This is the help parameter
    // expected below, followed by the derivatives (1, 2) and (0, 2).
    h.run("coincident k p c at 1");
    // The parameter node is made by a direct call; the empty item is there to give it a host
    // pointer.
    h.solver().parameter_node(&h.add_item({}), h.g("c"), h.d("k"));
    // Four samples mean four steps and so five points. On [0, 2] the step is 0.5, and the second
    // sample is the parameter 0.5 with the point (0.5, 0.25).
    expect_lines(dump_of(h, 4), {"NO OF HELP PARAMS 1\nHELP PARAM DATA\n 1 1 1\n 1 2\n 0 2",
                                 "NO OF POINTS 5\nSAMPLE POINTS\n 0 0 0\n 1 0\n 0 2\n\n\n 0.5 0.5 0.25",
                                 "OFFSET  0.25\nSIDE  0", "IS PNODE 1\nTMP FIXED 0", "FPARAMETER 1"});
    // A negative count gives a single sample, at the upper limit: parameter 2 and the point (2,
    // 4).
    expect_lines(dump_of(h, -3), {"NO OF POINTS 1\nSAMPLE POINTS\n 2 2 4"});
}

TEST(Dump, SpellsOutInequalitiesAndNonLinearEquations) {
    host h("variable x 1 \n point p 0 0");
    h.add_relation("bounds", {"x"}, {.minimum = 1, .maximum = 2});
    // An inequality over no variables is still written, with nothing where the terms would stand.
    h.add_relation("unattached", {}, {.maximum = 3});
    // The equation starts out with the variable alone; the point is attached to it afterwards and
    // then appears among the arguments.
    h.solver().add_g_to_e(&h["p"], h.add_relation("f", {"x"}, {.residual = [] { return 0.0; }}).as<e_node>(),
                          h.g("p"));
    const std::string dump = dump_of(h);
    expect_lines(dump, {"FSTRING 1<=v1<=2", "FSTRING <=3", "VALUE p2"});
    // Either coordinate is accepted in both places, so the test does not depend on their order.
    EXPECT_THAT(dump, testing::ContainsRegex("FSTRING f\\(p2.[xy],p2.[xy],v1\\)=0"));
}

TEST(Dump, WritesWhatHasNoNameOrIsGone) {
    host h(
        "point a 0 0 \n point b 2 0 \n point c 3 1 \n spline s 2 a b c \n variable x 1 \n line l 0 0 1 0 \n "
        "pattern p l \n erase l");
    // Holds a blank, a line break and a tab. Each is written as "@", which keeps the label one
    // word on one line.
    h.g("a")->rare_for_writing().text_label = "a b\nc\td";
    // Has to come before the circle is added, so that the circle is created with this answer. The
    // dump shows the 7 as a number, where the default is spelled by name.
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.circle_allow_zero_radius = [](void*) { return static_cast<RKN_allow_zero_radius>(7); };
    });
    h.run("circle k 0 0 1");
    h.solver().add_g_to_e(&h["s"], h.add_relation("f", {"x"}, {.residual = [] { return 0.0; }}).as<e_node>(),
                          h.g("s"));
    expect_lines(dump_of(h),
                 {"TEXT_LABEL a@b@c@d", "ALLOW_ZERO_RADIUS 7", "CLASS LINEAR_PATTERN 13\nFPOSITION 0 0",
                  "VALUE g2", "FSTRING f(g2,g2,g2,v1)=0"});
}

// Writes one record of its own before the geometry, and fails after the equations.
class writing_extension : public idle_extension {
public:
    // All the room there is, with no terminating zero.
    void version_text(char* buffer, int capacity) override {
        // Copies exactly `capacity` bytes, so the literal must be at least that long; it has 20
        // characters before its zero. The expected version line shows that the reader stops at the
        // end of the buffer by itself.
        std::memcpy(buffer, "3.2.1 build 12345678", capacity);
    }
    // Keeps the stream for `write_transmit_section`, which prints to it and so needs this call
    // first.
    void transmit_opened(std::FILE* opened, bool) override { file = opened; }
    bool write_transmit_section(extension_section section, const transmit_counters& before,
                                transmit_counters& after) override {
        if (section == extension_section::before_geometry) {
            // Uses the next free number and then moves the counter past it. With 1 taken here, the
            // point that follows becomes 2 and its vertex 3.
            std::fprintf(file, "CLASS OWN %d \n# \n", before.next_object);
            after.next_object = before.next_object + 1; // and the other counters unset
        }
        // The failure comes late on purpose: the geometry is already written, so the test can
        // check the text as well as the result.
        return section != extension_section::after_equations;
    }

    std::FILE* file = nullptr;
};

TEST(Dump, TakesOverOnlyTheNumbersThatTheExtensionSetsAndReportsItsFailure) {
    // Declared before the host, so it is destroyed after it and the host never holds a dead
    // extension.
    writing_extension own;
    host h;
    // Must precede the script: the extension only goes in when the library first asks about a
    // geometry added after this call.
    install_extension(h, own);
    h.run("point a 1 2");
    const text_file file;
    // Calls the solver directly because `dump_of` expects success. The result is 0, yet the end
    // marker is still written.
    EXPECT_EQ(h.solver().debug_xmit(file.name(), 0), 0);
    expect_lines(file.masked(), {"BXR_VERSION 3.2.1 build 12345678\nRES_LINEAR 1e-08",
                                 "CLASS OWN 1\n#\nCLASS POINT 2\nFVALUE 1 2\n#\nCLASS VERTEX 3\nPOSITION "
                                 "1\nVISIBLE 2\nFVIS 1\nPICKING_TAG 1",
                                 "# end of data"});
}

// Asks for a node's number before the geometry is written and after, and gives it another.
class numbering_extension : public idle_extension {
public:
    bool write_transmit_section(extension_section section, const transmit_counters&,
                                transmit_counters&) override {
        // No number has been given out at this point, and the index reads -1.
        if (section == extension_section::before_geometry) before = transmit_index(*node);
        if (section == extension_section::after_equations) {
            after = transmit_index(*node);
            // The index is one less than the number, so setting 41 has to read back as 40.
            renumbered = set_transmit_number(*node, 41) && transmit_index(*node) == 40;
        }
        return true;
    }

    // Must be set before a dump, since `write_transmit_section` dereferences it without a check.
    const g_node* node = nullptr;
    // Neither starting value is the expected one (-1 here, 1 for `after`), so a section that is
    // never reached makes the test fail.
    int before = 0;
    int after = -1;
    bool renumbered = false;
};

// A rational quadratic with the middle control point weighted 2 and held, and one derivative condition of
// weight 0.25; its control points are the host's points a, b and c, or plain positions.
void add_rational_arc(host& h, bool on_host_points, RKN_bs_iduration duration) {
    // The host must already have points named a, b and c, also when plain positions are used.
    g_node* points[3] = {h.g("a"), h.g("b"), h.g("c")};
    // Three control points of degree 2 need 3 + 2 + 1 = 6 knots. The positions are those of the
    // points a, b and c in the tests, so both variants describe the same control polygon.
    double knots[6] = {0, 0, 0, 1, 1, 1}, positions[6] = {0, 0, 1, 1, 2, 0}, weights[3] = {1, 2, 1};
    RKN_bs_cp_freedom freedoms[3] = {RKN_BS_CP_FREEDOM_FREE, RKN_BS_CP_FREEDOM_FIXED, RKN_BS_CP_FREEDOM_FREE};
    double parameter = 0.5, vector[2] = {2, 0}, condition_weight = 0.25;
    RKN_bs_itype type = RKN_BS_ITYPE_DERIV1;
    RKN_bs_data data{};
    // The mask decides which fields count. `cp_g_nodes` and `cp_vectors` are both filled in below,
    // but just one of their two bits is set.
    data.mask = RKN_BS_RIGIDITY | RKN_BS_PERIODICITY | RKN_BS_RATIONALITY | RKN_BS_DEPENDENCE |
                RKN_BS_DEGREE | RKN_BS_KNOT_VECTOR | RKN_BS_CP_N | RKN_BS_CP_WEIGHTS | RKN_BS_CP_FREEDOMS |
                RKN_BS_INTERP_N | RKN_BS_INTERP_PARAMETERS | RKN_BS_INTERP_TYPES | RKN_BS_INTERP_VECTORS |
                RKN_BS_INTERP_WEIGHTS | RKN_BS_INTERP_DURATIONS |
                (on_host_points ? RKN_BS_CP_G_NODES : RKN_BS_CP_VECTORS);
    data.rigidity = RKN_BS_RIGIDITY_FLEXIBLE;
    data.periodicity = RKN_BS_PERIODICITY_NON_PER;
    data.rationality = RKN_BS_RATIONALITY_RAT;
    data.dependence = RKN_BS_DEPENDENCE_CP;
    data.degree = 2;
    data.knot_vector = knots;
    data.cp_n = 3;
    data.cp_g_nodes = points;
    data.cp_vectors = positions;
    data.cp_weights = weights;
    data.cp_freedoms = freedoms;
    data.interp_n = 1;
    data.interp_parameters = &parameter;
    data.interp_types = &type;
    data.interp_vectors = vector;
    data.interp_weights = &condition_weight;
    data.interp_durations = &duration;
    // Starts as a failure, so that an OK at the end can only come from the call.
    RKN_bs_status status = RKN_STATUS_BS_BAD_DATA;
    h.add_spline("s", data, &status);
    EXPECT_EQ(status, RKN_BS_STATUS_OK);
}

std::size_t count_of(const std::string& text, const std::string& dump) {
    std::size_t found = 0;
    // Moves on by one character after a hit, so overlapping matches would count too. It searches
    // for plain text, and a longer class name with the same beginning is counted as well.
    for (std::size_t at = dump.find(text); at != std::string::npos; at = dump.find(text, at + 1)) ++found;
    return found;
}

TEST(Dump, WritesASplinesConditionsWeightsAndHeldControlPoints) {
    host h("point a 0 0 \n point b 1 1 \n point c 2 0");
    add_rational_arc(h, true, RKN_BS_IDURATION_ALWAYS);
    const std::string dump = dump_of(h);
    // The tags of a, b and c are 6, 4 and 2, as the newest point is written first, while the
    // spline lists them in control order. The condition has 8 and the spline 9.
    expect_lines(dump, {"CP_WEIGHTS 1 2 1\nCP_FREEDOMS RKN_BS_CP_FREEDOM_FREE RKN_BS_CP_FREEDOM_FIXED "
                        "RKN_BS_CP_FREEDOM_FREE\nN_IPOINTS 1\nINTERP_VECTORS 2 0\nINTERP_PARAMETERS 0.5\n"
                        "INTERP_TYPES RKN_BS_ITYPE_DERIV1\nINTERP_WEIGHTS 0.25\nINTERP_DURATIONS "
                        "RKN_BS_IDURATION_ALWAYS\nINTERP_STATUSES RKN_BS_ISTATUS_SOLVED\nINTERP_D_STATUSES "
                        "D_UNKNOWN\n#\nCLASS SPLINE_DERIV1 8",
                        "CONTROL VERTICES 6 4 2\nSPLINE_CONSTRAINTS 8",
                        // b, the middle point, is number 4: it has the weight 2 and is the one held.
                        "WEIGHT 1\nMY CONTROL VERTEX TAG 6\nMY SPLINE TAG 9\nOFFSET 0 -10",
                        "WEIGHT 2\nMY CONTROL VERTEX TAG 4\nMY SPLINE TAG 9\nOFFSET 0 -10",
                        "WEIGHT 1\nMY CONTROL VERTEX TAG 2\nMY SPLINE TAG 9\nOFFSET 0 -10",
                        "FREEDOM RKN_BS_CP_FREEDOM_FIXED\nVERTEX_TAG 4\nSPLINE_TAG 9"});
    // Each control point gets a weight record, also the two whose weight is 1, but only the held
    // one gets a freedom record.
    EXPECT_EQ(count_of("CLASS SPLINE_WEIGHT", dump), 3u);
    EXPECT_EQ(count_of("CLASS SPLINE_FREEDOM", dump), 1u);
}

// Weight and freedom records belong to the host's points: plain control positions get neither.
TEST(Dump, WritesNoWeightOrFreedomRecordsForPlainControlPositions) {
    host h("point a 0 0 \n point b 1 1 \n point c 2 0");
    // The points exist in the sketch all the same, so the zero counts below come from the spline
    // not using them, not from a lack of points.
    add_rational_arc(h, false, RKN_BS_IDURATION_CREATION_ONLY);
    const std::string dump = dump_of(h);
    expect_lines(
        dump, {"CP_WEIGHTS 1 2 1", "INTERP_VECTORS 2 0", "INTERP_DURATIONS RKN_BS_IDURATION_CREATION_ONLY"});
    EXPECT_EQ(count_of("CLASS SPLINE_WEIGHT", dump), 0u);
    EXPECT_EQ(count_of("CLASS SPLINE_FREEDOM", dump), 0u);
    EXPECT_EQ(count_of("CONTROL VERTICES", dump), 0u);
}

TEST(Dump, TellsTheExtensionTheNumbersOfItsRecordsOnlyWhileItIsWritten) {
    numbering_extension own;
    host h;
    install_extension(h, own);
    h.run("point a 1 2");
    // The node exists only once the script has run, and has to be handed over before the dump asks
    // for its number.
    own.node = h.g("a");
    const text_file file;
    EXPECT_EQ(h.solver().debug_xmit(file.name(), 0), 1);
    // Ties the index to the text: the vertex is written as number 2 and its index is 1.
    EXPECT_THAT(file.masked(), testing::HasSubstr("\nCLASS VERTEX 2\n"));
    EXPECT_EQ(own.before, -1);
    EXPECT_EQ(own.after, 1);
    EXPECT_TRUE(own.renumbered);
    // Once the dump is over the number is gone, even the one that the extension set itself, and a
    // new one is refused.
    EXPECT_EQ(transmit_index(*own.node), -1);
    EXPECT_FALSE(set_transmit_number(*own.node, 5));
}

TEST(Dump, ChangesNoLaterResult) {
    // Ends with a changed distance that has not been evaluated, so the dump is taken while there
    // is still work for the solver to do.
    const char* sketch = "line x 0 0 1 0 \n fix x \n circle c 3 2 2 \n point p 4 5 \n point q 9 1 \n tangent "
                         "t c x \n coincident k p c \n distance d p q 5 \n evaluate \n change d 6";
    // Two hosts run the same script and only one is dumped; whatever differs afterwards can only
    // come from the dump.
    host dumped(sketch), plain(sketch);
    dump_of(dumped);
    for (host* h : {&dumped, &plain}) h->run("re_evaluate \n drag q 1 1 3 \n evaluate");
    for (const char* name : {"c", "p", "q"}) {
        // Compares exactly and without a tolerance, since the same steps from the same state must
        // give the same numbers.
        EXPECT_EQ(dumped.at(name), plain.at(name));
        EXPECT_EQ(dumped.status(name), plain.status(name));
    }
}

} // namespace
} // namespace rkn::test
