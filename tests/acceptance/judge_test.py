"""The judge's allowance for rounding: what the host's numbers lost far away, and no more."""

import cmath
import math
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import judge  # noqa: E402
from geometry import Shape, distance, normal, patterned, patterned_without_reference, tangent, unit  # noqa: E402
from judge import Fault, Report  # noqa: E402
from sketch import Sketch  # noqa: E402


def report(numbers, constraints=()):
    done = Report("RKN_FULL_EVAL", 0.0)
    for name, values in numbers.items():
        done.statuses[name] = "G_FIXED" if name in ("O", "X") else "G_UNDER_DEFINED"
        done.numbers[name] = list(values)
    for name in constraints:
        done.statuses[name], done.numbers[name] = "D_SOLVED", []
    return done


def verdict(script, reports):
    """Judges the script on the host's reports as given."""
    saved, judge.run = judge.run, lambda *_: reports
    try:
        judge.judge("host", script)
        return True
    except Fault:
        return False
    finally:
        judge.run = saved


GROUND = "point O 0 0\nline X 0 0 1 0\nfix O X\n"
AXIS = {"O": (0, 0), "X": (0, 0, 1, 0)}


class ConstraintRounding(unittest.TestCase):
    # A line at FAR comes back to NEAR by a translation that long, which the host adds to its own number.
    FAR, NEAR = -21637539041.27673, -21637.53904127673

    def judged(self, first, miss, actions=2):
        script = GROUND + "line l 0 0 1 0\npoint p 0 0\ndistance k p l 1\n" + "evaluate\n" * actions
        back = report({**AXIS, "l": (0, self.NEAR + miss, 1, 0), "p": (0, self.NEAR + 1)}, ["k"])
        return verdict(script, [report({**AXIS, "l": (0, first, 1, 0), "p": (0, first + 1)}, ["k"]),
                                *[back] * (actions - 1)])

    def test_a_miss_is_allowed_the_rounding_of_the_farthest_place_its_geometry_passed(self):
        unit = math.ulp(self.FAR)
        for first, units, actions, holds in [
            (self.FAR, 0.44, 2, True),  # the nearest number to where the engine put it
            (self.FAR, 4, 2, True),  # a few units of that place
            (self.FAR, 4, 4, True),  # and still so after actions that leave it there
            (self.FAR, 20, 2, False),  # not more
            (self.NEAR, 0.44, 2, False),  # nor where the line was never far off
        ]:
            with self.subTest(first=first, units=units, actions=actions):
                self.assertEqual(self.judged(first, units * unit, actions), holds)

    def test_a_radius_rounds_as_numbers_of_its_size_wherever_its_centre_lies(self):
        script = GROUND + "circle far 1e12 0 1\ncircle c 0 0 1\nequal_radius k far c\nevaluate\n"
        for radius, holds in [(1.0001, True), (1.0, False)]:  # c's radius is 1.0001, which far's number can hold
            with self.subTest(radius=radius):
                numbers = {**AXIS, "far": (1e12, 0, radius), "c": (0, 0, 1.0001)}
                self.assertEqual(verdict(script, [report(numbers, ["k"])]), holds)

    def test_a_direction_rounds_as_a_unit_vector_wherever_its_line_lies(self):
        for statement, direction, holds in [
            ("parallel k X l", (1, 1e-7), True),
            ("parallel k X l", (1, 1e-5), False),  # far off, the host's numbers still hold a direction finer
            ("perpendicular k X l", (1e-5, 1), False),
            ("angle k X l 0", (1, 1e-5), False),
        ]:
            script = GROUND + f"line l 0 {self.FAR!r} 1 0\n{statement}\nevaluate\n"
            with self.subTest(statement=statement, direction=direction):
                self.assertEqual(verdict(script, [report({**AXIS, "l": (0, self.FAR, *direction)}, ["k"])]), holds)


class SetRounding(unittest.TestCase):
    WIDTH, GROWTH = 1e-7, 1e6

    def judged(self, place, units):
        """A scalable set 1e-7 across at `place`, brought to the origin, left there, then grown a millionfold with
        one member off by `units` of the last place of numbers at 499."""
        far = {"a": (0, place), "b": (self.WIDTH, place), "c": (0, place + self.WIDTH)}
        near = {name: (x, y - place) for name, (x, y) in far.items()}
        grown = {name: (self.GROWTH * x, self.GROWTH * y) for name, (x, y) in near.items()}
        grown["a"] = (grown["a"][0] + units * math.ulp(499.0) * self.GROWTH, grown["a"][1])
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in far.items())
        script += "scalable_set s a b c\n" + "evaluate\n" * 4
        shapes = [far, near, near, grown]
        return verdict(script, [report({**AXIS, **numbers}) for numbers in shapes])

    def test_a_shape_held_far_off_is_judged_to_that_rounding_for_as_long_as_it_carries_it(self):
        for place, units, holds in [
            (499.0, 4, True),  # the host's numbers at 499 held its lengths no finer
            (499.0, 40, False),  # not more
            (0.0, 4, False),  # nor a set that was never far off
        ]:
            with self.subTest(place=place, units=units):
                self.assertEqual(self.judged(place, units), holds)


class SideRounding(unittest.TestCase):
    def judged(self, place, first, second):
        """A rigid set of a line and a point on it, taken to `place` and back, where the host left the point
        `first` and then `second` across the line."""
        script = GROUND + "line l 0 0 1 0\npoint p 0 0\nset s l p\n" + "evaluate\n" * 3
        shapes = [{"l": (0, place, 1, 0), "p": (0, place)}, {"l": (0, 0, 1, 0), "p": (0, first)},
                  {"l": (0, 0, 1, 0), "p": (0, second)}]
        return verdict(script, [report({**AXIS, **numbers}) for numbers in shapes])

    def test_a_point_within_the_rounding_its_set_carries_has_no_side_of_its_line_to_keep(self):
        for place, first, second, holds in [
            (1e9, 3e-8, -2e-8, True),  # numbers at 1e9 cannot tell which side of the line it lay
            (1e9, 3e-8, 2e-8, True),
            (0.0, 3e-8, -2e-8, False),  # a set that was never far off keeps its sides to the resolution
            (1e9, 3e-6, -3e-6, False),  # nor does the far place hide a side farther than its rounding
        ]:
            with self.subTest(place=place, first=first, second=second):
                self.assertEqual(self.judged(place, first, second), holds)


class RestoredShape(unittest.TestCase):
    SHAPE, FAR = {"a": (0.0, 0.0), "b": (220000.0, 0.0), "c": (0.0, 50000.0)}, 1e6

    def judged(self, growth, units):
        """A scalable set grown by `growth` and shrunk back, where the host left b `units` of the last place of
        numbers a millionfold of it off; the next action puts b back on the set's shape."""
        far = {name: (growth * x, growth * y) for name, (x, y) in self.SHAPE.items()}
        miss = units * math.ulp(self.FAR * self.SHAPE["b"][0])
        off = dict(self.SHAPE, b=(self.SHAPE["b"][0] + miss, 0.0))
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in self.SHAPE.items())
        script += "scalable_set s a b c\n" + "evaluate\n" * 3
        return verdict(script, [report({**AXIS, **numbers}) for numbers in (far, off, self.SHAPE)])

    def test_a_shape_put_back_is_judged_against_the_one_the_host_stored_only_to_its_rounding(self):
        for growth, units, holds in [
            (1e6, 4, True),  # b's error came from the far place: taking it away is no change of shape
            (1e6, 400, False),  # not more than that place could store
            (1.0, 4, False),  # nor a set that was never far off
        ]:
            with self.subTest(growth=growth, units=units):
                self.assertEqual(self.judged(growth, units), holds)


class LengthsAtTheResolution(unittest.TestCase):
    def judged(self, kind, width, gap):
        """A set `width` across beside a line, whose points come to lie `gap` from the line while the line stays."""
        before = {"a": (width, 5.0), "b": (width, 5 + 0.99 * width), "l": (0.0, 5.0, 0.0, 1.0)}
        after = dict(before, a=(gap, 5.0), b=(gap, 5 + 0.99 * width))
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in list(before.items())[:2])
        script += f"line l 0 5 0 1\n{kind} s a b l\n" + "evaluate\n" * 2
        return verdict(script, [report({**AXIS, **numbers}) for numbers in (before, after)])

    def test_a_length_brought_below_the_resolution_is_good_only_to_it_and_gives_no_scale(self):
        for kind, width, gap, holds in [
            ("scalable_set", 1.084e-8, 1e-9, True),  # the points' sides of the line are nothing now
            ("set", 1.084e-8, 1e-9, True),
            ("scalable_set", 2e-8, 1e-9, False),  # but they were further from it than the resolution
            ("set", 2e-8, 1e-9, False),
            ("scalable_set", 1.084e-8, 1.05e-8, False),  # and lengths that stay longer keep their ratio
        ]:
            with self.subTest(kind=kind, width=width, gap=gap):
                self.assertEqual(self.judged(kind, width, gap), holds)



