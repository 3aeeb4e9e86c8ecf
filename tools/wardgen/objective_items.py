"""The items the objectives are played with, as low-poly models in the game's
look: each lies on its own body (kinematic where it was put, so a shelf or a
bench never has to hold it up; it falls freely once dropped), with
a box collider the look-ahead ray can find, an Interactable of type pickable
naming its icon, and a first child shown only while it lies (its shadow on
what it rests on)."""

from scene import obj, comp
from ward_mesh import Mesh

# Icons of the carried items, by Interactable.indexO (0 is the empty hand).
ICONS = ["ui/hand", "ui/crowbar", "ui/rock", "ui/key", "ui/fuel_can", "ui/water_bottle", "ui/wheel",
         "ui/baseball_bat", "ui/wire_cutter", "ui/pliers"]
INDEX = {"crowbar": 1, "rock": 2, "key": 3, "fuelCan": 4, "water_bottle": 5, "Wheel_FR": 6,
         "Baseball_bat": 7, "wireCutter": 8, "pliers": 9}


def shadow(size):
    """A faint contact shadow under the item's footprint (x, z)."""
    m = Mesh(0)
    m.box((size[0] * 1.08, 0.003, size[1] * 1.08), (0, 0.0015, 0), "#232326")
    return obj("Shadow", comp("MeshFilter", mesh=m.text()), comp("MeshRenderer", material="sheet", castShadows=False))


def item(name, position, mesh, material, size, center, yaw=0, mass=1.0, footprint=None, extra=None):
    """An item lying at `position` (its bottom), turned by `yaw`."""
    comps = [comp("MeshFilter", mesh=mesh.text()), comp("MeshRenderer", material=material),
             comp("BoxCollider", size=list(size), center=list(center)),
             comp("RigidBody", mass=mass, isKinematic=True, drag=0.1, angularDrag=0.3),
             comp("Interactable", Type="pickable", indexO=INDEX[name])]
    return obj(name, *comps, tag="interactable", layer="Interactable", position=list(position),
               rotation=[0, yaw, 0] if yaw else None,
               children=[shadow(footprint or (size[0] * 0.8, size[2] * 0.8))] + (extra or []))


def crowbar(position, yaw=0):
    m = Mesh(0)
    m.color("#a3261c")
    m.box((0.62, 0.024, 0.024), (0, 0.014, 0))
    m.box((0.08, 0.024, 0.03), (0.33, 0.024, 0.012))           # the bend toward the claw
    m.box((0.05, 0.022, 0.05), (0.37, 0.03, 0.04))
    m.color("#5a5e62")
    m.box((0.03, 0.012, 0.05), (0.405, 0.036, 0.07))          # the split claw
    m.box((0.06, 0.01, 0.03), (-0.34, 0.01, 0))               # the flat chisel end
    return item("crowbar", position, m, "metal", (0.8, 0.06, 0.14), (0.02, 0.03, 0.02), yaw, 2.0,
                footprint=(0.72, 0.05))


def rock(position, yaw=0):
    m = Mesh(0)
    m.color("#726d64")
    m.sphere(0.07, 6, (0, 0.065, 0))
    m.color("#5f5a52")
    m.sphere(0.05, 5, (0.04, 0.05, 0.02))
    m.color("#837e74")
    m.sphere(0.045, 5, (-0.035, 0.06, -0.02))
    return item("rock", position, m, "concrete", (0.18, 0.13, 0.16), (0, 0.065, 0), yaw, 1.2)


def key(position, yaw=0):
    m = Mesh(0)
    m.color("#c99a2e")
    m.cylinder(0.018, 0.006, 8, (-0.035, 0.0, 0), None)        # the bow
    m.box((0.055, 0.006, 0.008), (0.0, 0.003, 0))             # the shaft
    m.box((0.008, 0.006, 0.014), (0.022, 0.003, 0.01))        # the bits
    m.box((0.008, 0.006, 0.01), (0.01, 0.003, 0.008))
    # A cardboard tag on a ring, so it can be told from a coin in the dark.
    m.color("#d8c8a0")
    m.box((0.04, 0.003, 0.025), (-0.075, 0.0015, 0.01))
    # A generous box: a key this small must still meet the look-ahead ray.
    return item("key", position, m, "metal", (0.2, 0.06, 0.16), (-0.02, 0.03, 0), yaw, 0.1,
                footprint=(0.13, 0.035))


