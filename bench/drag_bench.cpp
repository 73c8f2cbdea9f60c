// SPDX-License-Identifier: MIT
// Dragging entries out of the real program on an X server of its own: the drop cursor after the
// pointer leaves the press square, the cursor over a tree of 200 windows, and the delivery to an
// XDND target after the extraction. Usage: bench_drag_bench [--here] [PROGRAM]; without --here
// it runs itself under xvfb-run; PROGRAM defaults to $QBX_PROGRAM, then the one built with it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xtest.h>

namespace {

constexpr int kRuns = 5;
constexpr int kMovesPerRun = 200;
constexpr double kFrameMs = 1000.0 / 60;
constexpr double kCursorMs = 20;
constexpr double kDeliveryMs = 100;
constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kKeypadPlus = 0xffab;
constexpr const char* kScreen = "-screen 0 1280x1024x24";

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> Own(T* p) {
    return Reply<T>(p, &std::free);
}

// The bench's one connection: it owns the window tree, sends the fake input and hears the
// cursor notices, the program's top-levels and the XDND messages.
struct Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    uint8_t cursorEvent = 0;
    std::map<std::string, xcb_atom_t> atoms;
    std::map<xcb_keysym_t, xcb_keycode_t> keys;

    xcb_atom_t A(const char* name) {
        auto it = atoms.find(name);
        if (it != atoms.end())
            return it->second;
        auto r = Own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), 0));
        return atoms[name] = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    void Fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, x, y, 0);
    }
    // Sends the motion and returns when its request left for the server.
    double Move(int x, int y) {
        Fake(XCB_MOTION_NOTIFY, 0, int16_t(x), int16_t(y));
        const double sent = NowMs();
        xcb_flush(c);
        return sent;
    }
    void Button(bool press) {
        Fake(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1);
        xcb_flush(c);
    }
    void Key(xcb_keysym_t sym) {
        Fake(XCB_KEY_PRESS, keys[sym]);
        Fake(XCB_KEY_RELEASE, keys[sym]);
        xcb_flush(c);
    }
};

bool Open(Connection& x) {
    x.c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x.c))
        return false;
    const xcb_setup_t* setup = xcb_get_setup(x.c);
    x.root = xcb_setup_roots_iterator(setup).data->root;
    auto fixes = Own(xcb_xfixes_query_version_reply(x.c, xcb_xfixes_query_version(x.c, 5, 0), 0));
    auto test = Own(xcb_test_get_version_reply(x.c, xcb_test_get_version(x.c, 2, 2), 0));
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.c, &xcb_xfixes_id);
    if (!fixes || !test || !ext || !ext->present)
        return false;
    x.cursorEvent = ext->first_event + XCB_XFIXES_CURSOR_NOTIFY;
    xcb_xfixes_select_cursor_input(x.c, x.root, XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    const uint8_t lo = setup->min_keycode, n = setup->max_keycode - lo + 1;
    auto map = Own(xcb_get_keyboard_mapping_reply(x.c, xcb_get_keyboard_mapping(x.c, lo, n), 0));
    if (!map)
        return false;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    for (int k = n - 1; k >= 0; --k)
        for (int i = map->keysyms_per_keycode - 1; i >= 0; --i)
            x.keys[syms[k * map->keysyms_per_keycode + i]] = xcb_keycode_t(lo + k);
    return x.keys.count(kReturn) && x.keys.count(kKeypadPlus);
}

// One window of the tree in root coordinates; aware when it carries XdndAware itself.
struct Node {
    xcb_window_t id;
    int x, y, w, h;
    bool aware;
    int parent;
};

// A point to move to and whether the deepest XdndAware window on its path exists.
struct Probe {
    int x, y;
    bool aware;
};

// 20 top-levels of ten windows each (three children with two grandchildren each) beside the
// frame: aware top-levels, unaware ones, awares nested in unaware and in aware windows.
struct Tree {
    std::vector<Node> nodes;
    std::vector<Probe> aware, unaware;
    Probe release{};
    xcb_window_t target = 0;
};

