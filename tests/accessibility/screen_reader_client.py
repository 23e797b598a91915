"""A screen reader's part: walks the program's accessibility tree over AT-SPI again and again while it
opens, refreshes, edits and closes its windows, asking each container also for a child past its end (what a
reader asks when a window changed between its count and its question). Fails when the program dies, when
a control a user acts on has no name, or when a window does not open.

    screen_reader_client.py PID CODE
"""
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

PROGRAM = "Q7300View"
# Roles of the controls a user acts on: each must say what it is.
ACTED_ON = {"push button", "text", "password text", "combo box", "check box", "radio button", "spin button",
            "list", "table", "slider", "toggle button", "page tab"}

HELP_KEY = 0xFFBE  # F1

pid = int(sys.argv[1])
code = sys.argv[2]
nameless = {}
walks = 0


def alive():
    try:
        os.kill(pid, 0)
    except OSError:
        return False
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(")")[-1].split()[0] != "Z"


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def place(node):
    """Where a control is, for the failure message: its nearest named container and its index there."""
    try:
        index = node.get_index_in_parent()
        parent = node.get_parent()
        while parent is not None and not (parent.get_name() or "").strip():
            parent = parent.get_parent()
        return f'"{parent.get_name() if parent else ""}" (child {index})'
    except gi.repository.GLib.GError:
        return "a container that went away"


def walk(node, found, window="", depth=0):
    """Every node below node as (window, role, name, node, depth); one that went away meanwhile is skipped."""
    try:
        role = node.get_role_name()
        name = node.get_name() or ""
        if depth == 1:
            window = name
        found.append((window, role, name, node, depth))
        if role in ACTED_ON and not name.strip() and showing(node):
            nameless.setdefault(f"{window or '(untitled window)'}: a {role} in {place(node)}", node)
        count = node.get_child_count()
        # Past the end, as a reader whose count went stale asks: nothing may come back, and nothing break.
        for past in (count, count + 3):
            try:
                node.get_child_at_index(past)
            except gi.repository.GLib.GError:
                pass
        if role in ("list", "table") or role == "combo box" and depth > 12:
            return
        for i in range(count):
            child = node.get_child_at_index(i)
            if child is not None:
                walk(child, found, window, depth + 1)
    except gi.repository.GLib.GError:
        pass


def tree():
    global walks
    app = application()
    if app is None:
        if not alive():
            fail("the program ended while its tree was read")
        return []
    found = []
    walk(app, found)
    walks += 1
    if not alive():
        fail("the program ended while its tree was read")
    return found


