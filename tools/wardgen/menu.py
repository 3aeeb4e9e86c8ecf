"""The menu scene: the title over a live night view of the Ward, continue /
new game, the shop (the four lights, diamonds, free rewards), the balances,
the loading panel with its bar and tips, the dialogs, the settings, the
outbound links and the cross-promotion tile.

Two controllers share /MenuController: SceneLoadewr (the equipped light the
player reads, the ad controller's reward hand-over) and Menu (everything the
player presses). Each light's select button calls both."""

from scene import obj, comp, rect, stretch, binding, scene
from hud import text, image, button, card, AMBER, PALE, CARD
from ads_ui import ad_controller
import menu_backdrop
import menu_shop
import settings
import tips

M = "/MenuController"  # SceneLoadewr and Menu
GREEN = "#3a6b3a"
SLIDE_UP = dict(kind="FadeAndSlide", duration=0.3, slideFrom=[0, -160], animateOnEnable=True)
POP = dict(kind="FadeAndSlide", duration=0.22, slideFrom=[0, -60], animateOnEnable=True)



def menu(method, arg=None):
    return binding(M, method, arg, component="Menu")


def loader(method, arg=None):
    return binding(M, method, arg, component="SceneLoadewr")


def transition(o, **fields):
    o["components"].append(comp("UiTransition", **fields))
    return o


def hide(path):
    return binding(path, "hide", component="UiTransition")


def show(path):
    return binding(path, "show", component="UiTransition")


def round_button(name, r, icon, on_click, color="#262b36", label=None):
    """An icon button with a caption under it."""
    b = button(name, r, icon=icon, on_click=on_click, color=color)
    if label:
        b["children"].append(text("Caption", label, 26, "UpperCenter", PALE,
                                  r=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -6), size=(220, 40))))
    return b


def main_panel():
    links = [("Facebook", "social_facebook", "facebook"), ("YouTube", "social_youtube", "youtube"),
             ("Instagram", "social_instagram", "instagram"), ("Twitter", "social_twitter", "twitter")]
    # Spaced to stay right of the banner's place (the bottom centre 760 wide, and 16 round it)
    # on a 4:3 screen too.
    socials = [button(name, rect((1, 0), pivot=(1, 0), pos=(-56 - 94 * (3 - i), 44), size=(84, 84)),
                      icon="ui/" + icon, on_click=menu(method), color="#1b1f29")
               for i, (name, icon, method) in enumerate(links)]
    return obj("MainPanel", stretch(), children=[
        # Low enough to clear the balances on a 4:3 screen.
        text("Title", "GRINHOUSE", 150, "MiddleCenter", "#d9d0bd", r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(1500, 190))),
        text("Subtitle", "Escape the Ward", 48, "MiddleCenter", "#8b95a6", r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -280), size=(1000, 64))),
        text("Objective", "Objective # 1", 46, "MiddleCenter", AMBER, r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -350), size=(1000, 64))),
        text("ComingSoon", "More chapters coming soon", 38, "MiddleCenter", PALE,
             r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -410), size=(1000, 56)), active=False),
        button("Continue", rect((0.5, 0.5), pos=(0, -20), size=(520, 140)), label="CONTINUE",
               on_click=menu("continueGame"), color=GREEN, size=56),
        obj("PlayButton", rect((0.5, 0.5), pos=(0, -180), size=(520, 140)),
            comp("Image", sprite="ui/button", type="Sliced", color="#4a5a78"),
            comp("Button", onClick=[menu("newGameButton")]),
            comp("Animator", controller="anim/play_pulse.animator.json", updateMode="unscaled"),
            children=[text("Label", "NEW GAME", 56, "MiddleCenter", PALE)]),
        button("Shop", rect((0.5, 0.5), pos=(0, -330), size=(520, 120)), label="SHOP",
               on_click=[menu("shopButtons", 1), show("/Menu/ItemPanel")], color="#6b4f1f", size=50),
        round_button("Settings", rect((0, 0), pivot=(0, 0), pos=(60, 90), size=(120, 120)), "ui/gear",
                     binding("/Menu/Settings", "open", component="SettingsPanel"), label="Settings"),
        round_button("Exit", rect((0, 0), pivot=(0, 0), pos=(220, 90), size=(120, 120)), "ui/power",
                     menu("exitButton"), label="Exit"),
        round_button("RateUs", rect((1, 0), pivot=(1, 0), pos=(-220, 190), size=(120, 120)), "ui/star",
                     menu("rateUs"), color="#5c4a1f", label="Rate us"),
        round_button("MoreGames", rect((1, 0), pivot=(1, 0), pos=(-60, 190), size=(120, 120)), "ui/grid",
                     menu("moreGames"), label="More games"),
        # Clear of the bottom centre, which is the banner's.
        button("Privacy", rect((0, 0), pivot=(0, 0), pos=(50, 250), size=(320, 56)), label="Privacy policy",
               on_click=menu("PrivacyPolicy"), color="#00000000", size=28),
        cross_promotion(),
    ] + socials)