int AddWindow(Connection& x, Tree& t, int parent, int dx, int dy, int w, int h, bool aware) {
    const Node* p = parent < 0 ? nullptr : &t.nodes[size_t(parent)];
    const xcb_window_t id = xcb_generate_id(x.c);
    const uint32_t values[] = {aware ? 0x5080c0u : 0x909090u,
                               XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, id, p ? p->id : x.root, int16_t(dx), int16_t(dy),
                      uint16_t(w), uint16_t(h), 1, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    if (aware) {
        const uint32_t version = 5;
        xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, id, x.A("XdndAware"), XCB_ATOM_ATOM, 32, 1,
                            &version);
    }
    const std::string name = "drag bench " + std::to_string(t.nodes.size());
    xcb_change_property(x.c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(name.size()), name.data());
    // Borders count in X's placement: one pixel each side.
    const int ox = p ? p->x + 1 : 0, oy = p ? p->y + 1 : 0;
    t.nodes.push_back({id, ox + dx, oy + dy, w, h, aware, parent});
    return int(t.nodes.size()) - 1;
}

// A point inside node (at fraction fx, fy) whose path state is "aware" (any aware on the way).
void AddProbe(Tree& t, int node, double fx, double fy) {
    const Node& n = t.nodes[size_t(node)];
    bool aware = false;
    for (int i = node; i >= 0; i = t.nodes[size_t(i)].parent)
        aware |= t.nodes[size_t(i)].aware;
    const Probe p{n.x + 1 + int(n.w * fx), n.y + 1 + int(n.h * fy), aware};
    (aware ? t.aware : t.unaware).push_back(p);
}

Tree BuildTree(Connection& x, int left) {
    Tree t;
    for (int top = 0; top < 20; ++top) {
        const bool awareTop = top % 2 == 0;
        const int tx = left + (top % 4) * 150, ty = 2 + (top / 4) * 204;
        const int root = AddWindow(x, t, -1, tx, ty, 140, 200, awareTop);
        AddProbe(t, root, 0.5, 0.95);
        for (int child = 0; child < 3; ++child) {
            // In an unaware top-level only the middle child is aware; in an aware one two are.
            const bool awareChild = awareTop ? child != 2 : child == 1;
            const int c = AddWindow(x, t, root, 10, 10 + child * 60, 120, 50, awareChild);
            AddProbe(t, c, 0.5, 0.9);
            for (int g = 0; g < 2; ++g) {
                const bool awareGrand = g == 0 ? child != 2 : awareTop && child == 0;
                const int n = AddWindow(x, t, c, 5 + g * 60, 5, 50, 30, awareGrand);
                AddProbe(t, n, 0.5, 0.5);
            }
        }
        if (top == 0) {
            t.target = t.nodes[size_t(root)].id;
            t.release = t.aware[0];
        }
    }
    for (const Node& n : t.nodes)
        xcb_map_window(x.c, n.id);
    xcb_flush(x.c);
    return t;
}

std::string Property(Connection& x, xcb_window_t w, xcb_atom_t prop) {
    auto r = Own(xcb_get_property_reply(
        x.c, xcb_get_property(x.c, 0, w, prop, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), 0));
    if (!r || r->format != 8)
        return {};
    return std::string(static_cast<const char*>(xcb_get_property_value(r.get())),
                       size_t(xcb_get_property_value_length(r.get())));
}

struct CursorChange {
    double at;
    uint32_t serial;
};

// What the bench saw and when (NowMs at the moment each event was read).
struct Seen {
    std::vector<CursorChange> cursors;
    std::map<xcb_window_t, std::string> names;
    std::map<xcb_window_t, bool> mapped;
    std::map<std::string, double> mappedAt, unmappedAt;
    double enterAt = -1, dropAt = -1, dataAt = -1;
    int positions = 0, version = -1;
    xcb_window_t source = 0, dropWindow = 0;
    std::string uris;
    std::string problem;

    bool Mapped(const std::string& name) const {
        for (const auto& [w, on] : mapped)
            if (on && names.count(w) && names.at(w) == name)
                return true;
        return false;
    }
    xcb_window_t Find(const std::string& name) const {
        for (const auto& [w, on] : mapped)
            if (on && names.count(w) && names.at(w).find(name) != std::string::npos)
                return w;
        return 0;
    }
};

void ClientMessage(Connection& x, xcb_window_t to, const char* type, xcb_window_t from, uint32_t d1,
                   uint32_t d4) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = to;
    ev.type = x.A(type);
    ev.data.data32[0] = from;
    ev.data.data32[1] = d1;
    ev.data.data32[4] = d4;
    xcb_send_event(x.c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&ev));
    xcb_flush(x.c);
}

