"""Doors, gates and glass: everything of the Ward that moves or breaks.

Three kinds:
- Clown doors: top-level objects (the clown sets "open" on the animator of
  the root of the "door" volume it walks into). Hinge at the object's
  origin, the animated leaf in the child "leaf" (door_open swings it to
  -100 degrees of yaw, toward the object's +z side), a trigger child "door".
  Closed, the leaf is solid: the player cannot pass until the clown has.
- Obstacle doors and gates, turned by the level's code: the collider is on
  the named object itself (the player's look-ahead ray names what it hits),
  the mesh in children.
- Glass: a pane object with its own collider, destroyed when broken.

None of them is a navigation source: a closed door never cuts the mesh.
"""

from ward_mesh import Mesh, box_collider, comps, mesh_filter, mesh_renderer, obj

LEAF_T = 0.045


def leaf_mesh(width, height, window=False, colour="#ffffff"):
    """A door leaf from the hinge along +x, standing on y = 0, centred on z = 0."""
    m = Mesh(0)
    w, h = width - 0.02, height - 0.015
    if window:
        # Solid below and above a wired-glass window, stiles beside it.
        m.box((w, 1.2, LEAF_T), (0.01 + w / 2, 0.6, 0), colour)
        m.box((w, h - 1.9, LEAF_T), (0.01 + w / 2, 1.9 + (h - 1.9) / 2, 0), colour)
        m.box((0.2, 0.7, LEAF_T), (0.01 + 0.1, 1.55, 0), colour)
        m.box((0.2, 0.7, LEAF_T), (0.01 + w - 0.1, 1.55, 0), colour)
    else:
        m.box((w, h, LEAF_T), (0.01 + w / 2, h / 2, 0), colour)
        # Raised panels, standing proud of both faces in one box each.
        for y in (0.5, 1.45):
            m.box((w - 0.3, 0.7, LEAF_T + 0.016), (0.01 + w / 2, y + 0.35, 0), "#8a7a6a")
    # Kick plate and the handle through the leaf, both faces at once.
    m.box((w - 0.1, 0.2, LEAF_T + 0.012), (0.01 + w / 2, 0.12, 0), "#a0a4a8")
    m.box((0.13, 0.025, LEAF_T + 0.1), (w - 0.12, 1.02, 0), "#303030")
    return m


def window_pane_mesh(width, height):
    m = Mesh(0)
    w = width - 0.02
    m.box((w - 0.4, 0.7, 0.012), (0.01 + w / 2, 1.55, 0))
    return m


def clown_door(name, hinge, yaw, width=1.1, height=2.15, window=True, material="wood_dark",
               comment=None):
    """A door the clown opens by walking into its "door" volume. `hinge` is the
    hinge on the floor; the closed leaf runs along the object's +x; it opens
    toward the object's +z."""
    leaf_children = [obj("Panel", components=[mesh_filter(leaf_mesh(width, height, window)),
                                              mesh_renderer(material, False)])]
    if window:
        leaf_children.append(obj("Window", components=[mesh_filter(window_pane_mesh(width, height)),
                                                       mesh_renderer("glass", False)]))
    leaf = obj("leaf", components=comps(box_collider((width - 0.02, height - 0.02, LEAF_T),
                                                     (width / 2, height / 2, 0))),
               children=leaf_children)
    trigger = obj("door", (width / 2, 0, 0), layer="Triggers",
                  components=comps(box_collider((width + 0.4, 2.0, 2.6), (0, 1.0, 0), trigger=True)),
                  comment="Opened by the clown walking in: sets \"open\" on the animator of this object's root.")
    return obj(name, hinge, (0, yaw, 0), comment=comment or "A door the clown opens (anim/door.animator.json).",
               components=[{"type": "Animator", "fields": {"controller": "anim/door.animator.json"}}],
               children=[leaf, trigger])


def obstacle_door(name, hinge, yaw, width=1.2, height=2.2, first=None, material="wood_dark",
                  window=False, layer="Interactable", comment=None):
    """A door turned by the level's code about its hinge (the object's origin);
    the closed leaf runs along +x. The collider sits on the object itself."""
    children = [first] if first else []
    children.append(obj("Leaf", components=[mesh_filter(leaf_mesh(width, height, window)),
                                            mesh_renderer(material, False)]))
    if window:
        children.append(obj("Window", components=[mesh_filter(window_pane_mesh(width, height)),
                                                  mesh_renderer("glass", False)]))
    return obj(name, hinge, (0, yaw, 0), layer=layer, comment=comment,
               components=comps(box_collider((width - 0.02, height - 0.02, 0.08),
                                             (width / 2, height / 2, 0))),
               children=children)


