"""The menu scene: the title over a night view of the Ward, play / continue /
new game, the four light items (select, buy with gems, borrow for an ad),
the balances and the rewarded-ad offers."""

from scene import obj, comp, rect, stretch, binding, scene
from hud import text, image, button, card, message_panel, AMBER, PALE, CARD
from ads_ui import ad_controller

M = "/MenuController"  # SceneLoadewr's object
LIGHTS = [("NewLighterBtn", "lighter", "Lighter"), ("NewCandleBtn", "candle", "Candle"),
          ("NewTorchBtn", "torch", "Torch"), ("NewLatrenBtn", "lantern", "Lantern")]
COST = [0, 120, 300, 600]


def backdrop():
    """A fogged yard, the Ward's dark front, one lit window with a figure in it."""
    def box(name, size, center, material, position=None):
        return obj(name, comp("MeshFilter", mesh="tessellate 3; box %g %g %g %g %g %g" % (*size, *center)),
                   comp("MeshRenderer", material=material, static=True), position=position)
    posts = [box("Post%d" % i, (0.12, 2.2, 0.12), (0, 1.1, 0), "rust", position=[-12 + 3 * i, 0, 6]) for i in range(9)]
    return obj("Backdrop", children=[
        obj("Settings", comp("RenderSettings", ambientColor="#06080c", fog=True, fogMode="Linear", fogColor="#0d1016",
                             fogStart=4, fogEnd=38, skybox="sky_night", pixelHeight=360, dither=True)),
        box("Ground", (80, 0.2, 80), (0, -0.1, 0), "grass"),
        box("Wing", (26, 8, 10), (0, 4, 0), "brick", position=[0, 0, 22]),
        box("Roof", (27, 0.4, 11), (0, 8.2, 0), "concrete", position=[0, 0, 22]),
        box("Window", (1.6, 1.8, 0.1), (0, 0, 0), "glow", position=[3.5, 5.2, 16.9]),
        box("Figure", (0.5, 1.1, 0.05), (0, 0, 0), "plaster", position=[3.6, 5.0, 16.85]),
        box("DarkWindow1", (1.6, 1.8, 0.1), (0, 0, 0), "glass", position=[-4, 5.2, 16.9]),
        box("DarkWindow2", (1.6, 1.8, 0.1), (0, 0, 0), "glass", position=[-4, 1.6, 16.9]),
        obj("Fence", children=posts + [box("Rail", (26, 0.08, 0.06), (0, 1.9, 0), "rust", position=[0, 0, 6])]),
        obj("WindowLight", comp("Light", type="Point", color="#ffb060", intensity=1.3, range=9), position=[3.5, 5.2, 16]),
        obj("Moon", comp("Light", type="Directional", color="#7b8db6", intensity=0.45), rotation=[35, -40, 0]),
        obj("Camera", comp("Camera", fieldOfView=55, nearClip=0.1, farClip=60),
            comp("Animator", controller="anim/menu_drift.animator.json"), position=[0, 1.7, -2], rotation=[-8, 0, 0]),
    ])


def light_card(i, key, icon, label):
    x = -570 + 380 * i
    price = "Free" if COST[i] == 0 else str(COST[i])
    return [
        # The select button: its component is off until the light is owned or lent.
        obj(key, rect((0.5, 0.5), pos=(x, 90), size=(300, 300)),
            comp("Image", sprite="ui/panel", type="Sliced", color="#5c6270"),
            comp("Button", enabled=False, onClick=[binding(M, "selectLight", i)]), children=[
                image("Icon", "ui/" + icon, r=stretch(50), raycast=False),
                text("Name", label, 34, "LowerCenter", PALE, r=rect((0.5, 0), pivot=(0.5, 0), pos=(0, 8), size=(280, 44)))]),
        image("Check%d" % i, "ui/check", "#7bd46a", r=rect((0.5, 0.5), pos=(x + 110, 200), size=(80, 80)),
              raycast=False, active=False),
        button("Buy%d" % i, rect((0.5, 0.5), pos=(x, -140), size=(300, 100)), label=price, icon=None,
               on_click=binding(M, "buyItemsGems", i), color="#1f4f6b", size=38),
        button("Lend%d" % i, rect((0.5, 0.5), pos=(x, -255), size=(300, 90)), label="Try (ad)",
               on_click=binding(M, "rewardAd", 2 + i), color="#6b4f1f", size=32),
        image("GemTag%d" % i, "ui/gem", r=rect((0.5, 0.5), pos=(x - 110, -140), size=(56, 56)), raycast=False),
    ]


