// A geometry manager of our own drives a model through the direct interface, with nothing but the public
// headers: it owns its geometry and dimensions, answers their values itself, evaluates, moves, drags and
// reads the solved values back. Every answer is checked by the test's own arithmetic.
#include "support/idle_extension.h"
#include "support/text_file.h"

#include <rkn/direct.h>
#include <rkn/rkn.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>
#include <string>

namespace rkn::test {
namespace {

// Bound for nearly all position checks, ten times the model's linear resolution of 1e-8 set in the
// fixture. The drag tests compare against 1e-6 instead.
constexpr double tolerance = 1e-7;

// A geometry or a dimension of the manager's, or of the host's.
struct thing {
    RKN_g_type type = RKN_POINT;
    RKN_d_type dimension = RKN_DISTANCE;
    double x = 0, y = 0;                            // a point, a line's point or a centre
    double dx = 1, dy = 0;                          // a direction
    // A circle, or a parametric curve of the manager's, uses r alone. For an ellipse r is the
    // major radius and r2 the minor one.
    double r = 0, r2 = 0;                           // radii
    double value = 0;                               // of a dimension
    std::optional<std::array<double, 2>> help = {}; // where a dimension meets a curve, when the manager says
};

// x and y have to stay the first two doubles, in this order: tests pass the address of x where the
// engine writes a pair of coordinates.
struct point {
    double x, y;
};

double length(point p) { return std::hypot(p.x, p.y); }

// The host's callbacks count the questions that they get about the manager's things.
std::set<const void*> owned_by_manager;
// Tests compare this with zero, or with an earlier reading, to show that the engine put its
// questions about the manager's things to the extension and not to the host's table. The fixture
// sets it back to zero for each test.
int host_questions_about_owned = 0;
// Counts calls of the host's g_status callback. The fixture does not reset it, so a test that
// reads it has to zero it first.
int host_status_notices = 0;

// Each host callback reads its item through here, so this one place catches a question put to the
// wrong side. A null item gets a shared default thing, a point at the origin with direction (1,
// 0), so the callbacks need no null checks of their own.
thing& as_thing(void* item) {
    static thing nothing;
    if (owned_by_manager.count(item)) ++host_questions_about_owned;
    return item ? *static_cast<thing*>(item) : nothing;
}

// The lambdas capture nothing, so they convert to plain function pointers, and what they count or
// look up has to live at namespace scope. The braces set the entries not filled in here to null.
RKN_frustum_functions host_table() {
    RKN_frustum_functions table{};
    table.g_identify = [](void* g) { return as_thing(g).type; };
    table.point_point = [](double p[2], void* g) { p[0] = as_thing(g).x, p[1] = as_thing(g).y; };
    table.line_point = [](double p[2], void* g) { p[0] = as_thing(g).x, p[1] = as_thing(g).y; };
    table.line_direction = [](double d[2], void* g) { d[0] = as_thing(g).dx, d[1] = as_thing(g).dy; };
    table.circle_center = [](double p[2], void* g) { p[0] = as_thing(g).x, p[1] = as_thing(g).y; };
    table.circle_radius = [](void* g) { return as_thing(g).r; };
    table.ellipse_center = [](double p[2], void* g) { p[0] = as_thing(g).x, p[1] = as_thing(g).y; };
    table.ellipse_direction = [](double d[2], void* g) { d[0] = as_thing(g).dx, d[1] = as_thing(g).dy; };
    table.ellipse_major_radius = [](void* g) { return as_thing(g).r; };
    table.ellipse_minor_radius = [](void* g) { return as_thing(g).r2; };
    table.dimension_type = [](void* d) { return as_thing(d).dimension; };
    table.g_status = [](g_node_status, g_node_status, void*) { ++host_status_notices; };
    table.dimension_value = [](void* d) { return as_thing(d).value; };
    // The matrix is stored by rows with the translation in the third column: {{1, 0, 3}, {0, 1,
    // 0}, {0, 0, 1}} takes (1, 1) to (4, 1). A direction gets the 2 by 2 part without the
    // translation, since shifting a line does not turn it.
    table.transform = [](const double(*m)[3], void* g) {
        thing& t = as_thing(g);
        // The old values are copied first because t.x is overwritten before t.y is computed from
        // it; the same holds for dx and dy.
        const double x = t.x, y = t.y, dx = t.dx, dy = t.dy;
        t.x = m[0][0] * x + m[0][1] * y + m[0][2], t.y = m[1][0] * x + m[1][1] * y + m[1][2];
        t.dx = m[0][0] * dx + m[0][1] * dy, t.dy = m[1][0] * dx + m[1][1] * dy;
    };
    return table;
}

// The manager: it answers for its own things and accepts every evaluation.
class manager : public idle_extension {
public:
    // Each thing has its own allocation, so its address and the returned reference stay good while
    // the vector grows. Tests keep such references to change a value later, and the engine holds
    // the same address as the item. Entering it in owned_by_manager is what makes owns_item answer
    // true for it.
    thing& make(thing t) {
        things_.push_back(std::make_unique<thing>(t));
        owned_by_manager.insert(things_.back().get());
        return *things_.back();
    }

    // While this is true the manager answers as active. Tests clear it to have the model's own
    // evaluate and re_evaluate do the work again, with journal lines and positions told to the
    // host.
    bool active = true;
    // Counted in begin_values, so a value above zero proves that an evaluation fetched the
    // manager's values instead of using what add_d or add_g had read.
    int values_brought = 0;
    int sections_written = 0;
    int geometry_written = 0;
    // What the dump's numbering says of an item of its own, and of something it does not know.
    direct_interface_base* asking = nullptr;
    // An item that the engine is expected to have a number for. The manager passes itself as the
    // counterexample, because it is no item of the model.
    void* numbered = nullptr;
    std::pair<unsigned, unsigned> numbers_seen{};

    bool is_active() override { return active; }
    // The comma expression counts the call and then returns true, which lets the reading of values
    // go ahead. Several short overrides below use the same form to act and answer in one
    // statement.
    bool begin_values() override { return ++values_brought, true; }
    bool end_values() override { return true; }
    // Cleared by one test to make the manager refuse evaluations; the engine then has to leave
    // positions and statuses as they were.
    bool accepting = true;
    bool accept_evaluation() override { return accepting; }
    // Handed back unchanged by evaluation_state. The side request test sets it to 2 for the case
    // in which the manager says that it moves the flagged geometry itself.
    int state = 0;
    int evaluation_state(bool) override { return state; }
    // The test is by address in the shared set, so things made by another manager object count as
    // owned too, and a host's thing on a test's stack does not.
    bool owns_item(void* item) override { return owned_by_manager.count(item) != 0; }
    RKN_g_type g_identify(void* g) override { return own(g).type; }
    void point_point(double* p, void* g) override { p[0] = own(g).x, p[1] = own(g).y; }
    void line_point(double* p, void* g) override { p[0] = own(g).x, p[1] = own(g).y; }
    void line_direction(double* d, void* g) override { d[0] = own(g).dx, d[1] = own(g).dy; }
    void circle_center(double* p, void* g) override { p[0] = own(g).x, p[1] = own(g).y; }
    double circle_radius(void* g) override { return own(g).r; }
    RKN_allow_zero_radius circle_allow_zero_radius(void*) override { return RKN_ALLOW_ZERO_RADIUS_DEFAULT; }
    RKN_allow_circle_inversion circle_allow_inversion(void*) override {
        return RKN_ALLOW_CIRCLE_INVERSION_DEFAULT;
    }
    // A parametric curve is a circle of radius r about (x, y), one turn for each 2 pi.
    bool parametric_limits(double*, double*, void* g) override { return own(g), false; }
    double parametric_period(void* g) override { return own(g), 2 * std::numbers::pi; }
    // Each output is optional and is written only when its pointer is not null. For centre (1, 0),
    // r = 4 and t = pi / 2 the point is (1, 4), the first derivative (-4, 0) and the second (0,
    // -4), the numbers that the curve test expects.
    void parametric_evaluator(double* p, double* first, double* second, void* g, double t) override {
        const thing& c = own(g);
        if (p) p[0] = c.x + c.r * std::cos(t), p[1] = c.y + c.r * std::sin(t);
        if (first) first[0] = -c.r * std::sin(t), first[1] = c.r * std::cos(t);
        if (second) second[0] = -c.r * std::cos(t), second[1] = -c.r * std::sin(t);
    }
    void parametric_direction(double* d, void* g) override { own(g), d[0] = 1, d[1] = 0; }
    RKN_d_type dimension_type(void* d) override { return own(d).dimension; }
    bool dimension_value(void* d, double* value) override { return *value = own(d).value, true; }
    // Returns false and leaves p untouched when the dimension has no help point, so the engine has
    // to find a place itself. With one set, the same point is given for whichever geometry is
    // asked about.
    bool dimension_point(double* p, void* d, void*) override {
        const std::optional<std::array<double, 2>>& help = own(d).help;
        if (help) p[0] = (*help)[0], p[1] = (*help)[1];
        return help.has_value();
    }
    // Writes nothing into the dump, which is why the counters are handed on unchanged. The numbers
    // are asked for only in the section after the equations, and only when a test has set asking;
    // the first is for a known item, the second for the manager's own address.
    bool write_transmit_section(extension_section section, const transmit_counters& before,
                                transmit_counters& after) override {
        ++sections_written;
        if (section == extension_section::after_equations && asking)
            numbers_seen = {asking->transmit_number(numbered), asking->transmit_number(this)};
        return after = before, true;
    }
    bool write_transmit_geometry(void*, const transmit_counters& before, transmit_counters& after,
                                 bool) override {
        ++geometry_written;
        return after = before, true;
    }

private:
    // The expectation does not stop the test: a host's thing is reported as a failure and still
    // read, which works because host things have the same type.
    thing& own(void* item) {
        EXPECT_TRUE(owns_item(item)) << "asked about a thing of the host's";
        return *static_cast<thing*>(item);
    }