def upright(world_center, world_size):
    """Collider centre and size in the frame of an object pitched -90 (its
    forward axis world up): local x = world x, local y = world -z, local z =
    world y."""
    cx, cy, cz = world_center
    sx, sy, sz = world_size
    return (cx, -cz, cy), (sx, sz, sy)


def turning_door(name, hinge, width, height, leaf_dir, material="wood_dark", layer="Interactable",
                 comment=None):
    """A door that turns about its own forward axis (pointing world up): the
    object is pitched -90, its child "Leaf" pitched back +90, so the leaf is
    built in world axes from the hinge along `leaf_dir` (+1: +x, -1: -x)."""
    m = leaf_mesh(width, height)
    if leaf_dir < 0:
        # Mirror along x: rebuild from the far end.
        m = Mesh(0)
        m.extend(_mirrored_leaf(width, height))
    c, s = upright((leaf_dir * width / 2, height / 2, 0), (width - 0.02, height - 0.02, 0.08))
    leaf = obj("Leaf", rotation=(90, 0, 0), components=[mesh_filter(m), mesh_renderer(material, False)])
    return obj(name, hinge, (-90, 0, 0), layer=layer, comment=comment,
               components=comps(box_collider(s, c)), children=[leaf])


def _mirrored_leaf(width, height):
    """leaf_mesh() mirrored to run from the hinge along -x."""
    src = leaf_mesh(width, height)
    out = Mesh(0)
    for cmd in src.cmds:
        if cmd.startswith("box "):
            v = [float(a) for a in cmd.split()[1:]]
            out.box(v[0:3], (-v[3], v[4], v[5]))
        elif cmd.startswith("color "):
            out.color(cmd[6:])
    return out


def gate_leaf_mesh(width, height, leaf_dir):
    """An iron gate leaf from the hinge along leaf_dir * x: frame, bars, spear tips."""
    m = Mesh(0)
    d = leaf_dir
    m.color("#3c3430")
    m.box((0.08, height, 0.08), (d * 0.06, height / 2 + 0.05, 0))
    m.box((0.08, height - 0.3, 0.08), (d * (width - 0.06), (height - 0.3) / 2 + 0.05, 0))
    for y in (0.15, 1.2, height - 0.35):
        m.box((width - 0.1, 0.07, 0.06), (d * width / 2, y, 0))
    bars = 11
    for i in range(bars):
        x = 0.1 + (width - 0.2) * (i + 0.5) / bars
        top = height - 0.35 + 0.25 + 0.1 * ((i % 2) == 0)
        m.box((0.03, top - 0.1, 0.03), (d * x, 0.1 + (top - 0.1) / 2, 0))
        m.box((0.06, 0.08, 0.06), (d * x, top + 0.02, 0), "#4a3e36")
        m.color("#3c3430")
    # Diagonal brace look: short plates near the hinge.
    m.box((0.3, 0.3, 0.02), (d * 0.25, 0.3, 0.04), "#4a3e36")
    m.box((0.3, 0.3, 0.02), (d * 0.25, height - 0.6, 0.04), "#4a3e36")
    return m


def gate(name, hinge, width, height, leaf_dir, comment=None):
    """A main gate: hinged on its outer post, turned about its own forward axis
    (pitched -90 so forward points world up)."""
    m = gate_leaf_mesh(width, height, leaf_dir)
    c, s = upright((leaf_dir * width / 2, height / 2 + 0.05, 0), (width - 0.04, height, 0.12))
    leaf = obj("Leaf", rotation=(90, 0, 0), components=[mesh_filter(m), mesh_renderer("rust", False)])
    return obj(name, hinge, (-90, 0, 0), layer="Interactable", comment=comment,
               components=comps(box_collider(s, c)), children=[leaf])


def glass_pane(name, center, size, layer="Interactable", comment=None):
    """A breakable pane: glass mesh and a box collider of its own."""
    m = Mesh(0)
    m.box(size, (0, 0, 0))
    col = tuple(max(a, 0.06) for a in size)
    return obj(name, center, layer=layer, comment=comment,
               components=comps(mesh_filter(m), mesh_renderer("glass", False), box_collider(col)))
