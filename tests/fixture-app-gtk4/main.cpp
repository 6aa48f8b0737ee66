// A GTK 4 application as GNOME's are: one plain window without a menu bar, its keyboard shortcuts listed
// in a shortcuts window it carries in its resource bundle (gtk/help-overlay.ui below the application's
// resource base path), which GtkApplication adds to the window and opens on Ctrl+?. Its texts translate
// through its own catalog beside the program (../share/locale), as an installed program's do.
//
//   pellam-fixture-app-gtk4
//
// No display gives exit status 1.
#include <gtk/gtk.h>

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* domain = "pellam-gtk4-fixture";

const char* translated(const char* text) {
    return dgettext(domain, text);
}

void activate(GtkApplication* application, gpointer) {
    GtkWidget* window = gtk_application_window_new(application);
    gtk_window_set_title(GTK_WINDOW(window), translated("Shortcuts Fixture"));
    gtk_window_set_default_size(GTK_WINDOW(window), 480, 240);
    gtk_window_set_child(GTK_WINDOW(window),
                         gtk_label_new(translated("Press Ctrl+? for the keyboard shortcuts.")));
    gtk_window_present(GTK_WINDOW(window));
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const auto locale = (program.parent_path() / "../share/locale").lexically_normal();
        bindtextdomain(domain, locale.c_str());
    }
    bind_textdomain_codeset(domain, "UTF-8");
    textdomain(domain);

    if (!gtk_init_check()) {
        g_printerr("pellam-fixture-app-gtk4: cannot open the display\n");
        return 1;
    }
    // Not unique: each start is an instance of its own, whatever else runs on the session bus.
    GtkApplication* application = gtk_application_new("org.pellam.Gtk4Fixture", G_APPLICATION_NON_UNIQUE);
    g_signal_connect(application, "activate", G_CALLBACK(activate), nullptr);
    const int status = g_application_run(G_APPLICATION(application), argc, argv);
    g_object_unref(application);
    return status;
}