    std::vector<std::unique_ptr<thing>> things_;
};

// A manager that takes the solved positions that the publication tells it, as a host does.
class applying_manager : public manager {
public:
    // Applies the matrix to the position only, which is enough for the points this manager is used
    // with. The old x and y are copied first because t.x changes before t.y is computed. The item
    // is cast without the ownership check of own.
    void transform(const double (*m)[3], void* g) override {
        thing& t = *static_cast<thing*>(g);
        const double x = t.x, y = t.y;
        t.x = m[0][0] * x + m[0][1] * y + m[0][2], t.y = m[1][0] * x + m[1][1] * y + m[1][2];
    }
};

// Each test gets a new manager, a new model with the host's callbacks, and the direct interface
// joined to that manager. Most tests follow one path: add makes a thing and gives it to the
// engine, re_evaluate solves, and solved_point reads the answer from the engine, not from the
// thing. Zero from a direct call means success.
class DirectInterface : public ::testing::Test {
protected:
    // The resolution of 1e-8 and the size of 1000 come back in the first test as the linear
    // resolution and as 1e-8 / 1000 = 1e-11 for the angular one. The callbacks are registered
    // before the extension is set, and the question counter starts from zero once both are in
    // place.
    DirectInterface() : model(nullptr, 1e-8, 1000, nullptr, ZEL_BUILT_IN_SOLVER) {
        RKN_frustum_functions table = host_table();
        model.register_frustum_functions(&table);
        direct = model.get_direct_interface();
        direct->set_extension(&owner);
        host_questions_about_owned = 0;
    }
    // Without this, addresses of freed things would stay in the set, and a later test's host thing
    // at a reused address would be counted as the manager's. The body runs before the members are
    // destroyed, so questions during the model's teardown are not counted.
    ~DirectInterface() override { owned_by_manager.clear(); }

    // The engine receives the address of the copy that the manager keeps, not of the argument. A
    // test that has to change the thing later calls make itself and keeps the reference.
    g_node* add(thing t) {
        g_node* g = nullptr;
        EXPECT_EQ(direct->add_g(&owner.make(t), &g), 0u);
        return g;
    }
    d_node* add(thing t, g_node* first, g_node* second) {
        d_node* d = nullptr;
        EXPECT_EQ(direct->add_d(&owner.make(t), first, second, &d), 0u);
        return d;
    }
    // Starting from NaN makes a read that writes nothing visible: a comparison with NaN is false,
    // so an EXPECT_NEAR on the result fails. The engine fills both coordinates through the address
    // of x.
    point solved_point(g_node* g) {
        point p{NAN, NAN};
        direct->enquire_point_point(&p.x, g);
        return p;
    }
    // The last argument is true, so the sides of constraints are taken from where the geometry is
    // now and not from a saved state; tests about saved states call re_evaluate_direct themselves
    // with false. The type starts as RKN_NOT_EVAL, so an unreported type shows.
    RKN_evaluation_type re_evaluate() {
        RKN_evaluation_type type = RKN_NOT_EVAL;
        EXPECT_EQ(direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, false, false, &type, true), 0u);
        return type;
    }

    // Members are destroyed in reverse order, so the model goes first, while the manager and the
    // things it points to still exist. Declaring the manager after the model would leave the model
    // with dead pointers in its destructor.
    manager owner;
    ZELDimensionSystemKRT model;
    direct_interface_base* direct;
};

TEST_F(DirectInterface, IsOneObjectForTheLifeOfTheModel) {
    EXPECT_NE(direct, nullptr);
    EXPECT_EQ(model.get_direct_interface(), direct);
    EXPECT_EQ(direct->internal_status(nullptr), 15u);
    EXPECT_EQ(direct->transmit_index(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(direct->g_kind(nullptr), 0u);

    // Pointing the variable at itself gives a value that no real registry could have, so the
    // second check proves that a failed call leaves the output alone.
    void* registry = &registry;
    EXPECT_EQ(direct->get_journal_registry(&registry), 1u); // no journal
    EXPECT_EQ(registry, &registry);
    double linear = 0, angular = 0;
    direct->get_resolutions(&linear, &angular);
    EXPECT_DOUBLE_EQ(linear, 1e-8);
    EXPECT_DOUBLE_EQ(angular, 1e-8 / 1000);
}

// The manager's evaluations are its own business: they leave no line in the host's journal, where the host's
// evaluation of the same model leaves one.
TEST_F(DirectInterface, ItsEvaluationsWriteNothingIntoTheJournal) {
    const text_file file;
    ASSERT_EQ(model.journal_by_name(file.name(), RKN_JOU_OPT_ON | RKN_JOU_OPT_FRU_OFF, 0), 1);
    g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
    g_node* b = add({.type = RKN_POINT, .x = 3, .y = 4});
    // Fixing a leaves b as the only point that can move. Drawn at (3, 4) it is 5 away, so a length
    // of 10 shows that the evaluation did take place before the journal is searched.
    model.fix(a);
    add({.dimension = RKN_DISTANCE, .value = 10}, a, b);
    re_evaluate();
    EXPECT_NEAR(length(solved_point(b)), 10, tolerance);
    EXPECT_EQ(file.masked().find("evaluate"), std::string::npos);

    // The positive half of the test: with the manager inactive the same journal does get a line.
    // Without it, a journal that was not open at all would pass the check above.
    owner.active = false;
    model.re_evaluate(0, nullptr, 0, RKN_STANDARD_SOLVE);
    EXPECT_NE(file.masked().find("RKN_re_evaluate"), std::string::npos);
}

TEST_F(DirectInterface, LeavesTheCallInProgressAloneOutsideEveryCall) {
    // These act on the model of a call in progress, and there is none.
    direct->set_suppress_inverted_notice(1);
    // The value just set is not read back: with no call in progress there is no model to hold it,
    // so the answer stays 0.
    EXPECT_EQ(direct->get_suppress_inverted_notice(), 0);
    direct->reset_statistics();
    direct->freeze_statistics();
    EXPECT_FALSE(direct->p_not_fixed(nullptr));
}

TEST_F(DirectInterface, SolvesTheManagersGeometryWithItsOwnValues) {
    g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
    g_node* b = add({.type = RKN_POINT, .x = 3, .y = 1});
    model.fix(a);
    d_node* d = add({.dimension = RKN_DISTANCE, .value = 5}, a, b);
    ASSERT_NE(d, nullptr);

    re_evaluate();
    EXPECT_GT(owner.values_brought, 0);
    point p = solved_point(b);
    EXPECT_NEAR(length(p), 5, tolerance);
    // The cross product of the result with the drawn position (3, 1). Scaled to length 5 that is
    // about (4.743, 1.581), and 4.743 * 1 - 1.581 * 3 is 0, so b moved straight out from a.
    EXPECT_NEAR(p.x * 1 - p.y * 3, 0, tolerance); // along the line it was drawn on
    EXPECT_TRUE(direct->is_solved(d));
    EXPECT_TRUE(direct->check_d_satisfied(d));

    // The request is kept, and the next evaluation builds on this one.
    EXPECT_EQ(re_evaluate(), RKN_FULLY_INCREMENTAL_EVAL);
    EXPECT_EQ(direct->last_evaluation_type(), RKN_FULLY_INCREMENTAL_EVAL);

    for (g_node* g : {a, b}) EXPECT_TRUE(owner.owns_item(direct->extension_item(g)));
    EXPECT_EQ(host_questions_about_owned, 0);
}

TEST_F(DirectInterface, EvaluatesNothingWithoutAManagerThatAccepts) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 3, .y = 4});
    model.fix(a);
    add({.dimension = RKN_DISTANCE, .value = 10}, a, b);
    // A refusal is not an error: re_evaluate still expects 0 from the call. What shows it is that
    // b stays at its drawn distance hypot(3, 4) = 5 and keeps status 15, that of a node not
    // evaluated.
    owner.accepting = false;
    re_evaluate();
    EXPECT_NEAR(length(solved_point(b)), 5, tolerance);
    EXPECT_EQ(direct->internal_status(b), 15u);

