// Only the rebuilding of a dependent curve knows how it follows a node that drives it. So that node's
// columns, in the rows that measure on the curve, are found by moving it a little and measuring again.
#include "curves/measure/dependence.h"

#include "foundation/scoped_value.h"
#include "geometry/curved/extension.h"
#include "geometry/curved/spline_geometry.h"
#include "graph/unknowns/v_node.h"
#include "kinds/splines/conditions/interpolation_condition.h"
#include "kinds/splines/spline_node.h"
#include "kinds/splines/spline_refresh.h"
#include "numeric/assembly/freedom_layout.h"
#include "numeric/entries.h"
#include "numeric/equations/curves/parameter_unknown.h"
#include "numeric/equations/edge_equation.h"
#include "numeric/equations/equation_makers.h"
#include "numeric/equations/moving_shape.h"
#include "numeric/solve/linearisation.h"
#include "partition/counts.h"
#include "resolution/apply_solution.h"

namespace rkn {
namespace {

std::vector<g_node*> drivers_of(const g_node& curve) {
    std::vector<g_node*> drivers;
    for (const half_edge& edge : curve.attached_edges())
        if (edge.constraint().is_dependence() && &edge == &edge.constraint().first_edge())
            drivers.push_back(&edge.far_node());
    return drivers;
}

// The curve, then those that follow it alone, each after the one that it follows.
std::vector<g_node*> dependency_chain(g_node& curve) {
    node_set reached;
    reached.set(curve);
    std::vector<g_node*> chain{&curve};
    for (std::size_t i = 0; i < chain.size(); ++i) {
        for (const half_edge& edge : chain[i]->attached_edges()) {
            g_node& follower = edge.far_node();
            if (edge.constraint().is_dependence() && &edge == &edge.constraint().second_edge() &&
                drivers_of(follower).size() == 1 && reached.set(follower))
                chain.push_back(&follower);
        }
    }
    return chain;
}

// What the differences change of a spline that its conditions define, kept so that it is put back exactly.
class spline_snapshot {
public:
    explicit spline_snapshot(spline_g_node* spline) : spline_(spline) {
        if (!spline) return;
        const spline_geometry& shape = spline->curve();
        for (int i = 0; i < shape.control_point_count(); ++i) {
            points_.push_back(shape.control_point(i, coords::base));
            weights_.push_back(shape.weight(i));
        }
        for (int j = 0; j < shape.knot_count(); ++j) knots_.push_back(shape.knot(j));
        motion_ = spline->geometry().mode_record();
        for (const interpolation_condition* condition : spline->conditions())
            conditions_.push_back({condition->vector, condition->parameter});
    }

    // False where there is no such spline.
    bool restore() const {
        if (!spline_) return false;
        spline_geometry& shape = spline_->curve();
        shape.set_weights(weights_);
        shape.set_knots(knots_);
        for (int i = 0; i < std::ssize(points_); ++i) shape.set_control_point(i, points_[i]);
        spline_->geometry().mode_record() = motion_;
        const std::vector<interpolation_condition*>& conditions = spline_->conditions();
        for (std::size_t i = 0; i < std::min(conditions.size(), conditions_.size()); ++i) {
            conditions[i]->vector = conditions_[i].vector;
            conditions[i]->parameter = conditions_[i].parameter;
        }
        spline_settle_curve(*spline_);
        return true;
    }

private:
    struct condition_values {
        vec2 vector;
        double parameter;
    };

    spline_g_node* spline_;
    std::vector<vec2> points_;
    std::vector<double> weights_, knots_;
    transform motion_;
    std::vector<condition_values> conditions_;
};

class dependence_equation final : public edge_equation {
public:
    // `twins` drive the curve too and share all their unknowns with the driver.
    dependence_equation(const equation_site& site, d_node& dependence, std::vector<g_node*> twins)
        : edge_equation(site, equation_form::dependence, dependence, 0), curve_(dependence.first()),
          driver_(dependence.second()), moving_(std::move(twins)), chain_(dependency_chain(curve_)) {
        moving_.push_back(&driver_);
        for (g_node* other : drivers_of(curve_)) {
            g_node& root = other->offset_root_node();
            const auto moves = [&](g_node* node) {
                return std::find(moving_.begin(), moving_.end(), node) != moving_.end();
            };
            if (root.is(geometry_kind::spline) && is_dependent_curve(root) && any_of(drivers_of(root), moves))
                driver_splines_.push_back(&root);
        }
    }

