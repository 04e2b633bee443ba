#!/usr/bin/env python3
"""Reads the desktop program's accessibility tree over AT-SPI, as a screen reader does.

Runs korvo_a11y_probe (argv[1], with the sample file argv[2]); for each page tab and each
window it shows, checks that every control that takes the focus has a name, that no two
controls of a page or window share one, and that the named sample controls are there with
exactly the expected name (and description, where one is expected). Run by a11y_check.sh
on an X server and an AT-SPI bus of its own.
"""
import os
import select
import subprocess
import sys
import time

import pyatspi

R = pyatspi
CONTROL_ROLES = {
    R.ROLE_PUSH_BUTTON, R.ROLE_CHECK_BOX, R.ROLE_RADIO_BUTTON, R.ROLE_TEXT, R.ROLE_ENTRY,
    R.ROLE_COMBO_BOX, R.ROLE_LIST, R.ROLE_LIST_BOX, R.ROLE_TREE, R.ROLE_TREE_TABLE, R.ROLE_TABLE,
    R.ROLE_PAGE_TAB_LIST, R.ROLE_SPIN_BUTTON, R.ROLE_TOGGLE_BUTTON, R.ROLE_SLIDER,
    R.ROLE_PASSWORD_TEXT,
}
# Controls whose children are items, not controls: not walked into.
ITEM_HOLDERS = {R.ROLE_COMBO_BOX, R.ROLE_LIST, R.ROLE_LIST_BOX, R.ROLE_TREE, R.ROLE_TREE_TABLE,
                R.ROLE_TABLE, R.ROLE_MENU_BAR, R.ROLE_MENU}

# Samples: state -> {name: description or None (any)}.
EXPECTED = {
    "Timers::Port 1": {"Port 1 Hang Timer": "0 to 255 1/10 seconds", "Port 1 TOT Reset": None,
                       "Port 1 Inactivity Timer Time": "0 to 255 minutes", "Port 1 Macro To Use": None,
                       "Apply": None, "Cancel Changes": None},
    "Timers::Port 2": {"Port 2 Hang Timer": "0 to 255 1/10 seconds",
                       "Port 2 Timeout Timer": "0 to 32767 seconds", "Port 2 Tail Message Program Msg 3": None},
    "Timers::Global": {"Aux Audio Timers 2": "0 to 32767 seconds", "Fan Timer": None, "All Xmt Activity": None},
    "Courtesy Tones::Port 3": {"Port 3 Courtesy Tone Select": None, "Port 3 Segment 2 Duration": None},
    "DTMF::1 - 20": {"DTMF Memory 7": None},
    "Macros::1-10": {"Macro 7 Functions": None, "Macro 7 Code": None},
    "Messages::11-20": {"Message Macro 12": None},
    "Analog::Ch 5": {"Ch 5 Actual Low Value": "0 to 32767"},
    "Port Switches": {"Port 2 Transmitter Enable": None},
    "Window:About": {"OK": None},
    "Window:ManualSend": {},
    "Window:Unlock": {"Port 1 Unlock New": None},
    "Window:DtmfDialer": {"Tx": None, "Close": None},
    "Window:Verify": {},
}

failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL:", msg, flush=True)


def states_of(acc):
    try:
        return acc.getState()
    except Exception:
        return None


def find_app(name, timeout=60):
    end = time.time() + timeout
    while time.time() < end:
        desktop = R.Registry.getDesktop(0)
        for k in range(desktop.childCount):
            app = desktop.getChildAtIndex(k)
            if app is not None and app.name == name:
                return app
        time.sleep(0.5)
    return None


def controls(node, out, depth=0):
    """The showing controls under node: (accessible, name, description, role)."""
    if depth > 60:
        return
    for k in range(node.childCount):
        child = node.getChildAtIndex(k)
        if child is None:
            continue
        st = states_of(child)
        if st is None or not st.contains(R.STATE_SHOWING):
            continue
        role = child.getRole()
        # A button that takes no focus is reached by its access key: it is heard too.
        if role in CONTROL_ROLES and (st.contains(R.STATE_FOCUSABLE) or role == R.ROLE_PUSH_BUTTON):
            out.append((child, child.name or "", child.description or "", child.getRoleName()))
        if role not in ITEM_HOLDERS:
            controls(child, out, depth + 1)