// The target's side of XDND: accept every position with a copy, fetch the list on the drop.
void OnClientMessage(Connection& x, Seen& s, const xcb_client_message_event_t* ev, double at) {
    const xcb_window_t source = ev->data.data32[0];
    if (ev->type == x.A("XdndEnter")) {
        s.enterAt = s.enterAt < 0 ? at : s.enterAt;
        s.version = int(ev->data.data32[1] >> 24);
    } else if (ev->type == x.A("XdndPosition")) {
        ++s.positions;
        ClientMessage(x, source, "XdndStatus", ev->window, 1, x.A("XdndActionCopy"));
    } else if (ev->type == x.A("XdndDrop")) {
        s.dropAt = at;
        s.source = source;
        s.dropWindow = ev->window;
        xcb_convert_selection(x.c, ev->window, x.A("XdndSelection"), x.A("text/uri-list"),
                              x.A("QBX_BENCH_DROP"), ev->data.data32[2]);
        xcb_flush(x.c);
    }
}

void OnSelection(Connection& x, Seen& s, const xcb_selection_notify_event_t* ev) {
    if (ev->property == XCB_ATOM_NONE) {
        s.problem = "the source refused text/uri-list";
    } else {
        auto r = Own(xcb_get_property_reply(x.c,
                                            xcb_get_property(x.c, 1, ev->requestor, ev->property,
                                                             XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
                                            0));
        s.dataAt = NowMs();
        if (r && r->type == x.A("INCR"))
            s.problem = "the source sent the list in pieces (INCR)";
        else if (r)
            s.uris.assign(static_cast<const char*>(xcb_get_property_value(r.get())),
                          size_t(xcb_get_property_value_length(r.get())));
    }
    ClientMessage(x, s.source, "XdndFinished", ev->requestor, s.problem.empty() ? 1 : 0,
                  s.problem.empty() ? x.A("XdndActionCopy") : xcb_atom_t(XCB_ATOM_NONE));
}

void Remember(Connection& x, Seen& s, xcb_window_t w) {
    std::string name = Property(x, w, x.A("_NET_WM_NAME"));
    s.names[w] = name.empty() ? Property(x, w, XCB_ATOM_WM_NAME) : name;
}

void Handle(Connection& x, Seen& s, xcb_generic_event_t* ev, double at) {
    const uint8_t type = ev->response_type & 0x7f;
    if (type == x.cursorEvent) {
        s.cursors.push_back(
            {at, reinterpret_cast<xcb_xfixes_cursor_notify_event_t*>(ev)->cursor_serial});
    } else if (type == XCB_CREATE_NOTIFY) {
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        const xcb_window_t w = reinterpret_cast<xcb_create_notify_event_t*>(ev)->window;
        xcb_change_window_attributes(x.c, w, XCB_CW_EVENT_MASK, &mask);
        Remember(x, s, w);
    } else if (type == XCB_PROPERTY_NOTIFY) {
        const auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
        if (p->atom == XCB_ATOM_WM_NAME || p->atom == x.A("_NET_WM_NAME"))
            Remember(x, s, p->window);
    } else if (type == XCB_MAP_NOTIFY) {
        const xcb_window_t w = reinterpret_cast<xcb_map_notify_event_t*>(ev)->window;
        Remember(x, s, w);
        s.mapped[w] = true;
        s.mappedAt[s.names[w]] = at;
    } else if (type == XCB_UNMAP_NOTIFY) {
        const xcb_window_t w = reinterpret_cast<xcb_unmap_notify_event_t*>(ev)->window;
        s.mapped[w] = false;
        s.unmappedAt[s.names[w]] = at;
    } else if (type == XCB_CLIENT_MESSAGE) {
        OnClientMessage(x, s, reinterpret_cast<xcb_client_message_event_t*>(ev), at);
    } else if (type == XCB_SELECTION_NOTIFY) {
        OnSelection(x, s, reinterpret_cast<xcb_selection_notify_event_t*>(ev));
    }
}

// Reads and handles events until done() holds or timeoutMs passes; false on the timeout.
bool Until(Connection& x, Seen& s, const std::function<bool()>& done, double timeoutMs) {
    const double end = NowMs() + timeoutMs;
    while (true) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(x.c)) {
            Handle(x, s, ev, NowMs());
            std::free(ev);
        }
        if (done())
            return true;
        const double left = end - NowMs();
        if (left <= 0 || xcb_connection_has_error(x.c))
            return false;
        pollfd fd{xcb_get_file_descriptor(x.c), POLLIN, 0};
        ::poll(&fd, 1, std::max(1, int(left)));
    }
}