def menu_canvas():
    cards = []
    for i, (key, icon, label) in enumerate(LIGHTS):
        cards += light_card(i, key, icon, label)
    item_panel = obj("ItemPanel", stretch(), comp("Image", color="#05060ae8"), active=False, children=[
        text("Title", "Choose your light", 60, "UpperCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(1200, 100))),
    ] + cards + [
        # Bottom right: the bottom centre is the banner's.
        button("Start", rect((1, 0), pivot=(1, 0), pos=(-50, 50), size=(420, 130)), label="START",
               on_click=[binding(M, "ActivatePanel", "Loading"), binding(M, "loadScene", 1)], color="#3a6b3a", size=54),
        button("Back", rect((0, 0), pivot=(0, 0), pos=(50, 50), size=(280, 120)), label="Back",
               on_click=binding(M, "ActivatePanel", "MainPanel"), size=44),
    ])
    main_panel = obj("MainPanel", stretch(), children=[
        text("Title", "GRINHOUSE", 150, "MiddleCenter", "#c9c2b2", r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -90), size=(1500, 200))),
        text("Subtitle", "Escape the Ward", 50, "MiddleCenter", "#8b95a6", r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -280), size=(1000, 70))),
        text("Objective", "Objective # 1", 46, "MiddleCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -370), size=(1000, 70))),
        text("ComingSoon", "More chapters coming soon", 40, "MiddleCenter", PALE,
             r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -440), size=(1000, 60)), active=False),
        obj("PlayButton", rect((0.5, 0.5), pos=(0, -80), size=(460, 150)),
            comp("Image", sprite="ui/button", type="Sliced", color="#3a6b3a"),
            comp("Button", onClick=[binding(M, "newGameButton")]),
            comp("Animator", controller="anim/play_pulse.animator.json", updateMode="unscaled"),
            children=[text("Label", "PLAY", 64, "MiddleCenter", PALE)]),
        button("Continue", rect((0.5, 0.5), pos=(0, -250), size=(460, 120)), label="Continue",
               on_click=binding(M, "ActivatePanel", "ItemPanel"), size=46),
        button("Exit", rect((0, 0), pivot=(0, 0), pos=(50, 50), size=(220, 110)), label="Exit",
               on_click=binding("/Menu/ExitPanel", "show", component="UiTransition"), size=42),
        button("AdGems", rect((1, 0), pivot=(1, 0), pos=(-50, 190), size=(380, 110)), label="+50 (ad)",
               on_click=binding(M, "rewardAd", 0), color="#1f4f6b", size=38),
        button("AdDiamonds", rect((1, 0), pivot=(1, 0), pos=(-50, 50), size=(380, 110)), label="+50 (ad)",
               on_click=binding(M, "rewardAd", 1), color="#3d2f5c", size=38),
        image("AdGemIcon", "ui/gem", r=rect((1, 0), pivot=(1, 0), pos=(-345, 213), size=(64, 64)), raycast=False),
        image("AdDiamondIcon", "ui/diamond", r=rect((1, 0), pivot=(1, 0), pos=(-345, 73), size=(64, 64)), raycast=False),
    ])
    balances = obj("Balances", rect((1, 1), pivot=(1, 1), pos=(-40, -40), size=(460, 110)),
                   comp("Image", sprite="ui/panel", type="Sliced", color="#0b0d12b0", raycastTarget=False), children=[
        image("GemIcon", "ui/gem", r=rect((0, 0.5), pivot=(0, 0.5), pos=(24, 0), size=(64, 64)), raycast=False),
        text("Gems", "0", 38, "MiddleLeft", r=rect((0, 0.5), pivot=(0, 0.5), pos=(96, 0), size=(130, 80))),
        image("DiamondIcon", "ui/diamond", r=rect((0, 0.5), pivot=(0, 0.5), pos=(240, 0), size=(64, 64)), raycast=False),
        text("Diamonds", "0", 38, "MiddleLeft", r=rect((0, 0.5), pivot=(0, 0.5), pos=(312, 0), size=(130, 80))),
    ])
    new_panel = card("NewPanel", (1100, 520), [
        text("Question", "", 44, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 60), size=(1000, 220)), best_fit=True),
        button("Yes", rect((0.5, 0), pivot=(0.5, 0), pos=(190, 40), size=(320, 120)), label="Reset",
               on_click=[binding(M, "newGame"), binding("/Menu/NewPanel", "hide", component="UiTransition")],
               color="#6b2a2a", size=44),
        button("No", rect((0.5, 0), pivot=(0.5, 0), pos=(-190, 40), size=(320, 120)), label="Back",
               on_click=binding("/Menu/NewPanel", "hide", component="UiTransition"), size=44),
    ], active=False)
    new_panel["components"].append(comp("UiTransition"))
    exit_panel = card("ExitPanel", (900, 460), [
        text("Question", "Leave the game?", 50, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 70), size=(800, 120))),
        button("Quit", rect((0.5, 0), pivot=(0.5, 0), pos=(170, 40), size=(300, 120)), label="Quit",
               on_click=binding(M, "ExitApplication"), color="#6b2a2a", size=44),
        button("Stay", rect((0.5, 0), pivot=(0.5, 0), pos=(-170, 40), size=(300, 120)), label="Stay",
               on_click=binding(M, "ExitPanelEnable"), size=44),
    ], active=False)
    exit_panel["components"].append(comp("UiTransition"))
    loading = obj("Loading", stretch(), comp("Image", color="#050608ff"), active=False, children=[
        text("Label", "Loading...", 60, "MiddleCenter", PALE)])
    return obj("Menu", stretch(), comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5), children=[
        main_panel, balances, item_panel, new_panel, exit_panel,
        message_panel("NotEnough", "Not enough gems"),
        message_panel("ErrorPanel", "No Internet Access"),
        loading,
    ])