def walk_for(seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        tree()
        time.sleep(0.05)


def wait_for(what, test, seconds=30):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        for entry in tree():
            if test(entry):
                return entry
        time.sleep(0.1)
    shown = sorted({f"{e[0]} / {e[1]} {e[2]}" for e in tree() if e[4] <= 1 or e[1] == "push button"})
    fail(f"{what} did not appear; the program shows: " + "; ".join(shown))


def windows():
    """The program's windows; a window is known by itself, not its title (titles change and repeat)."""
    tree()
    for _ in range(20):
        try:
            app = application()
            return [app.get_child_at_index(i) for i in range(app.get_child_count())]
        except (gi.repository.GLib.GError, AttributeError):
            time.sleep(0.1)  # a window went away while it was counted
    fail("the program's windows cannot be counted")


def new_window(before, what):
    """A window that was not there before."""
    end = time.monotonic() + 30
    while time.monotonic() < end:
        for window in windows():
            if window is not None and window not in before:
                return window
        time.sleep(0.1)
    fail(f"{what} did not open")


def buttons(window, caption):
    found = []
    walk(window, found)
    return [e[3] for e in found if e[1] == "push button" and e[2] == caption]


def press(window, caption):
    """Presses the button of that caption in that window."""
    end = time.monotonic() + 30
    while time.monotonic() < end:
        tree()
        match = buttons(window, caption)
        if match:
            Atspi.Action.do_action(match[-1], 0)
            return
        time.sleep(0.1)
    fail(f'"{caption}" did not appear in "{window.get_name()}"')


def window_with(caption, what):
    """The window that shows a button of that caption."""
    end = time.monotonic() + 30
    while time.monotonic() < end:
        for window in windows():
            if window is not None and buttons(window, caption):
                return window
        time.sleep(0.1)
    fail(f"{what} did not appear")


def answer(text, what):
    """The program asks for a text (a code, a value): typed in as a user would, and OK."""
    prompt = window_with("OK", what)
    found = []
    walk(prompt, found)
    box = [e[3] for e in found if e[1] in ("password text", "text")]
    if not box:
        fail(f"{what} has no text box")
    Atspi.EditableText.set_text_contents(box[0], text)
    press(prompt, "OK")


def answer_code():
    answer(code, "the code prompt")


def control(window, role, name):
    """The control of that role and accessible name in that window; name may be a test of the name."""
    named = name if callable(name) else lambda text: text == name
    end = time.monotonic() + 30
    while time.monotonic() < end:
        found = []
        walk(window, found)
        match = [e[3] for e in found if e[1] == role and named(e[2]) and showing(e[3])]
        if match:
            return match[0]
        time.sleep(0.1)
    wanted = name if isinstance(name, str) else name.__doc__
    fail(f'no {role} "{wanted}" in "{window.get_name()}"')


def link_state(name):
    """The main window's label of the link's state, whichever state it shows."""
    return name == "connected" or name.startswith(("no reply since ", "reconnected at "))


def click(node):
    """A click of the mouse in the middle of the control, as a user makes it."""
    box = Atspi.Component.get_extents(node, Atspi.CoordType.SCREEN)
    Atspi.generate_mouse_event(box.x + box.width // 2, box.y + box.height // 2, "b1c")


def key(node, keysym):
    """A key pressed in the control's window, after a click on the control brought the window forward."""
    click(node)
    walk_for(0.5)
    Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)


def open_window(opener, caption):
    before = windows()
    press(opener, caption)
    return before


def work_in(window, seconds=4):
    """Reads the window's tree while it loads, then closes it with its Exit."""
    walk_for(seconds)
    press(window, "Exit")
    walk_for(1.5)


def main():
    wait_for("the program", lambda e: True)
    press(window_with("OK", "the port window"), "OK")
    # Once the meter is identified the main window's title says whose it is.
    wait_for("the demo meter connected", lambda e: e[1] == "label" and e[2] == "connected")
    main_window = window_with("Configure", "the main window")
    walk_for(2)

    # The factory code shows every control of the configuration window. A value is edited as a user edits it
    # (a click in its box, the new value typed) and read while the window writes and refreshes.
    press(main_window, "Configure")
    answer_code()
    configuration = window_with("Kfactor Table", "the configuration window")
    walk_for(8)  # its first refresh, read while the window changes
    for caption in ("Serial COM Settings", "Details", "Kfactor Table"):
        before = open_window(configuration, caption)
        work_in(new_window(before, f'the window of "{caption}"'))
    click(control(configuration, "text", "Filter:"))
    answer("0.5", "the filter's prompt")
    walk_for(4)
    work_in(configuration, 0)

    for caption in ("Data Log", "Meter History", "Simulation"):
        before = open_window(main_window, caption)
        work_in(new_window(before, f'the window of "{caption}"'))

    before = open_window(main_window, "Zero DRIFT_SCAN")
    zero_check = new_window(before, "the zero verification window")
    walk_for(2)
    before = open_window(zero_check, "View Log")
    work_in(new_window(before, "the verification log"), 2)
    work_in(zero_check, 0)

    # The link's state says what it says now: on a busy machine a reply may have been late meanwhile.
    before = windows()
    key(control(main_window, "label", link_state), HELP_KEY)
    work_in(new_window(before, "the communication error list"), 2)

    before = open_window(main_window, "Charts")
    new_window(before, "the chart windows")
    walk_for(4)

    if nameless:
        fail("controls without a name: " + "; ".join(sorted(nameless)))
    print(f"walked the tree {walks} times; every control named", flush=True)


main()
