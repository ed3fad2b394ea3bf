#include "support/call_sequence.h"

#include "support/host.h"
#include "support/misses.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace rkn::test {
namespace {

// How far a number may be off and still hold, as in the acceptance judge.
constexpr double tolerance = 1e-6;

using sketch::role;
using sketch::xy;

curve_point on_parabola(double t, RKN_discontinuity_side) { return {{t, t * t / 8}, {1, t / 4}, {0, 0.25}}; }

// The value of each dimension as the library last read it, by the host's pointer to the dimension.
std::map<const void*, double> values_read;
double (*host_value)(void*) = nullptr;
double read_value(void* dimension) { return values_read[dimension] = host_value(dimension); }

class player {
public:
    player(std::span<const std::uint8_t> bytes, bool echo, bool judge)
        : bytes_(bytes), echo_(echo), judge_(judge) {
        values_read.clear();
        host_.replace_callbacks([](RKN_frustum_functions& table) {
            table.debug_message = [](RKN_debug_message_type, const char*, const char*) {};
            host_value = table.dimension_value;
            table.dimension_value = read_value;
        });
    }

    void play() {
        using move = void (player::*)();
        static constexpr move moves[] = {
            &player::add_shape,      &player::add_shape,      &player::add_shape,
            &player::add_shape,      &player::add_constraint, &player::add_constraint,
            &player::add_constraint, &player::add_constraint, &player::add_constraint,
            &player::add_constraint, &player::add_compound,   &player::add_group,
            &player::add_on_curve,   &player::add_algebra,    &player::edit,
            &player::edit,           &player::evaluate,       &player::evaluate,
            &player::drag,           &player::enquire};
        for (int shapes = size(); shapes > 0; --shapes) add_shape();
        while (!bytes_.empty()) (this->*one_of(moves))();
        say({"evaluate"});
    }

private:
    // ---- Reading the bytes

    std::size_t below(std::size_t count) {
        if (bytes_.empty()) return 0;
        const std::size_t byte = bytes_.front();
        bytes_ = bytes_.subspan(1);
        return byte % count;
    }

    template <class T, std::size_t N>
    T one_of(const T (&choices)[N]) {
        return choices[below(N)];
    }

    // Small whole numbers, so that things often coincide.
    int coordinate() { return static_cast<int>(below(21)) - 10; }
    int size() { return static_cast<int>(below(9)) + 1; }

    template <class Wanted>
    item* pick(Wanted wanted) {
        std::vector<item*> found;
        for (const item& one : host_.items())
            if (!one.erased && one.node.index() != 0 && wanted(one)) found.push_back(&host_[one.name]);
        return found.empty() ? nullptr : found[below(found.size())];
    }

    template <class Node>
    item* any() {
        return pick([](const item& one) { return one.as<Node>() != nullptr; });
    }

    item* shape(RKN_g_type type) {
        return pick([=](const item& one) { return one.role == role::shape && one.g_type == type; });
    }

    item* curve() {
        return pick([](const item& one) {
            return one.as<g_node>() && one.g_type >= RKN_ELLIPSE && one.g_type <= RKN_SPLINE;
        });
    }

    // ---- Making the calls

    std::string fresh() { return "n" + std::to_string(++names_); }

    static bool append(std::string& line, const std::string& word) { return line += " " + word, true; }
    static bool append(std::string& line, int number) { return append(line, std::to_string(number)); }
    static bool append(std::string& line, const item* named) { return named && append(line, named->name); }

    // A statement that names nothing, or that the host cannot read, is passed over.
    struct statement {
        template <class... Words>
        statement(const Words&... words) {
            complete = (append(line, words) && ...);
        }
        std::string line;
        bool complete;
    };

    void say(const statement& said, const item* dragged = nullptr) {
        if (!said.complete) return;
        if (echo_) std::fprintf(stderr, "%s\n", said.line.c_str() + 1);
        const bool acts = is_action(said.line);
        // An undo may take back the drag of fixed geometry.
        if (acts && !said.line.starts_with(" undo")) remember_fixed();
        if (acts && said.line.starts_with(" undo")) fixed_.clear(), fixed_offsets_.clear();
        if (acts) remember_places();
        sketch::run_line(host_, said.line);
        note_grouping(said.line);
        if (acts) judge_action(dragged, said.line.starts_with(" undo"), said.line.starts_with(" drag"));
    }

    // ---- Judging what an action did

