"""The menu's shop (Menu.itemPanel): three tabs — the four lights bought with
gems, what diamonds are for, and the free rewards of rewarded ads — with
START and Back always at hand."""

from scene import obj, comp, rect, stretch, binding
from hud import text, image, button, AMBER, PALE

LIGHTS = [("NewLighterBtn", "lighter", "Lighter", "A small steady flame."),
          ("NewCandleBtn", "candle", "Candle", "Warm light all around."),
          ("NewTorchBtn", "torch", "Torch", "A long beam ahead."),
          ("NewLatrenBtn", "lantern", "Lantern", "Bright, and lights the room.")]
COST = [0, 120, 300, 600]
P = "/Menu/ItemPanel"


def light_card(i, key, icon, label, blurb, menu, loader):
    x = -570 + 380 * i
    price = "Free" if COST[i] == 0 else str(COST[i])
    select = [menu("selectLight", i), loader("selectLight", i)]
    return [
        # Behind the card: a green rim round the light in hand.
        obj("Check%d" % i, rect((0.5, 0.5), pos=(x, 20), size=(324, 354)),
            comp("Image", sprite="ui/button", type="Sliced", color="#7bd46a", raycastTarget=False), active=False,
            children=[text("InHand", "In hand", 30, "MiddleCenter", "#7bd46a",
                           r=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -10), size=(300, 44)))]),
        obj(key, rect((0.5, 0.5), pos=(x, 20), size=(300, 330)),
            comp("Image", sprite="ui/panel", type="Sliced", color="#5c6270"),
            comp("Button", enabled=False, onClick=select), children=[
                image("Icon", "ui/" + icon, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -24), size=(190, 190)),
                      raycast=False),
                text("Name", label, 38, "MiddleCenter", PALE, r=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 64), size=(280, 48))),
                text("Blurb", blurb, 24, "MiddleCenter", "#b9c0cc", r=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 14), size=(280, 52)),
                     best_fit=True)]),
        button("Buy%d" % i, rect((0.5, 0.5), pos=(x + 30, -200), size=(240, 90)), label=price,
               on_click=menu("buyItemsGems", i), color="#1f4f6b", size=40),
        button("Lend%d" % i, rect((0.5, 0.5), pos=(x, -300), size=(300, 80)), label="Try (ad)", icon=None,
               on_click=menu("rewardAd", 2 + i), color="#6b4f1f", size=32),
        image("GemTag%d" % i, "ui/gem", r=rect((0.5, 0.5), pos=(x - 120, -200), size=(60, 60)), raycast=False),
    ]


def tab(name, label, x, index, menu, interactable=True):
    """The open tab's button cannot be pressed: it shows amber, the others dark."""
    b = button(name, rect((0.5, 1), pivot=(0.5, 1), pos=(x, -170), size=(300, 90)), label=label,
               on_click=menu("shopButtons", index), color="#ffffff", size=40, interactable=interactable)
    press = next(c for c in b["components"] if c["type"] == "Button")
    press["fields"].update(normalColor="#2c3342", pressedColor="#1f2430", disabledColor="#b07a1c")
    return b


def offer(name, y, icon, label, on_click, color):
    b = button(name, rect((0.5, 0.5), pos=(0, y), size=(640, 130)), label=label, on_click=on_click,
               color=color, size=44)
    b["children"].insert(0, image("Icon", "ui/" + icon, r=rect((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(80, 80)),
                                  raycast=False))
    return b


def shop_panel(menu, loader):
    cards = []
    for i, (key, icon, label, blurb) in enumerate(LIGHTS):
        cards += light_card(i, key, icon, label, blurb, menu, loader)
    gems = obj("GemsPanel", stretch(), children=[
        text("Hint", "Choose the light you carry in. Buy with gems, or try one for this visit.", 34, "MiddleCenter",
             "#b9c0cc", r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -280), size=(1500, 56))),
    ] + cards)
    diamonds = obj("DiamondsPanel", stretch(), active=False, children=[
        image("Icon", "ui/diamond", r=rect((0.5, 0.5), pos=(0, 220), size=(150, 150)), raycast=False),
        text("Balance", "0", 64, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 110), size=(400, 80))),
        text("About", "Diamonds buy a second chance when the clown catches you: 100 for one.\n"
             "The clown pays 50 each time it gives up the hunt.", 36, "MiddleCenter", "#b9c0cc",
             r=rect((0.5, 0.5), pos=(0, -10), size=(1300, 130)), best_fit=True),
        offer("WatchForDiamonds", -170, "diamond", "+50 diamonds (ad)", menu("rewardAd", 1), "#3d2f5c"),
    ])
    ads = obj("AdsPanel", stretch(), active=False, children=[
        text("About", "Watch a short ad for a reward.", 38, "MiddleCenter", "#b9c0cc",
             r=rect((0.5, 0.5), pos=(0, 230), size=(1300, 70))),
        offer("AdGems", 90, "gem", "+50 gems", menu("rewardAd", 0), "#1f4f6b"),
        offer("AdDiamonds", -60, "diamond", "+50 diamonds", menu("rewardAd", 1), "#3d2f5c"),
        text("Lend", "Any light can be tried free for this visit: press Try on its card.", 32, "MiddleCenter",
             "#8b95a6", r=rect((0.5, 0.5), pos=(0, -200), size=(1300, 60))),
    ])
    return obj("ItemPanel", stretch(), comp("Image", color="#06070cff"), active=False, children=[
        text("Title", "Shop", 56, "UpperLeft", AMBER, r=rect((0, 1), pivot=(0, 1), pos=(60, -70), size=(400, 80))),
        obj("Tabs", stretch(), children=[
            tab("Diamonds", "Diamonds", -320, 0, menu),
            tab("Gems", "Lights", 0, 1, menu, interactable=False),
            tab("Ads", "Free", 320, 2, menu),
        ]),
        gems, diamonds, ads,
        # Narrow enough to stay right of the banner's place on a 4:3 screen.
        button("Start", rect((1, 0), pivot=(1, 0), pos=(-60, 50), size=(360, 130)), label="START",
               on_click=menu("StartGame"), color="#3a6b3a", size=56),
        button("Back", rect((0, 0), pivot=(0, 0), pos=(60, 50), size=(280, 120)), label="Back",
               on_click=[menu("back"), binding(P, "hide", component="UiTransition")], size=44),
    ])


def controller_fields():
    """The shop fields both controllers share (paths under the menu canvas)."""
    return {
        "checkmarks": [P + "/GemsPanel/Check%d" % i for i in range(4)],
        "lightsButtons": [P + "/GemsPanel/" + key for key, _, _, _ in LIGHTS],
        "lightSprite2": ["ui/button"] * 4,
        "buyButtons": [p for i in range(4) for p in (P + "/GemsPanel/Buy%d" % i, P + "/GemsPanel/Lend%d" % i,
                                                      P + "/GemsPanel/GemTag%d" % i)],
        "cost": COST,
        "notEnough": "/Menu/NotEnough",
    }