class ScaleFromAFoldedMember(unittest.TestCase):
    def judged(self, d_after):
        """Points a and b of a scalable set 9e-9 apart, c and d 3.6e-7 off; a, c and d step onto b's side by the gap
        while b stays, and d ends at `d_after`. The widest length, from c to b, shrinks by the gap."""
        before = {"a": (0.0, 0.0), "b": (0.0, 9e-9), "c": (0.0, -3.6e-7), "d": (-3e-8, 0.0)}
        after = dict(before, a=(0.0, 9e-9), c=(0.0, -3.51e-7), d=d_after)
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in before.items())
        script += "scalable_set s a b c d\n" + "evaluate\n" * 2
        return verdict(script, [report({**AXIS, **numbers}) for numbers in (before, after)])

    def test_a_scale_read_from_a_length_to_a_member_within_the_resolution_of_another_is_good_only_to_the_gap(self):
        for d_after, holds in [
            ((-3e-8, 9e-9), True),  # the lengths that did not change miss that scale by the gap's share
            ((-3e-8, 2.9e-8), False),  # but not a member taken off the shape by twice the resolution
        ]:
            with self.subTest(d_after=d_after):
                self.assertEqual(self.judged(d_after), holds)

class LengthsToTheRoundingOfTheResolution(unittest.TestCase):
    def test_a_length_is_told_from_the_resolution_only_to_the_rounding_of_its_numbers(self):
        """A rigid set of a and b 1.00004e-8 apart and c 5 above a, where the action puts a on b."""
        for x, holds in [
            (499.0, True),  # numbers at 499 cannot tell a and b from members closer than the resolution
            (0.0, False),  # numbers at the origin can: they are two members and keep their distance
        ]:
            before = {"a": (x, 0.0), "b": (x + 1.00004e-8, 0.0), "c": (x, 5.0)}
            after = dict(before, a=before["b"])
            script = GROUND + "".join(f"point {name} {at[0]!r} {at[1]!r}\n" for name, at in before.items())
            script += "set s a b c\n" + "evaluate\n" * 2
            with self.subTest(x=x):
                self.assertEqual(verdict(script, [report({**AXIS, **places}) for places in (before, after)]), holds)


class ParallelLinesAtTheResolution(unittest.TestCase):
    def judged(self, gap, reach):
        """A scalable set of a point `reach` above a line and a parallel line `gap` above that one, where the move
        brings the lower line onto the upper one and leaves the point."""
        before = {"l": (0.0, 0.0, 1.0, 0.0), "m": (0.0, gap, 1.0, 0.0), "p": (0.0, reach)}
        after = dict(before, l=(0.0, gap, 1.0, 0.0))
        script = GROUND + f"line l 0 0 1 0\nline m 0 {gap!r} 1 0\npoint p 0 {reach!r}\nscalable_set s p m l\n"
        return verdict(script + "evaluate\n" * 2, [report({**AXIS, **numbers}) for numbers in (before, after)])

    def test_two_parallel_lines_closer_than_the_resolution_count_as_one(self):
        for gap, reach, holds in [
            (2.17e-9, 2.17e-8, True),  # the point's sides of the two lines differ only by the gap between them
            (1.5e-8, 1.5e-7, False),  # but not where the lines could be told apart
        ]:
            with self.subTest(gap=gap, reach=reach):
                self.assertEqual(self.judged(gap, reach), holds)


class MissOfASolvedConstraint(unittest.TestCase):
    RADIUS = 2e-9

    def judged(self, tangency, status, shift):
        """A rigid set of a circle of radius 2e-9 centred on a line and a point 1e-6 along the line, the circle
        held tangent to the line (`tangency`: drawn with it, added after the first action, or none) and reported
        `status`; the second action, or the first where `tangency` is "first", moves the circle by `shift` and
        leaves the point."""
        before = {"l": (0.0, 5.0, 1.0, 0.0), "c": (0.0, 5.0, self.RADIUS), "p": (1e-6, 5.0)}
        after = dict(before, c=(shift.real, 5 + shift.imag, self.RADIUS))
        script = GROUND + f"line l 0 5 1 0\ncircle c 0 5 {self.RADIUS!r}\npoint p 1e-6 5\nset s c p\n"
        tangent = "tangent k l c\n"
        script += {"drawn": tangent + "evaluate\n" * 2, "added": "evaluate\n" + tangent + "evaluate\n",
                   "first": tangent + "evaluate\n", "none": "evaluate\n" * 2}[tangency]
        shapes = [after] if tangency == "first" else [before, after]
        reports = [report({**AXIS, **numbers}, ["k"] * (tangency != "none")) for numbers in shapes]
        if tangency == "added":
            del reports[0].statuses["k"], reports[0].numbers["k"]
        for done in reports:
            if "k" in done.statuses:
                done.statuses["k"] = status
        return verdict(script, reports)

    def test_a_member_left_off_a_constraint_by_less_than_the_resolution_may_be_put_on_it(self):
        for tangency, status, shift, holds in [
            ("drawn", "D_SOLVED", self.RADIUS * 1j, True),  # onto the line's side by the miss its tangency had
            ("none", None, self.RADIUS * 1j, False),  # not a member that no constraint left off its place
            ("drawn", "D_SOLVED", 3 * self.RADIUS, False),  # nor a move of a length by more than the miss
            # the engine cannot tell the miss from none, whatever it read of the constraint, and nor could it when
            # the tangency came after the last action, or before any
            ("drawn", "D_OVER_DEFINED", self.RADIUS * 1j, True),
            ("added", "D_SOLVED", self.RADIUS * 1j, True),
            ("first", "D_OVER_DEFINED", self.RADIUS * 1j, True),
            ("drawn", "D_OVER_DEFINED", 3 * self.RADIUS, False),
            ("first", "D_OVER_DEFINED", 3 * self.RADIUS, False),
        ]:
            with self.subTest(tangency=tangency, status=status, shift=shift):
                self.assertEqual(self.judged(tangency, status, shift), holds)


class MissToTheRounding(unittest.TestCase):
    def judged(self, statements, before, after):
        """A rigid set of p and q, with the constraint k on q reported solved, where the action takes the points
        from `before` to `after`."""
        script = GROUND + "".join(f"point {name} {at.real!r} {at.imag!r}\n" for name, at in before.items())
        script += statements + "\nset s p q\nevaluate\nevaluate\n"
        shapes = [{name: (at.real, at.imag) for name, at in places.items()} for places in (before, after)]
        extra = {"c": (-1000.0, 0.0, 1000.0)} if "circle" in statements else {}
        return verdict(script, [report({**AXIS, **places, **extra}, ["k"]) for places in shapes])

    def test_a_miss_is_told_from_the_resolution_only_to_the_rounding_of_its_numbers(self):
        for x, holds in [
            (499.0, True),  # q is 1.00004e-8 from r, which numbers at 499 cannot tell from the resolution
            (0.0, False),  # but numbers at the origin can
        ]:
            before = {"p": complex(x, 0), "q": complex(x, 2e-8), "r": complex(x + 1.00004e-8, 2e-8)}
            after = dict(before, q=before["r"])
            with self.subTest(x=x):
                self.assertEqual(self.judged("coincident k q r", before, after), holds)

    def test_a_member_on_geometry_of_larger_numbers_is_placed_to_their_rounding(self):
        """q lies on a circle of radius 1000 through the origin, p 2e-8 above it; the action moves q along it."""
        for shift, holds in [
            (1e-13j, True),  # numbers of the circle's size hold q no finer
            (1e-11j, False),  # but no farther off than their rounding
        ]:
            before = {"p": 2e-8j, "q": 0j}
            circle = "circle c -1000 0 1000\ndistance k q c 0"
            with self.subTest(shift=shift):
                self.assertEqual(self.judged(circle, before, dict(before, q=shift)), holds)


class DragBelowTheResolution(unittest.TestCase):
    def test_a_drag_shorter_than_the_resolution_may_move_some_members_and_leave_the_rest(self):
        """A rigid set of a point 5e-7 right of a line, dragged by `drag` to the right, where the host moves the
        point by `moved` and leaves the line."""
        for drag, moved, holds in [
            (1e-11, 1e-11, True),  # a motion the engine cannot tell from none: the line stays, the point takes it
            (1e-11, 5e-11, False),  # but the point goes no farther than the drag
            (1e-7, 1e-7, False),  # nor may a member stay behind a drag the engine can tell
        ]:
            script = GROUND + f"line l 0 0 0 1\npoint p 5e-7 3\nset s l p\ndrag s {drag!r} 0 2\n"
            moved_set = report({**AXIS, "l": (0, 0, 0, 1), "p": (5e-7 + moved, 3), "s": ()})
            with self.subTest(drag=drag, moved=moved):
                self.assertEqual(verdict(script, [moved_set]), holds)


class MissCarriedThroughAGrowth(unittest.TestCase):
    SHAPE, SHRINK, GROWTH = {"a": (1e-9, 0.0), "b": (1.0, 1.0), "c": (2.0, 0.0)}, 2e-7, 1e6

    def judged(self, shrunk_a, grown_a):
        """A scalable set shrunk about the origin and then grown a millionfold, with a, which lies within the
        resolution of the origin, left at `shrunk_a` and then at `grown_a`."""
        shrunk = {name: (self.SHRINK * x, self.SHRINK * y) for name, (x, y) in self.SHAPE.items()}
        grown = {name: (self.GROWTH * x, self.GROWTH * y) for name, (x, y) in shrunk.items()}
        shrunk["a"], grown["a"] = (shrunk_a, 0.0), (grown_a, 0.0)
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in self.SHAPE.items())
        script += "scalable_set s a b c\n" + "evaluate\n" * 3
        return verdict(script, [report({**AXIS, **numbers}) for numbers in (self.SHAPE, shrunk, grown)])

    def test_a_miss_within_the_resolution_grows_with_its_set_and_no_more(self):
        for shrunk_a, grown_a, holds in [
            (1e-9, 1e-9, True),  # a stays put: off the shrunk shape by its miss there, grown, and right as drawn
            (1e-9, 3e-2, False),  # but not farther than that miss grown
            (2e-16, 1e-3, False),  # nor off a shrunk shape that it kept exactly
        ]:
            with self.subTest(shrunk_a=shrunk_a, grown_a=grown_a):
                self.assertEqual(self.judged(shrunk_a, grown_a), holds)