    static bool is_action(const std::string& line) {
        for (const char* verb : {" evaluate", " re_evaluate", " drag", " undo"})
            if (line.starts_with(verb)) return true;
        return false;
    }

    struct place {
        xy point, direction;
        double radius, minor_radius;
    };

    // A parametric curve holds its place as a shape does: the host moves its drawing.
    static bool has_own_place(const item& one) {
        return one.role == role::shape || (one.role == role::group && one.g_type == RKN_PARAMETRIC);
    }

    void remember_fixed() {
        fixed_.clear();
        fixed_offsets_.clear();
        if (!judge_) return;
        for (const item& one : host_.items())
            if (!one.erased && one.fixed && has_own_place(one) && !frozen_.contains(&one))
                fixed_[&one] = {one.point, one.direction, one.radius, one.minor_radius};
        for (const item& one : host_.items())
            if (!one.erased && one.fixed && !frozen_.contains(&one) && one.as<g_node>()) hold_in_place(one);
    }

    // A fixed spline keeps its shape: its control points stay, though they are not fixed themselves. A fixed
    // offset keeps its distance and side, and holds its base, and so on down to the root of its family.
    void hold_in_place(const item& one) {
        if (const auto base = offsets_.find(&one); base != offsets_.end()) {
            fixed_offsets_[&one] = {one.value, inwards(one)};
            if (!base->second->erased && !frozen_.contains(base->second)) {
                if (has_own_place(*base->second))
                    fixed_.try_emplace(base->second, place{base->second->point, base->second->direction,
                                                           base->second->radius, base->second->minor_radius});
                else
                    hold_in_place(*base->second);
            }
            return;
        }
        const auto points = splines_.find(&one);
        if (points == splines_.end()) return;
        for (const item* point : points->second)
            if (!point->erased && !frozen_.contains(point))
                fixed_.try_emplace(point,
                                   place{point->point, point->direction, point->radius, point->minor_radius});
    }

    void remember_places() {
        places_.clear();
        if (!judge_) return;
        for (const item& one : host_.items())
            if (one.role == role::shape)
                places_[&one] = {one.point, one.direction, one.radius, one.minor_radius};
    }

    // Which members each set has, as the library took them in: a geometry that joins a later set leaves the
    // earlier.
    void note_grouping(const std::string& line) {
        std::istringstream words(line);
        std::string verb, name;
        words >> verb >> name;
        if (verb == "spline") return note_control_points(name, words);
        if (verb != "set" && verb != "scalable_set") return;
        const item* set = host_.find(name);
        if (!set || !set->as<g_node>()) return;
        for (const item* member : set->members)
            for (auto& [other, held] : sets_) std::erase(held, member);
        sets_[set] = {set->members.begin(), set->members.end()};
    }

    void note_control_points(const std::string& name, std::istringstream& words) {
        const item* spline = host_.find(name);
        int degree = 0;
        if (!spline || !spline->as<g_node>() || !(words >> degree)) return;
        std::vector<const item*> points;
        for (std::string point; words >> point;)
            if (const item* found = host_.find(point)) points.push_back(found);
        splines_[spline] = std::move(points);
    }

    void leave_set(const item& member) {
        for (auto& [set, held] : sets_) std::erase(held, &member);
    }

    [[noreturn]] static void fault(const item& one, const char* what) {
        std::fprintf(stderr, "#= fault: %s %s\n", one.name.c_str(), what);
        std::abort();
    }

