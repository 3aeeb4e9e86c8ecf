"""What is inside the Ward: furniture per room, hiding places, lamps, the
named props (Wheel_FR, pliers, cellPhone) and the noise props.

Functions return objects; `Furnish.hiding` collects the hiding places (their
object names, under /Ward/Furniture) for the anchors.
"""

import ward_plan as P
import ward_props as F
from ward_mesh import Mesh, box_collider, comps, light, mesh_filter, mesh_renderer, obj

IN = P.T_INT / 2 + 0.01  # from a wall line to a piece standing against it
IN_EXT = P.T_EXT / 2 + 0.01


class Furnish:
    def __init__(self):
        self.items = []
        self.hiding = []  # names of hiding places (children of Furniture)
        self.lamps = []
        self.flicker = []
        self.noise = []

    def add(self, o, hiding=False):
        assert all(o["name"] != i["name"] for i in self.items), "duplicate furniture name " + o["name"]
        self.items.append(o)
        if hiding:
            self.hiding.append(o["name"])
        return o

    def lamp(self, name, x, z, storey, lit, flicker=False, **kw):
        y = P.CEIL0 if storey == 0 else P.CEIL1
        self.lamps.append(F.ceiling_lamp(name, (x, y, z), lit, flicker=flicker, **kw))
        if flicker:
            self.flicker.append(name)


# ---------------------------------------------------------------------------
# Ground floor


def ward(f):
    for i, n in enumerate(("WardS1", "WardS2", "WardS3")):
        r = P.ROOMS0[n]
        zb = P.Z0 + IN_EXT + 1.0
        f.add(F.bed("Bed_%s_a" % n, (r.x0 + 1.25, 0, zb), 0, rumpled=i % 2))
        f.add(F.bed("Bed_%s_b" % n, (r.x0 + 3.55, 0, zb), 0, rumpled=(i + 1) % 2))
        f.add(F.bedside("Bedside_%s" % n, (r.x0 + 2.4, 0, P.Z0 + IN_EXT + 0.22), 0))
        f.add(F.cupboard("Cupboard_%s" % n, (r.x0 + 0.85, 0, P.CZ0 - IN - 0.3), 180), hiding=True)
        f.add(F.chair("Chair_%s" % n, (r.x0 + 2.5, 0, -3.2), 150 + 40 * i, tipped=(i == 1)))
        f.items.append(F.curtain("Curtain_%s" % n, (r.x0 + 2.4, 0, P.Z0 + IN_EXT + 1.1), 90, w=2.0, open_=0.2 + 0.2 * i))
    for i, n in enumerate(("WardN1", "WardN2", "WardN3")):
        r = P.ROOMS0[n]
        zb = P.Z1 - IN_EXT - 1.0
        f.add(F.bed("Bed_%s_a" % n, (r.x0 + 1.25, 0, zb), 180, rumpled=(i + 1) % 2))
        f.add(F.bed("Bed_%s_b" % n, (r.x0 + 3.55, 0, zb), 180, rumpled=i % 2))
        f.add(F.bedside("Bedside_%s" % n, (r.x0 + 2.4, 0, P.Z1 - IN_EXT - 0.22), 180))
        f.add(F.cupboard("Cupboard_%s" % n, (r.x0 + 0.85, 0, P.CZ1 + IN + 0.3), 0), hiding=True)
        f.add(F.chair("Chair_%s" % n, (r.x0 + 2.3, 0, 5.8), -20 + 50 * i))
        f.items.append(F.curtain("Curtain_%s" % n, (r.x0 + 2.4, 0, P.Z1 - IN_EXT - 1.1), 90, w=2.0, open_=0.5 - 0.15 * i))
    # The cupboard behind the corridor window (quest object 6).
    f.add(F.cupboard("Cupboard_Window", (-21.4, 0, P.CZ1 - IN - 0.3), 180), hiding=True)
    f.add(F.bench("Bench_WardCorridor", (-14.5, 0, P.CZ1 - IN - 0.25), 180, w=1.6))
    f.add(trolley("Trolley_WardCorridor", (-11.2, 0, 0.55), 84))
    f.items.append(F.papers("Papers_WardCorridor", (-17.5, 0, 1.6), 1, 7, 1.4))
    f.items.append(F.papers("Papers_WardS2", (-15.0, 0, -2.4), 2, 4, 0.8))
    f.items.append(F.notice_board("Notices_WardCorridor", (-13.0, 0, P.CZ0 + IN), 0))
    f.lamp("Lamp_WardCorridor_W", -19.0, P.CORRIDOR_Z, 0, True, flicker=True, colour="#d8e4ff",
           intensity=1.0, range_=7, yaw=90)
    f.lamp("Lamp_WardCorridor_E", -11.0, P.CORRIDOR_Z, 0, False, yaw=90)
    for n in ("WardS2", "WardN3"):
        r = P.ROOMS0[n]
        f.lamp("Lamp_" + n, r.cx, r.cz, 0, False)