    direct->set_extension(nullptr);
    re_evaluate();
    EXPECT_NEAR(length(solved_point(b)), 5, tolerance);
    EXPECT_EQ(direct->internal_status(b), 15u);

    // The same nodes are solved once the manager is back and accepts, so the refused evaluations
    // did them no lasting harm: b goes from 5 to 10.
    direct->set_extension(&owner);
    owner.accepting = true;
    re_evaluate();
    EXPECT_NEAR(length(solved_point(b)), 10, tolerance);
}

TEST_F(DirectInterface, ReadsANewValueAfterARefresh) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 0, .y = 2});
    model.fix(a);
    // The reference is kept because the test changes the value behind the engine's back. The
    // engine uses the new number only after refresh_d, or after prepare_constraint_statuses for
    // all dimensions.
    thing& length_item = owner.make({.dimension = RKN_DISTANCE, .value = 4});
    d_node* d = nullptr;
    direct->add_d(&length_item, a, b, &d);
    re_evaluate();
    EXPECT_NEAR(length(solved_point(b)), 4, tolerance);

    // The manager takes the solved positions as its own before it changes the value.
    EXPECT_EQ(direct->commit_positions(true), 0u);
    length_item.value = 7;
    EXPECT_EQ(direct->refresh_d(d), 0u);
    re_evaluate();
    const point p = solved_point(b);
    EXPECT_NEAR(p.x, 0, tolerance);
    EXPECT_NEAR(p.y, 7, tolerance);

    // The same for every dimension at once.
    direct->commit_positions(true);
    length_item.value = 3;
    EXPECT_EQ(direct->prepare_constraint_statuses(0), 0u);
    re_evaluate();
    EXPECT_NEAR(solved_point(b).y, 3, tolerance);
    EXPECT_EQ(host_questions_about_owned, 0);
}

TEST_F(DirectInterface, EvaluatesAgainWithoutCommittingWhileItTracksSnapshots) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 0, .y = 2});
    model.fix(a);
    thing& length_item = owner.make({.dimension = RKN_DISTANCE, .value = 4});
    d_node* d = nullptr;
    direct->add_d(&length_item, a, b, &d);
    EXPECT_EQ(direct->track_snapshots(true), 0u);
    // The repeated 4 covers an evaluation with nothing new to do; 7 moves b outward and 3 brings
    // it back in. An error that adds up from one evaluation to the next would show as a drift in x
    // or a wrong y.
    for (const double value : {4.0, 4.0, 7.0, 3.0}) {
        length_item.value = value;
        direct->refresh_d(d);
        re_evaluate();
        const point p = solved_point(b);
        EXPECT_NEAR(p.x, 0, tolerance) << value;
        EXPECT_NEAR(p.y, value, tolerance);
    }
}

TEST_F(DirectInterface, ReadsEveryGeometryAgainOnRequest) {
    thing& item = owner.make({.type = RKN_POINT, .x = 1, .y = 1});
    g_node* g = nullptr;
    direct->add_g(&item, &g);
    item.x = 2, item.y = 3;
    // Changing the thing does not reach the engine by itself: it still holds the (1, 1) read by
    // add_g. Only the next call makes it ask the manager again and find (2, 3).
    EXPECT_NEAR(solved_point(g).x, 1, tolerance);
    EXPECT_EQ(direct->evaluate_nodes_suspended_1(), 0u);
    const point p = solved_point(g);
    EXPECT_NEAR(p.x, 2, tolerance);
    EXPECT_NEAR(p.y, 3, tolerance);
    EXPECT_EQ(host_questions_about_owned, 0);
}

// Or the manager takes the solved positions as a host would, and the engine reads them again.
TEST_F(DirectInterface, EvaluatesAgainAfterTheManagerTookThePublishedPositions) {
    // This manager and its things live only as long as the test body, whereas the model belongs to
    // the fixture and lives longer. That is why the test erases the nodes and puts the fixture's
    // manager back at the end.
    applying_manager taker;
    direct->set_extension(&taker);
    thing& a_item = taker.make({.type = RKN_POINT});
    thing& b_item = taker.make({.type = RKN_POINT, .x = 0, .y = 2});
    g_node *a = nullptr, *b = nullptr;
    direct->add_g(&a_item, &a);
    direct->add_g(&b_item, &b);
    model.fix(a);
    thing& length_item = taker.make({.dimension = RKN_DISTANCE, .value = 4});
    d_node* d = nullptr;
    direct->add_d(&length_item, a, b, &d);
    for (const double value : {4.0, 4.0, 7.0, 3.0}) {
        length_item.value = value;
        direct->refresh_d(d);
        re_evaluate();
        EXPECT_NEAR(solved_point(b).y, value, tolerance);
        // The two passes hand the solved positions to the manager's transform, after which b_item
        // holds them. The later read from the manager has to replace the solved motion: were it
        // applied on top, the distance would come out wrong.
        direct->notify_statuses_b();
        direct->notify_statuses_a();
        EXPECT_NEAR(b_item.y, value, tolerance); // told
        direct->evaluate_nodes_suspended_1();
        EXPECT_NEAR(solved_point(b).x, 0, tolerance);
        EXPECT_NEAR(solved_point(b).y, value, tolerance);
    }
    // Erasing also drops what hangs on these points. Setting the extension back afterwards keeps
    // the model from holding a pointer to a manager that is about to be destroyed.
    for (g_node* g : {a, b}) direct->erase_g(g); // before the items go
    direct->set_extension(&owner);
}

TEST_F(DirectInterface, ChecksAndRechecksWithoutEvaluating) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 0, .y = 2});
    model.fix(a);
    thing& length_item = owner.make({.dimension = RKN_DISTANCE, .value = 4});
    d_node* d = nullptr;
    direct->add_d(&length_item, a, b, &d);
    // 9 is neither of the two answers, so a call that wrote nothing would be noticed. Other tests
    // start their output variables from 9 or 7 for the same reason.
    unsigned char all_hold = 9;
    direct->check_all_satisfied(&all_hold, 0);
    EXPECT_EQ(all_hold, 0); // not evaluated yet
    re_evaluate();
    direct->check_all_satisfied(&all_hold, 0);
    EXPECT_EQ(all_hold, 1);

    length_item.value = 6;
    direct->refresh_d(d);
    // The solved distance is still 4 and the refreshed value 6, so the check reports a failure. It
    // only reports: the status changes to 8 with recheck_constraint_statuses, not before.
    direct->check_all_satisfied(&all_hold, 0);
    EXPECT_EQ(all_hold, 0);
    EXPECT_TRUE(direct->is_solved(d)); // the check changes nothing
    EXPECT_EQ(direct->recheck_constraint_statuses(), 0u);
    EXPECT_EQ(direct->internal_status(d), 8u); // not consistent
}

// The equal distance places d from the length of a and b; once that length is changed, both pairs go back.
TEST_F(DirectInterface, RecheckTakesBackBothPairsOfABrokenEqualDistance) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 0, .y = 2});
    g_node* c = add({.type = RKN_POINT, .x = 20});
    g_node* d = add({.type = RKN_POINT, .x = 20, .y = 3});
    model.fix(a);
    model.fix(c);
    thing& length_item = owner.make({.dimension = RKN_DISTANCE, .value = 4});
    d_node* ab = nullptr;
    direct->add_d(&length_item, a, b, &ab);
    d_node* equal = nullptr;
    // The equal distance has no value of its own: 4 reaches c and d only through a and b. With c
    // fixed at (20, 0), d drawn at (20, 3) has to move to 4 from c.
    direct->add_d4(&owner.make({.dimension = RKN_EQUAL_DISTANCE}), a, b, c, d, &equal);
    re_evaluate();
    ASSERT_TRUE(direct->is_solved(equal));
    const point placed = solved_point(d);
    EXPECT_NEAR(length({placed.x - 20, placed.y}), 4, tolerance);

    length_item.value = 6;
    direct->refresh_d(ab);
    direct->recheck_constraint_statuses();
    EXPECT_EQ(direct->internal_status(equal), 8u); // not consistent
    // The solution was not committed, so taking it back returns both free points to where they
    // were drawn, (0, 2) and (20, 3). Solving for the new value is left to a later evaluation.
    EXPECT_NEAR(solved_point(b).y, 2, tolerance);
    EXPECT_NEAR(solved_point(d).y, 3, tolerance);
}