    // An undo puts back the geometry and the statuses of an earlier evaluation: what it restores was
    // solved for the values and the sets of that time, which later edits may have changed.
    void judge_action(const item* dragged, bool undone, bool dragging) {
        if (!judge_) return;
        for (const item& one : host_.items()) {
            if (one.erased || one.role != role::shape) continue;
            for (double number :
                 {one.point.x, one.point.y, one.direction.x, one.direction.y, one.radius, one.minor_radius})
                if (!std::isfinite(number)) fault(one, "is not finite");
        }
        for (const auto& [one, was] : fixed_) {
            if (one == dragged || one->erased || carries(dragged, one)) continue;
            const double moved = std::max(
                {std::abs(one->point.x - was.point.x), std::abs(one->point.y - was.point.y),
                 std::abs(one->radius - was.radius), std::abs(one->minor_radius - was.minor_radius)});
            const double turned =
                std::abs(one->direction.x * was.direction.y - one->direction.y * was.direction.x);
            const bool slid_along = one->g_type == RKN_LINE;
            const double off_line = std::abs((one->point.x - was.point.x) * was.direction.y -
                                             (one->point.y - was.point.y) * was.direction.x);
            // An ellipse turned half round is the same ellipse; a parametric curve is not the same curve.
            const bool has_axis = one->g_type == RKN_LINE || one->g_type == RKN_ELLIPSE;
            const double reoriented =
                one->g_type == RKN_PARAMETRIC
                    ? std::hypot(one->direction.x - was.direction.x, one->direction.y - was.direction.y)
                : has_axis ? turned
                           : 0;
            if ((slid_along ? off_line : moved) > tolerance || reoriented > tolerance) {
                if (echo_)
                    std::fprintf(
                        stderr,
                        "#= %s: (%.17g, %.17g) along (%.17g, %.17g) -> (%.17g, %.17g) along (%.17g, %.17g)\n",
                        one->name.c_str(), was.point.x, was.point.y, was.direction.x, was.direction.y,
                        one->point.x, one->point.y, one->direction.x, one->direction.y);
                fault(*one, "is fixed and moved");
            }
        }
        for (const auto& [offset, was] : fixed_offsets_)
            if (offset != dragged && !offset->erased &&
                (std::abs(offset->value - was.distance) > tolerance || inwards(*offset) != was.inwards))
                fault(*offset, "is fixed and changed its distance");
        if (undone) return;
        judge_constraints(dragging);
        judge_sets();
    }

    // The library names the sides of a closed curve's offset inside and outside, which are the left and the
    // right of an open curve.
    static bool inwards(const item& offset) {
        const RKN_offset_side side = host::more(const_cast<item*>(&offset)).offset_side;
        return side == RKN_OFFSET_LEFT || side == RKN_OFFSET_INSIDE;
    }

    // Whether dragging the one geometry takes the other along: a spline its control points, an offset its
    // base.
    bool carries(const item* dragged, const item* other) const {
        if (!dragged) return false;
        if (const auto base = offsets_.find(dragged); base != offsets_.end())
            return base->second == other || carries(base->second, other);
        const auto points = splines_.find(dragged);
        return points != splines_.end() && std::ranges::find(points->second, other) != points->second.end();
    }

    // What is reported solved holds. A value that a variable may give is not the host's to read.
    //
    // A value that the host changed without saying so is read at the next evaluation. A drag under way reads
    // and solves only the part of the model that holds the dragged geometry: elsewhere the statuses are still
    // those of the values that the library last read.
    void judge_constraints(bool dragging) {
        for (const item& one : host_.items())
            if (!one.erased && one.role == role::variable) return;
        for (const item& one : host_.items()) {
            if (one.erased || one.role != role::constraint || host_.status(one.name) != "D_SOLVED") continue;
            std::optional<double> miss = miss_of(one);
            if (const auto read = values_read.find(&one);
                dragging && read != values_read.end() && read->second != one.value) {
                item as_read = one;
                as_read.value = read->second;
                miss = miss_of(as_read);
            }
            if (miss && *miss > tolerance) fault(one, "is reported solved and does not hold");
        }
    }