def trolley(name, position, yaw):
    """A medicine trolley."""
    m = Mesh(0)
    m.box((0.5, 0.02, 0.8), (0, 0.85, 0), "#c8ccc8")
    m.box((0.5, 0.02, 0.8), (0, 0.3, 0), "#c8ccc8")
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.box((0.025, 0.84, 0.025), (sx * 0.23, 0.43, sz * 0.38), "#8a8e90")
    m.box((0.3, 0.12, 0.2), (0.05, 0.92, 0.15), "#e0dcc8")
    m.box((0.1, 0.15, 0.1), (-0.1, 0.935, -0.2), "#a0a8a0")
    return F._piece(name, position, yaw, [(m, "metal")], (0.5, 0.95, 0.8), (0, 0.47, 0))


def hall(f):
    f.add(F.reception_desk("Reception", (2.3, 0, -2.6), -90, w=3.2))
    f.add(F.office_chair("Chair_Reception", (3.2, 0, -2.4), -80))
    f.add(F.filing_cabinet("Filing_Reception", (3.55, 0, -4.8), -90))
    f.add(F.shelf("Shelf_Reception", (3.6, 0, -0.9), -90, w=1.2, d=0.4, h=1.8,
                  cargo=[(-0.3, 1, (0.3, 0.25, 0.3), "#b09070"), (0.25, 2, (0.4, 0.2, 0.3), "#a08060")]))
    f.add(F.bench("Bench_Hall_1", (1.6, 0, P.Z0 + IN_EXT + 0.25), 0))
    f.add(F.bench("Bench_Hall_2", (-5.0, 0, P.Z0 + IN_EXT + 0.25), 0, w=1.4))
    f.add(plant("Plant_Hall", (-0.3, 0, -7.3)))
    f.add(plant("Plant_Hall2", (-3.7, 0, -7.3)))
    f.add(F.wheelchair("Wheelchair_Hall", (-4.6, 0, -4.2), 130))
    f.items.append(F.papers("Papers_Hall", (-1.2, 0, -3.2), 3, 8, 1.8))
    f.items.append(F.notice_board("Notices_Hall", (P.ROOMS0["Hall"].x1 - IN, 0, -5.8), -90, w=1.6))
    f.lamp("Lamp_Hall", 0.5, -3.0, 0, True, colour="#ffd8a0", intensity=1.3, range_=9)
    f.lamp("Lamp_Hall_N", -2.0, P.CORRIDOR_Z, 0, False, yaw=90)
    # Waiting room.
    for i in range(3):
        f.add(F.bench("Bench_Waiting_%d" % i, (-3.0, 0, 4.6 + i * 1.5), 180 if i == 0 else 0, w=2.4))
    f.add(F.table("Table_Waiting", (1.8, 0, 6.5), 0, w=1.0, d=0.6, h=0.45))
    f.add(vending("Vending_Waiting", (-7.55, 0, 8.4), 90))
    f.add(F.cupboard("Cupboard_Waiting", (3.5, 0, 9.3), -90, hiding=False, w=1.2))
    f.lamp("Lamp_Waiting", -2.0, 6.3, 0, False)