TEST_F(DirectInterface, MovesAndCommitsGeometry) {
    g_node* a = add({.type = RKN_POINT, .x = 1, .y = 1});
    const double to[2] = {4, -2};
    EXPECT_EQ(direct->move_point(a, to, false), 0u);
    point p = solved_point(a);
    EXPECT_NEAR(p.x, 4, tolerance);
    EXPECT_NEAR(p.y, -2, tolerance);

    double matrix[3][3];
    direct->enquire_mode_transform(a, nullptr, nullptr, matrix);
    // 3 is the x part of the motion from the base 1 to the target 4. Until a commit the position
    // is the base value moved by this record.
    EXPECT_NEAR(matrix[0][2], 3, tolerance); // the move sits in the record
    // The commit folds the record into the base value and leaves a record without shift, so the
    // position read stays (4, -2) while the matrix entry goes to 0.
    EXPECT_EQ(direct->commit_positions(true), 0u);
    direct->enquire_mode_transform(a, nullptr, nullptr, matrix);
    EXPECT_NEAR(matrix[0][2], 0, tolerance);
    p = solved_point(a);
    EXPECT_NEAR(p.x, 4, tolerance); // and now in the base value
    EXPECT_NEAR(p.y, -2, tolerance);

    // A fixed point stays, and the move counts as done; a move of the wrong kind fails.
    model.fix(a);
    const double elsewhere[2] = {9, 9};
    // The call returns 0 although the point did not move, so a caller can't tell from the result
    // that a fixed geometry was left alone. The code 2 is for a node of another kind or a null
    // one.
    EXPECT_EQ(direct->move_point(a, elsewhere, false), 0u);
    EXPECT_NEAR(solved_point(a).x, 4, tolerance);
    EXPECT_EQ(direct->move_circle(a, elsewhere, 1, false), 2u);
    EXPECT_EQ(direct->move_point(nullptr, elsewhere, false), 2u);
}

TEST_F(DirectInterface, TurnsTheRecordsAsAnUndoWould) {
    g_node* a = add({.type = RKN_POINT, .x = 1, .y = 1});
    const double to[2] = {4, -2};
    direct->move_point(a, to, false);
    const auto at = [&](double x, double y) {
        const point p = solved_point(a);
        return std::abs(p.x - x) < tolerance && std::abs(p.y - y) < tolerance;
    };
    EXPECT_EQ(direct->switch_transform_records(0), 0u);
    // The record holds the shift (3, -3) from (1, 1) to (4, -2). Mode 0 turns it round, which
    // gives (1 - 3, 1 + 3) = (-2, 4), and a second call turns it back.
    EXPECT_TRUE(at(-2, 4)); // the move taken back from the base
    direct->switch_transform_records(0);
    EXPECT_TRUE(at(4, -2));
    direct->switch_transform_records(1);
    direct->switch_transform_records(1);
    EXPECT_TRUE(at(4, -2)); // an exchange twice is none
    // Mode 2 leaves the position as it is, unlike mode 0, which turns the motion round.
    EXPECT_EQ(direct->switch_transform_records(2), 0u);
    EXPECT_TRUE(at(4, -2));
}

TEST_F(DirectInterface, KeepsASnapshotAndGoesBackToIt) {
    g_node* a = add({.type = RKN_POINT, .x = 1, .y = 2});
    const double to[2] = {5, 5};
    // The last argument asks for the state before the move to be kept. Until snapshots are tracked
    // this fails with 2, and the later checks show that the point is still at (1, 2).
    EXPECT_EQ(direct->move_point(a, to, true), 2u); // no record to keep the state in yet
    EXPECT_EQ(direct->get_g_snapshot_tracked(a), 0);

    EXPECT_EQ(direct->track_snapshots(true), 0u);
    // Tracking is switched on for the model and also marked on the single geometry; a geometry
    // that is not marked reads 0.
    direct->set_g_snapshot_tracked(a, 1);
    EXPECT_EQ(direct->get_g_snapshot_tracked(a), 1);
    EXPECT_EQ(direct->move_point(a, to, true), 0u);
    EXPECT_NEAR(solved_point(a).x, 5, tolerance);
    double matrix[3][3];
    direct->enquire_transform_direct(matrix, a);
    // The motion is measured from the snapshot: (5 - 1, 5 - 2) = (4, 3). Restoring takes the point
    // back to (1, 2).
    EXPECT_NEAR(matrix[0][2], 4, tolerance); // the motion since the snapshot
    EXPECT_NEAR(matrix[1][2], 3, tolerance);

    EXPECT_EQ(direct->restore_g_snapshot(a), 0u);
    const point back = solved_point(a);
    EXPECT_NEAR(back.x, 1, tolerance);
    EXPECT_NEAR(back.y, 2, tolerance);
    EXPECT_EQ(host_questions_about_owned, 0);
}

// The manager keeps a snapshot; a phase turns and shifts a set of its points, and the manager shifts them on.
// Rebased on the snapshot, the set's record holds the one rigid motion that its members made since; switched
// back to the snapshot's frame, the members stand where they were and the set has not moved.
TEST_F(DirectInterface, KeepsASnapshotFitsTheMotionOfASetAndGoesBack) {
    g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
    g_node* set = add({.type = RKN_SET});
    const std::array<point, 2> kept{{{3, 0}, {3, 2}}};
    const std::array<g_node*, 2> members{add({.type = RKN_POINT, .x = kept[0].x, .y = kept[0].y}),
                                         add({.type = RKN_POINT, .x = kept[1].x, .y = kept[1].y})};
    model.fix(a);
    for (g_node* member : members) ASSERT_NE(model.move_to_set(member, set), 0);
    add({.dimension = RKN_DISTANCE, .value = 3}, a, members[0]);
    // The drawn points already lie at 3 and hypot(3, 2), about 3.606, from a. The first evaluation
    // therefore has nothing to move, and the snapshot taken after it holds exactly the kept
    // positions.
    thing& reach = owner.make({.dimension = RKN_DISTANCE, .value = std::hypot(3, 2)});
    d_node* d = nullptr;
    direct->add_d(&reach, a, members[1], &d);
    re_evaluate();
    EXPECT_EQ(direct->track_snapshots(true), 0u);

    unsigned status = 9;
    // Within this phase the second distance goes to 3.5. The members keep their places relative to
    // each other as a set, so both distances can be met only by turning and shifting the set as a
    // whole.
    direct->begin_direct_evaluation(2, &status);
    reach.value = 3.5;
    direct->refresh_d(d);
    RKN_evaluation_type type = RKN_NOT_EVAL;
    direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, false, false, &type, false);
    direct->end_direct_evaluation(false);
    std::array<point, 2> solved{solved_point(members[0]), solved_point(members[1])};
    EXPECT_NEAR(length(solved[0]), 3, tolerance);
    EXPECT_NEAR(length(solved[1]), 3.5, tolerance);
    // The manager shifts both members on, past the set.
    for (int i = 0; i < 2; ++i) {
        // Moving the members one by one goes round the set, whose own record does not know of the
        // shift by (1, -2). Both get the same shift, so one rigid motion still describes the pair.
        solved[i] = {solved[i].x + 1, solved[i].y - 2};
        const double to[2] = {solved[i].x, solved[i].y};
        EXPECT_EQ(direct->move_point(members[i], to, true), 0u);
    }

    // Works out the set's motion from where its members were and where they are now. The record m
    // must then take each kept point to its solved place, turn and extra shift together, while the
    // members stay put.
    EXPECT_EQ(direct->rebase_snapshots(false, false), 0u);
    double m[3][3];
    direct->enquire_mode_transform(set, nullptr, nullptr, m);
    EXPECT_NEAR(m[0][0], m[1][1], tolerance); // a turn, and no scale
    EXPECT_NEAR(m[0][1], -m[1][0], tolerance);
    EXPECT_NEAR(m[0][0] * m[0][0] + m[1][0] * m[1][0], 1, tolerance);
    // The sine of the turn. The bound makes sure that the set really turned; a pure shift would
    // satisfy the three checks before it as well.
    EXPECT_GT(std::abs(m[1][0]), 0.01);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(m[0][0] * kept[i].x + m[0][1] * kept[i].y + m[0][2], solved[i].x, tolerance);
        EXPECT_NEAR(m[1][0] * kept[i].x + m[1][1] * kept[i].y + m[1][2], solved[i].y, tolerance);
        EXPECT_NEAR(solved_point(members[i]).x, solved[i].x, tolerance); // the rebase moves nothing
    }

    // Mode 0 goes to the snapshot's frame: the members read as (3, 0) and (3, 2) again, and the
    // set's record becomes the identity.
    EXPECT_EQ(direct->switch_snapshot_frames(0, false), 0u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(solved_point(members[i]).x, kept[i].x, tolerance);
        EXPECT_NEAR(solved_point(members[i]).y, kept[i].y, tolerance);
    }
    direct->enquire_mode_transform(set, nullptr, nullptr, m);
    EXPECT_NEAR(m[0][0], 1, tolerance);
    EXPECT_NEAR(m[0][2], 0, tolerance);
    EXPECT_NEAR(m[1][2], 0, tolerance);
    EXPECT_EQ(host_questions_about_owned, 0);
}

