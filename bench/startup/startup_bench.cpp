// Start-up time of whole programs: from exec to their first window on the X display, mapped and
// then painted, each run a fresh process that is killed once its window has been drawn.
//
//   startup_bench [benchmark flags] [--env=label:NAME=VALUE ...] label=/path/to/program ...
//
// --env sets a variable for the program of that label only (its settings folder, say), so that
// one program is measured in two settings in the same interleaved run.
// Needs DISPLAY (bench/startup/run.sh provides a private Xvfb). The watcher listens on the root
// window: a MapNotify of a new top-level window is "mapped"; the first damage the X server
// reports inside that window afterwards is "painted".
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    uint8_t damageEvent = 0;
};

Display g_display;

bool OpenDisplay() {
    g_display.connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(g_display.connection)) return false;
    g_display.root = xcb_setup_roots_iterator(xcb_get_setup(g_display.connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(g_display.connection, g_display.root, XCB_CW_EVENT_MASK, &mask);

    const xcb_query_extension_reply_t* damage =
        xcb_get_extension_data(g_display.connection, &xcb_damage_id);
    if (damage == nullptr || !damage->present) return false;
    g_display.damageEvent = damage->first_event;
    free(xcb_damage_query_version_reply(
        g_display.connection, xcb_damage_query_version(g_display.connection, 1, 1), nullptr));
    // Damage on the root reports drawing anywhere on the screen, the new window included.
    const xcb_damage_damage_t all = xcb_generate_id(g_display.connection);
    xcb_damage_create(g_display.connection, all, g_display.root,
                      XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(g_display.connection);
    return true;
}

// The next event, or null once deadline has passed.
std::unique_ptr<xcb_generic_event_t, decltype(&free)> NextEvent(Clock::time_point deadline) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(g_display.connection)) {
            return {event, &free};
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return {nullptr, &free};
        pollfd fd{xcb_get_file_descriptor(g_display.connection), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left.count()));
    }
}

void Drain() {
    free(xcb_get_input_focus_reply(g_display.connection, xcb_get_input_focus(g_display.connection),
                                   nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(g_display.connection)) free(event);
}

struct Run {
    bool ok = false;
    double mappedMs = 0;
    double paintedMs = 0;
};

struct Program {
    std::string path;
    std::vector<std::string> environment;  // NAME=VALUE, this process's with the overrides
};

// This process's environment with each NAME=VALUE of overrides in place of its NAME.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> environment;
    const auto overridden = [&overrides](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('='));
        for (const std::string& o : overrides) {
            if (o.compare(0, name.size() + 1, name + "=") == 0) return true;
        }
        return false;
    };
    for (char** e = environ; *e != nullptr; ++e) {
        if (!overridden(*e)) environment.emplace_back(*e);
    }
    environment.insert(environment.end(), overrides.begin(), overrides.end());
    return environment;
}

pid_t Spawn(const Program& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
    std::vector<char*> envp;
    for (const std::string& entry : program.environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.path.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

Run StartOnce(const Program& program) {
    Drain();
    Run run;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(program);
    if (pid < 0) return run;
    const Clock::time_point deadline = start + std::chrono::seconds(30);
    xcb_window_t window = 0;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    Clock::time_point mapped;
    while (auto event = NextEvent(deadline)) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && window == 0) {
            auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event.get());
            if (map->event != g_display.root || map->override_redirect) continue;
            mapped = Clock::now();
            window = map->window;
            auto* geometry = xcb_get_geometry_reply(
                g_display.connection, xcb_get_geometry(g_display.connection, window), nullptr);
            if (geometry != nullptr) {
                x = geometry->x, y = geometry->y, width = geometry->width,
                height = geometry->height;
                free(geometry);
            }
        } else if (type == g_display.damageEvent && window != 0) {
            auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event.get());
            const xcb_rectangle_t& area = damage->area;
            const bool inside = area.x < x + width && area.x + area.width > x &&
                                area.y < y + height && area.y + area.height > y;
            if (!inside) continue;
            const Clock::time_point painted = Clock::now();
            run.ok = true;
            run.mappedMs = std::chrono::duration<double, std::milli>(mapped - start).count();
            run.paintedMs = std::chrono::duration<double, std::milli>(painted - start).count();
            break;
        }
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    // Let the server tear the window down before the next run looks for a new one.
    if (window != 0) {
        const Clock::time_point gone = Clock::now() + std::chrono::seconds(5);
        while (auto event = NextEvent(gone)) {
            if ((event->response_type & 0x7f) == XCB_DESTROY_NOTIFY &&
                reinterpret_cast<xcb_destroy_notify_event_t*>(event.get())->window == window) {
                break;
            }
        }
    }
    return run;
}

// Time is exec to the first painted frame; the counter mapped_ms is exec to the window's map.
void BM_Startup(benchmark::State& state, const Program& program) {
    double mapped = 0;
    for (auto _ : state) {
        const Run run = StartOnce(program);
        if (!run.ok) {
            state.SkipWithError("no window was drawn within 30 s");
            break;
        }
        state.SetIterationTime(run.paintedMs / 1000.0);
        mapped += run.mappedMs;
    }
    state.counters["mapped_ms"] = benchmark::Counter(mapped, benchmark::Counter::kAvgIterations);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!OpenDisplay()) {
        std::fprintf(stderr, "startup_bench: no X display with the DAMAGE extension\n");
        return 1;
    }
    const char* usage =
        "usage: startup_bench [flags] [--env=label:NAME=VALUE ...] label=/path/to/program ...\n";
    std::vector<std::pair<std::string, std::string>> programs;
    std::vector<std::pair<std::string, std::string>> overrides;  // label, NAME=VALUE
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--env=", 0) == 0) {
            const size_t colon = arg.find(':');
            if (colon == std::string::npos || arg.find('=', colon) == std::string::npos) {
                std::fputs(usage, stderr);
                return 2;
            }
            overrides.emplace_back(arg.substr(6, colon - 6), arg.substr(colon + 1));
            continue;
        }
        const size_t eq = arg.find('=');
        if (eq == std::string::npos) {
            std::fputs(usage, stderr);
            return 2;
        }
        programs.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
    }
    // A label mistyped in --env would measure the program in the wrong settings, unnoticed.
    for (const auto& [owner, entry] : overrides) {
        const bool known =
            std::any_of(programs.begin(), programs.end(),
                        [&owner = owner](const auto& p) { return p.first == owner; });
        if (!known) {
            std::fprintf(stderr, "startup_bench: --env names no program labelled %s\n",
                         owner.c_str());
            return 2;
        }
    }
    for (const auto& [label, path] : programs) {
        std::vector<std::string> mine;
        for (const auto& [owner, entry] : overrides) {
            if (owner == label) mine.push_back(entry);
        }
        const Program program{path, EnvironmentWith(mine)};
        StartOnce(program);  // warm the file cache; not counted
        benchmark::RegisterBenchmark(label.c_str(),
                                     [program](benchmark::State& s) { BM_Startup(s, program); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