class MissOfAGrownSet(unittest.TestCase):
    SHAPE, GROWTH = {"a": (1.0, 0.0), "b": (2.0, 0.0), "c": (1.0, 1.0)}, 1e6

    def judged(self, miss):
        """A scalable set a unit across grown a millionfold about a, with c left `miss` off its place."""
        grown = {name: (1 + self.GROWTH * (x - 1), self.GROWTH * y) for name, (x, y) in self.SHAPE.items()}
        grown["c"] = (grown["c"][0], grown["c"][1] + miss)
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in self.SHAPE.items())
        script += "scalable_set s a b c\nevaluate\n"
        return verdict(script, [report({**AXIS, **grown})])

    def test_a_grown_set_is_judged_to_the_resolution_it_grew_and_the_tolerance(self):
        for miss, holds in [
            (5e-3, True),  # each length as good as the resolution at its ends, grown a millionfold
            (0.3, False),  # but not to a millionth of its length: the tolerance does not grow with the set
        ]:
            with self.subTest(miss=miss):
                self.assertEqual(self.judged(miss), holds)


class SmallSetShape(unittest.TestCase):
    def judged(self, kind, width, gap, miss):
        """A set of a and b `width` apart and c `gap` above a, where the move takes c `miss` farther up."""
        before = {"a": (5.0, 5.0), "b": (5 + width, 5.0), "c": (5.0, 5 + gap)}
        after = dict(before, c=(5.0, 5 + gap + miss))
        script = GROUND + "".join(f"point {name} {x!r} {y!r}\n" for name, (x, y) in before.items())
        script += f"{kind} s a b c\n" + "evaluate\n" * 2
        return verdict(script, [report({**AXIS, **numbers}) for numbers in (before, after)])

    def test_a_small_set_keeps_its_shape_to_a_share_of_its_size_and_to_the_resolution(self):
        for kind, width, gap, miss, holds in [
            # c, within the resolution of a, comes 9e-7 off it: within the tolerance, but 90 times the resolution
            # in a set a thousandth across, and across b's length too little to show in its ratio
            ("scalable_set", 1e-3, 5e-9, 9e-7, False),
            ("set", 1e-3, 5e-9, 9e-7, False),
            ("scalable_set", 1e-3, 5e-9, 1.5e-8, True),  # the engine places each end of a length to the resolution
            ("set", 20.0, 5e-9, 9e-7, True),  # a set of ordinary size is judged to the tolerance
            ("scalable_set", 9.4e-12, 9.4e-12, 4e-13, True),  # one narrower than the resolution is a point to it
        ]:
            with self.subTest(kind=kind, width=width, gap=gap, miss=miss):
                self.assertEqual(self.judged(kind, width, gap, miss), holds)


class FixedGeometryUndone(unittest.TestCase):
    def judged(self, actions, places):
        """A fixed point f, at 5 + 5i before the actions, reported at each of `places` after them."""
        script = GROUND + "point f 5 5\nfix f\n" + "".join(f"{action}\n" for action in actions)
        return verdict(script, [report({**AXIS, "f": (p.real, p.imag)}) for p in places])

    def test_an_undo_may_put_fixed_geometry_back_only_where_the_last_call_found_it(self):
        for actions, places, holds in [
            (["drag f 1 2 2", "undo"], [6 + 7j, 5.5 + 6j], True),  # before the drag's last step
            (["drag f 1 2 2", "undo", "undo"], [6 + 7j, 5.5 + 6j, 6 + 7j], True),  # and back again
            (["drag f 1 2 1", "undo"], [6 + 7j, 5 + 5j], True),
            (["drag f 1 2 2", "undo"], [6 + 7j, 6 + 7j], True),  # or leave it
            (["drag f 1 2 2", "undo"], [6 + 7j, 5 + 5j], False),  # not before the first step
            (["drag f 1 2 2", "evaluate", "undo"], [6 + 7j, 6 + 7j, 5.5 + 6j], False),  # nor past an evaluate
            (["drag f 1 2 1", "check radius f", "undo"], [6 + 7j, 6 + 7j, 5 + 5j], True),  # a check calls nothing
            (["drag f 1 2 1", "deduce 0.001 0.001", "undo"], [6 + 7j, 6 + 7j, 5 + 5j], True),  # nor does deduction
            (["evaluate", "undo"], [5 + 5j, 6 + 7j], False),  # nor where it never was
        ]:
            with self.subTest(actions=actions, places=places):
                self.assertEqual(self.judged(actions, places), holds)

    def test_an_undo_puts_far_fixed_geometry_back_to_the_rounding_of_its_numbers(self):
        """f, fixed 1e12 out, dragged by 5 up in three calls and taken back to where the last one found it."""
        far = -289029994914.28906 + 957320041595.2056j
        step = far + 10j / 3
        for miss, holds in [
            (math.ulp(step.imag), True),  # the host added each motion to numbers of that size
            (-2 * math.ulp(step.imag), True),
            (1e-2, False),  # but no more than a few units in their last place
        ]:
            script = f"point f {far.real!r} {far.imag!r}\nfix f\ndrag f 0 5 3\nundo\n"
            reports = [report({"f": (far.real, far.imag + 5)}), report({"f": (step.real, step.imag + miss)})]
            with self.subTest(miss=miss):
                self.assertEqual(verdict(script, reports), holds)

    def test_an_undo_may_put_a_fixed_member_back_where_a_step_failed_where_it_is_solved(self):
        """f sits in a scalable set with g; a step that failed in the part of the model that solves them leaves f
        where the step found it, whichever node of that part reads the failure."""
        for joined, failed, holds in [
            ("", "s", True),  # the set itself
            ("", None, False),  # a step that failed nowhere went all the way
            ("distance k g h 4", "h", True),  # a point that a constraint joins to the set
            ("", "h", False),  # but not one apart from it
            ("distance k O g 4\ndistance m O h 4", "h", False),  # nor one that only fixed geometry shares with it
        ]:
            script = GROUND + f"point f 5 5\npoint g 9 5\npoint h 9 9\nfix f\nscalable_set s f g\n{joined}\n"
            dragged = report({**AXIS, "f": (6, 7), "g": (10, 7), "h": (10, 11), "s": ()})
            undone = report({**AXIS, "f": (5, 5), "g": (9, 5), "h": (9, 9), "s": ()})
            for done in (dragged, undone):
                done.statuses.update(dict.fromkeys(["k", "m"], "D_OVER_DEFINED"))
                done.numbers.update(dict.fromkeys(["k", "m"], []))
            undone.statuses["s"] = "G_NOT_CHANGED"
            if failed:
                undone.statuses[failed] = "G_NOT_CONSISTENT_UNKNOWN"
            with self.subTest(joined=joined, failed=failed):
                self.assertEqual(verdict(script + "drag f 1 2 2\nundo\n", [dragged, undone]), holds)


class FixedGeometryLeftByADrag(unittest.TestCase):
    def test_a_drag_of_fixed_geometry_carries_only_it_and_what_holds_it(self):
        """f and g fixed, g at first alone and then in a set with f; f dragged by 1 + 2i in one call."""
        for grouped, origin, g, holds in [
            ("", 0j, 9 + 5j, True),
            ("", 1 + 0j, 9 + 5j, False),  # the origin is fixed, and no drag of f carries it
            ("", 0j, 10 + 7j, False),  # nor g
            ("set s f g\n", 0j, 10 + 7j, True),  # but g goes with its set
        ]:
            script = GROUND + "point f 5 5\npoint g 9 5\nfix f g\n" + grouped + "drag f 1 2 1\n"
            dragged = report({**AXIS, "O": (origin.real, origin.imag), "f": (6, 7), "g": (g.real, g.imag)})
            if grouped:
                dragged.statuses["s"], dragged.numbers["s"] = "G_UNDER_DEFINED", []
            with self.subTest(grouped=grouped, origin=origin, g=g):
                self.assertEqual(verdict(script, [dragged]), holds)


class MembersOfAFixedSet(unittest.TestCase):
    def judged(self, actions, offsets, fixed="s"):
        """The set s of the point p and of the spline k on a, b and c, with s (or what `fixed` names) fixed; after
        the actions the host reports the whole set moved by each of `offsets`, keeping its shape."""
        places = {"p": 5 + 5j, "a": 1 + 1j, "b": 2 + 3j, "c": 4 + 1j}
        script = (GROUND + "".join(f"point {name} {at.real} {at.imag}\n" for name, at in places.items()) +
                  f"spline k 2 a b c\nset s p k\nfix {fixed}\n" + "".join(f"{action}\n" for action in actions))
        return verdict(script, [report({**AXIS, **{name: ((at + by).real, (at + by).imag)
                                                   for name, at in places.items()}, "k": (), "s": ()})
                                for by in offsets])

    def test_a_fixed_set_holds_its_members_and_its_splines_control_points(self):
        for actions, offsets, holds in [
            (["evaluate"], [0], True),
            (["evaluate"], [1j], False),  # the set and its spline moved
            (["drag p 1 1 1"], [1 + 1j], False),  # a member dragged moves no more than its set
            (["drag s 1 2 2", "undo"], [1 + 2j, 0.5 + 1j], True),  # the set dragged carries them
            (["drag s 1 2 2", "undo"], [1 + 2j, 0], False),  # and an undo takes them back only to its last step
        ]:
            with self.subTest(actions=actions, offsets=offsets):
                self.assertEqual(self.judged(actions, offsets), holds)

    def test_a_fixed_spline_holds_its_control_points(self):
        for actions, offsets, holds in [
            (["evaluate"], [0], True),
            (["evaluate"], [1j], False),  # the spline moved with its set
            (["drag k 1 2 2", "undo"], [1 + 2j, 0.5 + 1j], True),  # the spline dragged carries them
            (["drag k 1 2 2", "undo"], [1 + 2j, 0], False),  # and an undo takes them back only to its last step
        ]:
            with self.subTest(actions=actions, offsets=offsets):
                self.assertEqual(self.judged(actions, offsets, fixed="k"), holds)

    def test_a_refused_spline_holds_nothing(self):
        """k of the second degree on two points only is not made, so fixing it leaves a free to move."""
        script = GROUND + "point a 1 1\npoint b 2 3\nspline k 2 a b\nfix k\nevaluate\n"
        for status, holds in [("REFUSED", True), ("G_UNDER_DEFINED", False)]:
            moved = report({**AXIS, "a": (1, 2), "b": (2, 3)})
            moved.statuses["k"], moved.numbers["k"] = status, []
            with self.subTest(status=status):
                self.assertEqual(verdict(script, [moved]), holds)