TEST_F(DirectInterface, AppliesListedMotionsAndRadii) {
    g_node* circle = add({.type = RKN_CIRCLE, .x = 1, .y = 1, .r = 2});
    g_node* nodes[1] = {circle};
    double shift[3][3] = {{1, 0, 3}, {0, 1, 0}, {0, 0, 1}};
    double(*matrices[1])[3] = {shift};
    // A listed radius below zero means no new radius, so -1 leaves 2; zero is taken as a real
    // radius, and 5 replaces the old one. Each pass first asks with no matrix and no radius, which
    // counts as unchanged.
    const struct {
        double radius, expected;
    } cases[] = {{-1, 2}, {0, 0}, {5, 5}}; // kept, zero, and a new one
    for (const auto [radius, expected] : cases) {
        unsigned unchanged = 9;
        const double radii[1] = {radius};
        direct->transforms_keep_geometry(1, nodes, nullptr, nullptr, nullptr, false, &unchanged);
        EXPECT_EQ(unchanged, 1u);
        direct->apply_transforms(1, nodes, nullptr, const_cast<double*>(radii), nullptr);
        EXPECT_NEAR(direct->enquire_circle_radius(circle), expected, tolerance) << radius;
        // Puts the circle back to radius 2 about (1, 1), so that each case, and the shift after
        // the loop, starts from the same state.
        direct->move_circle(circle, std::array{1.0, 1.0}.data(), 2, false);
    }
    // A null list of radii leaves the radius alone while the shift of 3 takes the centre's x from
    // 1 to 4. The same matrix with radius 7 would then change the circle, and with radius 2 it
    // would not.
    direct->apply_transforms(1, nodes, matrices, nullptr, nullptr);
    double centre[2];
    direct->enquire_circle_center(centre, circle);
    EXPECT_NEAR(centre[0], 4, tolerance);
    unsigned unchanged = 9;
    const double other_radius[1] = {7};
    direct->transforms_keep_geometry(1, nodes, matrices, const_cast<double*>(other_radius), nullptr, false,
                                     &unchanged);
    EXPECT_EQ(unchanged, 0u);
    const double same_radius[1] = {2};
    direct->transforms_keep_geometry(1, nodes, matrices, const_cast<double*>(same_radius), nullptr, false,
                                     &unchanged);
    EXPECT_EQ(unchanged, 1u); // the shift from the base value is where the circle is
}

TEST_F(DirectInterface, MovesLinesAndCircles) {
    g_node* line = add({.type = RKN_LINE, .x = 0, .y = 0, .dx = 1, .dy = 0});
    g_node* circle = add({.type = RKN_CIRCLE, .x = 1, .y = 1, .r = 2});
    const double point[2] = {2, 3}, direction[2] = {0, 1};
    EXPECT_EQ(direct->move_line(line, point, direction, false), 0u);
    double p[2], d[2];
    direct->enquire_line_point(p, line);
    direct->enquire_line_direction(d, line);
    EXPECT_NEAR(p[0], 2, tolerance);
    EXPECT_NEAR(p[1], 3, tolerance);
    EXPECT_NEAR(d[0], 0, tolerance);
    // The absolute value accepts a line that runs either way, since both senses describe the same
    // line.
    EXPECT_NEAR(std::abs(d[1]), 1, tolerance);

    const double centre[2] = {-1, 5};
    EXPECT_EQ(direct->move_circle(circle, centre, 6, false), 0u);
    direct->enquire_circle_center(p, circle);
    EXPECT_NEAR(p[0], -1, tolerance);
    EXPECT_NEAR(p[1], 5, tolerance);
    EXPECT_NEAR(direct->enquire_circle_radius(circle), 6, tolerance);
}

TEST_F(DirectInterface, DragsThroughSavedTargets) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 5, .y = 0});
    model.fix(a);
    add({.dimension = RKN_DISTANCE, .value = 5}, a, b);
    re_evaluate();

    // Without targets nothing is dragged.
    unsigned outcome = 9;
    EXPECT_EQ(direct->move_evaluate_direct(RKN_STANDARD_SOLVE, false, &outcome, true), 0u);
    // With no targets saved the call itself succeeds, and the refusal shows only in the outcome. A
    // caller has to look at both.
    EXPECT_EQ(outcome, unsigned(RKN_EVAL_ABORTED));

    // A quarter turn about a.
    double turn[3][3] = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}};
    double(*matrices[1])[3] = {turn};
    g_node* nodes[1] = {b};
    EXPECT_EQ(direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0), 0u);
    RKN_evaluation_type type = RKN_NOT_EVAL;
    unsigned moved = 7;
    EXPECT_EQ(direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, &type, &moved, false), 0u);
    point p = solved_point(b);
    EXPECT_NEAR(length(p), 5, 1e-6);
    EXPECT_EQ(moved, 0u);

    // The saved targets are still there after the dynamic evaluation, so this call finds something
    // to drag and its outcome is 0 instead of aborted.
    EXPECT_EQ(direct->move_evaluate_direct(RKN_STANDARD_SOLVE, false, &outcome, true), 0u);
    EXPECT_EQ(outcome, 0u);
    EXPECT_NEAR(length(solved_point(b)), 5, 1e-6);

    // Out of reach: the point stays on its circle, and says that it did not get there.
    double far[3][3] = {{1, 0, 20}, {0, 1, 0}, {0, 0, 1}};
    matrices[0] = far;
    direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0);
    direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, &type, &moved, false);
    EXPECT_NEAR(length(solved_point(b)), 5, 1e-6);
    EXPECT_EQ(moved, 1u);
    EXPECT_EQ(host_questions_about_owned, 0);
}

TEST_F(DirectInterface, ALineThatSlidesAlongItselfCountsAsWhereItWasAsked) {
    g_node* a = add({.type = RKN_POINT});
    g_node* line = add({.type = RKN_LINE, .x = 0, .y = 2, .dx = 1, .dy = 0});
    model.fix(a);
    add({.dimension = RKN_DISTANCE, .value = 2}, a, line);
    re_evaluate();

    // The line is y = 2. Shifted by 7 in x it is the same unbounded line, so the request counts as
    // met. Shifted by 5 in y it would be 7 from a while the dimension holds it at 2, so the
    // request fails.
    double along[3][3] = {{1, 0, 7}, {0, 1, 0}, {0, 0, 1}}, across[3][3] = {{1, 0, 0}, {0, 1, 5}, {0, 0, 1}};
    const struct {
        double (*matrix)[3];
        unsigned moved;
    } cases[] = {{along, 0}, {across, 1}};
    for (const auto& [matrix, expected] : cases) {
        double(*matrices[1])[3] = {matrix};
        g_node* nodes[1] = {line};
        direct->save_drag_targets(1, nodes, matrices, nullptr, nullptr, RKN_DRAG_SPECIFIC, 0);
        unsigned moved = 9;
        direct->dynamic_evaluate_direct(RKN_STANDARD_SOLVE, nullptr, &moved, false);
        EXPECT_EQ(moved, expected);
        double p[2];
        direct->enquire_line_point(p, line);
        // The absolute value is taken because the line is 2 away from a at y = 2 and at y = -2
        // alike.
        EXPECT_NEAR(std::abs(p[1]), 2, 1e-6); // still at its distance from a
    }
}