    // A set keeps its shape; a scalable one may grow or shrink, by one factor for all its lengths: the
    // distances between its members, the radii of its circles and ellipses, and how far each of those lies
    // from each of its lines, on which side. Its lines all turn by one angle. A spline is the shape that its
    // control points give it, so they are among the set's points, in whatever set they lie themselves.
    void judge_sets() {
        const auto apart = [](xy a, xy b) { return std::hypot(a.x - b.x, a.y - b.y); };
        // How far a point lies to the left of a line, along the line's normal.
        const auto side = [](xy point, xy along, xy through) {
            const double size = std::hypot(along.x, along.y);
            return size > 0 ? (along.x * (point.y - through.y) - along.y * (point.x - through.x)) / size : 0;
        };
        for (const auto& [set, members] : sets_) {
            if (set->erased || !set->as<g_node>()) continue;
            std::vector<const item*> centres, lines;
            for (const item* member : held_by_set(members))
                if (!member->erased && member->role == role::shape && member->g_type <= RKN_ELLIPSE &&
                    places_.contains(member))
                    (member->g_type == RKN_LINE ? lines : centres).push_back(member);
            struct length {
                std::string of;
                double was, is;
            };
            std::vector<length> lengths;
            for (std::size_t i = 0; i < centres.size(); ++i)
                for (std::size_t j = i + 1; j < centres.size(); ++j)
                    lengths.push_back({centres[i]->name + "-" + centres[j]->name,
                                       apart(places_[centres[i]].point, places_[centres[j]].point),
                                       apart(centres[i]->point, centres[j]->point)});
            for (const item* member : centres) {
                if (member->g_type == RKN_POINT) continue;
                lengths.push_back({member->name + " radius", places_[member].radius, member->radius});
                if (member->g_type == RKN_ELLIPSE)
                    lengths.push_back(
                        {member->name + " minor radius", places_[member].minor_radius, member->minor_radius});
            }
            for (const item* line : lines)
                for (const item* member : centres)
                    lengths.push_back(
                        {member->name + " from " + line->name,
                         side(places_[member].point, places_[line].direction, places_[line].point),
                         side(member->point, line->direction, line->point)});
            bool lost = false;
            // The turn of each line, as the cosine and sine of the angle from where it pointed.
            std::optional<xy> first_turn;
            for (const item* line : lines) {
                const xy was = places_[line].direction, is = line->direction;
                const double sizes = std::hypot(was.x, was.y) * std::hypot(is.x, is.y);
                if (sizes == 0) continue;
                const xy turn{(was.x * is.x + was.y * is.y) / sizes, (was.x * is.y - was.y * is.x) / sizes};
                if (!first_turn) first_turn = turn;
                if (std::hypot(turn.x - first_turn->x, turn.y - first_turn->y) > tolerance) {
                    if (echo_)
                        std::fprintf(stderr, "#= %s turned otherwise than %s\n", line->name.c_str(),
                                     lines.front()->name.c_str());
                    lost = true;
                }
            }
            const auto widest =
                std::max_element(lengths.begin(), lengths.end(), [](const length& a, const length& b) {
                    return std::pair(std::abs(a.was), std::abs(a.is)) <
                           std::pair(std::abs(b.was), std::abs(b.is));
                });
            const bool scales =
                set->g_type == RKN_SCALABLE_SET && widest != lengths.end() && widest->was != 0;
            const double scale = scales ? widest->is / widest->was : 1;
            // A scalable set grows or shrinks by a factor above zero: one below it is the set's mirror image,
            // unless its widest length is too short to have a side.
            if (scale < 0 && std::abs(widest->was) > tolerance && std::abs(widest->is) > tolerance) {
                if (echo_)
                    std::fprintf(stderr, "#= %s: %.17g -> %.17g, mirrored\n", widest->of.c_str(), widest->was,
                                 widest->is);
                lost = true;
            }
            for (const length& one : lengths)
                if (std::abs(one.is - scale * one.was) > tolerance * std::max(1.0, std::abs(scale))) {
                    if (echo_)
                        std::fprintf(stderr, "#= %s: %.17g -> %.17g, scale %.17g\n", one.of.c_str(), one.was,
                                     one.is, scale);
                    lost = true;
                }
            if (lost) fault(*set, "lost its shape");
        }
    }

    // The geometry whose places make up the shape of a set of these members, each once.
    std::vector<const item*> held_by_set(const std::vector<const item*>& members) const {
        std::vector<const item*> held;
        const auto hold = [&held](const item* one) {
            if (std::ranges::find(held, one) == held.end()) held.push_back(one);
        };
        for (const item* member : members) {
            const auto points = splines_.find(member);
            if (points == splines_.end() || member->erased) {
                hold(member);
                continue;
            }
            for (const item* point : points->second) hold(point);
        }
        return held;
    }

    // Whether the call can be made.
    bool note(const statement& call) const {
        if (echo_ && call.complete) std::fprintf(stderr, "#%s\n", call.line.c_str());
        return call.complete;
    }

    void add_shape() {
        switch (below(6)) {
        case 0:
        case 1: return say({"point", fresh(), coordinate(), coordinate()});
        case 2: return say({"line", fresh(), coordinate(), coordinate(), size() - 1, coordinate()});
        case 3: return say({"line", fresh(), coordinate(), coordinate(), size() % 2, size() % 2});
        case 4: return say({"circle", fresh(), coordinate(), coordinate(), size()});
        default:
            return say({"ellipse", fresh(), coordinate(), coordinate(), 1, coordinate(), size() + 4, size()});
        }
    }