def cross_promotion():
    """One promoted app at a time; a tap opens its store page."""
    tile = obj("CrossPromotion", rect((0, 1), pivot=(0, 1), pos=(50, -50), size=(190, 190)),
               comp("Image", sprite="ui/promo_1", color="#ffffff"),
               comp("Button", onClick=[binding(".", "onClick", component="crossPromotion")]),
               comp("crossPromotion", delay=4.0, index=0,
                    icons=["ui/promo_1", "ui/promo_2", "ui/promo_3"],
                    image=".", shine="Shine", errorPanel="/Menu/ErrorPanel",
                    errorText="/Menu/ErrorPanel/Card/Message"),
               children=[
                   obj("Shine", stretch(), comp("Animator", controller="anim/promo_shine.animator.json",
                                                updateMode="unscaled"), children=[
                       image("Streak", "ui/white", "#ffffff00", r=rect((0, 0.5), pivot=(0.5, 0.5), pos=(-40, 0),
                                                                         size=(40, 260)), raycast=False)]),
                   text("Label", "Try this", 26, "UpperCenter", PALE,
                        r=rect((0.5, 0), pivot=(0.5, 1), pos=(0, -4), size=(240, 40))),
               ])
    return tile


def balances():
    def pill(name, icon, x, on_click):
        return obj(name, rect((1, 1), pivot=(1, 1), pos=(x, -40), size=(250, 96)),
                   comp("Image", sprite="ui/panel", type="Sliced", color="#0b0d12c8"), children=[
            image("Icon", "ui/" + icon, r=rect((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(64, 64)), raycast=False),
            # The controllers write the balance into Value (not drawn); Shown
            # counts up to it after a reward, with a coin tick.
            obj("Value", rect((0, 0.5), pivot=(0, 0.5), pos=(88, 0), size=(110, 80)),
                comp("Text", enabled=False, text="0"), children=[
                    obj("Shown", stretch(), comp("Text", text="0", fontSize=40, alignment="MiddleLeft", color=PALE,
                                                 shadow=True),
                        comp("countUpText", source="..", duration=0.8, fromZero=False, countFirst=False,
                             sounds="/MenuController/Sfx",
                             tick="sounds/ui_coin_tick"))]),
            button("Add", rect((1, 0.5), pivot=(1, 0.5), pos=(-10, 0), size=(56, 56)), icon="ui/plus",
                   on_click=on_click, color="#3a6b3a"),
        ])
    return obj("Balances", rect((1, 1), pivot=(1, 1), pos=(0, 0), size=(600, 140)), children=[
        pill("Gems", "gem", -300, [menu("shopButtons", 2), show("/Menu/ItemPanel")]),
        pill("Diamonds", "diamond", -40, [menu("shopButtons", 0), show("/Menu/ItemPanel")]),
    ])


def dialogs():
    new_panel = card("NewPanel", (1100, 520), [
        text("Question", "", 44, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 70), size=(1000, 220)), best_fit=True),
        button("Yes", rect((0.5, 0), pivot=(0.5, 0), pos=(190, 40), size=(320, 120)), label="Yes",
               on_click=[menu("newGame"), hide("/Menu/NewPanel")], color="#6b2a2a", size=46),
        button("No", rect((0.5, 0), pivot=(0.5, 0), pos=(-190, 40), size=(320, 120)), label="No",
               on_click=[menu("buttonSound"), hide("/Menu/NewPanel")], size=46),
    ], active=False)
    exit_panel = card("ExitPanel", (900, 460), [
        text("Question", "Leave the game?", 50, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 70), size=(800, 120))),
        button("Quit", rect((0.5, 0), pivot=(0.5, 0), pos=(170, 40), size=(300, 120)), label="Quit",
               on_click=menu("exit"), color="#6b2a2a", size=44),
        button("Stay", rect((0.5, 0), pivot=(0.5, 0), pos=(-170, 40), size=(300, 120)), label="Stay",
               on_click=[menu("buttonSound"), menu("ExitPanelDisable")], size=44),
    ], active=False)
    return [transition(new_panel, **POP), transition(exit_panel, **POP),
            notice("NotEnough", "Not enough gems.\nWatch an ad for 50 more, or earn them by clearing objectives.",
                   extra=button("GetGems", rect((0.5, 0), pivot=(0.5, 0), pos=(-180, 40), size=(320, 110)),
                                label="Free gems", on_click=[menu("shopButtons", 2), hide("/Menu/NotEnough")],
                                color="#6b4f1f", size=40)),
            notice("ErrorPanel", "No Internet Access")]


def notice(name, message, extra=None):
    """A message with an OK button (and maybe one more)."""
    ok_x = 180 if extra else 0
    children = [
        text("Message", message, 44, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 60), size=(820, 220)), best_fit=True),
        button("Close", rect((0.5, 0), pivot=(0.5, 0), pos=(ok_x, 40), size=(320, 110)), label="OK",
               on_click=[menu("buttonSound"), hide("/Menu/" + name)], size=44),
    ]
    if extra:
        children.append(extra)
    return transition(card(name, (940, 460), children, active=False), **POP)