TEST_F(DirectInterface, PutsAPointOnAFixedCircle) {
    g_node* circle = add({.type = RKN_CIRCLE, .x = 20, .y = 0, .r = 2});
    // (23, 1) is about 3.16 from the centre, off the circle of radius 2. Since the circle is
    // fixed, only the point can move, and the checks below confirm that centre and radius stay.
    g_node* p = add({.type = RKN_POINT, .x = 23, .y = 1});
    model.fix(circle);
    add({.dimension = RKN_COINCIDENT}, p, circle);
    re_evaluate();
    const point at = solved_point(p);
    EXPECT_NEAR(std::hypot(at.x - 20, at.y), 2, tolerance);
    EXPECT_NEAR(direct->enquire_circle_radius(circle), 2, tolerance);
    double centre[2];
    direct->enquire_circle_center(centre, circle);
    EXPECT_NEAR(centre[0], 20, tolerance);
    EXPECT_TRUE(direct->is_fixed(circle));
    EXPECT_TRUE(direct->is_determined(circle));
}

TEST_F(DirectInterface, ReadsTheManagersCurveFromTheEngine) {
    g_node* curve = add({.type = RKN_PARAMETRIC, .x = 1, .y = 0, .r = 4});
    // Read after the curve was added, so the last check covers only the enquiries in between: they
    // are answered by the manager, with no question to the host.
    const int questions_before = host_questions_about_owned;
    double p[2], first[2], second[2];
    direct->enquire_derivatives_at(p, first, second, curve, std::numbers::pi / 2);
    EXPECT_NEAR(p[0], 1, tolerance);
    EXPECT_NEAR(p[1], 4, tolerance);
    EXPECT_NEAR(first[0], -4, tolerance);
    EXPECT_NEAR(second[1], -4, tolerance);
    EXPECT_NEAR(direct->enquire_parametric_period(curve), 2 * std::numbers::pi, tolerance);
    EXPECT_TRUE(direct->is_closed_curve(curve));
    // A null node has no limits to report, so the answer is false; the two arrays are there only
    // as places to write to.
    EXPECT_FALSE(direct->enquire_parameter_limits(first, second, nullptr));
    EXPECT_EQ(direct->g_kind(curve), 4u);
    EXPECT_EQ(host_questions_about_owned, questions_before);
}

// Fixing a parameter that is fixed already, or freeing one that is free, leaves it as it is.
TEST_F(DirectInterface, FindsAndFixesTheParameterOfAConstraintOnACurve) {
    g_node* curve = add({.type = RKN_PARAMETRIC, .x = 1, .r = 4});
    g_node* point = add({.type = RKN_POINT, .x = 5});
    d_node* on = add({.dimension = RKN_COINCIDENT}, point, curve);
    // Looking for the node does not make one: there is none until parameter_node_direct is called.
    // From then on it is found by the constraint and the curve together, and the point or a null
    // constraint finds nothing.
    EXPECT_EQ(direct->find_p_node(on, curve), nullptr);
    p_node* place = direct->parameter_node_direct(curve, on, nullptr);
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(direct->find_p_node(on, curve), place);
    EXPECT_EQ(direct->find_p_node(on, point), nullptr);
    EXPECT_EQ(direct->find_p_node(nullptr, curve), nullptr);
    EXPECT_FALSE(direct->p_not_fixed(place));
    // Each request comes twice to show that repeating it changes nothing. p_not_fixed answers with
    // the value last given to fix_p_direct, and false on the new node.
    for (const bool fixed : {true, true, false, false}) {
        EXPECT_EQ(direct->fix_p_direct(place, fixed), 0u);
        EXPECT_EQ(direct->p_not_fixed(place), fixed); // "not fixed" reads the fixed word, 0 when fixed
    }
}

TEST_F(DirectInterface, ReadsAHostEllipseWithoutAskingBeforeAndAfterItIsSolved) {
    thing ellipse_item{.type = RKN_ELLIPSE, .x = 1, .y = 2, .dx = 3, .dy = 4, .r = 5, .r2 = 2};
    // Added through the model and not through the manager, so this ellipse is the host's and is
    // read through the host's table.
    g_node* ellipse = model.add_g(&ellipse_item);
    double centre[2] = {NAN, NAN}, direction[2] = {NAN, NAN};
    direct->enquire_ellipse_center(centre, ellipse);
    direct->enquire_ellipse_direction(direction, ellipse);
    EXPECT_NEAR(centre[0], 1, tolerance);
    EXPECT_NEAR(centre[1], 2, tolerance);
    // The item's direction (3, 4) has length 5, and the engine hands it out divided by that: (0.6,
    // 0.8).
    EXPECT_NEAR(direction[0], 0.6, tolerance); // of unit length
    EXPECT_NEAR(direction[1], 0.8, tolerance);
    EXPECT_NEAR(direct->enquire_ellipse_major_radius(ellipse), 5, tolerance);
    EXPECT_NEAR(direct->enquire_ellipse_minor_radius(ellipse), 2, tolerance);

    // A null node leaves a point as it is, and reads a direction as (1, 0).
    double untouched[2] = {7, 7};
    direct->enquire_ellipse_center(untouched, nullptr);
    EXPECT_EQ(untouched[0], 7);
    direct->enquire_ellipse_direction(direction, nullptr);
    EXPECT_EQ(direction[0], 1);
    EXPECT_EQ(direct->enquire_ellipse_major_radius(nullptr), 0);

    // Solved onto a point of the manager's, it is read where it went, turned by nothing.
    g_node* centre_point = add({.type = RKN_POINT, .x = 4, .y = -3});
    model.fix(centre_point);
    // Only the centres have to agree, and the manager's point is fixed, so the ellipse shifts from
    // (1, 2) to (4, -3). Its direction and radii have no reason to change.
    add({.dimension = RKN_CONCENTRIC}, centre_point, ellipse);
    re_evaluate();
    direct->enquire_ellipse_center(centre, ellipse);
    direct->enquire_ellipse_direction(direction, ellipse);
    EXPECT_NEAR(centre[0], 4, tolerance);
    EXPECT_NEAR(centre[1], -3, tolerance);
    EXPECT_NEAR(direction[0], 0.6, tolerance);
    EXPECT_NEAR(direction[1], 0.8, tolerance);
    EXPECT_NEAR(direct->enquire_ellipse_major_radius(ellipse), 5, tolerance);
    EXPECT_NEAR(direct->enquire_ellipse_minor_radius(ellipse), 2, tolerance);
}

TEST_F(DirectInterface, SolvesHostAndManagerNodesTogetherAndOutlivesTheManager) {
    g_node* a = add({.type = RKN_POINT});
    model.fix(a);
    thing host_point{.type = RKN_POINT, .x = 0, .y = 1};
    thing host_length{.dimension = RKN_DISTANCE, .value = 3};
    g_node* h = model.add_g(&host_point);
    // A host's dimension may join a manager's geometry to a host's one. Each side is asked about
    // its own things within the same evaluation.
    d_node* host_d = model.add_d(&host_length, a, h);
    re_evaluate();
    EXPECT_NEAR(length(solved_point(h)), 3, tolerance);

    owner.active = false; // journaled evaluations are the engine's again
    EXPECT_NE(model.evaluate(0, nullptr, RKN_STANDARD_SOLVE), RKN_EVAL_ABORTED);
    // Reads the host's own record, not the engine: with the manager inactive, the model's
    // evaluation writes the solved place back through the host's transform callback.
    EXPECT_NEAR(std::hypot(host_point.x, host_point.y), 3, tolerance);

    direct->set_extension(nullptr);
    host_length.value = 4;
    // The engine does not watch the host's value, so the change from 3 to 4 has to be announced. h
    // stays under-defined after solving because a distance alone lets it run round a.
    model.changed(host_d, CHANGED_UNTIL_EVALUATE);
    EXPECT_NE(model.evaluate(0, nullptr, RKN_STANDARD_SOLVE), RKN_EVAL_ABORTED);
    EXPECT_EQ(model.status(h), G_UNDER_DEFINED);
}

TEST_F(DirectInterface, TellsTheHostOnlyThroughThePublicationPasses) {
    thing host_point{.type = RKN_POINT, .x = 1, .y = 1};
    model.add_g(&host_point);
    // Cleared after the point was added, so that only notices from the evaluation and the two
    // passes are counted. The evaluation by itself sends none, and the passes together send
    // exactly one for the single host geometry.
    host_status_notices = 0;
    re_evaluate();
    EXPECT_EQ(host_status_notices, 0);
    EXPECT_EQ(direct->notify_statuses_b(), 0u);
    EXPECT_EQ(direct->notify_statuses_a(), 0u);
    EXPECT_EQ(host_status_notices, 1);
}