void Settle(Connection& x, Seen& s, double ms) {
    Until(
        x, s, [] { return false; }, ms);
}

// Moves the pointer and waits for the displayed cursor to change; the delay, or -1.
double MoveToCursor(Connection& x, Seen& s, int px, int py) {
    const size_t before = s.cursors.size();
    const double sent = x.Move(px, py);
    if (!Until(
            x, s, [&] { return s.cursors.size() > before; }, 1000))
        return -1;
    return s.cursors[before].at - sent;
}

// A digest of the cursor now shown, to tell the aware cursor from the other one.
uint64_t CursorImage(Connection& x) {
    auto r = Own(xcb_xfixes_get_cursor_image_reply(x.c, xcb_xfixes_get_cursor_image(x.c), 0));
    if (!r)
        return 0;
    uint64_t h = 1469598103934665603ull ^ (uint64_t(r->width) << 16 | r->height);
    const uint32_t* px = xcb_xfixes_get_cursor_image_cursor_image(r.get());
    for (int i = 0; i < xcb_xfixes_get_cursor_image_cursor_image_length(r.get()); ++i)
        h = (h ^ px[i]) * 1099511628211ull;
    return h;
}

struct Figures {
    std::vector<double> start, moves, drop, data;
    int missedMoves = 0, files = 0, missingFiles = 0;
    std::map<uint64_t, int> awareImages, unawareImages;
    std::vector<std::string> failures;
};

const char* const kMakeArchive = R"(
import random, sys, zipfile
random.seed(7)
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for i in range(40):
        z.writestr('docs/note%02d.txt' % i, ('line %d of the notes\n' % i) * (200 + 50 * i))
    z.writestr('data/blob.bin', bytes(random.randrange(256) for _ in range(4 << 20)))
)";

// The program's settings for a run: its frame at the left, UnZip Path a fresh directory.
void WriteSettings(const QString& configDir, const QString& out) {
    QDir().mkpath(configDir);
    QFile ini(configDir + QStringLiteral("/Quillbox.ini"));
    ini.open(QIODevice::WriteOnly | QIODevice::Truncate);
    ini.write("[Settings]\nWindow=0 0 620 700 0 0 1\n[UnZip]\nAction=1\nRestore=1\n"
              "Overwrite=1\nLFtoCRLF=0\n[Directories]\nUnZip Path=");
    ini.write(QFile::encodeName(out) + "\n");
}

// Notes a fault of the run; false, for the caller to return.
bool Fail(Figures& f, int run, const std::string& what) {
    f.failures.push_back("run " + std::to_string(run + 1) + ": " + what);
    std::printf("  run %d: %s\n", run + 1, what.c_str());
    std::fflush(stdout);
    return false;
}

// Waits for the frame and the end of the reading; returns the point of a row in the list.
bool WaitForList(Connection& x, Seen& s, int* px, int* py) {
    if (!Until(
            x, s, [&] { return s.Find("drag.zip") != 0; }, 30000))
        return false;
    Settle(x, s, 1000);
    if (!Until(
            x, s, [&] { return !s.Mapped("Reading"); }, 30000))
        return false;
    const xcb_window_t frame = s.Find("drag.zip");
    auto g = Own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, frame), 0));
    if (!g)
        return false;
    *px = g->x + g->width / 2;
    *py = g->y + g->height / 2;
    return true;
}

void MeasureMoves(Connection& x, Seen& s, const Tree& t, std::mt19937& rng, Figures& f, int run) {
    // The frame may or may not carry XdndAware: an unmeasured move sets the aware cursor first.
    MoveToCursor(x, s, t.aware[0].x, t.aware[0].y);
    int missed = 0;
    for (int i = 0; i < kMovesPerRun; ++i) {
        const bool aware = i % 2 == 1;
        const std::vector<Probe>& set = aware ? t.aware : t.unaware;
        const Probe p = set[rng() % set.size()];
        const double ms = MoveToCursor(x, s, p.x, p.y);
        if (ms < 0) {
            ++missed;
            continue;
        }
        f.moves.push_back(ms);
        ++(aware ? f.awareImages : f.unawareImages)[CursorImage(x)];
    }
    f.missedMoves += missed;
    if (missed)
        Fail(f, run, std::to_string(missed) + " moves showed no cursor change within 1 s");
}