def menu_scene():
    fields = {
        "errorText": "/Menu/ErrorPanel/Card/Message",
        "levelsCompleted": "/Menu/MainPanel/Objective",
        "newGameText": "/Menu/NewPanel/Card/Question",
        "checkmarks": ["/Menu/ItemPanel/Check%d" % i for i in range(4)],
        "lightsButtons": ["/Menu/ItemPanel/" + key for key, _, _ in LIGHTS],
        "lightSprite2": ["ui/button"] * 4,
        "buyButtons": [p for i in range(4) for p in ("/Menu/ItemPanel/Buy%d" % i, "/Menu/ItemPanel/Lend%d" % i,
                                                      "/Menu/ItemPanel/GemTag%d" % i)],
        "cost": COST,
        "gemsText": ["/Menu/Balances/Gems"],
        "diamondsText": ["/Menu/Balances/Diamonds"],
        "notEnough": "/Menu/NotEnough",
        "errorPanel": "/Menu/ErrorPanel",
        "continueButton": "/Menu/MainPanel/Continue",
        "comingSoon": "/Menu/MainPanel/ComingSoon",
        "newPanel": "/Menu/NewPanel",
        "itemPanel": "/Menu/ItemPanel",
        "exitPanel": "/Menu/ExitPanel",
        "playBtn": "/Menu/MainPanel/PlayButton",
        "Panels": ["/Menu/MainPanel", "/Menu/ItemPanel", "/Menu/Loading"],
    }
    return scene("menu", [
        backdrop(),
        ad_controller(),
        obj("MenuController", comp("SceneLoadewr", **fields), children=[
            obj("Music", comp("AudioSource", clip="sounds/menu_music", loop=True, volume=0.5, spatialBlend=0))]),
        menu_canvas(),
    ])
