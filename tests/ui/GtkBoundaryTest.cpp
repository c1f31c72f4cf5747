// The GTK front-end on a virtual display of its own (Xvfb): a handler that throws inside
// a GTK signal is stopped at the signal's edge, shown in the error box by the message
// loop, and the program still answers afterwards. Skipped when Xvfb is not installed.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/gtk/GtkFrontEnd.h"
#include "ui/Ui.h"

// The sanitizer build: fontconfig keeps what it reads of the fonts for the life of the
// process and never frees it. Only that is excused; the program's own memory is checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern char** environ;

namespace {

using namespace ui;

// An X server for this process only; its display number is read back from -displayfd.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args{"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c;
        while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Name() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

void CollectWidgets(GtkWidget* widget, std::vector<GtkWidget*>& out) {
    out.push_back(widget);
    if (GTK_IS_CONTAINER(widget))
        gtk_container_forall(GTK_CONTAINER(widget),
                             [](GtkWidget* child, gpointer data) {
                                 CollectWidgets(child, *static_cast<std::vector<GtkWidget*>*>(data));
                             },
                             &out);
}

// The button whose label reads text, in the window titled title.
GtkWidget* FindButton(const char* title, const std::string& text) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        auto* window = GTK_WINDOW(l->data);
        if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gtk_window_get_title(window) ||
            std::string(gtk_window_get_title(window)) != title)
            continue;
        std::vector<GtkWidget*> widgets;
        CollectWidgets(GTK_WIDGET(window), widgets);
        for (GtkWidget* w : widgets) {
            if (!GTK_IS_LABEL(w) || text != gtk_label_get_text(GTK_LABEL(w))) continue;
            for (GtkWidget* up = w; up && !found; up = gtk_widget_get_parent(up))
                if (GTK_IS_BUTTON(up)) found = up;
        }
    }
    g_list_free(windows);
    return found;
}

GtkWidget* FindEntry(const char* title) {
    GtkWidget* found = nullptr;
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l && !found; l = l->next) {
        const char* t = gtk_window_get_title(GTK_WINDOW(l->data));
        if (!t || std::string(t) != title) continue;
        std::vector<GtkWidget*> widgets;
        CollectWidgets(GTK_WIDGET(l->data), widgets);
        for (GtkWidget* w : widgets)
            if (GTK_IS_ENTRY(w)) found = w;
    }
    g_list_free(windows);
    return found;
}

// Answers the error boxes as a user would, by their OK button, and keeps what they said.
struct BoxAnswerer {
    std::vector<std::string> texts;
    static gboolean Look(gpointer data) {
        auto* self = static_cast<BoxAnswerer*>(data);
        GList* windows = gtk_window_list_toplevels();
        for (GList* l = windows; l; l = l->next) {
            auto* window = GTK_WINDOW(l->data);
            const char* title = gtk_window_get_title(window);
            if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !title || std::string(title) != "BoxTitle") continue;
            std::vector<GtkWidget*> widgets;
            CollectWidgets(GTK_WIDGET(window), widgets);
            GtkWidget* ok = nullptr;
            std::string text;
            for (GtkWidget* w : widgets) {
                if (GTK_IS_BUTTON(w)) {
                    GtkWidget* label = gtk_bin_get_child(GTK_BIN(w));
                    if (label && GTK_IS_LABEL(label) && std::string(gtk_label_get_text(GTK_LABEL(label))) == "OK")
                        ok = w;
                } else if (GTK_IS_LABEL(w) && !gtk_widget_get_ancestor(w, GTK_TYPE_BUTTON)) {
                    text = gtk_label_get_text(GTK_LABEL(w));
                }
            }
            if (ok) {
                self->texts.push_back(text);
                gtk_button_clicked(GTK_BUTTON(ok));
            }
        }
        g_list_free(windows);
        return G_SOURCE_CONTINUE;
    }
};