def plant(name, position):
    m = Mesh(0)
    m.cylinder(0.22, 0.4, 8, (0, 0, 0), "#8a5a40")
    for i, (x, z, h) in enumerate(((0.05, 0.02, 0.9), (-0.08, 0.05, 0.7), (0.02, -0.08, 1.1))):
        m.box((0.03, h, 0.03), (x, 0.4 + h / 2, z), "#4a4030")
        m.box((0.25, 0.02, 0.1), (x + 0.05, 0.4 + h * 0.8, z), "#5a5838")
    return F._piece(name, position, 0, [(m, "wood")], (0.45, 1.3, 0.45), (0, 0.65, 0))


def vending(name, position, yaw):
    body, panel = Mesh(0), Mesh(0)
    body.box((0.9, 1.85, 0.8), (0, 0.925, 0), "#7a2a2a")
    body.box((0.6, 0.12, 0.02), (0.05, 0.25, 0.405), "#202020")
    panel.box((0.55, 1.0, 0.02), (-0.1, 1.2, 0.405), "#a0b8c0")
    return F._piece(name, position, yaw, [(body, "metal"), (panel, "glass")], (0.9, 1.85, 0.8), (0, 0.925, 0))


def east(f):
    # East corridor.
    f.add(gurney("Gurney_EastCorridor", (15.5, 0, 0.55), 90))
    f.lamp("Lamp_EastCorridor", 12.0, P.CORRIDOR_Z, 0, True, colour="#fff0d0", intensity=0.9, range_=8, yaw=90)
    f.lamp("Lamp_EastCorridor_E", 21.0, P.CORRIDOR_Z, 0, False, yaw=90)
    # Back corridor by the back door.
    f.add(F.shelf("Shelf_BackCorridor", (P.ROOMS0["BackCorridor"].x0 + IN + 0.25, 0, 5.0), 90, w=1.6, d=0.45,
                  h=1.8, cargo=[(-0.4, 0, (0.5, 0.35, 0.4), "#9a8060"), (0.3, 2, (0.4, 0.3, 0.35), "#a88a68")]))
    f.add(bucket("Bucket_BackCorridor", (7.5, 0, 3.4)))
    f.lamp("Lamp_BackCorridor", 6.0, 7.0, 0, False)
    # Lab.
    lab = P.ROOMS0["Lab"]
    f.add(F.lab_bench("LabBench_N1", (11.2, 0, P.Z1 - IN_EXT - 0.35), 180, w=3.6, sink=True))
    f.add(F.lab_bench("LabBench_N2", (16.4, 0, P.Z1 - IN_EXT - 0.35), 180, w=3.6))
    f.add(F.lab_bench("LabBench_Island", (14.0, 0, 6.0), 0, w=3.0))
    f.add(F.lab_bench("LabBench_Island2", (14.0, 0, 5.3), 180, w=3.0))
    f.items.append(F.jars("Jars_Lab_N", (16.6, 0.9, P.Z1 - IN_EXT - 0.45), 0, 6, 1))
    f.items.append(F.jars("Jars_Lab_I", (13.2, 0.9, 5.65), 0, 4, 2))
    f.add(F.shelf("Shelf_Lab_E", (lab.x1 - IN - 0.25, 0, 5.0), -90, w=2.2, d=0.45,
                  cargo=[(-0.6, 1, (0.3, 0.25, 0.3), "#c0c8b8"), (0.5, 2, (0.6, 0.2, 0.3), "#b8a080"),
                         (0.0, 3, (0.4, 0.3, 0.35), "#a09080")]))
    f.add(F.cupboard("Cupboard_Lab", (lab.x0 + IN + 0.3, 0, 4.1), 90, material="metal"), hiding=True)
    f.add(F.filing_cabinet("Filing_Lab", (lab.x0 + IN + 0.32, 0, 9.2), 90, 3))
    f.lamp("Lamp_Lab", 14.0, 6.3, 0, True, flicker=True, colour="#d0e8ff", intensity=1.0, range_=8)
    # East stairwell.
    f.add(crates("Crates_EastStairs", (20.8, 0, 9.0)))
    f.lamp("Lamp_EastStairs", 21.0, 9.2, 1, True, colour="#ffe0b0", intensity=0.8, range_=7)
    # Cafeteria.
    caf = P.ROOMS0["Cafeteria"]
    for row, z in enumerate((-2.3, -5.7)):
        for col, x in enumerate((6.9, 10.5, 14.1)):
            k = row * 3 + col
            f.add(F.table("Table_Cafeteria_%d" % k, (x, 0, z), 0))
            seats = ((-0.4, 0.62, 180), (0.4, 0.62, 180), (-0.4, -0.62, 0), (0.4, -0.62, 0))
            for j, (dx, dz, yaw) in enumerate(seats):
                if j == (k * 3) % 4:
                    continue  # a chair gone from every table
                tipped = (k, j) in ((1, 3), (5, 0))
                skew = ((k * 4 + j) * 37) % 30 - 15
                f.add(F.chair("Chair_Cafeteria_%d_%d" % (k, j), (x + dx, 0, z + dz + (0.15 if tipped else 0)),
                              yaw + skew, tipped=tipped))
    f.add(F.counter("ServingCounter", (caf.x1 - IN - 0.4, 0, -5.0), -90, w=3.4))
    f.add(F.cupboard("Cupboard_Cafeteria", (caf.x0 + IN + 0.3, 0, -6.3), 90, w=1.2), hiding=True)
    f.add(F.shelf("Shelf_Cafeteria", (caf.x0 + IN + 0.25, 0, -3.0), 90, w=1.6, d=0.45, h=1.6, boards=3,
                  cargo=[(-0.3, 1, (0.4, 0.2, 0.3), "#c8c0a8"), (0.4, 2, (0.3, 0.3, 0.3), "#b0a080")]))
    for i, (x, z) in enumerate(((caf.x1 - 0.55, -6.2), (caf.x1 - 0.5, -4.3), (10.3, -2.2))):
        y = 0.95 if i < 2 else 0.75
        f.noise.append(F.tray_stack("Trays_%d" % i, (x, y, z), 10 * i, count=7 - i))
    for i, (x, z, c) in enumerate(((caf.x1 - 0.45, -5.2, "#6a8a70"), (caf.x1 - 0.5, -5.35, "#8a7a50"),
                                   (7.1, -5.6, "#6a8a70"), (14.3, -2.1, "#507060"))):
        y = 0.95 if i < 2 else 0.75
        f.noise.append(F.bottle("Bottle_%d" % i, (x, y, z), c))
    f.lamp("Lamp_Cafeteria", 10.5, -4.0, 0, True, colour="#ffd8a8", intensity=0.9, range_=9, yaw=90)
    f.lamp("Lamp_Cafeteria_W", 6.5, -4.0, 0, False, yaw=90)
    # Kitchen.
    k = P.ROOMS0["Kitchen"]
    f.add(F.counter("KitchenCounter_S", (20.5, 0, P.Z0 + IN_EXT + 0.35), 0, w=5.6, material="metal",
                    top_color="#b0b4b4"))
    f.add(stove("Stove", (k.x1 - IN_EXT - 0.45, 0, -3.5), -90))
    f.add(fridge("Fridge", (k.x1 - IN_EXT - 0.4, 0, -1.0), -90))
    f.add(F.cupboard("Cupboard_Kitchen", (18.2, 0, -0.075 - 0.31), 180, material="metal", w=1.1), hiding=True)
    f.lamp("Lamp_Kitchen", 20.5, -4.0, 0, False)


