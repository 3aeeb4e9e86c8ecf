"""Scene-file building blocks for the Ward generator: numbers, mesh
descriptions, objects and components, and plain rectangles.

Meshes are written as descriptions (engine/core/mesh_builder.hpp): one line
of commands joined by "; ". Objects are plain dicts in the scene format
(docs/scene-format.md). Nothing here knows the level's plan.
"""

def num(x):
    """A compact, stable number for the JSON: at most 3 decimals, no -0."""
    if isinstance(x, int):
        return x
    r = round(float(x), 3)
    if r == int(r):
        return int(r)
    if r == 0:
        return 0
    return r


def vec(v):
    return [num(a) for a in v]


def fmt(x):
    v = num(x)
    return str(v)


class Mesh:
    """Commands of one mesh description; shapes appended merge into one mesh."""

    def __init__(self, tessellate=1.0):
        self.cmds = []
        self.tess = tessellate
        self._color = None

    def color(self, hexcolor):
        if hexcolor != self._color:
            self.cmds.append("color " + hexcolor)
            self._color = hexcolor
        return self

    def box(self, size, center, color=None):
        sx, sy, sz = size
        if sx <= 0.0005 or sy <= 0.0005 or sz <= 0.0005:
            return self
        if color:
            self.color(color)
        self.cmds.append("box %s %s %s %s %s %s" % tuple(fmt(a) for a in (sx, sy, sz, *center)))
        return self

    def box_between(self, lo, hi, color=None):
        """A box from corner lo to corner hi (any order per axis)."""
        size = [abs(h - l) for l, h in zip(lo, hi)]
        center = [(l + h) / 2 for l, h in zip(lo, hi)]
        return self.box(size, center, color)

    def plane(self, sx, sz, center, color=None):
        if sx <= 0.0005 or sz <= 0.0005:
            return self
        if color:
            self.color(color)
        self.cmds.append("plane %s %s %s %s %s" % tuple(fmt(a) for a in (sx, sz, *center)))
        return self

    def cylinder(self, r, h, segments, base, color=None):
        if color:
            self.color(color)
        self.cmds.append("cylinder %s %s %d %s %s %s" % (fmt(r), fmt(h), segments, *(fmt(a) for a in base)))
        return self

    def sphere(self, r, segments, center, color=None):
        if color:
            self.color(color)
        self.cmds.append("sphere %s %d %s %s %s" % (fmt(r), segments, *(fmt(a) for a in center)))
        return self

    def stairs(self, width, rise, run, steps, base, color=None):
        if color:
            self.color(color)
        self.cmds.append(
            "stairs %s %s %s %d %s %s %s" % (fmt(width), fmt(rise), fmt(run), steps, *(fmt(a) for a in base))
        )
        return self

    def extend(self, other):
        for c in other.cmds:
            if c.startswith("color "):
                self._color = None
                self.color(c[6:])
            else:
                self.cmds.append(c)
        return self

    def empty(self):
        return not any(not c.startswith("color ") for c in self.cmds)

    def text(self):
        head = "tessellate %s" % fmt(self.tess)
        return "; ".join([head] + self.cmds)


# ---------------------------------------------------------------------------
# Objects and components


