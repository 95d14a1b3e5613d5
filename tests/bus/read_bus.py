"""Drives the program as a screen reader's user would and reads it through the accessibility bus.

Run by accessibility_bus.sh inside a D-Bus session with the accessibility bus launched and an X
display of its own: starts the program, finds its main window's frame by role and caption, types
words with real key events (xdotool, Russian layout), adds them, counts, reads the count and the
first red line from the bus and hears the count's and F3's events, opens «Найденные слова» and
prints the accessible tree of both windows. Exits non-zero on the first thing that is not as it should be.
"""

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

MARKED = "найдено"
WORDS = ["лес", "кот", "ток", "от", "кит"]
COUNTED = "кот"  # makes «кот», «ток» and «от»


def fail(message):
    print("FAIL: " + message, flush=True)
    sys.exit(1)


def wait_for(what, find, seconds=20.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = find()
        except Exception:  # the tree changes under us while the program starts
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("not seen on the bus: " + (what() if callable(what) else what))


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def frame(app, caption):
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRole() == pyatspi.ROLE_FRAME and child.name.startswith(caption):
            return child
    return None


def descendant(root, role, name):
    """The first object of `role` named `name`, not looking inside lists."""
    for i in range(root.childCount):
        child = root.getChildAtIndex(i)
        if child is None:
            continue
        if child.getRole() == role and child.name == name:
            return child
        if child.getRole() != pyatspi.ROLE_LIST:
            found = descendant(child, role, name)
            if found:
                return found
    return None


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def click(obj):
    x, y, width, height = obj.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if width <= 0 or height <= 0:
        fail("no place on the screen: " + obj.name)
    xdotool("mousemove", str(x + width // 2), str(y + height // 2), "click", "1")
    time.sleep(0.3)


def text_of(field):
    return field.queryText().getText(0, -1)


def holds(field, text, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if text_of(field) == text:
            return True
        time.sleep(0.1)
    return False


def type_into(field, text):
    """Clicks the field, waits for it to have the keyboard focus, types `text` key by key and waits
    until the field holds it. A key that the X server lost on a busy machine (seen under the
    sanitizers: the first letter of a word) is typed again: the field is emptied with BackSpace
    and the word typed anew, three times at most."""
    click(field)
    wait_for("the focus in «%s»" % field.name, lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 10)
    for attempt in range(3):
        xdotool("type", "--delay", "60", text)
        if holds(field, text, 5):
            return
        print("«%s» holds %r after typing %r: typed again" % (field.name, text_of(field), text), flush=True)
        xdotool("key", "End")
        for _ in range(len(text_of(field))):
            xdotool("key", "BackSpace")
        if not holds(field, "", 5):
            break
    fail("«%s» typed into «%s» (it holds %r)" % (text, field.name, text_of(field)))


def heard_while(act, events, wanted, seconds=10.0):
    """Does `act` while listening for `events` on the bus until `wanted` (a (name, role name) pair)
    has been the source of one; returns what was heard as (event, name, role name)."""
    heard = []

    def listener(event):
        heard.append((event.type, event.source.name, event.source.getRoleName()))

    pyatspi.Registry.registerEventListener(listener, *events)
    try:
        act()
        end = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < end and wanted not in [(name, role) for _, name, role in heard]:
            context.iteration(False)
            time.sleep(0.02)
    finally:
        pyatspi.Registry.deregisterEventListener(listener, *events)
    if wanted not in [(name, role) for _, name, role in heard]:
        fail("no event from %r; heard %r" % (wanted, heard))
    return heard


def told(heard):
    return ", ".join("%s on %r (%s)" % event for event in heard)


def states(obj):
    names = {
        pyatspi.STATE_FOCUSED: "focused",
        pyatspi.STATE_SELECTED: "selected",
        pyatspi.STATE_SELECTABLE: "selectable",
        pyatspi.STATE_FOCUSABLE: "focusable",
        pyatspi.STATE_SHOWING: "showing",
        pyatspi.STATE_ENABLED: "enabled",
        pyatspi.STATE_ACTIVE: "active",
    }
    state = obj.getState()
    return [label for s, label in names.items() if state.contains(s)]


def tree(obj, depth=0, rows=6):
    description = obj.description
    line = "  " * depth + "[%s] %r" % (obj.getRoleName(), obj.name)
    if description:
        line += " — %r" % description
    line += "  {%s}" % ", ".join(states(obj))
    print(line)
    count = obj.childCount
    shown = min(count, rows) if obj.getRole() == pyatspi.ROLE_LIST else count
    if obj.getRole() == pyatspi.ROLE_LIST:
        print("  " * (depth + 1) + "(%d rows; the first %d:)" % (count, shown))
    for i in range(shown):
        child = obj.getChildAtIndex(i)
        if child is not None:
            tree(child, depth + 1, rows)


def main():
    program = sys.argv[1]
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    started = subprocess.Popen([program], env=env)
    try:
        app = wait_for("the program", lambda: application(os.path.basename(program)))
        window = wait_for("the frame «Словарь»", lambda: frame(app, "Словарь"))
        xdotool("search", "--sync", "--onlyvisible", "--name", "^Словарь$", "windowfocus", "--sync")

        add_field = wait_for("«Слово для словаря»", lambda: descendant(window, pyatspi.ROLE_TEXT, "Слово для словаря"))
        add = descendant(window, pyatspi.ROLE_PUSH_BUTTON, "Добавить слово")
        dictionary = descendant(window, pyatspi.ROLE_LIST, "Слова словаря")
        if not add or not dictionary:
            fail("the add button or the dictionary list")
        for added, word in enumerate(WORDS, 1):
            type_into(add_field, word)
            click(add)
            wait_for("«%s» added" % word, lambda: dictionary.childCount == added, 10)
        lines = [dictionary.getChildAtIndex(i).name for i in range(dictionary.childCount)]
        if lines != WORDS:
            fail("the dictionary's rows read %r, typed %r" % (lines, WORDS))

        count_field = descendant(window, pyatspi.ROLE_TEXT, "Слово для подсчёта")
        type_into(count_field, COUNTED)
        expected = "Кол-во размещений данного слова в словаре: 3"
        # The count is told by a change of the label's name, the keyboard focus left where it was.
        heard = heard_while(lambda: click(descendant(window, pyatspi.ROLE_PUSH_BUTTON, "Посчитать")),
                            ["object:property-change:accessible-name"], (expected, "label"))
        label = wait_for("the count", lambda: descendant(window, pyatspi.ROLE_LABEL, expected))
        print("count: %r, told by %s" % (label.name, told(heard)))
        red = [dictionary.getChildAtIndex(i) for i in range(dictionary.childCount)]
        red = [row.name for row in red if row.description == MARKED]
        if red != ["кот", "ток", "от"]:
            fail("red lines %r" % red)
        print("first red line: %r" % red[0])

        # The first F3 after a count moves the current line to the first red one («кот»; the count
        # left it on «ток»), and a reader is told through a focus event on that row.
        heard = heard_while(lambda: xdotool("key", "F3"), ["object:state-changed:focused", "focus:"],
                            ("кот", "list item"))
        focused = [dictionary.getChildAtIndex(i) for i in range(dictionary.childCount)]
        focused = [row.name for row in focused if row.getState().contains(pyatspi.STATE_FOCUSED)]
        if focused != ["кот"]:
            fail("after F3 the focused rows are %r" % focused)
        print("after F3: %s" % told(heard))

        print("\n=== Main window ===")
        tree(window)

        xdotool("key", "ctrl+l")
        found = wait_for("the frame «Найденные слова»", lambda: frame(app, "Найденные слова"))
        found_list = wait_for("the found words' list", lambda: descendant(found, pyatspi.ROLE_LIST, "Список найденных слов"))
        first = found_list.getChildAtIndex(0)
        if first.getRole() != pyatspi.ROLE_TABLE_ROW_HEADER or first.getState().contains(pyatspi.STATE_SELECTABLE):
            fail("the first found row is not a header that cannot be selected: %s" % first.getRoleName())
        if any(found_list.getChildAtIndex(i).description for i in range(found_list.childCount)):
            fail("a found word or header says it is red")
        print("\n=== «Найденные слова» ===")
        tree(found)
        print("\nPASS: read through the accessibility bus")
    finally:
        started.terminate()
        try:
            started.wait(10)
        except subprocess.TimeoutExpired:
            started.kill()


if __name__ == "__main__":
    main()