constexpr const char* Layout =
    "object frmBoundary: Form\n"
    "  Caption = 'FormTitle'\n  Left = 100\n  Top = 100\n  ClientWidth = 300\n  ClientHeight = 120\n"
    "  object txtName: Edit\n    Left = 8\n    Top = 8\n    Width = 120\n    Height = 21\n  end\n"
    "  object btnThrow: Button\n    Left = 8\n    Top = 40\n    Width = 75\n    Height = 25\n"
    "    Caption = 'Throw'\n  end\n"
    "  object btnEnd: Button\n    Left = 100\n    Top = 40\n    Width = 75\n    Height = 25\n"
    "    Caption = 'End'\n  end\n"
    "end\n";

TEST(GtkBoundaryTest, HandlerExceptionInASignalIsShownAndTheProgramAnswersAfter) {
    VirtualDisplay display;
    if (display.Name().empty()) GTEST_SKIP() << "Xvfb is not installed";
    setenv("DISPLAY", display.Name().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GTK_THEME", "Adwaita", 1);
    int argc = 1;
    char name[] = "gtk_boundary_test";
    char* args[] = {name, nullptr};
    char** argv = args;
    gtk::GtkFrontEnd frontEnd(&argc, &argv);
    ASSERT_TRUE(frontEnd.Opened());
    frontEnd.Install();

    App().SetTitle("BoxTitle");
    auto& form = App().CreateForm<Form>("frmBoundary");
    std::string error;
    ASSERT_TRUE(BuildFormFromText(form, Layout, &error)) << error;
    auto& edit = form.Get<Edit>("txtName");
    form.Get<Button>("btnThrow").OnClick = [] { throw std::runtime_error("clicked and broke"); };
    form.Get<Button>("btnEnd").OnClick = [] { App().Terminate(); };
    edit.OnChange = [] { throw std::runtime_error("typed and broke"); };
    form.Show();
    App().ProcessMessages();

    BoxAnswerer boxes;
    const guint answering = g_timeout_add(20, BoxAnswerer::Look, &boxes);

    // A click on the native button: GTK's "clicked" runs the handler, which throws.
    GtkWidget* throwButton = FindButton("FormTitle", "Throw");
    ASSERT_NE(throwButton, nullptr);
    gtk_button_clicked(GTK_BUTTON(throwButton));
    EXPECT_TRUE(boxes.texts.empty());  // carried, not shown inside the signal
    App().ProcessMessages();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"clicked and broke"}));

    // Typing into the field: the model takes the text, its change handler throws while
    // the front-end marks the change as the widget's own. That mark must not stay, or
    // the program's selection would never reach the field again.
    GtkWidget* entry = FindEntry("FormTitle");
    ASSERT_NE(entry, nullptr);
    gtk_entry_set_text(GTK_ENTRY(entry), "typed");
    App().ProcessMessages();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"clicked and broke", "typed and broke"}));
    EXPECT_EQ(edit.Text(), "typed");
    // A field without the focus keeps its whole text selected (so that entering it
    // changes no selection a screen reader would read first): the program's selection
    // shows once the field has the focus, which the window on this display without a
    // window manager gets a moment after it is shown (later on a loaded machine).
    for (int i = 0; i < 500 && !gtk_widget_has_focus(entry); ++i) {
        App().ProcessMessages();
        g_usleep(10000);
    }
    ASSERT_TRUE(gtk_widget_has_focus(entry)) << "the field never got the focus";
    edit.SetSelection(1, 3);
    int start = -1, end = -1;
    gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);

    // The loop still answers: a click on End ends it.
    GtkWidget* endButton = FindButton("FormTitle", "End");
    ASSERT_NE(endButton, nullptr);
    g_idle_add(
        [](gpointer button) -> gboolean {
            gtk_button_clicked(GTK_BUTTON(button));
            return G_SOURCE_REMOVE;
        },
        endButton);
    App().Run();
    EXPECT_TRUE(App().Terminated());
    EXPECT_EQ(boxes.texts.size(), 2u);

    g_source_remove(answering);
    App().Reset();
}

}  // namespace
