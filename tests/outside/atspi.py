"""Finds an accessible object of the running programs by its name, through the
accessibility bus (gdbus calls), for overview.sh.

  atspi.py ADDRESS find NAME   prints "x y width height" (screen) of the first visible
                               object named NAME, or whose name is NAME followed by a tab
                               (a menu item and its key); exit 1 when there is none
  atspi.py ADDRESS names       prints every name, one per line, indented by depth
"""
import re
import subprocess
import sys

CHILD = re.compile(r"\('([^']*)', (?:objectpath )?'([^']*)'\)")


def call(address, bus, path, method, *args):
    result = subprocess.run(["gdbus", "call", "--address", address, "--dest", bus, "--object-path", path,
                             "--method", method, *args], capture_output=True, text=True, timeout=20)
    return result.stdout if result.returncode == 0 else ""


def children(address, bus, path):
    return CHILD.findall(call(address, bus, path, "org.a11y.atspi.Accessible.GetChildren"))


def name(address, bus, path):
    out = call(address, bus, path, "org.freedesktop.DBus.Properties.Get", "org.a11y.atspi.Accessible", "Name")
    m = re.match(r"^\(<(['\"])(.*)\1>,\)$", out.strip(), re.S)
    if not m:
        return ""
    return m.group(2).encode("latin-1", "backslashreplace").decode("unicode_escape")


def extents(address, bus, path):
    out = call(address, bus, path, "org.a11y.atspi.Component.GetExtents", "uint32 0")
    m = re.search(r"\((-?\d+), (-?\d+), (-?\d+), (-?\d+)\)", out)
    return tuple(int(v) for v in m.groups()) if m else None


def walk(address):
    """(depth, bus, path, name) of every object, breadth first."""
    queue = [(0, b, p) for b, p in children(address, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")]
    while queue:
        depth, bus, path = queue.pop(0)
        yield depth, bus, path, name(address, bus, path)
        queue.extend((depth + 1, b, p) for b, p in children(address, bus, path))


def main():
    address, what = sys.argv[1], sys.argv[2]
    if what == "names":
        for depth, _, _, n in walk(address):
            print("  " * depth + repr(n))
        return 0
    wanted = sys.argv[3]
    for _, bus, path, n in walk(address):
        if n == wanted or n.startswith(wanted + "\t"):
            box = extents(address, bus, path)
            if box and box[2] > 0 and box[3] > 0:
                print("%d %d %d %d" % box)
                return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
