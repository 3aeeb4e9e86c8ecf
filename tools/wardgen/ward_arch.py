"""Walls with door and window openings, their frames, trims and floors.

A wall runs along x (at a fixed z) or along z (at a fixed x), centred on its
line. Openings are cut through the full thickness: piers between them, a
sill under and a lintel over each. The same description gives the trims:
skirting and tiled wainscot on the faces (not across openings), frames round
doors and windows.
"""

from ward_mesh import Mesh

FRAME = 0.07  # door and window frame members: width
FRAME_PROUD = 0.025  # how far a frame stands out of the wall face
SKIRT_H, SKIRT_T = 0.12, 0.02
WAINSCOT_T = 0.015


class Opening:
    """A hole in a wall: `at` is its middle along the wall, bottom/top are
    heights above the wall's base."""

    def __init__(self, at, width, bottom, top, kind="door", frame=True):
        self.at, self.width, self.bottom, self.top = at, width, bottom, top
        self.kind = kind  # "door", "window" or "gap" (an open passage, no frame)
        self.frame = frame and kind != "gap"

    @property
    def a0(self):
        return self.at - self.width / 2

    @property
    def a1(self):
        return self.at + self.width / 2


def door(at, width=1.2, height=2.2, frame=True):
    return Opening(at, width, 0, height, "door", frame)


def gap(at, width, height):
    return Opening(at, width, 0, height, "gap")


def window(at, width=1.4, sill=1.0, top=2.4):
    return Opening(at, width, sill, top, "window")


