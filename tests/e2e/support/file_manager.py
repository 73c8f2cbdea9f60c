# SPDX-License-Identifier: MIT
# What the file managers read of an install tree's actions on archives, read the way each reads
# it: KDE's service menu (a desktop entry of type Service), Nemo's .nemo_action files and the
# FileManager-Actions entries. Usage:
#   file_manager.py check SHARE
#       checks every file's format, its three actions and its MIME types (which must be the
#       desktop entry's, each a ZIP archive to the shared MIME database); prints one line a file.
#   file_manager.py run kio|nemo FILE ACTION ARCHIVE...
#       starts ACTION's Exec line with %F expanded to the archives, as that file manager does,
#       and leaves it running.
#   file_manager.py types SHARE FILE...
#       checks that the desktop entry offers the program for each file's type, as GLib finds it,
#       and that every menu shows for it; prints the types.
import os
import re
import shlex
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

MIME_XML = "/usr/share/mime/packages/freedesktop.org.xml"
ZIP = "application/zip"
# The families of types stored as ZIP archives that "Open With" offers the program for: every
# ZIP-based type of the database under these names must be listed.
FAMILIES = ("application/vnd.oasis.opendocument.", "application/vnd.openxmlformats-officedocument.")
SINGLES = ("application/x-java-archive", "application/java-archive", "application/epub+zip",
           "application/vnd.android.package-archive", "application/x-xpinstall")
# Per action: its name in the menus and the program's option.
ACTIONS = {"extract-here": ("Extract Here", "--extract-here"),
           "extract-to": ("Extract To...", "--extract-ask"),
           "test": ("Test Archive", "--test")}
KIO_ACTIONS = {"extractHere": "extract-here", "extractTo": "extract-to", "testArchive": "test"}
NEMO_KEYS = {"Active", "Name", "Comment", "Exec", "Icon-Name", "Stock-Id", "Selection",
             "Extensions", "Mimetypes", "Separator", "Quote", "Dependencies", "Conditions",
             "EscapeSpaces", "Terminal", "UriScheme"}
# The keys an action and a profile may carry in the FileManager-Actions format.
CONDITIONS = {"OnlyShowIn", "NotShowIn", "TryExec", "ShowIfRegistered", "ShowIfTrue",
              "ShowIfRunning", "MimeTypes", "Basenames", "Matchcase", "SelectionCount", "Schemes",
              "Folders", "Capabilities"}
FMA_ACTION_KEYS = {"Type", "Name", "Tooltip", "Icon", "Description", "SuggestedShortcut", "Enabled",
                   "Hidden", "TargetContext", "TargetLocation", "TargetToolbar", "ToolbarLabel",
                   "Profiles"} | CONDITIONS
FMA_PROFILE_KEYS = {"Name", "Description", "Exec", "Path", "ExecutionMode", "StartupNotify",
                    "StartupWMClass", "ExecuteAs"} | CONDITIONS


class Fault(Exception):
    pass


def need(ok, what):
    if not ok:
        raise Fault(what)


def read_key_file(path):
    """Groups of a key file as GLib reads it: {group: {key: raw value}}, in order."""
    groups, group = {}, None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f.read().split("\n"), 1):
            if not line.strip() or line.startswith("#"):
                continue
            where = "%s:%d" % (os.path.basename(path), n)
            if line.startswith("["):
                need(line.endswith("]") and "[" not in line[1:-1], where + ": a bad group line")
                group = line[1:-1]
                need(group not in groups, where + ": group [%s] twice" % group)
                groups[group] = {}
                continue
            need(group is not None, where + ": a key before the first group")
            key, eq, value = line.partition("=")
            key = key.rstrip()
            need(eq and re.fullmatch(r"[A-Za-z0-9-]+(\[[^\]]+\])?", key), where + ": not a key")
            need(key not in groups[group], where + ": key %s twice" % key)
            groups[group][key] = value.lstrip()
    return groups