def gurney(name, position, yaw):
    frame, sheet = Mesh(0), Mesh(0)
    for sx in (-1, 1):
        for sz in (-1, 1):
            frame.box((0.03, 0.75, 0.03), (sx * 0.3, 0.375, sz * 0.9), "#8a8e90")
            frame.cylinder(0.05, 0.04, 6, (sx * 0.3, 0, sz * 0.9), "#202020")
    frame.box((0.64, 0.04, 1.9), (0, 0.75, 0), "#8a8e90")
    sheet.box((0.62, 0.08, 1.85), (0, 0.81, 0), "#d8d4c8")
    sheet.box((0.6, 0.06, 0.8), (0.02, 0.87, 0.4), "#b8b0a0")
    return F._piece(name, position, yaw, [(frame, "metal"), (sheet, "sheet")], (0.66, 0.9, 1.95), (0, 0.45, 0))


def bucket(name, position):
    m = Mesh(0)
    m.cylinder(0.17, 0.32, 8, (0, 0, 0), "#4a6a8a")
    m.box((0.02, 1.3, 0.02), (0.05, 0.65, 0.02), "#8a7a60")
    return F._piece(name, position, 0, [(m, "metal")], (0.35, 0.35, 0.35), (0, 0.17, 0))


def crates(name, position):
    m = Mesh(0)
    m.box((0.6, 0.5, 0.6), (0, 0.25, 0), "#9a8060")
    m.box((0.5, 0.4, 0.5), (0.05, 0.7, 0.02), "#a88c68")
    m.box((0.5, 0.45, 0.5), (0.05, 0.225, -0.7), "#8a7050")
    return F._piece(name, position, 0, [(m, "wood")], (0.6, 0.9, 1.3), (0, 0.45, -0.35))