def obj(name, position=None, rotation=None, scale=None, components=None, children=None,
        tag=None, layer=None, active=None, comment=None):
    assert "/" not in name, "object names may not hold '/': " + name
    o = {"name": name}
    if comment:
        o["comment"] = comment
    if tag:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None and any(abs(a) > 1e-9 for a in position):
        o["position"] = vec(position)
    if rotation is not None and any(abs(a) > 1e-9 for a in rotation):
        o["rotation"] = vec(rotation)
    if scale is not None:
        o["scale"] = num(scale) if isinstance(scale, (int, float)) else vec(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def mesh_filter(mesh):
    return {"type": "MeshFilter", "fields": {"mesh": mesh.text() if isinstance(mesh, Mesh) else mesh}}


def mesh_renderer(material, static=True, shadows=None):
    f = {"material": material, "static": static}
    if shadows is not None:
        f["castShadows"] = shadows
    return {"type": "MeshRenderer", "fields": f}


def nav_source(area="walkable", include_children=True):
    f = {"area": area}
    if not include_children:
        f["includeChildren"] = False
    return {"type": "NavMeshSource", "fields": f}


def box_collider(size, center=(0, 0, 0), trigger=False):
    f = {"size": vec(size)}
    if any(abs(a) > 1e-9 for a in center):
        f["center"] = vec(center)
    if trigger:
        f["isTrigger"] = True
    return {"type": "BoxCollider", "fields": f}


def mesh_collider():
    return {"type": "MeshCollider"}


def light(kind, color, intensity, range_=None, spot=None, enabled=True):
    f = {"type": kind, "color": color, "intensity": num(intensity)}
    if range_ is not None:
        f["range"] = num(range_)
    if spot is not None:
        f["spotAngle"] = num(spot)
    c = {"type": "Light", "fields": f}
    if not enabled:
        c["enabled"] = False
    return c


def comps(*items):
    """A component list without the entries left out (None)."""
    return [c for c in items if c is not None]


def solid(name, mesh, material, position=None, rotation=None, nav=None, collide=True,
          static=True, layer=None, tag=None, children=None, comment=None):
    """A piece of level geometry: mesh, material, a mesh collider, and a
    navigation source when `nav` names an area."""
    return obj(
        name, position, rotation,
        components=comps(
            mesh_filter(mesh), mesh_renderer(material, static),
            mesh_collider() if collide else None,
            nav_source(nav) if nav else None),
        layer=layer, tag=tag, children=children, comment=comment)


def visual(name, mesh, material, position=None, rotation=None, static=True, layer=None):
    """A mesh without a collider (trims, small decoration)."""
    return obj(name, position, rotation,
               components=[mesh_filter(mesh), mesh_renderer(material, static)], layer=layer)


def group(name, children, components=None, position=None, rotation=None, comment=None):
    return obj(name, position, rotation, components=components, children=children, comment=comment)


# ---------------------------------------------------------------------------
# Rectangles on the ground plane (x, z)


class Rect:
    __slots__ = ("x0", "z0", "x1", "z1")

    def __init__(self, x0, z0, x1, z1):
        self.x0, self.z0 = min(x0, x1), min(z0, z1)
        self.x1, self.z1 = max(x0, x1), max(z0, z1)

    @property
    def cx(self):
        return (self.x0 + self.x1) / 2

    @property
    def cz(self):
        return (self.z0 + self.z1) / 2

    @property
    def w(self):
        return self.x1 - self.x0

    @property
    def d(self):
        return self.z1 - self.z0

    def inset(self, m):
        return Rect(self.x0 + m, self.z0 + m, self.x1 - m, self.z1 - m)

    def contains(self, x, z):
        return self.x0 <= x <= self.x1 and self.z0 <= z <= self.z1

    def __repr__(self):
        return "Rect(%g, %g, %g, %g)" % (self.x0, self.z0, self.x1, self.z1)


def paint(base, layers):
    """Cuts `base` into non-overlapping rectangles, each with the label of the
    last layer covering it (layers: [(label, Rect)], later wins; the base's
    own label is layers' None). Returns {label: [Rect]} with cells merged
    into few rectangles (rows, then equal rows stacked)."""
    xs = {base.x0, base.x1}
    zs = {base.z0, base.z1}
    for _, r in layers:
        for x in (r.x0, r.x1):
            if base.x0 < x < base.x1:
                xs.add(x)
        for z in (r.z0, r.z1):
            if base.z0 < z < base.z1:
                zs.add(z)
    xs, zs = sorted(xs), sorted(zs)

    def label_at(x, z):
        lab = None
        for l, r in layers:
            if r.x0 <= x <= r.x1 and r.z0 <= z <= r.z1:
                lab = l
        return lab

    rows = []  # per z band: list of (x0, x1, label)
    for j in range(len(zs) - 1):
        zc = (zs[j] + zs[j + 1]) / 2
        runs = []
        for i in range(len(xs) - 1):
            lab = label_at((xs[i] + xs[i + 1]) / 2, zc)
            if runs and runs[-1][2] == lab and abs(runs[-1][1] - xs[i]) < 1e-9:
                runs[-1] = (runs[-1][0], xs[i + 1], lab)
            else:
                runs.append((xs[i], xs[i + 1], lab))
        rows.append((zs[j], zs[j + 1], runs))
    # Stack equal runs of neighbouring bands (bands are contiguous, so a run
    # that stops ends where the band that lacks it begins).
    out = {}
    active = {}  # (x0, x1, label) -> z where it began
    for z0, _z1, runs in rows:
        cur = set(runs)
        for key in [k for k in active if k not in cur]:
            out.setdefault(key[2], []).append(Rect(key[0], active.pop(key), key[1], z0))
        for key in runs:
            active.setdefault(key, z0)
    for key, z0 in active.items():
        out.setdefault(key[2], []).append(Rect(key[0], z0, key[1], zs[-1]))
    for rects in out.values():
        rects.sort(key=lambda r: (r.z0, r.x0))
    return out


# ---------------------------------------------------------------------------
# Level geometry split by 8 m cells


# The renderer merges static geometry per material in cells this wide; the
# level writes it as its RenderSettings.batchCell and cuts its geometry at
# the same lines, so that no merged batch spans more than one cell.
CELL = 16.0


def _cuts(a0, a1):
    """a0..a1 cut at the multiples of CELL inside it."""
    import math
    out, cur = [], a0
    k = math.floor(a0 / CELL) + 1
    while k * CELL < a1 - 1e-6:
        if k * CELL > cur + 1e-6:
            out.append((cur, k * CELL))
            cur = k * CELL
        k += 1
    out.append((cur, a1))
    return out


class Cells:
    """Level geometry by category (one material each), cut at the 8 m cells
    of the renderer's static batches so that every merged batch stays one
    cell big: culling and the per-object choice of lights keep working.
    Each (category, cell) becomes one static object."""

    def __init__(self):
        self.cats = {}   # name -> dict(material, tess, collide)
        self.parts = {}  # (name, ix, iz) -> Mesh

    def category(self, name, material, tess=1.0, collide=True):
        self.cats[name] = dict(material=material, tess=tess, collide=collide)
        return CellMesh(self, name)

    def _mesh(self, cat, x, z, facing=None):
        import math
        key = (cat, facing or "", math.floor(x / CELL), math.floor(z / CELL))
        m = self.parts.get(key)
        if m is None:
            m = self.parts[key] = Mesh(self.cats[cat]["tess"])
        return m

    def box_between(self, cat, lo, hi, color=None):
        x0, x1 = sorted((lo[0], hi[0]))
        y0, y1 = sorted((lo[1], hi[1]))
        z0, z1 = sorted((lo[2], hi[2]))
        for a0, a1 in _cuts(x0, x1):
            for b0, b1 in _cuts(z0, z1):
                m = self._mesh(cat, (a0 + a1) / 2, (b0 + b1) / 2)
                m.box_between((a0, y0, b0), (a1, y1, b1), color or "#ffffff")

    def plane(self, cat, x0, z0, x1, z1, y, color=None):
        for a0, a1 in _cuts(min(x0, x1), max(x0, x1)):
            for b0, b1 in _cuts(min(z0, z1), max(z0, z1)):
                m = self._mesh(cat, (a0 + a1) / 2, (b0 + b1) / 2)
                m.plane(a1 - a0, b1 - b0, ((a0 + a1) / 2, y, (b0 + b1) / 2), color or "#ffffff")

    def face(self, cat, facing, line, a0, a1, y0, y1, color=None):
        """A one-sided vertical rectangle on the plane `line` of the wall's
        axis (x = line for facing +x/-x, z = line for +z/-z), spanning a0..a1
        along the wall and y0..y1, seen from the `facing` side. It is a plane
        in an object turned so that its up axis is the face's normal (the
        hidden back and the top of a wall cost nothing)."""
        if a1 - a0 < 1e-4 or y1 - y0 < 1e-4:
            return
        for b0, b1 in _cuts(min(a0, a1), max(a0, a1)):
            ac, yc, w, h = (b0 + b1) / 2, (y0 + y1) / 2, b1 - b0, y1 - y0
            if facing in ("+z", "-z"):
                m = self._mesh(cat, ac, line, facing)
                if facing == "-z":
                    m.plane(w, h, (ac, -line, yc), color or "#ffffff")
                else:
                    m.plane(w, h, (ac, line, -yc), color or "#ffffff")
            else:
                m = self._mesh(cat, line, ac, facing)
                if facing == "+x":
                    m.plane(h, w, (-yc, line, ac), color or "#ffffff")
                else:
                    m.plane(h, w, (yc, -line, ac), color or "#ffffff")

    FACING = {"": None, "-z": (-90, 0, 0), "+z": (90, 0, 0), "+x": (0, 0, -90), "-x": (0, 0, 90),
              "-y": (180, 0, 0)}

    def ceiling_face(self, cat, x0, z0, x1, z1, y, color=None):
        """A horizontal rectangle seen from below (the underside of a lintel)."""
        for a0, a1 in _cuts(min(x0, x1), max(x0, x1)):
            for b0, b1 in _cuts(min(z0, z1), max(z0, z1)):
                m = self._mesh(cat, (a0 + a1) / 2, (b0 + b1) / 2, "-y")
                m.plane(a1 - a0, b1 - b0, ((a0 + a1) / 2, -y, -(b0 + b1) / 2), color or "#ffffff")

    def objects(self, cat, prefix=None):
        info = self.cats[cat]
        out = []
        for (c, facing, ix, iz), m in sorted(self.parts.items()):
            if c != cat or m.empty():
                continue
            name = "%s_%d_%d" % (prefix or cat, ix, iz) + ("" if not facing else "_" + facing.replace("+", "p").replace("-", "n"))
            out.append(obj(name, rotation=self.FACING[facing], components=comps(
                mesh_filter(m), mesh_renderer(info["material"], True),
                mesh_collider() if info["collide"] else None)))
        return out


class CellMesh:
    """The Mesh interface (box, box_between, plane) over one category of Cells."""

    def __init__(self, cells, cat):
        self.cells, self.cat = cells, cat
        self._color = None

    def color(self, c):
        self._color = c
        return self

    def box_between(self, lo, hi, color=None):
        self.cells.box_between(self.cat, lo, hi, color or self._color)
        return self

    def box(self, size, center, color=None):
        lo = [c - s / 2 for c, s in zip(center, size)]
        hi = [c + s / 2 for c, s in zip(center, size)]
        return self.box_between(lo, hi, color)

    def plane(self, sx, sz, center, color=None):
        cx, y, cz = center
        self.cells.plane(self.cat, cx - sx / 2, cz - sz / 2, cx + sx / 2, cz + sz / 2, y, color or self._color)
        return self

    def face(self, facing, line, a0, a1, y0, y1, color=None):
        self.cells.face(self.cat, facing, line, a0, a1, y0, y1, color or self._color)
        return self

    def ceiling_face(self, x0, z0, x1, z1, y, color=None):
        self.cells.ceiling_face(self.cat, x0, z0, x1, z1, y, color or self._color)
        return self


# ---------------------------------------------------------------------------
# Fewer materials: every material is a draw call per 8 m cell, so looks that
# differ only by colour share one material and carry their tint in the
# vertex colours. The generator names the look; the written scene uses the
# shared material with the colour folded in.

MERGED = {
    # look: (material drawn, tint = look's colour / material's colour)
    "wood_dark": ("wood", (0x7a / 0xc8, 0x60 / 0xa8, 0x50 / 0x88)),
    "sheet": ("plaster", (1.0, 1.0, 1.0)),
    "tiles_wall": ("tiles", (0x9c / 255, 0xc4 / 255, 0xa8 / 255)),
    "car_paint": ("metal", (0.51, 0.585, 0.625)),
    "asphalt": ("concrete", (0x58 / 255, 0x5a / 255, 0x5e / 255)),
}


def _tint(hexcolor, t):
    c = [int(hexcolor[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % max(0, min(255, round(v * k))) for v, k in zip(c, t))


def tint_mesh(text, t):
    """The description with every colour multiplied by `t` (white included,
    for the shapes before the first colour command)."""
    cmds = text.split("; ")
    out = [cmds[0], "color " + _tint("#ffffff", t)] if cmds[0].startswith("tessellate") else ["color " + _tint("#ffffff", t), cmds[0]]
    for c in cmds[1:]:
        out.append("color " + _tint(c[6:], t) if c.startswith("color #") else c)
    return "; ".join(out)


def merge_materials(objects):
    """Rewrites the objects in place: MERGED looks become their material."""
    for o in objects:
        comps_ = o.get("components", [])
        mf = next((c for c in comps_ if c["type"] == "MeshFilter"), None)
        for c in comps_:
            if c["type"] == "MeshRenderer" and c["fields"]["material"] in MERGED:
                material, t = MERGED[c["fields"]["material"]]
                c["fields"]["material"] = material
                if mf is not None:
                    mf["fields"]["mesh"] = tint_mesh(mf["fields"]["mesh"], t)
        merge_materials(o.get("children", []))
    return objects