class StatusesKeptByAnUndoAfterAnEdit(unittest.TestCase):
    def judged(self, actions, first_status):
        """p at 3 + 4i, 5 from O by d; d reads solved after every action but the first, which reads
        `first_status`, and nothing moves."""
        script = GROUND + "point p 3 4\ndistance d O p 5\n" + "".join(f"{action}\n" for action in actions)
        reports = [report({**AXIS, "p": (3, 4)}, ["d"]) for action in actions if action.split()[0] in judge.ACTIONS]
        reports[0].statuses["d"] = first_status
        return verdict(script, reports)

    def test_a_dimension_changed_before_an_undo_after_an_edit_may_keep_the_status_it_had(self):
        for actions, first_status, holds in [
            (["evaluate", "change d 7", "set s p", "undo"], "D_SOLVED", True),
            (["evaluate", "change d 7", "fix p", "undo"], "D_SOLVED", True),
            (["evaluate", "change d 7", "undo"], "D_SOLVED", False),  # an undo after a change alone reads it
            (["evaluate", "change d 7", "fix p", "undo"], "D_NOT_SOLVED", False),  # it keeps, it does not solve
            (["evaluate", "change d 7", "fix p", "evaluate"], "D_SOLVED", False),  # only an undo keeps
            (["evaluate", "change d 7", "evaluate", "fix p", "undo"], "D_SOLVED", False),  # a change before
        ]:
            with self.subTest(actions=actions, first_status=first_status):
                self.assertEqual(self.judged(actions, first_status), holds)



class StatusesKeptByADragUnderWay(unittest.TestCase):
    def judged(self, actions, joined=""):
        """p at 3 + 4i, 5 from O by d, and q at 9 + 9i; d reads solved after every action and nothing moves."""
        script = GROUND + f"point p 3 4\npoint q 9 9\ndistance d O p 5\n{joined}\n"
        script += "".join(f"{action}\n" for action in actions)
        places = {**AXIS, "p": (3, 4), "q": (9, 9)}
        names = ["d"] + (["e"] if joined else [])
        reports = [report(places, names) for action in actions if action.split()[0] in judge.ACTIONS]
        return verdict(script, reports)

    def test_a_dimension_changed_away_from_a_drag_from_its_third_call_on_may_keep_the_status_it_had(self):
        for actions, joined, holds in [
            (["drag q 0 0 2", "change d 7", "drag q 0 0 1"], "", True),
            (["drag q 0 0 1", "drag q 0 0 1", "change d 7", "drag q 0 0 2"], "", True),
            (["drag q 0 0 2", "change d 7", "drag q 0 0 1", "drag q 0 0 1"], "", True),  # still unread
            (["drag q 0 0 2", "change d 7", "drag q 0 0 1", "evaluate"], "", False),  # until the drag ends
            (["drag q 0 0 1", "change d 7", "drag q 0 0 2"], "", False),  # its second call reads the whole model
            (["drag q 0 0 2", "change d 7", "drag q 0 0 1 relaxation"], "", False),  # another mode starts anew
            (["drag q 0 0 2", "change d 7", "drag p 0 0 1"], "", False),  # and so does other geometry
            (["drag q 0 0 2", "evaluate", "change d 7", "drag q 0 0 1"], "", False),  # and any other action
            (["drag q 0 0 2", "fix p", "change d 7", "drag q 0 0 1"], "", False),  # and an edit
            (["drag q 0 0 2", "change d 7", "drag q 0 0 1"], "distance e p q 7.211102550927978", False),  # joined
        ]:
            with self.subTest(actions=actions, joined=joined):
                self.assertEqual(self.judged(actions, joined), holds)

class StatusesKeptByAnAutodimensionNotEvaluated(unittest.TestCase):
    def judged(self, result):
        """p at 3 + 4i, 5 from O by d; d is changed to 7 and an autodimension answers `result`, nothing moving."""
        script = GROUND + "point p 3 4\ndistance d O p 5\nevaluate\nchange d 7\nautodimension\n"
        places = {**AXIS, "p": (3, 4)}
        done, asked = report(places, ["d"]), report(places, ["d"])
        asked.result = result
        return verdict(script, [done, asked])

    def test_a_dimension_changed_before_an_autodimension_that_finds_the_model_not_evaluated_may_keep_its_status(self):
        for result, holds in [("RKN_AUTODIM_NOT_EVALUATED", True), ("RKN_AUTODIM_COMPLETED", False)]:
            with self.subTest(result=result):
                self.assertEqual(self.judged(result), holds)


class SplineOfASet(unittest.TestCase):
    CONTROLS = {"a": 0j, "b": 10 + 10j, "c": 20 + 0j}

    def judged(self, kind, moved):
        """A set of a spline through a, b and c and a point p, where the action moves each point by `moved`."""
        script = GROUND + "".join(f"point {name} {at.real!r} {at.imag!r}\n" for name, at in self.CONTROLS.items())
        script += f"point p 30 0\nspline s 2 a b c\n{kind} g s p\n" + "evaluate\n" * 2
        before = {**self.CONTROLS, "p": 30 + 0j}
        shapes = [before, {name: moved(name, at) for name, at in before.items()}]
        return verdict(script, [report({**AXIS, **{name: (at.real, at.imag) for name, at in numbers.items()}})
                                for numbers in shapes])

    def test_a_set_keeps_the_shape_that_its_spline_takes_from_its_control_points(self):
        turned = 1j ** 0.1
        for kind, moved, holds in [
            ("set", lambda name, at: at * turned + 5, True),  # the spline and p turn and move as one
            ("scalable_set", lambda name, at: 2 * at, True),  # or grow as one
            ("set", lambda name, at: at + 5 if name == "a" else at, False),  # not a control point alone
            ("scalable_set", lambda name, at: at if name == "p" else 2 * at, False),  # nor the spline alone
        ]:
            with self.subTest(kind=kind, holds=holds):
                self.assertEqual(self.judged(kind, moved), holds)


    def test_a_set_refused_for_a_refused_spline_has_no_shape_to_keep(self):
        # A spline of the second degree on two points is not made, so neither is the set that names it.
        script = GROUND + "point a 0 0\npoint b 10 0\npoint p 30 0\nspline s 2 a b\nset g s p\nevaluate\n"
        for refused, holds in [({"s", "g"}, True), ({"g"}, False), (set(), False)]:
            with self.subTest(refused=refused):
                done = report({**AXIS, "a": (0, 0), "b": (15, 0), "p": (30, 0)})
                for name in ("s", "g"):
                    done.statuses[name], done.numbers[name] = "REFUSED" if name in refused else "G_UNDER_DEFINED", []
                self.assertEqual(verdict(script, [done]), holds)


class PatternedLines(unittest.TestCase):
    CENTRE = Shape("point", 0j)

    def holds(self, source, copy, steps, first):
        return max(map(abs, patterned(source, copy, self.CENTRE, steps, first))) < 1e-9

    def test_round_a_centre_a_line_is_judged_as_a_line_with_no_sense(self):
        source = Shape("line", 5 + 0j, 1j)  # x = 5
        first = (source, Shape("line", 5j, -1 + 0j), 1)  # a quarter turn on
        for copy, steps, holds in [
            (Shape("line", 7 + 5j, -1 + 0j), 1, True),  # its point anywhere along it
            (Shape("line", 5j, 1 + 0j), 1, True),  # pointing the other way
            (Shape("line", -5 + 3j, -1j), 2, True),  # two steps on: x = -5
            (Shape("line", 5.1j, -1 + 0j), 1, False),  # beside the image
            (Shape("line", 5j, -1 + 0.01j), 1, False),  # turned off it
        ]:
            with self.subTest(copy=copy, steps=steps):
                self.assertEqual(self.holds(source, copy, steps, first), holds)

    def test_a_pair_several_steps_apart_shows_each_root_of_its_turn(self):
        # Three steps of a fifth of a turn from the top show three quarters and a twentieth of a turn, as would
        # three steps of minus two fifteenths: either step is shown.
        top, fifth = 10j, cmath.exp(2j * math.pi / 5)
        first = (Shape("point", top), Shape("point", top * fifth ** 3), 3)
        for copy, holds in [(top * fifth, True), (top * cmath.exp(-4j * math.pi / 15), True), (top * 1j, False)]:
            with self.subTest(copy=copy):
                self.assertEqual(self.holds(Shape("point", top), Shape("point", copy), 1, first), holds)

    def test_lines_through_the_centre_show_their_step_either_way_round(self):
        first = (Shape("line", 0j, 1 + 0j), Shape("line", 3j, 1j), 1)  # a quarter turn, or three
        for copy, holds in [(2j, True), (-2j, True), (2 + 2j, False)]:
            with self.subTest(copy=copy):
                self.assertEqual(self.holds(Shape("point", 2 + 0j), Shape("point", copy), 1, first), holds)

    def test_a_first_pair_at_the_centre_shows_no_step_and_every_turn_will_do(self):
        at_centre = Shape("circle", 0j, radius=1.0)
        first = (at_centre, at_centre, 1)
        for source, copy, holds in [
            (at_centre, at_centre, True),  # the pair itself, which no turn moves
            (at_centre, Shape("circle", 2 + 0j, radius=1.0), False),  # nor takes off the centre
            (Shape("point", 2 + 0j), Shape("point", 2j), True),  # a pair round it at one distance
            (Shape("point", 2 + 0j), Shape("point", 3j), False),  # or at two
        ]:
            with self.subTest(source=source, copy=copy):
                self.assertEqual(self.holds(source, copy, 1, first), holds)
        # Within the resolution of the centre a pair turns as rounding takes it: that shows no step either.
        near = (Shape("circle", 1e-9 + 1e-10j, radius=1e-9), Shape("circle", 1e-9 + 7e-11j, radius=1e-9), 1)
        for copy, holds in [(2j, True), (3j, False)]:
            with self.subTest(copy=copy, first="near the centre"):
                self.assertEqual(self.holds(Shape("point", 2 + 0j), Shape("point", copy), 1, near), holds)