def stove(name, position, yaw):
    m = Mesh(0)
    m.box((1.0, 0.9, 0.7), (0, 0.45, 0), "#a0a4a4")
    m.box((1.0, 0.04, 0.7), (0, 0.92, 0), "#303434")
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.cylinder(0.1, 0.02, 8, (sx * 0.25, 0.94, sz * 0.17), "#202020")
    m.box((0.8, 0.5, 0.02), (0, 0.45, 0.355), "#505454")
    return F._piece(name, position, yaw, [(m, "metal")], (1.0, 0.95, 0.7), (0, 0.47, 0))


def fridge(name, position, yaw):
    m = Mesh(0)
    m.box((0.75, 1.9, 0.7), (0, 0.95, 0), "#d0d0c8")
    m.box((0.7, 0.01, 0.01), (0, 1.3, 0.355), "#606060")
    m.box((0.03, 0.4, 0.04), (0.3, 1.55, 0.37), "#606060")
    return F._piece(name, position, yaw, [(m, "metal")], (0.75, 1.9, 0.7), (0, 0.95, 0))


# ---------------------------------------------------------------------------
# Upper floor

WHEEL_FR_POS = (-21.9, P.UPPER, -6.3)
PLIERS_SHELF = (-23.45, -4.2)  # the shelf along the store room's west wall (x, z)