class Wall:
    def __init__(self, axis, line, a0, a1, y0, height, thickness, openings=()):
        assert axis in ("x", "z")
        self.axis, self.line = axis, line
        self.a0, self.a1 = min(a0, a1), max(a0, a1)
        self.y0, self.height, self.t = y0, height, thickness
        self.openings = sorted(openings, key=lambda o: o.at)
        for o in self.openings:
            assert self.a0 - 1e-6 <= o.a0 and o.a1 <= self.a1 + 1e-6, (
                "opening at %g (width %g) is outside the wall %s=%g from %g to %g"
                % (o.at, o.width, axis, line, a0, a1))

    def _lo_hi(self, a0, a1, y0, y1, n0, n1):
        """Corners of a box spanning a0..a1 along the wall, y0..y1, and
        n0..n1 across it (offsets from the line)."""
        if self.axis == "x":
            return (a0, y0, self.line + n0), (a1, y1, self.line + n1)
        return (self.line + n0, y0, a0), (self.line + n1, y1, a1)

    def solid_spans(self):
        """(a0, a1, bottom, top) pieces of the wall (heights above base)."""
        out = []
        cur = self.a0
        for o in self.openings:
            if o.a0 > cur + 1e-6:
                out.append((cur, o.a0, 0, self.height))
            if o.bottom > 1e-6:
                out.append((o.a0, o.a1, 0, o.bottom))
            if o.top < self.height - 1e-6:
                out.append((o.a0, o.a1, o.top, self.height))
            cur = o.a1
        if self.a1 > cur + 1e-6:
            out.append((cur, self.a1, 0, self.height))
        return out

    def build(self, mesh, color=None, n0=None, n1=None):
        n0 = -self.t / 2 if n0 is None else n0
        n1 = self.t / 2 if n1 is None else n1
        for a0, a1, b, t in self.solid_spans():
            lo, hi = self._lo_hi(a0, a1, self.y0 + b, self.y0 + t, n0, n1)
            mesh.box_between(lo, hi, color)
        return mesh

    def facing(self, side):
        if self.axis == "x":
            return "+z" if side > 0 else "-z"
        return "+x" if side > 0 else "-x"

    def faces(self, mesh, sides=(-1, 1), color=None, offset=None):
        """The wall as one-sided faces (`mesh` a CellMesh): each side's solid
        spans, and the reveals of frameless gaps (frames cover the others)."""
        off = self.t / 2 if offset is None else offset
        for side in sides:
            line = self.line + side * off
            for a0, a1, b, t in self.solid_spans():
                mesh.face(self.facing(side), line, a0, a1, self.y0 + b, self.y0 + t, color)
        for o in self.openings:
            if o.kind != "gap":
                continue
            lo, hi = self.line - self.t / 2, self.line + self.t / 2
            top = self.y0 + o.top
            # Reveal faces look into the opening: at a0 toward +a, at a1 toward -a.
            if self.axis == "x":
                mesh.face("+x", o.a0, lo, hi, self.y0 + o.bottom, top, color)
                mesh.face("-x", o.a1, lo, hi, self.y0 + o.bottom, top, color)
                if o.top < self.height:
                    mesh.ceiling_face(o.a0, lo, o.a1, hi, top, color)
            else:
                mesh.face("+z", o.a0, lo, hi, self.y0 + o.bottom, top, color)
                mesh.face("-z", o.a1, lo, hi, self.y0 + o.bottom, top, color)
                if o.top < self.height:
                    mesh.ceiling_face(lo, o.a0, hi, o.a1, top, color)
        return mesh

    def _strip(self, mesh, a0, a1, y, face, depth, side, color):
        """The top of a trim standing `depth` proud of the face: a level strip."""
        n0, n1 = sorted((face, face + side * depth))
        if self.axis == "x":
            mesh.plane(a1 - a0, n1 - n0, ((a0 + a1) / 2, y, self.line + (n0 + n1) / 2), color)
        else:
            mesh.plane(n1 - n0, a1 - a0, (self.line + (n0 + n1) / 2, y, (a0 + a1) / 2), color)

    def floor_runs(self):
        """Spans along the wall at floor level that are not doors or gaps."""
        out, cur = [], self.a0
        for o in self.openings:
            if o.bottom < 0.05:
                if o.a0 > cur:
                    out.append((cur, o.a0))
                cur = o.a1
        if self.a1 > cur:
            out.append((cur, self.a1))
        return out

    def skirting(self, mesh, sides=(-1, 1), color=None):
        """Skirting boards on the faces, round the doors: a face and its top."""
        for side in sides:
            face = side * self.t / 2
            for a0, a1 in self.floor_runs():
                if a1 - a0 < 0.05:
                    continue
                mesh.face(self.facing(side), self.line + face + side * SKIRT_T, a0, a1, self.y0,
                          self.y0 + SKIRT_H, color)
                self._strip(mesh, a0, a1, self.y0 + SKIRT_H, face, SKIRT_T, side, color)
        return mesh

    def wainscot(self, mesh, height=1.2, sides=(-1, 1), color=None):
        """Tiles on the faces up to `height`, round the openings."""
        for side in sides:
            face = side * self.t / 2
            cur = self.a0
            pieces = []
            for o in self.openings:
                if o.bottom < height:
                    if o.a0 > cur:
                        pieces.append((cur, o.a0, 0, height))
                    if o.bottom > 0.05:
                        pieces.append((o.a0, o.a1, 0, o.bottom))
                    cur = o.a1
            if self.a1 > cur:
                pieces.append((cur, self.a1, 0, height))
            for a0, a1, b, t in pieces:
                if a1 - a0 < 0.05:
                    continue
                mesh.face(self.facing(side), self.line + face + side * WAINSCOT_T, a0, a1, self.y0 + b,
                          self.y0 + t, color)
                self._strip(mesh, a0, a1, self.y0 + t, face, WAINSCOT_T, side, color)
        return mesh

    def frames(self, mesh, color=None, which=("door", "window"), skip=()):
        """Frames round the openings, standing proud of both faces."""
        d0, d1 = -self.t / 2 - FRAME_PROUD, self.t / 2 + FRAME_PROUD
        for o in self.openings:
            if not o.frame or o.kind not in which or o in skip:
                continue
            yb, yt = self.y0 + o.bottom, self.y0 + o.top
            # Posts just inside the opening's edges, lintel on top.
            for a0, a1 in ((o.a0, o.a0 + FRAME), (o.a1 - FRAME, o.a1)):
                lo, hi = self._lo_hi(a0, a1, yb, yt, d0, d1)
                mesh.box_between(lo, hi, color)
            lo, hi = self._lo_hi(o.a0, o.a1, yt - FRAME, yt, d0, d1)
            mesh.box_between(lo, hi, color)
            if o.kind == "window":
                lo, hi = self._lo_hi(o.a0 - 0.05, o.a1 + 0.05, yb - 0.04, yb + 0.03, d0 - 0.04, d1 + 0.04)
                mesh.box_between(lo, hi, color)
        return mesh

    def pane(self, o, mesh=None, inset=0.0, thickness=0.02):
        """A glass pane filling window `o` (inside its frame)."""
        m = mesh or Mesh(0)
        yb, yt = self.y0 + o.bottom + FRAME * 0.5, self.y0 + o.top - FRAME
        lo, hi = self._lo_hi(o.a0 + FRAME, o.a1 - FRAME, yb, yt, inset - thickness / 2, inset + thickness / 2)
        m.box_between(lo, hi)
        return m

    def point(self, along, y, across=0.0):
        """World point on the wall."""
        if self.axis == "x":
            return (along, y, self.line + across)
        return (self.line + across, y, along)


def floor_planes(mesh, rects, y, color=None):
    for r in rects:
        mesh.plane(r.w, r.d, (r.cx, y, r.cz), color)
    return mesh


def slabs(mesh, rects, y0, y1, color=None):
    for r in rects:
        mesh.box((r.w, y1 - y0, r.d), (r.cx, (y0 + y1) / 2, r.cz), color)
    return mesh