def fuel_can(position, yaw=0):
    m = Mesh(0)
    m.color("#b82a1e")
    m.box((0.32, 0.4, 0.16), (0, 0.2, 0))
    m.color("#8e1f16")
    m.box((0.2, 0.04, 0.04), (-0.03, 0.44, 0))                # the handle
    m.box((0.03, 0.05, 0.03), (-0.12, 0.42, 0))
    m.box((0.03, 0.05, 0.03), (0.06, 0.42, 0))
    m.color("#3a3a3a")
    m.box((0.04, 0.08, 0.04), (0.13, 0.43, 0))                # the spout
    m.color("#d43c2e")
    m.box((0.2, 0.26, 0.01), (0, 0.2, 0.082))                 # the pressed panels
    m.box((0.2, 0.26, 0.01), (0, 0.2, -0.082))
    return item("fuelCan", position, m, "metal", (0.34, 0.48, 0.18), (0, 0.24, 0), yaw, 4.0)


def water_bottle(position, yaw=0):
    m = Mesh(0)
    m.color("#7fb2e0")
    m.cylinder(0.036, 0.2, 10, (0, 0, 0))
    m.cylinder(0.02, 0.04, 8, (0, 0.2, 0))
    m.color("#1f5fb0")
    m.cylinder(0.021, 0.018, 8, (0, 0.24, 0))                 # the cap
    m.color("#eef2f6")
    m.cylinder(0.037, 0.06, 10, (0, 0.07, 0))                 # the label
    return item("water_bottle", position, m, "glass", (0.12, 0.26, 0.12), (0, 0.13, 0), yaw, 0.6)


def baseball_bat(position, yaw=0):
    """Lying along x: handle, taper, barrel."""
    m = Mesh(0)
    m.color("#1c1c20")
    m.box((0.2, 0.034, 0.034), (-0.32, 0.02, 0))              # the taped grip
    m.box((0.02, 0.05, 0.05), (-0.43, 0.025, 0))              # the knob
    m.color("#c8955a")
    m.box((0.2, 0.045, 0.045), (-0.12, 0.025, 0))
    m.box((0.16, 0.056, 0.056), (0.06, 0.03, 0))
    m.color("#d4a468")
    m.box((0.26, 0.066, 0.066), (0.26, 0.034, 0))
    return item("Baseball_bat", position, m, "wood", (0.9, 0.08, 0.1), (-0.02, 0.035, 0), yaw, 1.0,
                footprint=(0.86, 0.06))


def wire_cutter(position, yaw=0):
    m = Mesh(0)
    m.color("#e0b020")
    m.box((0.14, 0.02, 0.022), (-0.05, 0.01, 0.02))           # the handles, parted
    m.box((0.14, 0.02, 0.022), (-0.05, 0.01, -0.02))
    m.color("#5a5e62")
    m.box((0.03, 0.024, 0.05), (0.035, 0.012, 0))             # the pivot
    m.box((0.05, 0.018, 0.012), (0.07, 0.009, 0.008))         # the short jaws
    m.box((0.05, 0.018, 0.012), (0.07, 0.009, -0.008))
    return item("wireCutter", position, m, "metal", (0.26, 0.06, 0.12), (0, 0.03, 0), yaw, 0.4)


# The Ward's own props that the objectives carry: they get what an item needs.
def make_item(o, name):
    """Turns a Ward prop (Wheel_FR, pliers) into a carried item. It is not
    tagged: the level controller tags it at the objectives that use it."""
    comps = o.setdefault("components", [])
    comps.append(comp("RigidBody", mass=8.0 if name == "Wheel_FR" else 0.4, isKinematic=True, drag=0.1,
                      angularDrag=0.3))
    comps.append(comp("Interactable", Type="pickable", indexO=INDEX[name]))
    o.setdefault("children", []).insert(0, shadow((0.6, 0.6) if name == "Wheel_FR" else (0.2, 0.05)))