def upper(f):
    u = P.UPPER
    st = P.ROOMS1["StoreRoom"]
    cargo = [(-0.5, 0, (0.5, 0.4, 0.4), "#a08a68"), (0.3, 1, (0.6, 0.3, 0.4), "#8a7050"),
             (-0.4, 2, (0.4, 0.3, 0.35), "#b09878"), (0.5, 3, (0.5, 0.25, 0.35), "#9a8060")]
    f.add(F.shelf("Shelf_Store_W1", (st.x0 + IN_EXT + 0.25, u, -6.3), 90, w=1.8, d=0.45, cargo=cargo))
    f.add(F.shelf("Shelf_Store_W2", (st.x0 + IN_EXT + 0.25, u, PLIERS_SHELF[1]), 90, w=1.8, d=0.45,
                  cargo=[(-0.6, 0, (0.4, 0.3, 0.35), "#9a8060"), (0.5, 1, (0.5, 0.35, 0.35), "#a08a68")]))
    f.add(F.shelf("Shelf_Store_S", (-19.0, u, P.Z0 + IN_EXT + 0.25), 0, w=2.4, d=0.45, cargo=cargo))
    f.add(F.cupboard("Cupboard_Store", (st.x1 - IN - 0.3, u, -5.2), -90, material="metal"), hiding=True)
    f.add(crates("Crates_Store", (-17.4, u, -1.2)))
    f.lamp("Lamp_StoreRoom", st.cx, st.cz, 1, False)
    # Offices.
    for name, r, yaw_desk in (("OfficeA", P.ROOMS1["OfficeA"], 0), ("OfficeB", P.ROOMS1["OfficeB"], 0),
                              ("OfficeD", P.ROOMS1["OfficeD"], 180)):
        zd = r.cz - 0.8 if yaw_desk == 0 else r.cz + 0.8
        f.add(F.desk("Desk_" + name, (r.cx - 0.5, u, zd), yaw_desk))
        f.add(F.office_chair("Chair_" + name, (r.cx - 0.6, u, zd + (-0.7 if yaw_desk == 0 else 0.7)),
                             yaw_desk + 10))
        f.add(F.filing_cabinet("Filing_%s_1" % name, (r.x1 - IN - 0.24, u, r.cz - 1.8), -90))
        f.add(F.filing_cabinet("Filing_%s_2" % name, (r.x1 - IN - 0.24, u, r.cz - 1.2), -90, 3))
        f.add(F.shelf("Books_" + name, (r.x0 + IN + 0.2, u, r.cz), 90, w=1.6, d=0.35,
                      cargo=[(-0.35 + 0.2 * (b % 2), b, (0.75 - 0.15 * (b % 3), 0.27, 0.25),
                              "#6a4a38" if b % 2 else "#4a5a6a") for b in range(4)]))
        f.lamp("Lamp_" + name, r.cx, r.cz, 1, False)
    oc = P.ROOMS1["OfficeC"]
    f.add(F.desk("Desk_OfficeC", (oc.cx, u, oc.cz + 1.0), 180))
    f.add(F.office_chair("Chair_OfficeC", (oc.cx + 0.1, u, oc.cz + 1.7), 200))
    f.add(F.cupboard("Cupboard_OfficeC", (oc.x1 - IN - 0.3, u, 7.2), -90), hiding=True)
    f.add(F.filing_cabinet("Filing_OfficeC", (oc.x0 + IN_EXT + 0.32, u, 8.8), 90))
    f.lamp("Lamp_OfficeC", oc.cx, oc.cz, 1, False)
    ex = P.ROOMS1["Examination"]
    f.add(F.bed("Bed_Examination", (ex.cx + 1.5, u, 7.5), 180))
    f.add(F.lab_bench("Bench_Examination", (ex.x0 + IN + 0.35, u, 6.5), 90, w=2.4, sink=True))
    f.add(screen("Screen_Examination", (ex.cx - 0.3, u, 7.6), 90))
    f.lamp("Lamp_Examination", ex.cx, ex.cz, 1, False)
    rec = P.ROOMS1["Records"]
    for i in range(3):
        f.add(F.shelf("Shelf_Records_%d" % i, (rec.x0 + 1.6 + i * 2.4, u, -4.6), 0, w=1.8, d=0.45,
                      cargo=[(0.3 * ((b + i) % 3) - 0.3, b, (1.0 - 0.2 * ((b + i) % 2), 0.3, 0.3), "#c8b890")
                             for b in range(4)]))
    f.add(F.filing_cabinet("Filing_Records", (rec.x1 - IN - 0.24, u, -1.0), -90))
    sr = P.ROOMS1["StaffRoom"]
    f.add(F.locker_bank("Lockers_Staff", (sr.x1 - IN - 0.28, u, -5.0), -90, doors=3, hiding=True), hiding=True)
    f.add(F.locker_bank("Lockers_Staff2", (sr.x1 - IN - 0.28, u, -2.8), -90, doors=2))
    f.add(F.table("Table_Staff", (sr.cx - 0.8, u, -4.2), 0, w=1.4))
    for j, (dx, dz, yaw) in enumerate(((-0.3, 0.6, 180), (0.3, -0.6, 0), (0.9, 0.6, 200))):
        f.add(F.chair("Chair_Staff_%d" % j, (sr.cx - 0.8 + dx, u, -4.2 + dz), yaw))
    f.add(F.bench("Bench_Staff", (sr.x0 + IN + 0.25, u, -4.5), 90, w=1.6))
    f.lamp("Lamp_StaffRoom", sr.cx, sr.cz, 1, False)
    wr = P.ROOMS1["Washroom"]
    f.add(stalls("Stalls", (wr.cx + 0.4, u, -5.2)))
    f.add(F.counter("Sinks", (wr.x1 - IN_EXT - 0.3, u, -0.6), -90, w=1.8, d=0.5, h=0.85, material="metal",
                    top_color="#e0e4e4"))
    # Phone room: the ringing phone on a table.
    pr = P.ROOMS1["PhoneRoom"]
    f.add(F.table("Table_PhoneRoom", (pr.cx, u, 7.8), 0, w=1.2, d=0.7))
    f.add(F.chair("Chair_PhoneRoom", (pr.cx + 0.3, u, 7.0), 20))
    f.add(F.filing_cabinet("Filing_PhoneRoom", (pr.x0 + IN + 0.32, u, 4.0), 90, 3))
    # Day room and balcony room.
    dr = P.ROOMS1["DayRoom"]
    for i in range(3):
        f.add(armchair("Armchair_%d" % i, (dr.x0 + 1.6 + i * 1.9, u, 8.6), 180 + (i - 1) * 12))
    f.add(F.table("Table_DayRoom", (dr.cx, u, 6.6), 0, w=1.2, d=0.6, h=0.45))
    f.add(tv("TV_DayRoom", (dr.cx, u, 3.3), 0))
    br = P.ROOMS1["BalconyRoom"]
    f.add(F.table("Table_BalconyRoom", (13.6, u, 6.5), 90, w=1.4, d=0.7))
    for j in range(3):
        f.add(F.chair("Chair_Balcony_%d" % j, (13.0 + 0.05 * j, u + 0.46 * j, 8.8 - 0.02 * j), 90 + 8 * j))
    f.add(F.bench("Bench_BalconyRoom", (18.9, u, 5.0), -90, w=1.6))
    f.add(plant("Plant_BalconyRoom", (br.x0 + 0.5, u, 9.5)))
    f.lamp("Lamp_UpperCorridor_W", -16.0, P.CORRIDOR_Z, 1, False, yaw=90)
    f.lamp("Lamp_UpperCorridor_Phone", -6.0, P.CORRIDOR_Z, 1, True, flicker=True, colour="#ffe4c0",
           intensity=1.0, range_=7, yaw=90)
    f.lamp("Lamp_UpperCorridor_E", 10.0, P.CORRIDOR_Z, 1, True, colour="#ffe8c8", intensity=0.9, range_=8, yaw=90)
    f.lamp("Lamp_BalconyRoom", br.cx, br.cz, 1, False)
    f.add(F.bench("Bench_UpperCorridor", (3.0, u, P.CZ0 + IN + 0.25), 0, w=1.8))


