// A GTK 3 window whose menu bar comes from a JSON file (see FixtureMenus.h), for the desktop tests to
// read, hover and click.
//
//   pellam-fixture-app MENUS.json [--class NAME] [--title TITLE] [--slow-hit-tests MS]
//
// Prints "ready <pid>" on stdout once the window is mapped. A file it cannot use is reported on stderr
// with exit status 2; no display gives exit status 1.
#include "FixtureMenus.h"
#include "FixtureOptions.h"
#include "MenuBarBuilder.h"

#include <gtk/gtk.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using pellam::fixture::FixtureMenus;
using pellam::fixture::FixtureOptions;
using pellam::fixture::MenuBarBuilder;

gboolean announceReady(GtkWidget* window, GdkEvent*, gpointer) {
    std::printf("ready %d\n", static_cast<int>(getpid()));
    std::fflush(stdout);
    g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(announceReady), nullptr);
    return FALSE;
}

// How long a hit-test request takes; set once, before the main loop runs.
int slowHitTestsMs = 0;

// Keeps the main loop busy for the time a hit-test request is to take, as an application that works out
// the answer the slow way does.
void answerSlowly() {
    if (slowHitTestsMs > 0) {
        g_usleep(gulong(slowHitTestsMs) * 1000);
    }
}

template <class Function> Function library(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

// The accessibility bridge asks ATK where an accessible is, and which lies at a point, through these
// functions; the program's own definitions stand in front of the library's, so that it can answer as slowly
// as it was told to.
extern "C" AtkObject* atk_component_ref_accessible_at_point(AtkComponent* component, gint x, gint y,
                                                            AtkCoordType coordType) {
    using Lookup = AtkObject* (*)(AtkComponent*, gint, gint, AtkCoordType);
    static const auto real = library<Lookup>("atk_component_ref_accessible_at_point");
    answerSlowly();
    return real ? real(component, x, y, coordType) : nullptr;
}

extern "C" void atk_component_get_extents(AtkComponent* component, gint* x, gint* y, gint* width,
                                          gint* height, AtkCoordType coordType) {
    using Extents = void (*)(AtkComponent*, gint*, gint*, gint*, gint*, AtkCoordType);
    static const auto real = library<Extents>("atk_component_get_extents");
    answerSlowly();
    if (real) {
        real(component, x, y, width, height, coordType);
    }
}

int main(int argc, char** argv) {
    FixtureOptions options;
    if (!FixtureOptions::parse(argc, argv, options)) {
        std::fprintf(
            stderr,
            "usage: pellam-fixture-app MENUS.json [--class NAME] [--title TITLE] [--slow-hit-tests MS]\n");
        return 2;
    }
    slowHitTestsMs = options.slowHitTestsMs;
    std::string error;
    const auto menus = FixtureMenus::load(options.menus, error);
    if (!menus) {
        std::fprintf(stderr, "pellam-fixture-app: %s\n", error.c_str());
        return 2;
    }

    // The program name is WM_CLASS and the application's name on the accessibility bus.
    if (!options.className.empty()) {
        g_set_prgname(options.className.c_str());
    }
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "pellam-fixture-app: cannot open the display\n");
        return 1;
    }
    if (!options.className.empty()) {
        gdk_set_program_class(options.className.c_str());
    }

    GtkAccelGroup* accelGroup = gtk_accel_group_new();
    MenuBarBuilder builder(accelGroup);
    GtkWidget* menuBar = builder.build(*menus, error);
    if (menuBar == nullptr) {
        std::fprintf(stderr, "pellam-fixture-app: %s: %s\n", options.menus.c_str(), error.c_str());
        return 2;
    }

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), options.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 400);
    gtk_window_add_accel_group(GTK_WINDOW(window), accelGroup);
    g_object_unref(accelGroup);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(box), menuBar, FALSE, FALSE, 0);
    g_object_unref(menuBar);
    gtk_box_pack_start(GTK_BOX(box), gtk_label_new(options.title.c_str()), TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window), box);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(window, "map-event", G_CALLBACK(announceReady), nullptr);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