TEST_F(DirectInterface, DumpsTheManagersSectionsWhenAsked) {
    g_node* a = add({.type = RKN_POINT});
    add({.type = RKN_POINT, .x = 1});
    owner.asking = direct;
    owner.numbered = direct->extension_item(a);
    const std::string name = ::testing::TempDir() + "direct_dump.xmt";
    EXPECT_EQ(direct->debug_xmit_direct(name.c_str(), 0, false, false), 0u);
    // The last argument decides whether the manager is asked for its sections. Without it the dump
    // still succeeds and the manager's counter stays at 0.
    EXPECT_EQ(owner.sections_written, 0);
    EXPECT_EQ(direct->debug_xmit_direct(name.c_str(), 0, false, true), 0u);
    EXPECT_EQ(owner.sections_written, 3);
    // A known item has a number above zero. Zero is the answer for an address the engine does not
    // know, here the manager itself.
    EXPECT_GT(owner.numbers_seen.first, 0u);
    EXPECT_EQ(owner.numbers_seen.second, 0u);
    std::remove(name.c_str());
}

TEST_F(DirectInterface, TellsWhetherAConstraintReachesAGeometry) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 1});
    g_node* c = add({.type = RKN_POINT, .x = 2});
    g_node* apart = add({.type = RKN_POINT, .x = 9});
    d_node* ab = add({.dimension = RKN_DISTANCE, .value = 1}, a, b);
    add({.dimension = RKN_DISTANCE, .value = 1}, b, c);
    // With false as the last argument only the dimension's own geometry counts. With true the
    // search goes on through other dimensions: from a and b over the second distance to c, but not
    // to the point that no dimension touches.
    EXPECT_TRUE(direct->d_involves_g(ab, a, false));
    EXPECT_FALSE(direct->d_involves_g(ab, c, false));
    EXPECT_TRUE(direct->d_involves_g(ab, c, true)); // through the other distance
    EXPECT_FALSE(direct->d_involves_g(ab, apart, true));
    EXPECT_FALSE(direct->d_involves_g(nullptr, a, true));
}

TEST_F(DirectInterface, TakesConstraintsOutAndPutsThemBack) {
    g_node* a = add({.type = RKN_POINT});
    g_node* b = add({.type = RKN_POINT, .x = 1});
    d_node* d = add({.dimension = RKN_DISTANCE, .value = 2}, a, b);
    EXPECT_EQ(direct->deactivate_d(d), 0u);
    // 14 is the status while the dimension is taken out. Putting it back gives 15, that of a node
    // not evaluated, so it has to be solved again.
    EXPECT_EQ(direct->internal_status(d), 14u);
    EXPECT_EQ(direct->activate_all_d(), 0u);
    EXPECT_EQ(direct->internal_status(d), 15u);
    EXPECT_EQ(direct->deactivate_d(nullptr), 2u);
    EXPECT_FALSE(direct->check_d_satisfied(nullptr));
}

TEST_F(DirectInterface, ForgetsStatusesOfGeometryWhoseFixingDisagrees) {
    g_node* held = add({.type = RKN_POINT});
    g_node* free = add({.type = RKN_POINT, .x = 1});
    model.fix(held);
    re_evaluate();
    ASSERT_NE(direct->internal_status(free), 15u);
    // The second argument is compared with whether the node is fixed, and the status is forgotten
    // only where they differ. For the free point false agrees and does nothing, while true resets
    // it to 15; for the fixed point true agrees and does nothing.
    direct->reset_g_status(free, false); // only a fixed one
    EXPECT_NE(direct->internal_status(free), 15u);
    direct->reset_g_status(free, true);
    EXPECT_EQ(direct->internal_status(free), 15u);
    direct->reset_g_status(held, true); // only one that is not fixed
    EXPECT_NE(direct->internal_status(held), 15u);
}

TEST_F(DirectInterface, SetsAndReadsTheFirstStateFlag) {
    g_node* a = add({.type = RKN_POINT});
    bool flag = false;
    EXPECT_EQ(direct->set_g_flag(a, true, false), 0u);
    EXPECT_EQ(direct->get_g_flag(a, &flag), 0u);
    EXPECT_TRUE(flag);
    EXPECT_EQ(direct->set_g_flag(a, false, false), 0u);
    direct->get_g_flag(a, &flag);
    EXPECT_FALSE(flag);
    // The code for a null node is 1 here, not the 2 that the moves and deactivate_d give.
    EXPECT_EQ(direct->get_g_flag(nullptr, &flag), 1u);
}

TEST_F(DirectInterface, KeepsAndRestoresNodeStates) {
    g_node* a = add({.type = RKN_POINT});
    EXPECT_EQ(direct->restore_node_states(), 2u); // none kept
    EXPECT_EQ(direct->save_node_states(), 0u);
    re_evaluate();
    const unsigned solved = direct->internal_status(a);
    EXPECT_NE(solved, 15u);
    // Restoring brings back the statuses from before the evaluation, so a is at 15 again. The kept
    // states are used up by this, and a second restore fails with 2 just as one without a save
    // does.
    EXPECT_EQ(direct->restore_node_states(), 0u);
    EXPECT_EQ(direct->internal_status(a), 15u);
    EXPECT_EQ(direct->restore_node_states(), 2u); // and forgotten
}

TEST_F(DirectInterface, StartsAPhaseAfreshOnlyWhenItMust) {
    add({.type = RKN_POINT});
    unsigned status = 9;
    EXPECT_EQ(direct->begin_direct_evaluation(2, &status), 0u);
    EXPECT_EQ(status, 0u); // nothing was evaluated yet
    re_evaluate();
    EXPECT_EQ(direct->begin_direct_evaluation(2, &status), 0u);
    EXPECT_EQ(status, 2u); // an evaluation goes on
    // Phase code 4 gives status 0 even though an evaluation exists, and the next evaluation is a
    // full one, where code 2 reported 2 and would have gone on from the last.
    EXPECT_EQ(direct->begin_direct_evaluation(4, &status), 0u);
    EXPECT_EQ(status, 0u); // a drag does not
    EXPECT_EQ(re_evaluate(), RKN_FULL_EVAL);
    EXPECT_EQ(direct->end_direct_evaluation(false), 0u);

    bool pending = false;
    direct->any_partition_pending(0, &pending);
    EXPECT_TRUE(pending);
}

// A point at given distances from two fixed points has two places, one on each side of the line through them.
TEST_F(DirectInterface, KeepsTheSideThatTheManagerMovedItsGeometryTo) {
    g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
    g_node* b = add({.type = RKN_POINT, .x = 6, .y = 0});
    g_node* p = add({.type = RKN_POINT, .x = 3, .y = 1});
    model.fix(a);
    model.fix(b);
    d_node* from_a = add({.dimension = RKN_DISTANCE, .value = 5}, a, p);
    add({.dimension = RKN_DISTANCE, .value = 5}, b, p);
    EXPECT_EQ(direct->track_snapshots(true), 0u);
    re_evaluate();
    // With both distances 5 and the fixed points 6 apart, p is at x = 3 and y = 4 or -4, since 25
    // - 9 = 16. Drawn at y = 1, it goes to the upper place.
    EXPECT_NEAR(solved_point(p).y, 4, tolerance);

    const double below[2] = {3, -1}, above[2] = {3, 1};
    // A pass in the saved state solves beside the solution: the point stays where the manager put it.
    EXPECT_EQ(direct->move_point(p, below, false), 0u);
    RKN_evaluation_type type = RKN_NOT_EVAL;
    // The fourth argument, true here, makes this the pass in the saved state. Its solution is not
    // what solved_point reads, so p is still at y = -1.
    direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, true, false, &type, true);
    EXPECT_NEAR(solved_point(p).y, -1, tolerance);
    // An evaluation that brings the manager's values in takes the side from where the point is now, with or
    // without one constraint's refresh before it.
    for (const std::optional<bool> refresh_with_orientations : {std::optional<bool>{}, std::optional(true)}) {
        for (const auto& [to, side] : {std::pair{below, -4.0}, std::pair{above, 4.0}}) {
            EXPECT_EQ(direct->move_point(p, to, false), 0u);
            if (refresh_with_orientations) direct->refresh_d_value(from_a, *refresh_with_orientations);
            re_evaluate();
            const point q = solved_point(p);
            EXPECT_NEAR(q.x, 3, tolerance);
            EXPECT_NEAR(q.y, side, tolerance);
        }
    }
}