    void add_constraint() {
        const item *a = any<g_node>(), *b = any<g_node>();
        if (!a) return;
        const bool lines = a->g_type == RKN_LINE && b->g_type == RKN_LINE;
        const bool has_point = a->g_type == RKN_POINT || b->g_type == RKN_POINT;
        // Most of the time, one that suits the two.
        static constexpr const char* logical[] = {"coincident",    "tangent",    "parallel",
                                                  "perpendicular", "concentric", "equal_radius"};
        switch (below(8)) {
        case 0:
        case 1: return say({"distance", fresh(), a, b, size() - 1});
        case 2: return say({"angle", fresh(), shape(RKN_LINE), shape(RKN_LINE), 15 * coordinate()});
        case 3: return say({"radius", fresh(), shape(RKN_CIRCLE), size()});
        case 4: return say({one_of(logical), fresh(), a, b});
        default: return say({logical[lines ? 2 + below(2) : has_point ? 0 : 1], fresh(), a, b});
        }
    }

    void add_compound() {
        const item *a = any<g_node>(), *b = a ? shape(a->g_type) : nullptr;
        const auto is_pattern = [](const item& one) { return one.name.starts_with("pattern"); };
        switch (below(7)) {
        case 0: return say({"symmetric", fresh(), a, b, shape(RKN_LINE)});
        case 1: return say({"midpoint", fresh(), a, b, shape(RKN_POINT)});
        case 2: return say({"equal_distance", fresh(), a, any<g_node>(), any<g_node>(), any<g_node>()});
        case 3: return say({"patterned", fresh(), a, b, pick(is_pattern), size() % 3 + 1});
        case 4: return say({"distance", fresh(), a, b, size(), "along", 1, coordinate()});
        case 5: return say({"major_radius", fresh(), shape(RKN_ELLIPSE), size()});
        default: return say({"minor_radius", fresh(), shape(RKN_ELLIPSE), size()});
        }
    }

    void add_group() {
        switch (below(6)) {
        case 0: return say({"set", fresh(), any<g_node>(), any<g_node>(), any<g_node>()});
        case 1: return say({"scalable_set", fresh(), any<g_node>(), any<g_node>()});
        case 2: return say({"pattern", "pattern" + fresh(), any<g_node>()});
        case 3: return say({"spline", fresh(), 2, shape(RKN_POINT), shape(RKN_POINT), shape(RKN_POINT)});
        case 4:
            if (const std::string name = fresh(); note({"parabola", name}))
                host_.add_curve(name, {.at = on_parabola, .limits = parameter_range{-8, 8}});
            return;
        default:
            const std::string name = fresh();
            const int side = size() % 2, apart = size();
            if (const item* base = curve(); note({"offset", name, base, side, apart}))
                offsets_[&host_.add_offset(name, base->name, static_cast<RKN_offset_side>(side),
                                           apart / 4.0)] = base;
        }
    }

    void add_on_curve() {
        static constexpr RKN_d_type types[] = {RKN_NORMAL, RKN_EQUAL_DIRECTION, RKN_EQUAL_CURVATURE,
                                               RKN_EQUAL_FIRST_DERIVATIVE, RKN_CURVE_LENGTH};
        const std::string name = fresh();
        item* on = curve();
        if (below(2)) {
            const RKN_d_type type = one_of(types);
            const item* other = type == RKN_CURVE_LENGTH ? on : any<g_node>();
            if (const int value = size(); note({"constrain", name, type, on, other, value}))
                host_.constrain(name, type, {on->name, other->name}, value, {.parameter_pair = {0.25, 0.75}});
        } else if (item* meeting = any<d_node>(); note({"fixed_parameter", on, meeting})) {
            item& kept = host_.add_item({.name = name});
            solver().fix(solver().parameter_node(&kept, on->as<g_node>(), meeting->as<d_node>()));
        }
    }

    void add_algebra() {
        const auto is_dimension = [](const item& one) {
            return one.role == role::constraint && one.d_type <= RKN_RADIUS && one.d_type != RKN_CONCENTRIC;
        };
        switch (below(4)) {
        case 0: return say({"variable", fresh(), size()});
        case 1: return say({"variable", fresh(), "of", pick(is_dimension)});
        case 2:
            return say(
                {"equation", fresh(), coordinate(), size(), any<v_node>(), coordinate(), any<v_node>()});
        default:
            const std::string name = fresh();
            const int least = size();
            if (const item* variable = any<v_node>(); note({"at_least", name, variable, least}))
                host_.add_relation(name, {variable->name}, {.minimum = least});
        }
    }