class PatternedLinesAlongADirection(unittest.TestCase):
    ALONG = Shape("line", 0j, unit(1 + 1j))  # a linear pattern along the diagonal
    ROOT = 2**0.5

    def holds(self, source, copy, steps, first):
        return max(map(abs, patterned(source, copy, self.ALONG, steps, first))) < 1e-9

    def test_a_line_steps_across_itself_wherever_its_point_lies(self):
        source = Shape("line", 0j, 1j)  # x = 0, which a step of 2 along the diagonal takes to x = 2 ** 0.5
        first = (source, Shape("line", complex(self.ROOT, 7), -1j), 1)  # its point slid along it, pointing down
        for a, b, steps, holds in [
            (source, Shape("line", complex(self.ROOT, -40), 1j), 1, True),
            (source, Shape("line", complex(3 * self.ROOT, 1), 1j), 3, True),
            (source, Shape("line", complex(self.ROOT + 0.1, 7), 1j), 1, False),  # beside the image
            (source, Shape("line", complex(self.ROOT, 7), unit(0.01 + 1j)), 1, False),  # turned off it
            (Shape("point", 5 + 0j), Shape("point", complex(5 + self.ROOT, self.ROOT)), 1, True),  # points as far
            (Shape("point", 5 + 0j), Shape("point", complex(5 + self.ROOT, 0)), 1, False),
        ]:
            with self.subTest(b=b, steps=steps):
                self.assertEqual(self.holds(a, b, steps, first), holds)

    def test_lines_along_the_direction_show_no_step_and_leave_it_to_the_next_solved_pair(self):
        row = "line d 0 0 1 1\npattern pt d\nline m 0 0 1 1\nline n 0 5 1 1\npoint p 0 0\n"
        row += "patterned k1 m n pt 1\npatterned k2 p q pt 1\npatterned k3 p r pt 2\n"
        for r, holds in [("2 2", True), ("1 1", False)]:  # twice the step that p to q shows, not any step
            with self.subTest(r=r):
                self.assertEqual(measured(GROUND + f"point q 1 1\npoint r {r}\n" + row, "k3") < 1e-9, holds)
        # Where only such pairs are solved, every step holds.
        self.assertLess(measured(GROUND + "point q 1 1\npoint r 1 1\n" + row, "k3", {"k1", "k3"}), 1e-9)


class PatternWithoutItsReference(unittest.TestCase):
    """Erasing a pattern's reference leaves the pattern and its patterned constraints, its direction or centre free."""

    @staticmethod
    def turned(first, centre, turn, steps):
        """`first` and the places that `steps` turns about `centre` take it to, one after another."""
        places = [first]
        for _ in range(steps):
            places.append(centre + (places[-1] - centre) * turn)
        return places

    @staticmethod
    def worst_circular_miss(pairs):
        """The largest miss of any pair from the circular pattern that the pairs alone place."""
        return max(max(map(abs, patterned_without_reference(a, b, "circular", k, pairs))) for a, b, k in pairs)

    def judged(self, reference, after):
        script = GROUND + reference + "pattern pt r\npoint a 0 0\npoint b 1 0\npoint c 2 0\npoint e 5 5\n"
        script += "patterned k1 a b pt 1\npatterned k2 b c pt 1\npatterned k3 a e pt 4\nevaluate\nerase r\nevaluate\n"
        # Before, along the x axis, or a quarter turn a step about the origin.
        places = [0, 1, 2, 4] if reference.startswith("line") else [1, 1j, -1, 1]
        before = {**AXIS, **{n: (complex(at).real, complex(at).imag) for n, at in zip("abce", places)}}
        before["r"] = (0, 0, 1, 0)[:len(reference.split()) - 2]
        return verdict(script, [report(before, ["k1", "k2", "k3"]),
                                report({**AXIS, **{n: (at.real, at.imag) for n, at in after.items()}},
                                       ["k1", "k2", "k3"])])

    def test_a_linear_pattern_takes_any_direction_that_its_pairs_show_together(self):
        for after, holds in [
            ({"a": 0j, "b": 1j, "c": 2j, "e": 4j}, True),  # turned upright, off the erased line's direction
            ({"a": 0j, "b": 1j, "c": 2j, "e": 4 + 0j}, False),  # but one translation for all
            ({"a": 0j, "b": 1j, "c": 3j, "e": 4j}, False),  # of one step
        ]:
            with self.subTest(after=after):
                self.assertEqual(self.judged("line r 0 0 1 0\n", after), holds)

    def test_a_circular_pattern_takes_any_centre_and_step_that_its_pairs_show_together(self):
        quarter = [5 + 0j, 5 + 5j, 5j, 0j, 5 + 0j]  # a quarter turn about (2.5, 2.5) at each step
        for after, holds in [
            (dict(zip("abce", [quarter[0], quarter[1], quarter[2], quarter[4]])), True),
            (dict(zip("abce", [quarter[0], quarter[1], quarter[2], quarter[3]])), False),  # not four steps on
            (dict(zip("abce", [quarter[0], quarter[1], quarter[3], quarter[4]])), False),
        ]:
            with self.subTest(after=after):
                self.assertEqual(self.judged("point r 0 0\n", after), holds)

    def test_a_lone_pair_of_lines_or_points_always_holds_and_a_lone_pair_of_circles_keeps_its_radius(self):
        for kind, pair, holds in [
            ("circular", "line a 0 0 1 0\nline b 3 4 0.6 0.8\n", True),
            ("linear", "line a 0 0 1 0\nline b 3 4 0.6 0.8\n", False),  # a translation turns no line
            ("linear", "line a 0 0 1 0\nline b 3 4 -1 0\n", True),
            ("circular", "point a 0 0\npoint b 3 4\n", True),
            ("circular", "circle a 0 0 1\ncircle b 3 4 1\n", True),
            ("circular", "circle a 0 0 1\ncircle b 3 4 2\n", False),
        ]:
            reference = "point r 0 0\n" if kind == "circular" else "line r 0 0 1 0\n"
            with self.subTest(kind=kind, pair=pair):
                script = GROUND + reference + "pattern pt r\n" + pair + "patterned k a b pt 3\nerase r\n"
                self.assertEqual(measured(script, "k") < 1e-9, holds)

    def test_a_turn_a_hair_off_a_half_turn_far_from_its_centre_is_read_to_the_rounding(self):
        # Members alternate between two places 33 million apart, about a centre that the pairs alone show.
        centre, turn = complex(-8328577.3, 14425399.3), cmath.exp(1j * (math.pi - 1.2e-7))
        places = self.turned(complex(-67.6, 62.3), centre, turn, 4)
        for shift, holds in [(0, True), (0.01, False)]:
            with self.subTest(shift=shift):
                circles = [Shape("circle", at + (shift if i == 2 else 0), 1 + 0j, 29.0) for i, at in enumerate(places)]
                pairs = [(a, b, 1) for a, b in zip(circles, circles[1:])]
                self.assertEqual(self.worst_circular_miss(pairs) < 1e-6, holds)

    def test_a_turn_a_hair_past_a_half_turn_shown_by_a_step_back_is_read_to_the_rounding(self):
        # As above, but the last pair steps back onto the third member: the best of the motions first read misses
        # the pairs by a ten-thousandth until it is refined further.
        centre, turn = complex(-8328577.3, 14425399.3), cmath.exp(1j * (math.pi + 1.2e-7))
        places = self.turned(complex(-67.6, 62.3), centre, turn, 3)
        for shift, holds in [(0, True), (0.01, False)]:
            with self.subTest(shift=shift):
                circles = [Shape("circle", at + (shift if i == 2 else 0), 1 + 0j, 29.0) for i, at in enumerate(places)]
                pairs = [(a, b, 1) for a, b in zip(circles, circles[1:])] + [(circles[3], circles[2], -1)]
                self.assertEqual(self.worst_circular_miss(pairs) < 1e-6, holds)

    def test_lines_a_hair_off_a_half_turn_show_their_centre(self):
        # Each line lands a hair from parallel to the one before, so that the pairs fix the centre along them only
        # faintly, and yet enough to miss the lines by far more than the rounding.
        centre, turn = complex(48.9, -45.8), cmath.exp(1j * (math.pi - 1e-6))
        for arm in (30.0, 1e4):
            at, direction = centre + arm * cmath.exp(0.4j), cmath.exp(2.74j)
            places = []
            for _ in range(5):
                places.append((at, direction))
                at, direction = centre + (at - centre) * turn, direction * turn
            for shift, holds in [(0, True), (0.01, False)]:
                with self.subTest(arm=arm, shift=shift):
                    lines = [Shape("line", at + (shift if i == 2 else 0) * direction * 1j, direction)
                             for i, (at, direction) in enumerate(places)]
                    pairs = [(a, b, 1) for a, b in zip(lines, lines[1:])]
                    self.assertEqual(self.worst_circular_miss(pairs) < 1e-6, holds)

    def test_pairs_placed_about_one_bisector_show_their_centre_along_it(self):
        # b to c in one step and a to d in three, a twelfth of a turn a step: both pairs share their bisector.
        places = [complex(2, 3) + 50 * cmath.exp(1j * math.pi / 6 * i) for i in range(4)]
        for shift, holds in [(0, True), (0.01, False)]:
            with self.subTest(shift=shift):
                a, b, c, d = (Shape("point", at + (shift if i == 3 else 0)) for i, at in enumerate(places))
                pairs = [(b, c, 1), (a, d, 3)]
                self.assertEqual(self.worst_circular_miss(pairs) < 1e-6, holds)