def screen(name, position, yaw):
    m = Mesh(0)
    for i, dx in enumerate((-0.6, 0, 0.6)):
        m.box((0.58, 1.4, 0.02), (dx, 0.95, 0.06 * (i % 2)), "#c8d0c0")
        m.box((0.02, 1.8, 0.02), (dx - 0.29, 0.9, 0.03), "#8a8e90")
    return F._piece(name, position, yaw, [(m, "sheet")], (1.8, 1.8, 0.2), (0, 0.9, 0))


def stalls(name, position):
    m = Mesh(0)
    for i in range(3):
        m.box((0.04, 1.8, 1.4), (-1.2 + i * 1.0, 1.0, 0), "#8aa0a0")
    m.box((2.4, 1.8, 0.04), (-0.7, 1.0, 0.7), "#8aa0a0")
    return F._piece(name, position, 0, [(m, "metal")], (2.4, 1.9, 1.5), (-0.7, 0.95, 0))


def armchair(name, position, yaw):
    m = Mesh(0)
    m.box((0.8, 0.42, 0.8), (0, 0.21, 0), "#5a4a48")
    m.box((0.8, 0.5, 0.18), (0, 0.67, -0.31), "#5a4a48")
    m.box((0.14, 0.22, 0.8), (-0.33, 0.53, 0), "#4a3a38")
    m.box((0.14, 0.22, 0.8), (0.33, 0.53, 0), "#4a3a38")
    return F._piece(name, position, yaw, [(m, "wood")], (0.8, 0.92, 0.8), (0, 0.46, 0))