def unescape(value):
    """A string value with the key-file escapes undone."""
    out, i = [], 0
    while i < len(value):
        c = value[i]
        if c == "\\" and i + 1 < len(value):
            nxt = value[i + 1]
            need(nxt in "sntr\\", "unknown escape \\%s in %r" % (nxt, value))
            out.append({"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}[nxt])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def string_list(value, what):
    need(value.endswith(";"), what + " does not end with ';'")
    items = value[:-1].split(";")
    need(all(items), what + " has an empty item")
    need(len(set(items)) == len(items), what + " names an item twice")
    return items


def mime_database():
    """Type name -> (canonical name, parents) for every type and alias of the database."""
    ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
    names, parents = {}, {}
    for t in ET.parse(MIME_XML).getroot().findall(ns + "mime-type"):
        name = t.get("type")
        parents[name] = [s.get("type") for s in t.findall(ns + "sub-class-of")]
        names[name] = name
        for a in t.findall(ns + "alias"):
            names[a.get("type")] = name
    return names, parents


def is_zip(name, names, parents):
    todo, seen = [names[name]], set()
    while todo:
        t = names.get(todo.pop(), None)
        if t == ZIP:
            return True
        if t is None or t in seen:
            continue
        seen.add(t)
        todo += parents.get(t, [])
    return False


def check_types(types, what):
    names, parents = mime_database()
    for t in types:
        need(t in names, "%s: %s is not a type the shared MIME database knows" % (what, t))
        need(is_zip(t, names, parents), "%s: %s is not stored as a ZIP archive" % (what, t))
    need(types[0] == ZIP, what + ": application/zip does not come first")
    wanted = {t for t in names if t in SINGLES or
              (t.startswith(FAMILIES) and names[t] == t and is_zip(t, names, parents))}
    missing = sorted(wanted - set(types))
    need(not missing, "%s lacks %s" % (what, " ".join(missing)))


def check_exec(exec_line, action, what):
    name, option = ACTIONS[action]
    need(exec_line == "quillbox-lite %s %%F" % option,
         "%s: Exec is %r, not the program with %s and %%F" % (what, exec_line, option))


def check_kio(path, types):
    g = read_key_file(path)
    main = g.get("Desktop Entry")
    need(main is not None, "no [Desktop Entry] group")
    need(main.get("Type") == "Service", "Type is not Service")
    need("KonqPopupMenu/Plugin" in string_list(main.get("X-KDE-ServiceTypes", ";"), "X-KDE-"
         "ServiceTypes"), "not a service menu of the file manager")
    need(string_list(main.get("MimeType", ""), "MimeType") == types, "MimeType differs")
    ids = string_list(main.get("Actions", ""), "Actions")
    need(sorted(ids) == sorted(KIO_ACTIONS), "the actions are %s" % ids)
    need(set(g) == {"Desktop Entry"} | {"Desktop Action " + i for i in ids}, "groups %s" % list(g))
    for i in ids:
        a = g["Desktop Action " + i]
        need(a.get("Name") == ACTIONS[KIO_ACTIONS[i]][0], "%s is named %r" % (i, a.get("Name")))
        check_exec(unescape(a.get("Exec", "")), KIO_ACTIONS[i], i)
        need(a.get("Icon") == "quillbox-lite", i + " has not the program's icon")


def check_nemo(path, action, types):
    g = read_key_file(path)
    need(list(g) == ["Nemo Action"], "the groups are %s, not [Nemo Action]" % list(g))
    a = g["Nemo Action"]
    unknown = {re.sub(r"\[.*\]$", "", k) for k in a} - NEMO_KEYS
    need(not unknown, "keys Nemo does not know: %s" % sorted(unknown))
    need(a.get("Active", "true") == "true", "not active")
    need(a.get("Name") == ACTIONS[action][0], "named %r" % a.get("Name"))
    check_exec(unescape(a.get("Exec", "")), action, "Exec")
    sel = a.get("Selection", "").lower()
    need(sel in ("s", "m", "any", "notnone") or sel.isdigit(), "Selection %r" % sel)
    need(sel == "notnone", "not offered for one archive and for many")
    # Each path must reach the program as an argument of its own: Nemo quotes each itself.
    need("Quote" not in a and "Separator" not in a, "Quote or Separator would join the paths")
    need("Extensions" not in a, "Extensions would offer it for any file")
    need(string_list(a.get("Mimetypes", ""), "Mimetypes") == types, "Mimetypes differs")
    need(string_list(a.get("Dependencies", ""), "Dependencies") == ["quillbox-lite"],
         "not hidden where the program is missing")
    need(a.get("Icon-Name") == "quillbox-lite", "not the program's icon")


def check_fma(path, action, types):
    g = read_key_file(path)
    main = g.get("Desktop Entry")
    need(main is not None, "no [Desktop Entry] group")
    unknown = {re.sub(r"\[.*\]$", "", k) for k in main} - FMA_ACTION_KEYS
    need(not unknown, "action keys the format does not know: %s" % sorted(unknown))
    need(main.get("Type") == "Action", "Type is not Action")
    need(main.get("Name") == ACTIONS[action][0], "named %r" % main.get("Name"))
    need(main.get("Icon") == "quillbox-lite", "not the program's icon")
    need(main.get("Enabled", "true") == "true" and main.get("Hidden", "false") == "false",
         "not shown")
    profiles = string_list(main.get("Profiles", ""), "Profiles")
    need(set(g) == {"Desktop Entry"} | {"X-Action-Profile " + p for p in profiles},
         "groups %s for the profiles %s" % (list(g), profiles))
    for p in profiles:
        prof = g["X-Action-Profile " + p]
        unknown = {re.sub(r"\[.*\]$", "", k) for k in prof} - FMA_PROFILE_KEYS
        need(not unknown, "profile keys the format does not know: %s" % sorted(unknown))
        check_exec(unescape(prof.get("Exec", "")), action, p)
        need(string_list(prof.get("MimeTypes", ""), "MimeTypes") == types, "MimeTypes differs")
        need(re.fullmatch(r"[<=>]\d+", prof.get("SelectionCount", ">0")), "bad SelectionCount")
        need(prof.get("SelectionCount", ">0") == ">0", "not offered for one archive and many")
        need(prof.get("ExecutionMode", "Normal") == "Normal", "not run as a program of its own")
        need(string_list(prof.get("Schemes", "file;"), "Schemes") == ["file"], "not local files")


def check(share):
    entry = read_key_file(os.path.join(share, "applications", "quillbox-lite.desktop"))
    types = string_list(entry["Desktop Entry"].get("MimeType", ""), "MimeType")
    check_types(types, "the desktop entry")
    print("desktop entry: %d types, every one a ZIP archive" % len(types))
    files = [("kio", os.path.join(share, "kio", "servicemenus", "quillbox-lite.desktop"), None)]
    for a in ACTIONS:
        files.append(("nemo", os.path.join(share, "nemo", "actions",
                                           "quillbox-lite-%s.nemo_action" % a), a))
        files.append(("fma", os.path.join(share, "file-manager", "actions",
                                          "quillbox-lite-%s.desktop" % a), a))
    for kind, path, action in files:
        try:
            if kind == "kio":
                check_kio(path, types)
            elif kind == "nemo":
                check_nemo(path, action, types)
            else:
                check_fma(path, action, types)
        except (Fault, OSError) as e:
            raise Fault("%s: %s" % (path, e))
        print("%s: well formed" % os.path.relpath(path, share))


def desktop_exec_argv(exec_line, files):
    """The desktop-entry rules, which KDE's service menus follow: quoted arguments, then %F
    as one argument per file."""
    args, cur, quoted, i, word = [], [], False, 0, False
    while i < len(exec_line):
        c = exec_line[i]
        if quoted:
            if c == "\\" and i + 1 < len(exec_line) and exec_line[i + 1] in '"`$\\':
                cur.append(exec_line[i + 1])
                i += 1
            elif c == '"':
                quoted = False
            else:
                cur.append(c)
        elif c == '"':
            quoted, word = True, True
        elif c == " ":
            if word:
                args.append("".join(cur))
            cur, word = [], False
        else:
            need(c not in "\t\n'\\><~|&;$*?#()`", "reserved character %r unquoted" % c)
            cur.append(c)
            word = True
        i += 1
    need(not quoted, "a quote is not closed")
    if word:
        args.append("".join(cur))
    argv = []
    for a in args:
        if a == "%F":
            argv += files
        else:
            need("%" not in a.replace("%%", ""), "field code in %r" % a)
            argv.append(a.replace("%%", "%"))
    return argv


def nemo_argv(exec_line, files):
    """Nemo's way: %F becomes the paths, each quoted for the shell, separated by spaces, and the
    command is split as a shell would (g_shell_parse_argv)."""
    need(exec_line.count("%F") == 1, "not one %F")
    return shlex.split(exec_line.replace("%F", " ".join(shlex.quote(f) for f in files)))


def guess(path):
    """The file's type as GLib-based file managers find it, from its name and content."""
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    with open(path, "rb") as data:
        return Gio.content_type_guess(path, data.read(4096))[0], Gio


def shows_for(listed, files, what):
    for f in files:
        t, gio = guess(f)
        need(any(gio.content_type_is_a(t, x) for x in listed),
             "%s is not offered for %s (%s)" % (what, os.path.basename(f), t))


def run(kind, path, action, files):
    g = read_key_file(path)
    if kind == "kio":
        main = g["Desktop Entry"]
        need(action in string_list(main["Actions"], "Actions"), action + " is not offered")
        shows_for(string_list(main["MimeType"], "MimeType"), files, "the service menu")
        argv = desktop_exec_argv(unescape(g["Desktop Action " + action]["Exec"]), files)
    else:
        a = g["Nemo Action"]
        shows_for(string_list(a["Mimetypes"], "Mimetypes"), files, "the action")
        for program in string_list(a.get("Dependencies", ";"), "Dependencies"):
            need(shutil.which(program), "Nemo hides the action: %s is not on PATH" % program)
        argv = nemo_argv(unescape(a["Exec"]), files)
    # Both spawn the program from PATH, with no shell, in the file manager's own directory, and
    # do not wait for it.
    subprocess.Popen(argv)
    return 0


def types(share, files):
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio
    entry = read_key_file(os.path.join(share, "applications", "quillbox-lite.desktop"))
    offered = string_list(entry["Desktop Entry"]["MimeType"], "MimeType")
    menus = {"kio": read_key_file(os.path.join(share, "kio", "servicemenus",
                                               "quillbox-lite.desktop"))["Desktop Entry"]
             ["MimeType"],
             "nemo": read_key_file(os.path.join(share, "nemo", "actions",
                                                "quillbox-lite-test.nemo_action"))
             ["Nemo Action"]["Mimetypes"]}
    for f in files:
        guessed, _ = guess(f)
        apps = [a.get_id() for a in Gio.AppInfo.get_all_for_type(guessed)]
        need("quillbox-lite.desktop" in apps,
             "%s is %s, for which Open With offers %s" % (os.path.basename(f), guessed, apps))
        for kind, value in menus.items():
            need(any(Gio.content_type_is_a(guessed, t) for t in string_list(value, kind)),
                 "%s's menu does not show for %s (%s)" % (kind, os.path.basename(f), guessed))
        print("%s: %s" % (os.path.basename(f), guessed))


def main():
    try:
        if sys.argv[1] == "check":
            check(sys.argv[2])
        elif sys.argv[1] == "run":
            return run(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
        elif sys.argv[1] == "types":
            types(sys.argv[2], sys.argv[3:])
        else:
            raise Fault("unknown command " + sys.argv[1])
    except Fault as e:
        print("FAIL: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