def measured(statements, name, solved=None):
    """How far constraint `name` is from holding in the sketch that the statements draw, with the constraints
    `solved` reported solved (all, by default)."""
    model = Sketch()
    for statement in statements.strip().splitlines():
        model.apply(statement.split())
    model.solved = solved
    return max(map(abs, model.misses(model.constraints[name])))


class SplineDirection(unittest.TestCase):
    def test_a_spline_points_from_its_first_point_to_its_last_or_along_its_first_leg(self):
        open_spline = "point a 0 0\npoint b 5 -2\npoint c 3 4\nspline s 2 a b c\n"
        closed_spline = "point a 0 0\npoint b 0 2\npoint c 3 1\npoint d 0 0\nspline s 3 a b c d\n"
        for drawn, line, constraint, holds in [
            (open_spline, "0.6 0.8", "parallel k s l", True),  # along its chord
            (open_spline, "1 0", "parallel k s l", False),  # not along x, whatever its shape
            (open_spline, "-0.8 0.6", "perpendicular k s l", True),
            (open_spline, "1 0", "angle k l s 53.13010235415598", True),
            (closed_spline, "0 1", "parallel k s l", True),  # from a to b, its chord being nothing
            (closed_spline, "1 0", "parallel k s l", False),
        ]:
            with self.subTest(line=line, constraint=constraint):
                miss = measured(f"{drawn}line l 7 7 {line}\n{constraint}", "k")
                self.assertEqual(miss < 1e-9, holds)

    def test_a_first_leg_within_the_rounding_of_its_numbers_points_as_nothing_does(self):
        """A spline of the first degree from a to b, whose chord is nothing; `far` is how far out a has been."""
        for a, b, far, holds in [
            # two units in the last place of y, next to x at 499, are rounding: the spline points along (1, 0)
            (499.00000000082139 + 1.6886082677784575e-09j, 499.00000000082139 + 1.6886082677784588e-09j, 0, True),
            (5 + 5j, 5 + 5.000000001j, 0, False),  # a leg of 1e-9 is a leg: it points along it
            (5 + 5j, 5 + 5.000000001j, 1e9, True),  # but not once a has been where numbers round by more
        ]:
            model = Sketch()
            statements = f"point a {a.real!r} {a.imag!r}\npoint b {b.real!r} {b.imag!r}\nspline s 1 a b\n"
            for statement in (statements + "line l 0 0 1 0\nparallel k s l").splitlines():
                model.apply(statement.split())
            model.passed = {"a": far}
            with self.subTest(a=a, b=b, far=far):
                self.assertEqual(max(map(abs, model.misses(model.constraints["k"]))) < 1e-9, holds)

    def test_a_pattern_along_a_spline_steps_along_its_chord(self):
        drawn = "point a 0 0\npoint b 5 -2\npoint c 3 4\nspline s 2 a b c\npattern pt s\ncircle c1 1 1 1\n"
        for copy, holds in [("7 9", True), ("7 1", False)]:
            with self.subTest(copy=copy):
                miss = measured(f"{drawn}circle c2 {copy} 1\npatterned k c1 c2 pt 2", "k")
                self.assertEqual(miss < 1e-9, holds)


class CurveDistances(unittest.TestCase):
    FLAT = Shape.of("ellipse", [0, 0, 1, 0, 4, 1])

    @staticmethod
    def straight(height):
        controls = (-5 + height * 1j, height * 1j, 5 + height * 1j)
        return Shape("spline", direction=1 + 0j, degree=2, controls=controls)

    def test_an_ellipse_is_measured_as_itself_and_not_as_the_circle_of_its_major_radius(self):
        for other, measure, value, holds in [
            (Shape.of("ellipse", [0, 10, 1, 0, 3, 2]), distance, 7, True),  # from its top to the other's bottom
            (Shape.of("ellipse", [0, 10, 1, 0, 3, 2]), distance, 4, False),  # not from a circle of radius 4
            (Shape.of("ellipse", [0, 3, 1, 0, 3, 2]), tangent, 0, True),  # touching at (0, 1)
            (Shape.of("ellipse", [0, 3.5, 1, 0, 3, 2]), tangent, 0, False),
            (Shape.of("ellipse", [4, 0, 0, 1, 3, 1]), tangent, 0, False),  # crossing is no tangency
            (self.straight(1), tangent, 0, True),
            (self.straight(1.5), tangent, 0, False),
            (self.straight(1.5), distance, 0.5, True),
            (Shape.of("circle", [0, 3, 2]), tangent, 0, True),
        ]:
            with self.subTest(other=other, value=value):
                misses = distance(self.FLAT, other, value) if measure is distance else tangent(self.FLAT, other)
                miss = max(map(abs, misses))
                self.assertEqual(miss < 1e-9, holds)

    def test_two_splines_are_measured_between_their_points(self):
        for height, value, holds in [(3, 2, True), (3, 3, False), (-1, 2, True)]:
            with self.subTest(height=height, value=value):
                miss = max(map(abs, distance(self.straight(1), self.straight(height), value)))
                self.assertEqual(miss < 1e-9, holds)

    def test_a_spline_is_measured_from_where_it_stops_and_turns_as_from_an_end(self):
        # Its derivative vanishes at (0, 3.5), where it climbs the y axis and falls back, and at the corner (0, 2)
        # of the vee; the flat ellipse's top is at (0, 1).
        turn = Shape("spline", degree=3, controls=(-3 + 6j, 2j, 5j, 2j, 3 + 6j))
        vee = Shape("spline", degree=2, controls=(-3 + 6j, 2j, 2j, 3 + 6j))
        for spline, value, holds in [(turn, 2.5, True), (turn, 2.6, False), (vee, 1, True), (vee, 1.1, False)]:
            with self.subTest(controls=spline.controls, value=value):
                miss = max(map(abs, distance(self.FLAT, spline, value)))
                self.assertEqual(miss < 1e-9, holds)

    def test_a_polyline_is_measured_from_its_corners_where_the_other_curve_lies_before_them(self):
        # The flat ellipse's top is at (0, 1); the corner of each polyline is above it.
        def corner(height, left, right):
            return Shape("spline", degree=1, controls=(-3 + left * 1j, height * 1j, 3 + right * 1j))

        for spline, measure, value, holds in [
            (corner(1, 2, 2), tangent, 0, True),  # touches at its corner, both legs above
            (corner(1, 0.5, 2), tangent, 0, False),  # crosses there, one leg inside
            (corner(3, 5, 5), distance, 2, True),
            (corner(3, 5, 2), distance, 2, False),  # the right leg passes nearer, and the corner is no extreme
        ]:
            with self.subTest(controls=spline.controls, value=value):
                misses = distance(self.FLAT, spline, value) if measure is distance else tangent(self.FLAT, spline)
                self.assertEqual(max(map(abs, misses)) < 1e-9, holds)

    def test_a_line_along_a_spline_at_its_inflection_touches_it(self):
        # Two control points on the line make the spline run along it at the knot between them, from below it to
        # above it: the side distance stops there without turning back.
        def through(height, slope=0):
            controls = (-10 - 10j, 35 + height * 1j, (height + slope) * 1j, 8 + 5j)
            return Shape("spline", degree=2, controls=controls)

        line = Shape.of("line", [0, 0, 1, 0])
        for spline, holds in [(through(0), True), (through(0.01), False), (through(0, slope=0.1), False)]:
            with self.subTest(controls=spline.controls):
                self.assertEqual(abs(tangent(line, spline)[0]) < 1e-6, holds)