// Every URI must name an extracted file under the run's UnZip Path.
void CheckUris(const Seen& s, const QString& out, Figures& f, int run) {
    int files = 0, missing = 0;
    for (const QString& line : QString::fromUtf8(s.uris).split(QStringLiteral("\r\n"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ++files;
        const QUrl url(line);
        const QFileInfo file(url.toLocalFile());
        if (!url.isLocalFile() || !file.isFile() ||
            !file.canonicalFilePath().startsWith(QFileInfo(out).canonicalFilePath() + '/')) {
            ++missing;
            Fail(f, run, "the list names no extracted file: " + line.toStdString());
        }
    }
    if (files == 0)
        Fail(f, run, "the drop carried no files");
    f.files += files;
    f.missingFiles += missing;
}

bool MeasureDelivery(Connection& x, Seen& s, const Tree& t, const QString& out, Figures& f,
                     int run) {
    x.Move(t.release.x, t.release.y);
    Settle(x, s, 100);
    x.Button(false);
    if (!Until(
            x, s, [&] { return s.Mapped("UnZip Options"); }, 10000))
        return Fail(f, run, "no UnZip Options dialog after the release over the target");
    Settle(x, s, 300);
    // The key goes where the focus is; without a window manager that may follow the pointer.
    auto g = Own(xcb_get_geometry_reply(x.c, xcb_get_geometry(x.c, s.Find("UnZip Options")), 0));
    if (g)
        x.Move(g->x + g->width / 2, g->y + 8);
    x.Key(kReturn);
    if (!Until(
            x, s, [&] { return s.dataAt >= 0 || !s.problem.empty(); }, 120000))
        return Fail(f, run, "no drop arrived within 120 s of accepting the dialog");
    if (!s.problem.empty())
        return Fail(f, run, s.problem);
    if (s.dropWindow != t.target || s.version != 5)
        return Fail(f, run, "the drop went to another window or spoke another XDND version");
    if (!s.unmappedAt.count("UnZip Status"))
        return Fail(f, run, "no UnZip Status window was seen closing before the drop");
    const double closed = s.unmappedAt["UnZip Status"];
    if (closed > s.dropAt)
        return Fail(f, run, "the drop came before the UnZip Status window closed");
    f.drop.push_back(s.dropAt - closed);
    f.data.push_back(s.dataAt - closed);
    CheckUris(s, out, f, run);
    return true;
}

// Selects every row (keypad plus) or only the row under the point (a click, then a pause longer
// than a double click so that the next press starts no open).
void SelectRows(Connection& x, Seen& s, int px, int py, bool oneRow) {
    x.Move(px, py);
    Settle(x, s, 200);
    if (oneRow) {
        x.Button(true);
        x.Button(false);
        Settle(x, s, 900);
    } else {
        x.Key(kKeypadPlus);
        Settle(x, s, 500);
    }
}

void Stop(QProcess& program) {
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

void OneRun(Connection& x, const Tree& t, const QString& exe, const QString& dir, int run,
            Figures& f, std::mt19937& rng) {
    Seen s;
    const QString out = QStringLiteral("%1/out%2").arg(dir).arg(run);
    WriteSettings(dir + QStringLiteral("/config"), out);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUILLBOX_CONFIG_DIR"), dir + QStringLiteral("/config"));
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(QStringLiteral("%1/program%2.log").arg(dir).arg(run));
    program.start(exe, {dir + QStringLiteral("/drag.zip")});
    int px = 0, py = 0;
    if (!program.waitForStarted(10000) || !WaitForList(x, s, &px, &py)) {
        Fail(f, run, "the program showed no list of drag.zip");
        return Stop(program);
    }
    SelectRows(x, s, px, py, run % 2 == 1);
    x.Button(true);
    Settle(x, s, 150);
    const double ms = MoveToCursor(x, s, px + 20, py);
    if (ms < 0) {
        Fail(f, run, "no cursor change within 1 s of leaving the press square");
        x.Button(false);
        return Stop(program);
    }
    f.start.push_back(ms);
    std::printf("  run %d (%s): drop cursor %.2f ms after leaving the square\n", run + 1,
                run % 2 == 1 ? "one row" : "every row", ms);
    MeasureMoves(x, s, t, rng, f, run);
    if (MeasureDelivery(x, s, t, out, f, run))
        std::printf("  run %d: delivery %.2f ms to the drop, %.2f ms to the data\n", run + 1,
                    f.drop.back(), f.data.back());
    std::fflush(stdout);
    Stop(program);
}

double Quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

bool Report(const char* what, const std::vector<double>& v, double target) {
    if (v.empty()) {
        std::printf("%-44s no figures (target <= %.1f ms) MISS\n", what, target);
        return false;
    }
    const double worst = Quantile(v, 1);
    const bool ok = worst <= target;
    std::printf("%-44s median %7.2f ms  p95 %7.2f ms  worst %7.2f ms  (%zu; target <= %.1f ms, "
                "each) %s\n",
                what, Quantile(v, 0.5), Quantile(v, 0.95), worst, v.size(), target,
                ok ? "OK" : "MISS");
    if (!ok)
        std::printf("%-44s MISS: %ld of %zu over %.1f ms\n", "",
                    long(std::count_if(v.begin(), v.end(), [&](double d) { return d > target; })),
                    v.size(), target);
    return ok;
}

// The aware cursor and the other one must never show the same image.
bool ReportImages(const Figures& f) {
    int shared = 0;
    for (const auto& [image, n] : f.awareImages)
        shared += f.unawareImages.count(image) ? n : 0;
    std::printf("cursor images over aware windows: %zu distinct, elsewhere: %zu distinct, "
                "shared: %d moves %s\n",
                f.awareImages.size(), f.unawareImages.size(), shared,
                shared || f.awareImages.empty() ? "MISS" : "OK");
    return shared == 0 && !f.awareImages.empty();
}

int Bench(const QString& exe) {
    Connection x;
    if (!Open(x)) {
        std::printf("no X server with XFixes and XTest (DISPLAY=%s)\n", std::getenv("DISPLAY"));
        return 1;
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/qbx-drag-bench-XXXXXX"));
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(kMakeArchive),
                  dir.filePath(QStringLiteral("drag.zip"))});
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        std::printf("cannot make the archive: %s\n", python.readAllStandardError().constData());
        return 1;
    }
    const Tree tree = BuildTree(x, 660);
    std::printf("program %s; %zu windows beside its frame (%zu aware and %zu unaware probes)\n",
                qPrintable(exe), tree.nodes.size(), tree.aware.size(), tree.unaware.size());
    std::mt19937 rng(13);
    Figures f;
    for (int run = 0; run < kRuns; ++run)
        OneRun(x, tree, exe, dir.path(), run, f, rng);
    std::printf("drag-out, %d program starts, %d moves each:\n", kRuns, kMovesPerRun);
    bool ok = Report("drop cursor after leaving the press square", f.start, kFrameMs);
    ok &= Report("cursor change after a move over the tree", f.moves, kCursorMs);
    ok &= ReportImages(f);
    ok &= Report("UnZip Status closed to XdndDrop", f.drop, kDeliveryMs);
    ok &= Report("UnZip Status closed to the data received", f.data, kDeliveryMs);
    std::printf("files named by the drops: %d, of them missing: %d %s\n", f.files, f.missingFiles,
                f.missingFiles || !f.files ? "MISS" : "OK");
    if (!f.failures.empty())
        std::printf("MISS: %zu faults in the runs (listed above)\n", f.failures.size());
    xcb_disconnect(x.c);
    return ok && f.failures.empty() && f.files && !f.missingFiles ? 0 : 1;
}

// Runs the bench again under xvfb-run, on a display of its own with the size the layout needs.
int UnderXvfb(int argc, char** argv) {
    std::vector<char*> args = {const_cast<char*>("xvfb-run"),
                               const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>(kScreen),
                               argv[0],
                               const_cast<char*>("--here")};
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    ::execvp("xvfb-run", args.data());
    std::printf("cannot run xvfb-run: %s\n", std::strerror(errno));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool here = false;
    QString exe = qEnvironmentVariable("QBX_PROGRAM", QStringLiteral(QBX_DEFAULT_PROGRAM));
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--here") == 0)
            here = true;
        else
            exe = QString::fromLocal8Bit(argv[i]);
    }
    if (!here)
        return UnderXvfb(argc, argv);
    QCoreApplication app(argc, argv);
    if (!QFileInfo(exe).isExecutable()) {
        std::printf("no program at %s\n", qPrintable(exe));
        return 1;
    }
    return Bench(exe);
}
