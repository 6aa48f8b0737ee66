#!/usr/bin/python3
"""An application that serves its own accessibility tree: a GTK 3 window (GTK's own bridge kept out) whose
process registers with the accessibility registry as a toolkit's bridge does and answers the calls a
screen reader makes itself, in one of the ways a broken or hostile application might:

  control         a small menu bar: File and Edit with a few shortcuts
  cycle           menus that list their own ancestors (the menu bar, the window, the application) again
  wide            a menu that claims 10,000,000 items and lists 200,000, each with a shortcut
  huge-text       titles and key bindings of several megabytes
  silent          calls never answered
  late            calls answered after 60 seconds
  wrong-signature replies of the wrong D-Bus signature
  deep            10,000 levels of nesting, in the window and in the menus
  slow            every call answered 0.25 seconds late

(A hung application is the control one stopped with SIGSTOP by the test.)

Prints "ready <pid>" once its window is mapped and the registry lists it. Every method call is taken
from the connection before GIO's own dispatch, so that any path can be answered, late, never, or with
any signature.
"""
import argparse
import os
import sys

os.environ["NO_AT_BRIDGE"] = "1"  # this process is the bridge

import gi  # noqa: E402

gi.require_version("Gdk", "3.0")
gi.require_version("Gtk", "3.0")
from gi.repository import Gio, GLib  # noqa: E402

ROOT = "/org/a11y/atspi/accessible/root"
CACHE = "/org/a11y/atspi/cache"
NULL = "/org/a11y/atspi/null"
REGISTRY = "org.a11y.atspi.Registry"

# AT-SPI roles and states.
ROLE_APPLICATION, ROLE_FRAME, ROLE_MENU, ROLE_MENU_BAR, ROLE_MENU_ITEM, ROLE_PANEL = 75, 23, 33, 34, 35, 39
STATE_ACTIVE, STATE_ENABLED, STATE_SENSITIVE, STATE_SHOWING, STATE_VISIBLE = 1, 8, 24, 25, 30

MODES = ["control", "cycle", "wide", "huge-text", "silent", "late", "wrong-signature", "deep", "slow"]

WIDE_CLAIMED = 10_000_000
WIDE_LISTED = 200_000
DEPTH = 10_000
HUGE = 4 * 1024 * 1024  # bytes of one huge text