    void edit() {
        const auto is_constraint = [](const item& one) { return one.role == role::constraint; };
        switch (below(8)) {
        case 0:
        case 1: return say({"fix", any<g_node>()});
        case 2: return say({"erase", pick([](const item&) { return true; })});
        case 3: return say({"change", pick(is_constraint), size()});
        case 4:
            // Frozen geometry moves with its set, whether or not it was fixed before.
            if (item* frozen = any<g_node>(); note({"freeze", frozen}))
                solver().freeze(frozen->as<g_node>()), frozen_.insert(frozen);
            return;
        case 5:
            if (item* member = any<g_node>(); note({"leave_set", member}))
                solver().move_to_set(member->as<g_node>(), nullptr), leave_set(*member);
            return;
        case 6:
            if (item* flipped = any<d_node>(); note({"change_chirality", flipped}))
                solver().change_chirality(flipped->as<d_node>(), nullptr, nullptr);
            return;
        default:
            if (item* changed = any<d_node>(); note({"changed", changed}))
                solver().changed(changed->as<d_node>(), CHANGED_UNTIL_EVALUATE);
        }
    }

    const char* mode() {
        static constexpr const char* modes[] = {"standard", "minimum_move", "relaxation", "weighted"};
        return one_of(modes);
    }

    void evaluate() {
        switch (below(5)) {
        case 0:
        case 1: return say({"evaluate", mode()});
        case 2:
        case 3: return say({"re_evaluate", mode()});
        default: return say({"undo"});
        }
    }

    void drag() {
        item* dragged = any<g_node>();
        const int dx = coordinate(), dy = coordinate();
        // One byte says whether to drag or move, and what a move asks of the radii: nothing, the sizes that
        // the geometry has, or new ones, a point's among them.
        const std::size_t choice = below(9);
        if (choice % 3) return say({"drag", dragged, dx, dy, size() % 3 + 1, mode()}, dragged);
        const bool sized = choice / 3 > 0, kept = choice / 3 == 1;
        double radius = std::abs(dx), minor_radius = std::min(std::abs(dx), std::abs(dy));
        if (dragged && kept) radius = dragged->radius, minor_radius = dragged->minor_radius;
        const std::string radii = !sized ? "none"
                                  : kept ? "kept"
                                         : std::to_string(radius) + " " + std::to_string(minor_radius);
        if (!note({"move_and_evaluate", dragged, dx, dy, "radii", radii})) return;
        remember_fixed();
        remember_places();
        g_node* node = dragged->as<g_node>();
        double matrix[3][3] = {{1, 0, 1.0 * dx}, {0, 1, 1.0 * dy}, {0, 0, 1}};
        double(*matrices[])[3] = {matrix};
        solver().move_and_evaluate(1, &node, matrices, sized ? &radius : nullptr,
                                   sized ? &minor_radius : nullptr, RKN_STANDARD_SOLVE);
        judge_action(dragged, false, false);
    }

    void enquire() {
        item* asked = any<g_node>();
        if (!note({"enquire", asked})) return;
        g_node* node = asked->as<g_node>();
        std::array<g_node*, 4> geometry{};
        std::array<d_node*, 4> constraints{};
        int freedoms = 0, removed = 0, rigid = 0;
        solver().get_g_of_g(node, 4, geometry.data(), nullptr);
        if (solver().get_d_of_g(node, 4, constraints.data(), nullptr) > 0)
            solver().get_g_of_d(constraints[0], 4, geometry.data(), nullptr);
        solver().underdefined_status(node);
        solver().transform_from_initial(node, nullptr, nullptr, nullptr, nullptr);
        solver().constraint_balance(&freedoms, &removed, &rigid);
        if (below(4) == 0) solver().debug_xmit("/dev/null", 3);
    }

    ZELDimensionSystemKRT& solver() { return host_.solver(); }

    std::span<const std::uint8_t> bytes_;
    bool echo_, judge_;
    std::map<const item*, place> fixed_; // where fixed geometry was before the action
    struct offset_place {
        double distance;
        bool inwards;
    };
    std::map<const item*, offset_place> fixed_offsets_;
    std::map<const item*, std::vector<const item*>> splines_; // the control points of each
    std::map<const item*, const item*> offsets_;              // the base of each
    std::set<const item*> frozen_;
    std::map<const item*, place> places_; // where the geometry was before the action
    std::map<const item*, std::vector<const item*>> sets_;
    int names_ = 0;
    host host_;
};

} // namespace

void play_calls(std::span<const std::uint8_t> bytes, bool echo, bool judge) {
    player(bytes, echo, judge).play();
}

} // namespace rkn::test
