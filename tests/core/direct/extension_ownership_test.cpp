#include "core/direct/extension_ownership.h"

#include "core/engine_core.h"
#include "graph/constraints/d_node.h"
#include "graph/dimensions/dimension_data.h"
#include "support/engine_of.h"
#include "support/host.h"
#include "support/idle_extension.h"

#include <rkn/direct.h>

#include <gtest/gtest.h>

#include <set>

namespace rkn::test {
namespace {

// Owns the points and lines that it adds, at the places given.
class point_owner : public idle_extension {
public:
    struct place {
        double x, y;
        RKN_g_type type = RKN_POINT; // a line runs along x
    };

    bool owns_item(void* item) override { return owned.count(item) != 0; }
    RKN_g_type g_identify(void* g) override { return static_cast<place*>(g)->type; }
    void line_point(double* p, void* g) override { point_point(p, g); }
    void line_direction(double* d, void*) override { d[0] = 1, d[1] = 0; }
    void point_point(double* p, void* g) override {
        p[0] = static_cast<place*>(g)->x, p[1] = static_cast<place*>(g)->y;
    }
    RKN_d_type dimension_type(void*) override { return RKN_DISTANCE; }
    bool dimension_value(void*, double* value) override { return *value = 1, true; }

    std::set<void*> owned;
};

class ExtensionOwnership : public ::testing::Test {
protected:
    ExtensionOwnership() : h("point host 5 5") {
        direct = h.solver().get_direct_interface();
        direct->set_extension(&owner);
        first = own_point(0, 0);
        second = own_point(1, 0);
    }

    g_node* own_point(double x, double y, RKN_g_type type = RKN_POINT) {
        places.push_back(std::make_unique<point_owner::place>(point_owner::place{x, y, type}));
        owner.owned.insert(places.back().get());
        g_node* g = nullptr;
        direct->add_g(places.back().get(), &g);
        return g;
    }
    // A dimension of the host's between two geometries.
    d_node* host_distance(const std::string& name, g_node* a, g_node* b) {
        item& made = h.add_item({.name = name, .d_type = RKN_DISTANCE, .value = 1});
        made.node = h.solver().add_d(&made, a, b);
        return made.as<d_node>();
    }
    // The model is current, as inside any call.
    template <class Test>
    bool asked(Test&& test) {
        const call_scope scope(core_of(*first));
        return test();
    }

    point_owner owner;
    host h;
    direct_interface_base* direct;
    std::vector<std::unique_ptr<point_owner::place>> places;
    g_node* first;
    g_node* second;
};

TEST_F(ExtensionOwnership, AHostDimensionIsTheExtensionsWhenAllItsEndsAre) {
    d_node* between_own = host_distance("own", first, second);
    d_node* to_host = host_distance("mixed", first, h.g("host"));
    EXPECT_TRUE(asked([&] { return is_extension_side_constraint(*between_own); }));
    EXPECT_FALSE(asked([&] { return is_extension_side_constraint(*to_host); }));
    EXPECT_TRUE(asked([&] { return ends_have_extension_item(*to_host); }));
    EXPECT_TRUE(asked([&] { return some_end_without_extension_item(*to_host); }));

    // Items that the extension no longer claims are the host's again.
    owner.owned.clear();
    EXPECT_FALSE(asked([&] { return is_extension_side_constraint(*between_own); }));
    EXPECT_TRUE(asked([&] { return component_has_extension_item(*first); }));
    EXPECT_FALSE(asked([&] { return component_has_extension_owned_item(*first); }));
}

TEST_F(ExtensionOwnership, TheExtensionsOwnDimensionsAndDeactivatedOnesAreOnItsSide) {
    d_node* own = nullptr;
    direct->add_d(places.front().get(), first, second, &own);
    EXPECT_TRUE(asked([&] { return is_extension_side_constraint(*own); }));

    d_node* to_host = host_distance("mixed", first, h.g("host"));
    direct->deactivate_d(to_host);
    EXPECT_TRUE(asked([&] { return is_extension_side_constraint(*to_host); }));
    direct->activate_d(to_host);
    EXPECT_FALSE(asked([&] { return is_extension_side_constraint(*to_host); }));
}

TEST_F(ExtensionOwnership, WithoutAnyItemTheTypeDecides) {
    g_node* lines[] = {own_point(0, 0, RKN_LINE), own_point(0, 1, RKN_LINE)};
    const struct {
        RKN_d_type type;
        bool between_lines;
        bool extension_side;
    } cases[] = {{RKN_DISTANCE, false, false},
                 {RKN_ANGLE, true, false},
                 {RKN_PARALLEL, true, true},
                 {RKN_COINCIDENT, false, true}};
    for (const auto [type, between_lines, extension_side] : cases) {
        item& made = h.add_item({.name = "d" + std::to_string(type), .d_type = type, .value = 1});
        d_node* d = between_lines ? h.solver().add_d(&made, lines[0], lines[1])
                                  : h.solver().add_d(&made, first, second);
        ASSERT_NE(d, nullptr);
        // As the engine's own constraints are: neither the host's nor flagged as the extension's.
        d->data()->host_item = nullptr;
        EXPECT_EQ(asked([&] { return is_extension_side_constraint(*d); }), extension_side) << type;
    }
}

// The host is asked about its own items only: an extension's distance gets no direction from it.
TEST_F(ExtensionOwnership, AnExtensionsDistanceIsNotTakenForTheHosts) {
    static int asked_about_other_items;
    static const std::set<void*>* others;
    asked_about_other_items = 0;
    others = &owner.owned;
    h.replace_callbacks([](RKN_frustum_functions& table) {
        table.directed_distance = [](void* d, double*, void**) {
            asked_about_other_items += others->count(d) != 0;
            return RKN_NOT_DIRECTED;
        };
    });
    d_node* d = nullptr;
    direct->add_d(places.front().get(), first, second, &d);
    RKN_evaluation_type type;
    direct->re_evaluate_direct(0, nullptr, RKN_STANDARD_SOLVE, false, false, &type, true);
    EXPECT_EQ(asked_about_other_items, 0);
}

} // namespace
} // namespace rkn::test
