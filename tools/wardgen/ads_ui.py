"""The ad controller's object of the menu scene. It is kept across loads, and
so are its two panels, which show over any scene: the consent question of
the first run and the line that says no video is ready. The house ads
themselves are drawn by the engine above everything (sort order 1000); these
sit just below them."""

from scene import obj, comp, rect, stretch, binding
from hud import text, button, card, AMBER, PALE, CARD

A = "/AdController"


def consent_panel():
    return card("Consent", (1240, 640), [
        text("Title", "Ads in Grinhouse", 60, "UpperCenter", AMBER,
             r=rect((0.5, 1), pivot=(0.5, 1), pos=(0, -40), size=(1100, 90))),
        text("Question", "Grinhouse is free and shows ads: its own, for its lights, its gems and the "
             "studio's other games. May the ads be chosen for you from how you play?",
             42, "MiddleCenter", PALE, r=rect((0.5, 0.5), pos=(0, 40), size=(1080, 250)), best_fit=True),
        button("No", rect((0.5, 0), pivot=(0.5, 0), pos=(-250, 50), size=(440, 120)), label="No, thanks",
               on_click=binding(A, "ConsentNotPersonalised"), size=42),
        button("Yes", rect((0.5, 0), pivot=(0.5, 0), pos=(250, 50), size=(440, 120)), label="Yes, choose for me",
               on_click=binding(A, "ConsentPersonalised"), color="#3a6b3a", size=42),
    ], active=False)


def no_video_line():
    # Above the bottom banner's place; it takes no touches.
    return obj("NoVideo", rect((0.5, 0), pivot=(0.5, 0), pos=(0, 170), size=(960, 110)),
               comp("Image", sprite="ui/panel", type="Sliced", color=CARD, raycastTarget=False), active=False,
               children=[text("Message", "No video available right now", 44, "MiddleCenter", PALE)])


def ad_controller():
    fields = {
        "consentPanel": A + "/Panels/Consent",
        "noVideoPanel": A + "/Panels/NoVideo",
        "noVideoText": A + "/Panels/NoVideo/Message",
    }
    return obj("AdController", comp("GoogleAdMobControllerM", **fields), children=[
        obj("Panels", stretch(), comp("Canvas", referenceResolution=[1920, 1080], matchWidthOrHeight=0.5,
                                      sortOrder=900), children=[consent_panel(), no_video_line()])])
