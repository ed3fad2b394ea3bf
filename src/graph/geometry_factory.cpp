/*
 * Picks the concrete class of an internal geometry and returns it to a caller that owns it. New
 * geometry for an item goes through one chain of kind tests, then is handed to the extension if
 * the item is the extension's. Copies are chosen by the kind of their source, and a parallel proxy
 * differs from a plain copy for lines alone.
 */
#include "graph/geometry_factory.h"

#include "geometry/basic_geometry.h"
#include "geometry/curved/ellipse.h"
#include "geometry/curved/parametric.h"
#include "geometry/curved/spline_geometry.h"
#include "geometry/geometry_copy.h"
#include "graph/unknowns/v_node.h"
#include "host/context.h"
#include "kinds/offsets/offset_geometry.h"

namespace rkn {
namespace {

std::unique_ptr<internal_geometry> make_geometry(geometry_kind kind, void* item) {
    // Read at each creation: a geometry keeps the class chosen here. With caching off, points,
    // lines and circles fall through to the plain geometry below.
    const bool stored = cache_frustum_on();
    if (kind == geometry_kind::point && stored) return std::make_unique<internal_point>(item);
    if (kind == geometry_kind::line && stored) return std::make_unique<internal_line>(item);
    if (kind == geometry_kind::circle && stored) return std::make_unique<internal_circle>(item);
    if (kind == geometry_kind::ellipse) return std::make_unique<internal_ellipse>(item);
    if (kind == geometry_kind::parametric) return std::make_unique<internal_parametric>(item);
    if (kind == geometry_kind::spline) return std::make_unique<spline_geometry>(item);
    if (kind == geometry_kind::scalar_unknown) return std::make_unique<vnode_record>(item, true);
    if (is_offset(kind)) return std::make_unique<offset_geometry>(kind, item);
    if (kind <= geometry_kind::set) return std::make_unique<internal_geometry>(kind, item);
    // Kinds that sort after `set` and match no test above drop the item, so the order of the enum
    // decides who keeps one.
    return std::make_unique<internal_geometry>(kind);
}

} // namespace

std::unique_ptr<internal_geometry> make_host_geometry(geometry_kind kind, void* item, bool extension) {
    std::unique_ptr<internal_geometry> geometry = make_geometry(kind, item);
    // The constructors are not told whose item it is, so ownership is settled once the geometry
    // exists.
    if (extension) {
        geometry->hand_over_to_extension();
        geometry->set_made_for_extension(true);
    }
    return geometry;
}

std::unique_ptr<internal_geometry> make_geometry_copy(internal_geometry& source) {
    // Takes only the kind from the source, with no link back to it.
    if (is_parameter_like(source.kind())) return std::make_unique<internal_geometry>(source.kind());
    if (source.is(geometry_kind::curve_offset)) return std::make_unique<offset_geometry_reference>(source);
    if (source.is(geometry_kind::ellipse_offset))
        return std::make_unique<offset_geometry>(source, source.offset_base_geometry(),
                                                 source.underlying_geometry());
    return std::make_unique<geometry_copy>(source);
}

std::unique_ptr<internal_geometry> make_parallel_proxy_geometry(internal_geometry& source) {
    if (source.is_line()) return std::make_unique<owned_internal_line>(source);
    return make_geometry_copy(source);
}

} // namespace rkn