class CloseExtremes(unittest.TestCase):
    def test_extremes_closer_than_the_samples_are_found_near_the_value_asked_for(self):
        tip = Shape.of("ellipse", [0, -99990, 0, 1, 100000, 4.84721066438611])  # its tip is 10 above the origin
        # Seen from the point, the distance along the ellipse has a least and a greatest value 0.002 apart.
        flat = Shape.of("ellipse", [126.47394248119348, 128.34529785934336, 0.32093063427388346,
                                    -0.94710270192021162, 382.66285241367569, 27.172621548764027])
        beside = Shape("point", 1.00000000000003 + 481.71347524156283j)
        # A spline whose first leg is within the resolution of nothing ends 0.001 below the point.
        spline = Shape("spline", degree=3, controls=(1e-9, 0j, 5 + 1j, -44.8319219980779 - 35.722423698418204j,
                                                     -20.13736506569157 + 1e-09j))
        above = Shape("point", 1e-9 + 0.001j)
        # A spline that runs up through the origin and turns back 0.0001 beside it, all between two samples.
        hairpin = Shape("spline", degree=3, controls=(0.025700451100873378 - 5.8108634603985383j,
                                                      -0.012647241997827829 + 6.2637165530939551j,
                                                      -0.022799472139776154 - 3.7362782945158752j,
                                                      0.094908985540187923 - 6.8084656750917301j))
        # Legs ten million long, each with the point or circle that it meets a few units or less from its far end,
        # between that end's last sample and the short leg after it, which turns back towards them.
        towards = Shape("spline", degree=1, controls=(2e7j, 0j, -0.0844 + 0.0536j, 0.2 + 0.1j))
        away = Shape("spline", degree=1, controls=(-1e7j, 0j, 0.27 + 0.16j, 0.1 + 0.2j))
        for curve, point, value, holds in [
            (towards, Shape("point", 7e-4j), 0, True),
            (towards, Shape("point", 1e-4 + 7e-4j), 0, False),
            (towards, Shape("point", 1e-4 + 7e-4j), 1e-4, True),
            (away, Shape.of("circle", [13, -8, 13]), 0, True),  # touching the long leg at (0, -8)
            (away, Shape.of("circle", [13, -8, 12.9999]), 0, False),
            (tip, Shape("point", 0j), 10, True),
            (tip, Shape("point", 0j), 10.5, False),
            (flat, beside, 10, True),
            (flat, beside, 10.0019933438, True),
            (flat, beside, 10.001, False),  # between the two
            (spline, above, 0.001, True),  # from its end
            (spline, above, 0.002, False),
            (hairpin, Shape("point", 0j), 1e-9, True),  # where it passes, not where it turns back
            (hairpin, Shape("point", 0j), 5e-5, False),
        ]:
            with self.subTest(curve=curve.kind, value=value):
                self.assertEqual(abs(distance(point, curve, value)[0]) < 1e-6, holds)


class PatternStep(unittest.TestCase):
    ROW = "".join(f"circle c{i} {x} 0 1\n" for i, x in enumerate((3, 5, 10, 15), 1))
    ROW += "pattern pt X\n" + "".join(f"patterned q{i} c{i} c{i + 1} pt 1\n" for i in (1, 2, 3))

    def test_the_step_is_the_one_that_the_first_solved_patterned_constraint_shows(self):
        for solved, holds in [
            ({"q2", "q3"}, True),  # q1, whose pair is 2 apart, is not solved: the step is q2's 5
            ({"q3"}, True),
            ({"q1", "q3"}, False),  # but a solved q1 shows a step of 2
            (None, False),
        ]:
            with self.subTest(solved=solved):
                self.assertEqual(measured(GROUND + self.ROW, "q3", solved) < 1e-9, holds)

    def test_a_pair_several_steps_apart_shows_any_root_of_its_turn_but_one_for_the_whole_pattern(self):
        # p to q is three steps of a fifth of a turn, or of minus two fifteenths: r is one step of the first, s
        # of the second.
        at = {name: 10 * cmath.exp(2j * math.pi * (0.25 + share)) for name, share in
              (("p", 0), ("q", 3 / 5), ("r", 1 / 5), ("s", -2 / 15))}
        fan = "".join(f"point {name} {z.real!r} {z.imag!r}\n" for name, z in at.items()) + "pattern pt O\n"
        fan += "patterned n1 p q pt 3\npatterned n2 p r pt 1\npatterned n3 p s pt 1\n"
        for solved, holding in [({"n1", "n2"}, 1), ({"n1", "n3"}, 1), ({"n1", "n2", "n3"}, 1)]:  # never both
            with self.subTest(solved=solved):
                held = [n for n in solved - {"n1"} if measured(GROUND + fan, n, solved) < 1e-9]
                self.assertEqual(len(held), holding)

    def test_a_pair_at_the_centre_of_a_circular_pattern_leaves_the_step_to_the_next_solved_pair(self):
        fan = "circle a 0 0 1\ncircle b 0 0 1\npoint p 5 0\npoint q 0 5\npoint r 3 0\n" + "pattern pt O\n"
        fan += "patterned n1 a b pt 1\npatterned n2 p q pt 1\npatterned n3 r s pt 1\n"
        for s, holds in [
            ("0 3", True),  # a quarter turn, as p to q shows
            ("2.1213203435596424 2.1213203435596424", False),  # not an eighth, which no solved pair shows
        ]:
            with self.subTest(s=s):
                self.assertEqual(measured(GROUND + f"point s {s}\n" + fan, "n3") < 1e-9, holds)


class Normals(unittest.TestCase):
    def test_curves_are_normal_where_they_cross_at_a_right_angle_and_a_point_circle_never_misses(self):
        circle = Shape("circle", 0j, radius=5.0)
        # Its tip on the minor axis touches the circle at (0, -5), running upright there.
        ellipse = Shape("ellipse", -4 - 5j, 1j, 10.0, 4.0)
        spline = Shape("spline", direction=1 + 0j, degree=3, controls=(-10 + 0j, -3 + 0j, 3 + 0j, 10 + 0j))
        for first, other, holds in [
            (Shape("circle", 0j, radius=3.0), Shape("circle", 5 + 0j, radius=4.0), True),  # 3, 4, 5
            (Shape("circle", 0j, radius=3.0), Shape("circle", 6 + 0j, radius=4.0), False),
            (circle, ellipse, True),  # the circle of its major radius would miss by 0.84
            (Shape("circle", 0j, radius=6.0), ellipse, False),
            (Shape("circle", 40j, radius=1.0), ellipse, False),  # they never cross
            (Shape("line", -5j, 1 + 0j), ellipse, True),  # its minor axis
            (Shape("line", complex(-4 - 2 * 2**0.5, -5 + 5 * 2**0.5), unit(complex(-5, 2))), ellipse, True),  # off it
            (Shape("line", -4j, 1 + 0j), ellipse, False),
            (Shape("line", 0j, 1 + 0j), Shape("ellipse", 1j, 1j, 15.0, 1e-9), True),  # across a flat one
            (Shape("line", 0j, 1 + 0j), Shape("ellipse", 20j, 1j, 15.0, 1e-9), False),  # that it misses
            (Shape("line", 0j, 1j), Shape("ellipse", -10 + 5j, 1j, 1e-9, 499.0), True),  # flat across its major axis
            (circle, Shape("ellipse", 5 + 0j, 1 + 0j, 5.0, 1e-9), True),  # a flat one along a radius
            (circle, Shape("ellipse", 5j, 1 + 0j, 5.0, 1e-9), False),  # or along a tangent
            (circle, Shape("circle", 40 + 0j, radius=0.0), True),  # a point has no radius to cross
            (Shape("line", 10 + 0j, 1j), Shape("circle", 0j, radius=1.8e-15), False),  # but a line runs through it
            (Shape("line", 1e-10 + 0j, 1j), Shape("circle", 0j, radius=1.8e-15), True),
            # Along a thin one, less than the resolution off its axis: the crossing is at its tip, where its tangent
            # turns so fast that the crossing itself is off a right angle by 4e-5.
            (Shape("line", 5e-10 + 0j, 1j), Shape("ellipse", 499j, 1j, 499.0, 0.08), True),
            (Shape("line", 3e-8 + 0j, 1j), Shape("ellipse", 499j, 1j, 499.0, 0.08), False),
            (circle, Shape("circle", 40 + 0j, radius=1e-12), True),  # nor one within the resolution of its centre
            (ellipse, Shape("circle", 40 + 0j, radius=0.0), True),  # nor one that an ellipse meets
            (Shape("ellipse", 1e-9 - 10j, 1 + 0j, 1e-9, 8.7e-10), Shape("circle", -10j, radius=0.0), True),  # nor a tiny one
            (spline, Shape("line", 2 + 0j, 1j), True),  # a spline crossed at a right angle
            (spline, Shape("line", 2 + 0j, unit(1 + 1j)), False),
            (spline, Shape("line", 20 + 0j, 1j), False),  # beyond its end
            (spline, Shape("circle", 0j, radius=5.0), True),
            (spline, Shape("circle", 3j, radius=5.0), False),
            (spline, Shape("ellipse", 0j, 1 + 0j, 6.0, 2.0), True),
            (spline, Shape("ellipse", 1j, unit(1 + 1j), 6.0, 2.0), False),
            (spline, Shape("circle", 40 + 0j, radius=0.0), True),
            (spline, Shape("line", -10 + 1e-9j, 1j), True),  # across its end
            (spline, Shape("line", -10 + 1e-9j, unit(1 + 1j)), False),  # through its end obliquely
            (Shape("spline", direction=1j, degree=3, controls=(1e-9j, 5j, 5 + 0j, 10 - 10j)),
             Shape("line", 0j, 1 + 0j), True),  # ends on it at a right angle, and crosses it obliquely further on
            # An ellipse flatter than the resolution is a segment along its longer axis, which turns right round
            # at each tip.
            (spline, Shape("ellipse", 2 + 0j, 1 + 0j, 1e-9, 499.0), True),  # upright across the spline
            (spline, Shape("ellipse", 2 + 0j, unit(1 + 1j), 1e-9, 499.0), False),  # obliquely
            (spline, Shape("ellipse", 2 + 0j, 1j, 1e-9, 499.0), False),  # along it
            (spline, Shape("ellipse", 2 + 30j, 1 + 0j, 1e-9, 20.0), False),  # short of it
            (spline, Shape("ellipse", 12 + 1e-9j, 1 + 0j, 2.0, 1e-9), True),  # its end at a tip, along the axis
            (spline, Shape("ellipse", 12 + 3e-8j, 1 + 0j, 2.0, 1e-9), False),  # past the tip
            (spline, Shape("ellipse", 20 + 0j, 1 + 0j, 1e-9, 1e-9), True),  # a point to the engine
            (spline, Shape("spline", direction=1j, degree=2, controls=(2 - 5j, 2 + 0j, 2 + 5j)), True),
            (spline, Shape("spline", direction=1j, degree=2, controls=(2 - 5j, 2 + 0j, 7 + 5j)), False),
            (spline, Shape("spline", direction=1j, degree=1, controls=(10 + 1e-9j, 10 + 5j)), True),  # ends meet
            # A line or a circle square to a flat one at its tip, short of it by less than the resolution, where the
            # thin ellipse itself runs along the line.
            (Shape("line", -4e-9 + 0j, 1j), Shape("ellipse", 499 + 0j, 1 + 0j, 499.0, 1e-15), True),
            (Shape("line", -3e-8 + 0j, 1j), Shape("ellipse", 499 + 0j, 1 + 0j, 499.0, 1e-15), False),  # past it
            (Shape("line", -4e-9 + 0j, unit(1 + 1j)), Shape("ellipse", 499 + 0j, 1 + 0j, 499.0, 1e-15), True),
            (Shape("circle", -5 - 4e-9 + 0j, radius=5.0), Shape("ellipse", 499 + 0j, 1 + 0j, 499.0, 1e-15), True),
            (Shape("circle", -5 + 5j, radius=5.0), Shape("ellipse", 499 + 0j, 1 + 0j, 499.0, 1e-15), False),
        ]:
            with self.subTest(first=first, other=other):
                self.assertEqual(max(map(abs, normal(first, other))) < 1e-9, holds)
                self.assertEqual(max(map(abs, normal(other, first))) < 1e-9, holds)