TEST_F(DirectInterface, GivesADimensionsPlacesOnACurveToThoseBetweenTheSameGeometry) {
    g_node* c = add({.type = RKN_CIRCLE, .r = 1});
    g_node* p = add({.type = RKN_POINT, .x = 5});
    const auto help_point = [&](d_node* d) {
        point at{NAN, NAN};
        EXPECT_TRUE(direct->enquire_help_point(c, d, &at.x));
        return at;
    };
    d_node* d = add({.dimension = RKN_DISTANCE, .value = 4, .help = std::array{0.0, 1.0}}, p, c);
    d_node* same = add({.dimension = RKN_DISTANCE, .value = 4, .help = std::array{-1.0, 0.0}}, p, c);
    d_node* reversed = add({.dimension = RKN_DISTANCE, .value = 4, .help = std::array{0.0, -1.0}}, c, p);
    d_node* on = add({.dimension = RKN_COINCIDENT, .help = std::array{-1.0, 0.0}}, p, c);
    // Makes sure that the dimensions start with different places; otherwise the checks after
    // sharing could pass with nothing shared.
    ASSERT_NEAR(help_point(same).x, -1, tolerance);

    // The place (0, 1) of d goes to both other distances between p and c. The order in which a
    // dimension names its two geometries does not matter, as the reversed one shows.
    EXPECT_EQ(direct->share_help_positions(d), 0u);
    for (d_node* related : {same, reversed}) {
        const point at = help_point(related);
        EXPECT_NEAR(at.x, 0, tolerance);
        EXPECT_NEAR(at.y, 1, tolerance);
    }
    EXPECT_NEAR(help_point(on).x, -1, tolerance); // a constraint of another type keeps its own
    EXPECT_EQ(direct->share_help_positions(nullptr), 2u);
}

// While snapshots are tracked, the host's geometry takes its side from the state that the snapshot saved, the
// manager's from where it is now; asked to skip the saved state, every geometry takes it from where it is.
TEST_F(DirectInterface, TakesTheHostsSidesFromTheSavedStateAndItsOwnFromThePresent) {
    g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
    g_node* b = add({.type = RKN_POINT, .x = 6, .y = 0});
    model.fix(a);
    model.fix(b);
    g_node* own = add({.type = RKN_POINT, .x = 3, .y = 1});
    add({.dimension = RKN_DISTANCE, .value = 5}, a, own);
    add({.dimension = RKN_DISTANCE, .value = 5}, b, own);
    thing hosts_point{.type = RKN_POINT, .x = 3, .y = 2};
    thing from_a{.dimension = RKN_DISTANCE, .value = 5}, from_b{.dimension = RKN_DISTANCE, .value = 5};
    g_node* hosts = model.add_g(&hosts_point);
    model.add_d(&from_a, a, hosts);
    model.add_d(&from_b, b, hosts);
    // Both points settle at y = 4, and the snapshot taken next keeps that as the saved state.
    re_evaluate();
    EXPECT_EQ(direct->track_snapshots(true), 0u);

    // Moves both points below the line and solves again. The flag is the last argument of the
    // evaluation: false lets the host's point take its side from the saved state, true makes it
    // look at the present place as well.
    const auto moved_and_solved = [&](bool skip_saved) {
        const double below[2] = {3, -1};
        for (g_node* g : {own, hosts}) direct->move_point(g, below, false);
        RKN_evaluation_type type = RKN_NOT_EVAL;
        direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, false, false, &type, skip_saved);
        return std::pair(solved_point(own).y, solved_point(hosts).y);
    };
    // Both points were put at (3, -1). The manager's goes on down to -4, while the host's returns
    // to 4, its side in the snapshot. The second call, with the saved state skipped, sends the
    // host's point to -4 too.
    const auto [own_side, hosts_side] = moved_and_solved(false);
    EXPECT_NEAR(own_side, -4, tolerance);
    EXPECT_NEAR(hosts_side, 4, tolerance);
    EXPECT_NEAR(moved_and_solved(true).second, -4, tolerance);
}

TEST_F(DirectInterface, TurnsADimensionToItsOtherSideWhenAskedAndKeepsItThere) {
    for (const bool evaluated_before : {false, true}) {
        SCOPED_TRACE(evaluated_before ? "evaluated before" : "not evaluated before");
        g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
        g_node* b = add({.type = RKN_POINT, .x = 6, .y = 0});
        g_node* p = add({.type = RKN_POINT, .x = 3, .y = 1});
        model.fix(a);
        model.fix(b);
        d_node* from_a = add({.dimension = RKN_DISTANCE, .value = 5}, a, p);
        add({.dimension = RKN_DISTANCE, .value = 5}, b, p);
        if (evaluated_before) re_evaluate();
        // Drawn above the line, p would go to 4; the request for the first distance sends it to
        // -4. The second evaluation must leave it there, so a request is used once and does not
        // turn the side back.
        EXPECT_EQ(direct->change_chirality_direct(from_a, nullptr, nullptr), 0u);
        re_evaluate();
        EXPECT_NEAR(solved_point(p).y, -4, tolerance);
        re_evaluate();
        EXPECT_NEAR(solved_point(p).y, -4, tolerance);
        // The second round draws the same figure in the same model, so the first round's points
        // are removed before it starts.
        for (g_node* g : {a, b, p}) direct->erase_g(g);
    }
}

// Within a phase a side request is kept, and every evaluation applies it again to the sides that it takes
// afresh: those of the saved state stay as they were, so the dimension stays turned; those of where the
// geometry is now were turned already, unless the extension says that it moves that geometry and flags it.
TEST_F(DirectInterface, KeepsASideRequestForTheWholePhase) {
    // In the third case the first evaluation turns 4 to -4, the second takes the side from -4 and
    // turns it to 4, and the third turns it back. In the first case the saved side is 4 each time,
    // so each turn gives -4.
    const struct {
        const char* name;
        bool managers, sides_from_present;
        int state;
        std::array<double, 3> sides;
    } cases[] = {
        {"the host's, sides from the saved state", false, false, 0, {-4, -4, -4}},
        {"the manager's, on geometry that it moves", true, false, 2, {-4, -4, -4}},
        {"the host's, sides from the present", false, true, 0, {-4, 4, -4}},
    };
    for (const auto& [name, managers, sides_from_present, state, sides] : cases) {
        SCOPED_TRACE(name);
        owner.state = state;
        g_node* a = add({.type = RKN_POINT, .x = 0, .y = 0});
        g_node* b = add({.type = RKN_POINT, .x = 6, .y = 0});
        model.fix(a);
        model.fix(b);
        thing hosts_point{.type = RKN_POINT, .x = 3, .y = 1};
        thing from_a{.dimension = RKN_DISTANCE, .value = 5}, from_b{.dimension = RKN_DISTANCE, .value = 5};
        g_node* p = managers ? add({.type = RKN_POINT, .x = 3, .y = 1}) : model.add_g(&hosts_point);
        d_node* d =
            managers ? add({.dimension = RKN_DISTANCE, .value = 5}, a, p) : model.add_d(&from_a, a, p);
        managers ? add({.dimension = RKN_DISTANCE, .value = 5}, b, p) : model.add_d(&from_b, b, p);
        // The flag marks the geometry that the manager says it moves. Together with the state of 2
        // it keeps a side that was already turned from being turned again.
        if (managers)
            for (g_node* g : {a, b, p}) direct->set_g_flag(g, true, false);
        re_evaluate();
        EXPECT_NEAR(solved_point(p).y, 4, tolerance);

        // The snapshot is taken with p at y = 4, before the request, so the saved side is the
        // unturned one.
        EXPECT_EQ(direct->track_snapshots(true), 0u);
        unsigned status = 9;
        direct->begin_direct_evaluation(2, &status);
        EXPECT_EQ(direct->change_chirality_direct(d, nullptr, nullptr), 0u);
        for (const double side : sides) {
            RKN_evaluation_type type = RKN_NOT_EVAL;
            direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, false, false, &type,
                                       sides_from_present);
            const point q = solved_point(p);
            EXPECT_NEAR(q.x, 3, tolerance);
            EXPECT_NEAR(q.y, side, tolerance);
        }
        // Ends the phase before the next case, so that its side request does not reach the figure
        // drawn there.
        direct->end_direct_evaluation(false);
        for (g_node* g : {a, b, p}) direct->erase_g(g);
    }
    owner.state = 0;
}

TEST_F(DirectInterface, SetsPositionModesByPublicCode) {
    for (unsigned code : {0u, 1u, 2u, 3u, 4u}) {
        direct->set_position_mode(code);
        EXPECT_EQ(direct->get_position_mode(), code);
    }
    direct->set_position_mode(5); // changes nothing
    EXPECT_EQ(direct->get_position_mode(), 4u);
    // Not all codes outside 0 to 4 are treated alike: 5 is ignored and leaves the mode at 4, while
    // 9 sets it to 0.
    direct->set_position_mode(9);
    EXPECT_EQ(direct->get_position_mode(), 0u);
    direct->set_position_mode(1);
}

} // namespace
} // namespace rkn::test