    void collect_matched_equations() {
        for (const equation_list* equations : {&sub.equations, &sub.objective_terms})
            for (const auto& equation : *equations)
                if (any_of(chain_, [&](const g_node* curve) { return equation->touches_node(*curve); }))
                    matched_.push_back({equation.get()});
    }

    void first_derivatives(linearisation& jacobian) override {
        const member_record* unknowns = member_record_of(driver_);
        if (!unknowns || !unknowns->is_moving() || !any_of(matched_, is_in_use)) return;
        sub.scratch_rows.resize(static_cast<std::size_t>(jacobian.rows()));
        const spline_snapshot before(interpolated_spline());

        set_detach_flag(false);
        const std::vector<double> base = measure();
        bool any_column = false;
        for (int i = 0; i < driver_.member->freedom_count; ++i)
            if (unknowns->node->is_set() || driver_.member->has_unknown(i)) any_column |= difference(i, base);
        set_detach_flag(true);
        // The driver is back in place; so must the curves be, whether or not a column could be measured.
        const bool restored = chain_.size() == 1 && before.restore();
        if ((restored || rebuild()) && any_column) scatter(jacobian);
    }

    void set_detach_flag(bool detach) override {
        for (const matched_equation& match : matched_)
            if (is_in_use(match)) match.equation->set_detach_flag(detach);
    }

private:
    struct matched_equation {
        constraint_equation* equation;
        std::vector<freedom_values> rows{}; // a column stays as it was when neither direction can be measured
    };

    static bool is_in_use(const matched_equation& match) {
        return match.equation->has_rows() && match.equation->active;
    }

    double length_step() const { return 10 * res_angular() * sub.model_size; }

    std::vector<double> measure() const {
        std::vector<double> values;
        for (const matched_equation& match : matched_) {
            if (!is_in_use(match)) continue;
            const auto rows = sub.scratch_rows.begin() + match.equation->first_row;
            match.equation->residual(sub.scratch_rows);
            values.insert(values.end(), rows, rows + match.equation->row_count);
        }
        return values;
    }

    void move_driver(int freedom, double step) const {
        freedom_values steps{};
        steps[freedom] = step;
        for (g_node* node : moving_) node->add_step(std::span(steps).first(driver_.member->freedom_count));
    }

    // Forwards or, when the curve cannot be rebuilt there, backwards. A freedom that can be measured neither
    // way keeps the column that it had.
    bool difference(int freedom, const std::vector<double>& base) {
        const bool turns =
            freedom ==
            (driver_.is(geometry_kind::circular_pattern) ? 2 : rotation_freedom_index(sub, driver_));
        const double size =
            turns ? 10 * res_angular() * driver_.member->derivatives.rotation_scale : length_step();
        for (const double step : {size, -size}) {
            move_driver(freedom, step);
            const bool followed = follow_driver();
            // The rows are measured with the driver back in place: an equation that also holds the driver
            // has that part of the column already.
            move_driver(freedom, -step);
            if (followed) store_column(freedom, base, measure(), step);
            if (followed) return true;
        }
        return false;
    }

    // The curves as the moved driver makes them.
    bool follow_driver() { return follow_condition() || rebuild(); }

    spline_g_node* interpolated_spline() const {
        spline_g_node* spline = node_cast<spline_g_node>(curve_);
        return spline && spline->is_interp_dependent() ? spline : nullptr;
    }

    // A spline that its conditions define follows the condition that the driver gives it by the factors of
    // its last fit, where those can do it, no other node moves with the driver and no curve follows the
    // spline in turn.
    bool follow_condition() const {
        spline_g_node* spline = interpolated_spline();
        if (!spline || spline->parent_set() || moving_.size() > 1 || chain_.size() > 1) return false;
        const std::vector<interpolation_condition*>& conditions = spline->conditions();
        for (std::size_t i = 0; i < conditions.size(); ++i)
            if (conditions[i]->type != condition_type::tangent_length && is_given_by_driver(*conditions[i]))
                return spline_follow_condition(*spline, static_cast<int>(i));
        return false;
    }

    bool is_given_by_driver(const interpolation_condition& condition) const {
        const auto gives = [&](const interpolation_condition* c) {
            return c && (c->geometry() == &driver_ || c->point == &driver_ || c->variable_a() == &driver_ ||
                         c->variable_b() == &driver_);
        };
        return gives(&condition) || gives(condition.partner);
    }

