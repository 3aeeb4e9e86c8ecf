"""Small helpers to write scene-format JSON (docs/scene-format.md) from Python."""

import json


def obj(name, *components, children=None, **keys):
    """A scene object: name, components, children and any object keys
    (position, rotation, scale, tag, layer, active, prefab, overrides)."""
    o = {"name": name}
    for k, v in keys.items():
        if v is not None:
            o[k] = v
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_name, enabled=None, **fields):
    c = {"type": type_name}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pivot=None, pos=(0, 0), size=(100, 100)):
    """A RectTransform: anchors (0..1 of the parent), pivot, offset and size
    in canvas units (y up)."""
    if anchor_max is None:
        anchor_max = anchor_min
    if pivot is None:
        pivot = anchor_min if anchor_min == anchor_max else (0.5, 0.5)
    return comp("RectTransform", anchorMin=list(anchor_min), anchorMax=list(anchor_max),
                pivot=list(pivot), anchoredPosition=list(pos), sizeDelta=list(size))


def stretch(inset=0):
    """A RectTransform filling its parent, `inset` units in from every side."""
    return comp("RectTransform", anchorMin=[0, 0], anchorMax=[1, 1], pivot=[0.5, 0.5],
                anchoredPosition=[0, 0], sizeDelta=[-2 * inset, -2 * inset])


def binding(target, method, arg=None, component=None):
    b = {"target": target, "method": method}
    if component:
        b["component"] = component
    if arg is not None:
        b["arg"] = arg
    return b


def scene(name, objects):
    return {"format": 1, "name": name, "objects": objects}


def write(path, data):
    text = json.dumps(data, indent=1) + "\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return text


def find(objects, path, default=KeyError):
    """The object at `path` ("/Ward/Doors/lockedDoor", or a plain name one
    level down) among `objects` and their children; raises KeyError when there
    is none, or returns `default` when one is given."""
    level, found = objects, None
    for name in [n for n in path.split("/") if n]:
        found = next((o for o in level if o.get("name") == name), None)
        if found is None:
            if default is KeyError:
                raise KeyError("no object " + path)
            return default
        level = found.get("children", [])
    return found