def states(*bits):
    words = [0, 0]
    for bit in bits:
        words[bit // 32] |= 1 << (bit % 32)
    return words


SHOWN = states(STATE_ENABLED, STATE_SENSITIVE, STATE_SHOWING, STATE_VISIBLE)


class Node:
    def __init__(self, path, role, name="", parent=ROOT, children=(), binding="", claimed=None,
                 state=None, extents=(0, 0, 0, 0)):
        self.path = path
        self.role = role
        self.name = name
        self.parent = parent
        self.children = children  # a sequence of paths (may be computed)
        self.binding = binding
        self.claimed = claimed  # the child count claimed, when it differs from the list
        self.state = state or SHOWN
        self.extents = extents

    def child_count(self):
        return self.claimed if self.claimed is not None else len(self.children)


def gtk_binding(accelerator):
    # The ATK bridge's form: mnemonic, mnemonic path, accelerator.
    return ";;" + accelerator


def repeated(unit, size):
    return unit * (size // len(unit.encode()))


def references(bus_name, paths):
    """A reply body of type a(so), serialised directly (in the machine's byte order, as GVariant lays it out
    in memory; each reference shorter than 256 bytes): GLib's Python conversion takes many seconds for a list
    this long."""
    head = bus_name.encode() + b"\0"
    elements = [head + path.encode() + b"\0" + bytes([len(head)]) for path in paths]
    size = sum(map(len, elements))
    # The end of each element, in the fewest bytes that can address the whole array.
    width = next(w for w in (1, 2, 4, 8) if size + w * len(elements) < 256**w)
    ends, end = [], 0
    for element in elements:
        end += len(element)
        ends.append(end.to_bytes(width, sys.byteorder))
    data = b"".join(elements) + b"".join(ends)
    return GLib.Variant.new_from_bytes(GLib.VariantType("(a(so))"), GLib.Bytes.new(data), False)


def interfaces(node):
    names = ["org.a11y.atspi.Accessible", "org.a11y.atspi.Component"]
    if node.role == ROLE_MENU_ITEM:
        names.append("org.a11y.atspi.Action")
    if node.path == ROOT:
        names.append("org.a11y.atspi.Application")
    return names


class Tree:
    """The accessible tree of one mode: fixed nodes, and nodes worked out from their path where there are
    too many to keep."""

    def __init__(self, mode):
        self.mode = mode
        self.nodes = {}
        menus = {
            "File": [("New", "<Control>n"), ("Open…", "<Control>o"), ("Save", "<Control>s"),
                     ("Quit", "<Control>q")],
            "Edit": [("Undo", "<Control>z"), ("Copy", "<Control>c"), ("Paste", "<Control>v")],
        }
        frame_children = ["/peer/bar"]
        bar_children = []
        for title, items in menus.items():
            menu = "/peer/menu/" + title
            bar_children.append(menu)
            paths = []
            for i, (name, accelerator) in enumerate(items):
                path = "%s/%d" % (menu, i)
                paths.append(path)
                self.add(Node(path, ROLE_MENU_ITEM, name, menu, binding=gtk_binding(accelerator)))
            self.add(Node(menu, ROLE_MENU, title, "/peer/bar", paths))

        if mode == "cycle":
            # A menu lists its menu bar, itself, the window and the application among its items; a submenu
            # lists the menu it belongs to.
            self.nodes["/peer/menu/File"].children += ["/peer/bar", "/peer/menu/File", "/peer/frame", ROOT]
            self.add(Node("/peer/again", ROLE_MENU, "Again", "/peer/menu/Edit",
                          ["/peer/menu/Edit", "/peer/again", "/peer/bar"]))
            self.nodes["/peer/menu/Edit"].children.append("/peer/again")
        elif mode == "wide":
            self.add(Node("/peer/menu/Many", ROLE_MENU, "Many", "/peer/bar",
                          [], claimed=WIDE_CLAIMED))
            bar_children.append("/peer/menu/Many")
        elif mode == "huge-text":
            long_name = repeated("Öffnen → ", HUGE)
            long_binding = gtk_binding(repeated("<Control>", HUGE) + "k")
            title = repeated("Menü ", HUGE)
            huge = "/peer/menu/Huge"
            items = [
                Node(huge + "/0", ROLE_MENU_ITEM, long_name, huge, binding=gtk_binding("<Control>l")),
                Node(huge + "/1", ROLE_MENU_ITEM, "Keys", huge, binding=long_binding),
                Node(huge + "/2", ROLE_MENU_ITEM, long_name + "2", huge, binding=long_binding),
                Node(huge + "/3", ROLE_MENU_ITEM, "Print", huge, binding=gtk_binding("<Control>p")),
            ]
            for item in items:
                self.add(item)
            self.add(Node(huge, ROLE_MENU, title, "/peer/bar", [item.path for item in items]))
            bar_children.append(huge)
        elif mode == "deep":
            # A chain of panels beside the menu bar, and a chain of submenus in it.
            frame_children.insert(0, "/peer/nest/0")
            self.add(Node("/peer/menu/Deep", ROLE_MENU, "Deep", "/peer/bar", ["/peer/deep/1"]))
            bar_children.append("/peer/menu/Deep")

        self.add(Node("/peer/bar", ROLE_MENU_BAR, "", "/peer/frame", bar_children, extents=(0, 0, 400, 24)))
        self.add(Node("/peer/frame", ROLE_FRAME, "Pellam peer", ROOT, frame_children,
                      state=states(STATE_ACTIVE, STATE_ENABLED, STATE_SENSITIVE, STATE_SHOWING,
                                   STATE_VISIBLE), extents=(0, 0, 400, 300)))
        self.add(Node(ROOT, ROLE_APPLICATION, "peer", "/org/a11y/atspi/accessible/root", ["/peer/frame"]))
        self.nodes[ROOT].parent = NULL

        self.wide_children = None

    def list_wide(self, bus_name):
        if self.mode == "wide":
            self.wide_children = references(bus_name, ["/peer/wide/%d" % i for i in range(WIDE_LISTED)])

    def add(self, node):
        self.nodes[node.path] = node

    def find(self, path):
        node = self.nodes.get(path)
        if node is not None:
            return node
        parts = path.split("/")
        if len(parts) != 4 or not parts[3].isdigit():
            return None
        kind, n = parts[2], int(parts[3])
        if kind == "wide" and self.mode == "wide" and n < WIDE_LISTED:
            return Node(path, ROLE_MENU_ITEM, "Item %d" % n, "/peer/menu/Many",
                        binding=gtk_binding("<Control><Shift>F%d" % (n % 12 + 1)))
        if kind == "nest" and self.mode == "deep" and n < DEPTH:
            return Node(path, ROLE_PANEL, "", "/peer/frame" if n == 0 else "/peer/nest/%d" % (n - 1),
                        ["/peer/nest/%d" % (n + 1)] if n + 1 < DEPTH else [])
        if kind == "deep" and self.mode == "deep" and 1 <= n <= DEPTH:
            parent = "/peer/menu/Deep" if n == 1 else "/peer/deep/%d" % (n - 1)
            children = ["/peer/deepitem/%d" % n] + (["/peer/deep/%d" % (n + 1)] if n < DEPTH else [])
            return Node(path, ROLE_MENU, "Level %d" % n, parent, children)
        if kind == "deepitem" and self.mode == "deep" and 1 <= n <= DEPTH:
            return Node(path, ROLE_MENU_ITEM, "Command %d" % n, "/peer/deep/%d" % n,
                        binding=gtk_binding("<Control><Alt>F%d" % (n % 12 + 1)))
        return None

    def children_of(self, node, bus_name):
        if node.path == "/peer/menu/Many" and self.wide_children is not None:
            return self.wide_children
        return references(bus_name, node.children)


class Peer:
    def __init__(self, mode, connection):
        self.mode = mode
        self.connection = connection
        self.name = connection.get_unique_name()
        self.tree = Tree(mode)
        self.tree.list_wide(self.name)
        self.embedded = False

    # The cache a toolkit's bridge keeps: the window, the menu bar and its menus, each with its child
    # count (none in the deep mode, whose windows are searched instead).
    def cache_items(self):
        items = []
        if self.mode != "deep":
            paths = ["/peer/frame", "/peer/bar"] + list(self.tree.nodes["/peer/bar"].children)
            for path in paths:
                node = self.tree.nodes[path]
                index = 0
                parent = self.tree.find(node.parent)
                if parent is not None and path in parent.children:
                    index = parent.children.index(path)
                items.append(((self.name, path), (self.name, ROOT), (self.name, node.parent), index,
                              node.child_count(), interfaces(node), node.name, node.role, "",
                              node.state))
        return GLib.Variant("(a((so)(so)(so)iiassusau))", (items,))

    def answer(self, message):
        """The reply body for a call, or None for an error reply."""
        interface = message.get_interface()
        member = message.get_member()
        path = message.get_path()
        body = message.get_body()
        args = body.unpack() if body is not None else ()

        if path == CACHE and interface == "org.a11y.atspi.Cache" and member == "GetItems":
            return self.cache_items()
        node = self.tree.find(path)
        if node is None:
            return None
        if interface == "org.freedesktop.DBus.Properties":
            if member == "Set":
                return GLib.Variant("()", ())
            if member == "Get" and len(args) == 2:
                value = self.property(node, args[0], args[1])
                return None if value is None else GLib.Variant.new_tuple(GLib.Variant.new_variant(value))
            if member == "GetAll":
                props = {}
                for name in ("Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId"):
                    props[name] = self.property(node, "org.a11y.atspi.Accessible", name)
                return GLib.Variant("(a{sv})", (props,))
            return None
        if interface == "org.a11y.atspi.Application" and member == "GetApplicationBusAddress":
            return GLib.Variant("(s)", ("",))  # no connection of its own
        if interface == "org.a11y.atspi.Accessible":
            return self.accessible(node, member, args)
        if interface == "org.a11y.atspi.Component":
            x, y, w, h = node.extents
            if member == "GetExtents":
                return GLib.Variant("((iiii))", ((x, y, w, h),))
            if member == "GetPosition":
                return GLib.Variant("(ii)", (x, y))
            if member == "GetSize":
                return GLib.Variant("(ii)", (w, h))
            if member == "GetAccessibleAtPoint":
                return GLib.Variant("((so))", (("", NULL),))
            if member == "Contains":
                return GLib.Variant("(b)", (False,))
            return None
        if interface == "org.a11y.atspi.Action" and node.role == ROLE_MENU_ITEM:
            if member == "GetKeyBinding":
                return GLib.Variant.new_tuple(GLib.Variant.new_string(node.binding))
            if member in ("GetName", "GetLocalizedName"):
                return GLib.Variant("(s)", ("click",))
            if member == "GetDescription":
                return GLib.Variant("(s)", ("",))
            if member == "GetActions":
                return GLib.Variant("(a(sss))", ([("click", "", node.binding)],))
            if member == "DoAction":
                return GLib.Variant("(b)", (True,))
            return None
        if interface == "org.freedesktop.DBus.Peer" and member == "Ping":
            return GLib.Variant("()", ())
        return None

    def property(self, node, interface, name):
        if interface == "org.a11y.atspi.Application":
            return {
                "ToolkitName": GLib.Variant("s", "GTK"),
                "Version": GLib.Variant("s", "3.24"),
                "AtspiVersion": GLib.Variant("s", "2.1"),
                "Id": GLib.Variant("i", 1),
            }.get(name)
        if interface == "org.a11y.atspi.Accessible" and name == "Name":
            return GLib.Variant.new_string(node.name)  # the most asked: built without GLib's Python parser
        if interface == "org.a11y.atspi.Accessible":
            return {
                "Name": GLib.Variant("s", node.name),
                "Description": GLib.Variant("s", ""),
                "Parent": GLib.Variant("(so)", (self.name if node.parent != NULL else "", node.parent)),
                "ChildCount": GLib.Variant("i", min(node.child_count(), 2**31 - 1)),
                "Locale": GLib.Variant("s", "en_US"),
                "AccessibleId": GLib.Variant("s", ""),
            }.get(name)
        if interface == "org.a11y.atspi.Action" and name == "NActions":
            return GLib.Variant("i", 1 if node.role == ROLE_MENU_ITEM else 0)
        return None

    def accessible(self, node, member, args):
        if member == "GetChildren":
            return self.tree.children_of(node, self.name)
        if member == "GetChildAtIndex" and args and 0 <= args[0] < len(node.children):
            return GLib.Variant("((so))", ((self.name, node.children[args[0]]),))
        if member == "GetRole":
            return GLib.Variant.new_tuple(GLib.Variant.new_uint32(node.role))
        if member in ("GetRoleName", "GetLocalizedRoleName"):
            return GLib.Variant("(s)", ({ROLE_MENU_ITEM: "menu item", ROLE_MENU: "menu"}.get(node.role, "panel"),))
        if member == "GetState":
            return GLib.Variant("(au)", (node.state,))
        if member == "GetAttributes":
            return GLib.Variant("(a{ss})", ({},))
        if member == "GetInterfaces":
            return GLib.Variant("(as)", (interfaces(node),))
        if member == "GetIndexInParent":
            parent = self.tree.find(node.parent)
            index = parent.children.index(node.path) if parent and node.path in parent.children else -1
            return GLib.Variant("(i)", (index,))
        if member == "GetApplication":
            return GLib.Variant("((so))", ((self.name, ROOT),))
        if member == "GetRelationSet":
            return GLib.Variant("(a(ua(so)))", ([],))
        return None

    def wrong(self, message, body):
        """The reply of the wrong-signature mode: the window and the menu bar answer as they should, so
        that the menus are reached; every other reply carries another signature than its call's, except
        the even items', which are right, so that part of the menus can be read."""
        path = message.get_path()
        member = message.get_member()
        if path in (ROOT, "/peer/frame", "/peer/bar", "/peer/menu/File") and member != "Get":
            return body
        parts = path.split("/")
        if path.startswith("/peer/menu/File/") and parts[-1].isdigit() and int(parts[-1]) % 2 == 0:
            return body
        if body is None:
            return GLib.Variant("(s)", ("not an error",))
        signature = body.get_type_string()
        wrongs = {
            "(a(so))": GLib.Variant("(a(ss))", ([("a", "b")],)),
            "(u)": GLib.Variant("(i)", (-1,)),
            "(au)": GLib.Variant("(ay)", (b"\xff\xff",)),
            "(v)": GLib.Variant("(s)", ("plain",)),
            "(s)": GLib.Variant("(as)", (["<Control>x"],)),
            "((iiii))": GLib.Variant("(iiii)", (0, 0, 10, 10)),
            "(a((so)(so)(so)iiassusau))": GLib.Variant("(a(so))", ([(self.name, "/peer/bar")],)),
        }
        return wrongs.get(signature, GLib.Variant("(u)", (7,)))

    def reply(self, message):
        if message.get_flags() & Gio.DBusMessageFlags.NO_REPLY_EXPECTED:
            return
        body = self.answer(message)
        if self.mode == "wrong-signature":
            body = self.wrong(message, body)
        if body is None:
            out = message.new_method_error_literal("org.freedesktop.DBus.Error.UnknownMethod",
                                                   "No such method on %s" % message.get_path())
        else:
            out = message.new_method_reply()
            out.set_body(body)
        try:
            self.connection.send_message(out, Gio.DBusSendMessageFlags.NONE)
        except GLib.Error:
            pass  # the caller is gone

    def filter(self, connection, message, incoming):
        if not incoming or message.get_message_type() != Gio.DBusMessageType.METHOD_CALL:
            return message
        if not self.embedded:
            self.reply(message)
        elif self.mode == "silent":
            pass
        elif self.mode in ("late", "slow"):
            delay = 60_000 if self.mode == "late" else 250

            def late():
                self.reply(message)
                return GLib.SOURCE_REMOVE

            GLib.timeout_add(delay, late)
        else:
            self.reply(message)
        return None


def accessibility_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                                GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10_000, None).unpack()[0]
    flags = Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=MODES)
    parser.add_argument("--wm-class", default="PellamPeer")
    parser.add_argument("--title", default="Pellam peer")
    args = parser.parse_args()

    # The window's class is settled when GTK starts, which importing it does.
    GLib.set_prgname(args.wm_class)
    from gi.repository import Gdk

    Gdk.set_program_class(args.wm_class)
    from gi.repository import Gtk

    connection = accessibility_bus()
    peer = Peer(args.mode, connection)
    connection.add_filter(peer.filter)

    window = Gtk.Window(title=args.title)
    window.set_default_size(400, 300)
    window.connect("destroy", Gtk.main_quit)
    label = Gtk.Label(label=args.mode)
    window.add(label)

    def mapped(*_):
        # Registered as a toolkit's bridge registers: the application's root handed to the registry.
        connection.call_sync(REGISTRY, ROOT, "org.a11y.atspi.Socket", "Embed",
                             GLib.Variant("((so))", ((peer.name, ROOT),)), GLib.VariantType("((so))"),
                             Gio.DBusCallFlags.NONE, 10_000, None)
        peer.embedded = True
        print("ready %d" % os.getpid(), flush=True)
        return False

    window.connect("map-event", mapped)
    window.show_all()
    Gtk.main()
    return 0


if __name__ == "__main__":
    sys.exit(main())