    void store_column(int freedom, const std::vector<double>& base, const std::vector<double>& moved,
                      double step) {
        // The rows on a spline that is fitted again carry the rounding of the fit.
        const double noise = interpolated_spline() ? sub.model_size * res_epsilon : 0;
        std::size_t next = 0;
        for (matched_equation& match : matched_) {
            if (!is_in_use(match)) continue;
            match.rows.resize(static_cast<std::size_t>(match.equation->row_count));
            for (freedom_values& row : match.rows) {
                const double change = moved[next] - base[next];
                row[freedom] = std::abs(change) < noise ? 0 : change / step;
                ++next;
            }
        }
    }

    bool rebuild() const {
        double& tolerance = current_settings().length_tolerance;
        const scoped_value finer(tolerance, std::min({tolerance, 0.1 * length_step(), angle_scale()}));
        for (g_node* spline : driver_splines_) node_reevaluate(*spline, true);
        return all_of(chain_, [&](g_node* curve) {
            return node_reevaluate(*curve, false) && contacts_stay_on(*curve);
        });
    }

    // The range of a host's curve may change with its shape.
    bool contacts_stay_on(const g_node& curve) const {
        for (const matched_equation& match : matched_) {
            if (is_in_use(match)) match.equation->refresh_parameter();
        }
        if (!curve.geometry().parameter_limits().bounded) return true;
        for (const matched_equation& match : matched_) {
            parameter_unknown* contact = is_in_use(match) ? match.equation->unknown_of_node(curve) : nullptr;
            if (!contact) continue;
            const internal_geometry& ranging = ranging_curve(*contact, curve.geometry());
            const curve_range range = ranging.parameter_limits();
            if (!range.bounded) continue;
            if (contact->frozen && contact->limit != limit_reached::none)
                contact->t = contact->limit == limit_reached::lower ? range.lower : range.upper;
            if (std::abs(contact->t - range.clamp(contact->t)) > ranging.parameter_resolution()) return false;
        }
        return true;
    }

    // A contact on an offset keeps to the offset's range only where an extension at an end makes the two
    // differ; otherwise the rebuilt curve's own range holds.
    static const internal_geometry& ranging_curve(const parameter_unknown& contact,
                                                  const internal_geometry& own) {
        const auto extended = [](const internal_geometry& geometry) {
            const curve_extensions* ends = geometry.extensions();
            return ends && ends->any();
        };
        return &contact.curve != &own && (extended(contact.curve) || extended(own)) ? contact.curve : own;
    }

    void scatter(linearisation& jacobian) const {
        derivative_record record = driver_.member->derivatives;
        record.reset();
        const int first =
            driver_.is_offset_node() ? node_freedom_count(driver_) - driver_.member->freedom_count : 0;
        for (const matched_equation& match : matched_) {
            if (!is_in_use(match)) continue;
            int row = match.equation->first_row;
            for (const freedom_values& derivatives : match.rows) {
                std::copy(derivatives.begin(), derivatives.end() - first, record.derivatives.begin() + first);
                add_geometry_derivatives(jacobian, row++, driver_, record);
            }
        }
    }

    g_node &curve_, &driver_;
    std::vector<g_node*> moving_, chain_;
    std::vector<g_node*> driver_splines_; // drive the curve, and follow the driver themselves
    std::vector<matched_equation> matched_;
};

} // namespace

constraint_equation* dependence_equation_for(const equation_site& site, d_node& dependence) {
    if (dependence.proxy_dependence) return nullptr;
    const g_node& driver = dependence.second();
    std::vector<g_node*> twins;
    for (g_node* other : driver.is_point() ? drivers_of(dependence.first()) : twins) {
        if (other == &driver || !same_cluster(*other, driver) || !other->member ||
            other->member->freedoms[x_shift_freedom].owner !=
                driver.member->freedoms[x_shift_freedom].owner ||
            !site.sub.shares_unknowns)
            continue;
        if (other->get_number() < driver.get_number()) return nullptr;
        twins.push_back(other);
    }
    return add_equation<dependence_equation>(site, dependence, std::move(twins));
}

void collect_matched_equations(constraint_equation& dependence) {
    static_cast<dependence_equation&>(dependence).collect_matched_equations();
}

} // namespace rkn