def tv(name, position, yaw):
    m = Mesh(0)
    m.box((0.9, 0.8, 0.5), (0, 0.4, 0), "#5a4a38")
    m.box((0.7, 0.55, 0.5), (0, 1.08, 0), "#2a2a2a")
    m.box((0.55, 0.42, 0.01), (0, 1.08, 0.255), "#3a4448")
    return F._piece(name, position, yaw, [(m, "wood")], (0.9, 1.35, 0.5), (0, 0.68, 0))


# ---------------------------------------------------------------------------
# Named props


def named_props():
    """Wheel_FR (spareWheel) lying in the store room, the pliers on a shelf,
    the ringing cellPhone in the phone room with its light."""
    tyre = Mesh(0)
    tyre.cylinder(0.33, 0.21, 12, (0, 0, 0), "#1e1e20")
    tyre.cylinder(0.2, 0.215, 10, (0, 0, 0), "#8a8e92")
    tyre.cylinder(0.06, 0.23, 6, (0, 0, 0), "#5a5e62")
    wheel = obj("Wheel_FR", WHEEL_FR_POS, (0, 20, 0), layer="Interactable",
                comment="The car's missing front-right wheel (spareWheel), lying in the store room",
                components=comps(mesh_filter(tyre), mesh_renderer("metal", False),
                                 box_collider((0.66, 0.22, 0.66), (0, 0.11, 0))))
    p = Mesh(0)
    p.box((0.16, 0.018, 0.03), (0.0, 0.009, 0.0), "#4a4e52")
    p.box((0.1, 0.02, 0.022), (0.12, 0.01, 0.022), "#a03020")
    p.box((0.1, 0.02, 0.022), (0.12, 0.01, -0.022), "#a03020")
    y = P.UPPER + F.board_y(1)
    pliers = obj("pliers", (PLIERS_SHELF[0] + 0.06, y, PLIERS_SHELF[1] - 0.2), (0, 70, 0), layer="Interactable",
                 comment="On the store room's west shelf, second board",
                 components=comps(mesh_filter(p), mesh_renderer("metal", False),
                                  box_collider((0.26, 0.04, 0.1), (0.05, 0.02, 0))))
    ph = Mesh(0)
    ph.box((0.08, 0.014, 0.16), (0, 0.007, 0), "#1a1a1c")
    ph.box((0.066, 0.002, 0.12), (0, 0.0145, 0.005), "#90c8ff")
    pr = P.ROOMS1["PhoneRoom"]
    phone = obj("cellPhone", (pr.cx + 0.2, P.UPPER + 0.751, 7.7), (0, 30, 0),
                comment="Rings until door02_1 is opened; its light flickers",
                components=comps(mesh_filter(ph), mesh_renderer("bulb", False),
                                 box_collider((0.08, 0.02, 0.16), (0, 0.01, 0))),
                children=[obj("PhoneLight", (0, 0.15, 0),
                              components=[light("Point", "#a8d0ff", 1.2, 3.5)])])
    return [wheel, pliers, phone]