def loading_panel():
    return obj("Loading", stretch(), comp("Image", color="#050608ff"), active=False, children=[
        text("Title", "GRINHOUSE", 110, "MiddleCenter", "#d9d0bd", r=rect((0.5, 0.5), pos=(0, 250), size=(1400, 150))),
        text("Label", "Loading...", 50, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 80), size=(900, 80))),
        obj("Bar", rect((0.5, 0.5), pos=(0, 0), size=(1000, 44)),
            comp("Image", sprite="ui/button", type="Sliced", color="#1b1f29"), children=[
                image("Fill", "ui/white", AMBER, r=stretch(7), raycast=False, type="Filled", fillMethod="Horizontal",
                      fillAmount=0)]),
        image("TipIcon", "ui/lantern", r=rect((0.5, 0.5), pos=(0, -120), size=(90, 90)), raycast=False),
        text("Tip", "", 40, "MiddleCenter", "#9aa3b2", r=rect((0.5, 0.5), pos=(0, -230), size=(1400, 110)), best_fit=True),
    ])


def menu_canvas():
    loading_ad = obj("LoadingAd", stretch(), comp("Image", color="#000000c0"), active=False, children=[
        text("Label", "Ad loading...", 48, "MiddleCenter", PALE)])
    return obj("Menu", stretch(), comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5), children=[
        main_panel(),
        transition(menu_shop.shop_panel(menu, loader), **SLIDE_UP),
        balances(),
    ] + dialogs() + [
        settings.settings_panel("/Menu/Settings"),
        loading_panel(),
        loading_ad,
    ])


def controllers():
    shop = menu_shop.controller_fields()
    loader_fields = dict(shop, **{
        "errorText": "/Menu/ErrorPanel/Card/Message",
        "levelsCompleted": "/Menu/MainPanel/Objective",
        "newGameText": "/Menu/NewPanel/Card/Question",
        "gemsText": ["/Menu/Balances/Gems/Value"],
        "diamondsText": ["/Menu/Balances/Diamonds/Value"],
        "errorPanel": "/Menu/ErrorPanel",
        "continueButton": "/Menu/MainPanel/Continue",
        "comingSoon": "/Menu/MainPanel/ComingSoon",
        "newPanel": "/Menu/NewPanel",
        "itemPanel": "/Menu/ItemPanel",
        "exitPanel": "/Menu/ExitPanel",
        "playBtn": "/Menu/MainPanel/PlayButton",
        "Panels": ["/Menu/MainPanel", "/Menu/ItemPanel", "/Menu/Loading"],
    })
    loader_fields.pop("notEnough")
    loader_fields["notEnough"] = "/Menu/NotEnough"
    menu_fields = dict(shop, **{
        "continueButton": "/Menu/MainPanel/Continue",
        "loadingPanel": "/Menu/Loading",
        "exitPanel": "/Menu/ExitPanel",
        "newPanel": "/Menu/NewPanel",
        "newGameText": "/Menu/NewPanel/Card/Question",
        "itemPanel": "/Menu/ItemPanel",
        "comingSoon": "/Menu/MainPanel/ComingSoon",
        "levelsCompleted": "/Menu/MainPanel/Objective",
        "gemsText": ["/Menu/Balances/Gems/Value"],
        "diamondsText": ["/Menu/Balances/Diamonds/Value", "/Menu/ItemPanel/DiamondsPanel/Balance"],
        "loadimgBar": "/Menu/Loading/Bar/Fill",
        "loadingText": "/Menu/Loading/Tip",
        "loadingHints": tips.TIPS,
        "click": "sounds/ui_click",
        "fail": "sounds/ui_fail",
        "success": "sounds/ui_success",
        "sfx": "Sfx",
        "notEnough": "/Menu/NotEnough",
        "diamondButton": "/Menu/ItemPanel/Tabs/Diamonds",
        "gemsButton": "/Menu/ItemPanel/Tabs/Gems",
        "adsButton": "/Menu/ItemPanel/Tabs/Ads",
        "diamondsPanel": "/Menu/ItemPanel/DiamondsPanel",
        "gemsPanel": "/Menu/ItemPanel/GemsPanel",
        "adsPanel": "/Menu/ItemPanel/AdsPanel",
        "loadingAd": "/Menu/LoadingAd",
        "errorPanel": "/Menu/ErrorPanel",
        "errorText": "/Menu/ErrorPanel/Card/Message",
    })
    return obj("MenuController", comp("SceneLoadewr", **loader_fields), comp("Menu", **menu_fields), children=[
        obj("Sfx", comp("AudioSource", playOnAwake=False, spatialBlend=0)),
        obj("Music", comp("AudioSource", clip="sounds/menu_music", loop=True, volume=0.5, spatialBlend=0,
                          group="Music")),
    ])


def menu_scene(level):
    """`level`: ward.build_level()'s result, the Ward the backdrop shows."""
    return scene("menu", menu_backdrop.backdrop(level) + [
        ad_controller(),
        controllers(),
        menu_canvas(),
    ])