def find(node, test, depth=0):
    if depth > 60:
        return None
    for k in range(node.childCount):
        child = node.getChildAtIndex(k)
        if child is None:
            continue
        if test(child):
            return child
        hit = find(child, test, depth + 1)
        if hit is not None:
            return hit
    return None


def key(acc):
    return getattr(acc, "path", None) or id(acc)


def check_state(app, kind, name, seen_per_scope):
    scope_name = name.split("::")[0] if kind == "page" else "Window:" + name
    if kind == "page":
        main = None
        for k in range(app.childCount):
            w = app.getChildAtIndex(k)
            st = states_of(w)
            if w is not None and st is not None and st.contains(R.STATE_SHOWING) and w.getRole() == R.ROLE_FRAME:
                main = w
        if main is None:
            fail(f"{name}: no main window")
            return
        caption = name.split("::")[0]
        page = find(main, lambda a: a.name == caption and a.getRole() != R.ROLE_PAGE_TAB
                    and states_of(a) is not None and states_of(a).contains(R.STATE_SHOWING)
                    and a.getRole() not in CONTROL_ROLES and a.getRole() != R.ROLE_MENU_ITEM)
        root = page if page is not None else main
        if page is None:
            fail(f"{name}: the page's frame is not in the tree")
    else:
        root = None
        for k in range(app.childCount):
            w = app.getChildAtIndex(k)
            st = states_of(w)
            if w is None or st is None or not st.contains(R.STATE_SHOWING) or w.getRole() == R.ROLE_FRAME:
                continue
            root = w
        if root is None:
            fail(f"window {name}: not in the tree")
            return
    found = []
    controls(root, found)
    if not found:
        fail(f"{name}: no controls found")
    seen = seen_per_scope.setdefault(scope_name, {})
    state_names = {}
    for acc, nm, desc, role in found:
        if not nm.strip():
            fail(f"{name}: a {role} has no name (description '{desc}')")
            continue
        state_names.setdefault(nm, []).append(role)
        other = seen.get(nm)
        if other is not None and other != key(acc):
            fail(f"{scope_name}: two controls are both named '{nm}' ({role})")
        seen[nm] = key(acc)
    for nm, roles in state_names.items():
        if len(roles) > 1:
            fail(f"{name}: {len(roles)} controls named '{nm}' ({', '.join(roles)})")
    label = name if kind == "page" else "Window:" + name
    by_name = {nm: desc for _, nm, desc, _ in found}
    for nm, desc in EXPECTED.get(label, {}).items():
        if nm not in by_name:
            fail(f"{label}: no control named exactly '{nm}'; names: {sorted(by_name)[:40]}")
        elif desc is not None and by_name[nm] != desc:
            fail(f"{label}: '{nm}' is described as '{by_name[nm]}', not '{desc}'")
    if os.environ.get("KORVO_A11Y_DUMP"):
        for _, nm, desc, role in found:
            print(f"  {label} | {role} | {nm} | {desc}")
    print(f"{label}: {len(found)} controls", flush=True)
    return label


def main():
    probe, sample = sys.argv[1], sys.argv[2]
    proc = subprocess.Popen([probe, sample], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    app = None
    seen_states = set()
    seen_per_scope = {}
    try:
        while True:
            ready, _, _ = select.select([proc.stdout], [], [], 120)
            if not ready:
                fail("the probe said nothing for 120 s")
                break
            line = proc.stdout.readline()
            if not line:
                break
            line = line.rstrip("\n")
            if line == "DONE":
                break
            if not line.startswith("STATE "):
                print(line)
                continue
            _, kind, name = line.split(" ", 2)
            if app is None:
                app = find_app(os.path.basename(probe))
                if app is None:
                    fail("the program never appeared on the accessibility bus")
                    break
            seen_states.add(check_state(app, kind, name, seen_per_scope))
            proc.stdin.write("next\n")
            proc.stdin.flush()
    finally:
        try:
            proc.stdin.close()
        except Exception:
            pass
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
            fail("the probe did not end")
    for label in EXPECTED:
        if label not in seen_states:
            fail(f"{label} was never shown")
    pages = {s.split("::")[0] for s in seen_states if s and not s.startswith("Window:")}
    if len(pages) != 11:
        fail(f"{len(pages)} pages seen, not 11: {sorted(pages)}")
    if proc.returncode not in (0, None):
        fail(f"the probe ended with status {proc.returncode}")
    print(f"{len(seen_states)} views checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