class ProposalsAtTheirTolerance(unittest.TestCase):
    def test_a_proposal_at_the_tolerance_given_holds_to_the_rounding_of_its_numbers(self):
        line = (-54.108688237157573, 9.8643119043149614, -0.92873764743151388, -0.3707376191370077)
        script = GROUND + "line l {} {} {} {}\ncircle c {{}} {{}} {{}}\nevaluate\nautoconstrain 1 1e-06\n".format(*line)
        # The centre lies 2 from the line, to the last place of numbers of 55: a circle of radius 1 is tangent to it
        # within a tolerance of 1, as far as those numbers can tell.
        centre = (-54.91510907793608, 7.3889405775569204)
        for radius, holds in [(1.0, True), (0.999, False)]:
            with self.subTest(radius=radius):
                numbers = {**AXIS, "l": line, "c": (*centre, radius)}
                proposing = report(numbers)
                proposing.result, proposing.proposed = "-", [["tangent", "auto1", "l", "c"]]
                proposing.statuses["auto1"], proposing.numbers["auto1"] = "D_UNKNOWN", []
                self.assertEqual(verdict(script.format(*centre, radius), [report(numbers), proposing]), holds)


    def test_a_normal_at_a_circle_larger_than_the_model_holds_to_the_angle_times_the_radius(self):
        script = GROUND + "circle c 0 0 2000000\nline l {} 0 0 1\nevaluate\nautoconstrain 1e-06 1e-06\n"
        # Square within 1e-6 rad where the line crosses a circle of 2e6: its centre is within 2 of the line.
        for offset, holds in [(1.5, True), (3.0, False)]:
            with self.subTest(offset=offset):
                numbers = {**AXIS, "c": (0, 0, 2e6), "l": (offset, 0, 0, 1)}
                proposing = report(numbers)
                proposing.result, proposing.proposed = "-", [["normal", "auto1", "l", "c"]]
                proposing.statuses["auto1"], proposing.numbers["auto1"] = "D_UNKNOWN", []
                self.assertEqual(verdict(script.format(offset), [report(numbers), proposing]), holds)

class Erasing(unittest.TestCase):
    def test_an_erased_set_holds_its_members_no_longer(self):
        script = GROUND + "point a 0 0\npoint b 1 0\nset s a b\nevaluate\n{}evaluate\n"
        reports = [report({**AXIS, "a": (0, 0), "b": (1, 0)}), report({**AXIS, "a": (0, 0), "b": (2, 0)})]
        for erased, holds in [("erase s\n", True), ("", False)]:
            with self.subTest(erased=erased):
                self.assertEqual(verdict(script.format(erased), reports), holds)

    def test_a_set_that_names_an_erased_node_is_refused_and_takes_no_member_from_another(self):
        script = GROUND + "point a 0 0\npoint b 1 0\npoint c 2 0\n{}set s a b c\nevaluate\n"
        for before, status, holds in [
            ("erase c\n", "REFUSED", True),
            ("erase c\n", "G_UNDER_DEFINED", False),  # a set taken in all the same is a fault of its own
            ("", "G_UNDER_DEFINED", False),
            ("set t a b\nerase c\n", "REFUSED", False),
        ]:
            with self.subTest(before=before, status=status):
                after = {**AXIS, "a": (0, 0), "b": (3, 0)}
                if "erase c" not in before:
                    after["c"] = (2, 0)
                done = report(after)
                done.statuses["s"] = status
                self.assertEqual(verdict(script.format(before), [done]), holds)

    def test_erasing_a_control_point_erases_its_spline_and_the_constraints_on_it(self):
        drawn = "point a 0 0\npoint b 5 0\npoint c 10 0\npoint p 5 1\npoint q 5 -2\nspline s 2 a b c\n"
        script = GROUND + drawn + "distance k s p 1\ndistance m s q 2\nevaluate\nerase {}\nevaluate\n"
        places = {"a": (0, 0), "b": (5, 0), "c": (10, 0), "p": (5, 1), "q": (5, -2)}
        for erased, holds in [("a", True), ("c", True), ("p", False)]:  # erasing p leaves m on the spline
            with self.subTest(erased=erased):
                left = {name: at for name, at in places.items() if name != erased}
                reports = [report({**AXIS, **places}, ["k", "m"]), report({**AXIS, **left})]
                self.assertEqual(verdict(script.format(erased), reports), holds)

    def test_erasing_a_dimension_or_its_geometry_erases_its_variable_and_the_equations_on_it(self):
        script = GROUND + "point a 0 0\npoint b 5 0\ndistance k a b 5\nvariable v of k\nequation e -5 1 v\n"
        script += "evaluate\nerase {}\nevaluate\n"
        places = {**AXIS, "a": (0, 0), "b": (5, 0)}
        for erased, left in [("k", ["a", "b"]), ("b", ["a"]), ("e", ["a", "b", "k", "v"])]:
            with self.subTest(erased=erased):
                after = report({**AXIS, **{n: places[n] for n in left if n in places}}, [n for n in left if n == "k"])
                if "v" in left:
                    after.statuses["v"], after.numbers["v"] = "G_WELL_DEFINED", [5.0]
                before = report(places, ["k", "e"])
                before.statuses["v"], before.numbers["v"] = "G_WELL_DEFINED", [5.0]
                self.assertTrue(verdict(script.format(erased), [before, after]))

    def test_a_change_of_an_erased_dimension_changes_nothing(self):
        script = GROUND + "point a 0 0\npoint b 5 0\ndistance k a b 5\nevaluate\nerase {}\nchange k 7\nevaluate\n"
        places = {**AXIS, "a": (0, 0), "b": (5, 0)}
        for erased, left in [("k", ["a", "b"]), ("b", ["a"])]:
            with self.subTest(erased=erased):
                after = report({**AXIS, **{n: places[n] for n in left}})
                self.assertTrue(verdict(script.format(erased), [report(places, ["k"]), after]))

    def test_a_variable_of_an_erased_dimension_is_refused(self):
        script = GROUND + "point a 0 0\npoint b 5 0\ndistance k a b 5\nevaluate\nerase k\nvariable v of k\nevaluate\n"
        places = {**AXIS, "a": (0, 0), "b": (5, 0)}
        for status, holds in [("REFUSED", True), ("G_WELL_DEFINED", False)]:
            with self.subTest(status=status):
                after = report(places)
                after.statuses["v"], after.numbers["v"] = status, []
                self.assertEqual(verdict(script, [report(places, ["k"]), after]), holds)


class PointNearASplineKnot(unittest.TestCase):
    def test_a_point_on_a_long_leg_just_short_of_a_knot_is_on_the_spline(self):
        # The leg from a to b is 36 million long; a point on it 9.5 short of b lies between two samples, with a
        # corner at b and a short leg after it that falls the other way.
        a, b, c, d = -37.4097 - 35768544.8486j, -32.3674 - 23.6033j, -32.3858 - 23.6165j, -42.4057 - 10.8018j
        spline = Shape("spline", degree=1, controls=(a, b, c, d))
        for short in (9.5, 0.5, 1e4):
            with self.subTest(short=short):
                on = b + (a - b) / abs(a - b) * short
                self.assertLess(abs(distance(Shape("point", on), spline, 0)[0]), 1e-6)
                self.assertAlmostEqual(abs(distance(Shape("point", on + 1j * unit(a - b)), spline, 0)[0]), 1, 6)


if __name__ == "__main__":
    unittest.main()
