// What a screen reader gets from our windows (ATK, carried over the accessibility bus):
// the texts we draw ourselves as labels, headings and status lines, containers as
// panels with their caption, every input named by its label, option groups with exactly
// the options shown, dialogs and notices with the roles that make them read out when
// they appear. Also the focus that stays visible from the moment a window shows.
//
// The native widgets (buttons, options, fields) already speak for themselves; what is
// added here follows the model: the label that names a field or a group of options is
// the one ui/Naming.h picks.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ui/Application.h"
#include "ui/Naming.h"
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

namespace {

AtkObject* AccessibleOf(GtkWidget* widget) { return widget ? gtk_widget_get_accessible(widget) : nullptr; }
AtkObject* AccessibleOf(const Control* control) { return AccessibleOf(WidgetOf(control)); }

void SetName(AtkObject* accessible, const std::string& name) {
    if (!accessible) return;
    const char* now = atk_object_get_name(accessible);
    if (now && name == now) return;
    atk_object_set_name(accessible, name.c_str());
}

// Replaces the relations of one type on an object by one to these targets (none: removed).
void Relate(AtkObject* from, AtkRelationType type, const std::vector<AtkObject*>& targets) {
    if (!from) return;
    AtkRelationSet* set = atk_object_ref_relation_set(from);
    while (AtkRelation* old = atk_relation_set_get_relation_by_type(set, type)) atk_relation_set_remove(set, old);
    if (!targets.empty()) {
        std::vector<AtkObject*> list = targets;
        AtkRelation* relation = atk_relation_new(list.data(), int(list.size()), type);
        atk_relation_set_add(set, relation);
        g_object_unref(relation);
    }
    g_object_unref(set);
}

template <class F>
void ForEachControl(Control& root, F&& fn) {
    fn(root);
    for (auto& child : root.Children()) ForEachControl(*child, fn);
}

bool HoldsOptions(const Control& c) {
    for (auto& child : c.Children())
        if (dynamic_cast<const RadioButton*>(child.get())) return true;
    return false;
}

struct Naming {
    std::string name;
    std::vector<AtkObject*> labels;
};

// The toggle button in a widget's tree takes the name (called by gtk_container_forall).
void NameFocusButton(GtkWidget* widget, gpointer data) {
    const auto& naming = *static_cast<const Naming*>(data);
    if (GTK_IS_TOGGLE_BUTTON(widget)) {
        AtkObject* a = AccessibleOf(widget);
        SetName(a, naming.name);
        Relate(a, ATK_RELATION_LABELLED_BY, naming.labels);
        return;
    }
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Guarded<NameFocusButton>, data);
}

// Inputs: the widget that takes the focus, and the one placed in the page (a combo box
// is both; a memo's text view sits in a scrolled window).
void NameInput(Control& input, Peer& peer) {
    Label* label = NamingLabel(input);
    std::string name;
    std::vector<AtkObject*> labels;
    if (label) {
        name = label->DisplayText();
        if (AtkObject* l = AccessibleOf(label)) labels.push_back(l);
    }
    std::vector<AtkObject*> targets;
    for (GtkWidget* w : {peer.widget, peer.inner}) {
        AtkObject* a = AccessibleOf(w);
        if (!a || std::find(targets.begin(), targets.end(), a) != targets.end()) continue;
        targets.push_back(a);
        SetName(a, name);
        Relate(a, ATK_RELATION_LABELLED_BY, labels);
    }
    // The button inside a drop-down list is what takes the focus: it carries the
    // list's name too.
    if (GTK_IS_COMBO_BOX(peer.widget)) {
        Naming naming{name, labels};
        NameFocusButton(peer.widget, &naming);
    }
    if (label) Relate(AccessibleOf(label), ATK_RELATION_LABEL_FOR, targets);
}

// The options of a group are those of one parent that are shown: the member a native
// group keeps for "none checked" is not one of them.
void ExposeOptionGroup(Control& parent) {
    std::vector<AtkObject*> members;
    std::vector<RadioButton*> options;
    for (auto& child : parent.Children())
        if (auto* option = dynamic_cast<RadioButton*>(child.get()); option && option->Visible()) {
            options.push_back(option);
            if (AtkObject* a = AccessibleOf(option)) members.push_back(a);
        }
    for (RadioButton* option : options) {
        AtkObject* a = AccessibleOf(option);
        if (!a) continue;
        // The widget's own relation is made from its native group the first time it is
        // asked for; ask once, then put ours in its place.
        g_object_unref(atk_object_ref_relation_set(a));
        Relate(a, ATK_RELATION_MEMBER_OF, members);
    }
}

void ExposeOwn(Control& c) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->widget) return;
    AtkObject* a = AccessibleOf(peer->widget);
    if (!a) return;
    if (auto* label = dynamic_cast<Label*>(&c)) {
        atk_object_set_role(a, IsStatusLine(*label) ? ATK_ROLE_STATUSBAR
                               : IsHeading(*label) ? ATK_ROLE_HEADING
                                                   : ATK_ROLE_LABEL);
        SetName(a, label->DisplayText());
    } else if (auto* box = dynamic_cast<GroupBox*>(&c)) {
        atk_object_set_role(a, ATK_ROLE_PANEL);
        SetName(a, StripAccelerators(box->Text()));
    } else if (dynamic_cast<Panel*>(&c)) {
        atk_object_set_role(a, ATK_ROLE_PANEL);
        // A group of options takes its caption from the label just before it.
        Label* caption = HoldsOptions(c) ? LabelRightBefore(c) : nullptr;
        SetName(a, caption ? caption->DisplayText() : StripAccelerators(c.Text()));
        Relate(a, ATK_RELATION_LABELLED_BY, caption ? std::vector<AtkObject*>{AccessibleOf(caption)}
                                                    : std::vector<AtkObject*>{});
    } else if (dynamic_cast<Image*>(&c)) {
        atk_object_set_role(a, ATK_ROLE_IMAGE);
    } else if (dynamic_cast<Bevel*>(&c)) {
        atk_object_set_role(a, ATK_ROLE_SEPARATOR);
    } else if (NamedByLabel(c)) {
        NameInput(c, *peer);
    }
}

void ExposeTree(Control& root) {
    ForEachControl(root, [](Control& c) { ExposeOwn(c); });
    ForEachControl(root, [](Control& c) {
        if (HoldsOptions(c)) ExposeOptionGroup(c);
    });
}

// A window's description: its explaining texts in reading order, the labels tied to it
// by description relations. Related labels are not read again as loose texts of the
// window, so nothing is said twice.
void DescribeWindow(Form& form) {
    GtkWidget* window = WidgetOf(&form);
    AtkObject* a = AccessibleOf(window);
    if (!a) return;
    std::string text;
    std::vector<AtkObject*> labels;
    for (Label* label : ExplainingLabels(form)) {
        if (!text.empty()) text += "\n";
        text += label->DisplayText();
        if (AtkObject* l = AccessibleOf(label)) {
            labels.push_back(l);
            Relate(l, ATK_RELATION_DESCRIPTION_FOR, {a});
        }
    }
    Relate(a, ATK_RELATION_DESCRIBED_BY, labels);
    const char* now = atk_object_get_description(a);
    if (!now || text != now) atk_object_set_description(a, text.c_str());
}

// A window keeps showing which control has the focus, also before the first key.
void KeepFocusVisible(GtkWindow* window, GParamSpec*, gpointer) {
    if (!gtk_window_get_focus_visible(window)) gtk_window_set_focus_visible(window, TRUE);
}

// The focus of a read-only text is shown by its caret and a coloured edge, as nothing
// else marks it.
gboolean MarkFocusIn(GtkWidget*, GdkEvent*, gpointer data) {
    gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(data)), "vx-focused");
    return FALSE;
}
gboolean MarkFocusOut(GtkWidget*, GdkEvent*, gpointer data) {
    gtk_style_context_remove_class(gtk_widget_get_style_context(GTK_WIDGET(data)), "vx-focused");
    return FALSE;
}

// Only the field with the focus shows its selection; a field left keeps its selection
// for when it comes back, unmarked, so one control alone looks focused.
constexpr const char* FocusStyle = R"css(
entry:not(:focus) selection, textview:not(:focus) text selection {
  background-color: transparent; color: inherit;
}
scrolledwindow.vx-focused { border-color: #0078d7; box-shadow: inset 0 0 0 1px #0078d7; }
)css";

}  // namespace

namespace {

double textScale = 1.0;

// The resolution the desktop sets for text, against the 96 dpi the layouts were made
// at: the text scaling factor is part of it. Steps of an eighth, as the desktop's own
// settings come in, so that a rounding error never moves a page by a pixel.
double DesktopTextScale() {
    GdkScreen* screen = gdk_screen_get_default();
    double dpi = screen ? gdk_screen_get_resolution(screen) : -1.0;
    if (dpi <= 0) {
        const char* factor = g_getenv("GDK_DPI_SCALE");
        dpi = 96.0 * (factor ? g_ascii_strtod(factor, nullptr) : 1.0);
    }
    const double scale = std::round(dpi / 96.0 * 8.0) / 8.0;
    return scale >= 0.5 && scale <= 4.0 ? scale : 1.0;
}

}  // namespace

double TextScale() { return textScale; }
bool LimitTextScale(double most) {
    most = std::max(most, 1.0);
    if (most >= textScale) return false;
    textScale = most;
    return true;
}
int Scaled(int pixels) { return textScale == 1.0 ? pixels : int(std::lround(pixels * textScale)); }
int Unscaled(int pixels) { return textScale == 1.0 ? pixels : int(std::lround(pixels / textScale)); }

void InstallAccessibility() {
    textScale = DesktopTextScale();
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, FocusStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 2);
    g_object_unref(css);
}

void ExposeCreated(Control& c) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->widget) return;
    if (dynamic_cast<Form*>(&c)) {
        g_signal_connect(peer->widget, "notify::focus-visible", G_CALLBACK(Guarded<KeepFocusVisible>), nullptr);
        gtk_window_set_focus_visible(GTK_WINDOW(peer->widget), TRUE);
    } else if (dynamic_cast<Memo*>(&c) && peer->inner != peer->widget) {
        g_signal_connect(peer->inner, "focus-in-event", G_CALLBACK(Guarded<MarkFocusIn>), peer->widget);
        g_signal_connect(peer->inner, "focus-out-event", G_CALLBACK(Guarded<MarkFocusOut>), peer->widget);
    }
    ExposeOwn(c);
}

void ExposeProperty(Control& c, Property property) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->widget) return;
    switch (property) {
    case Property::Caption:
        ExposeOwn(c);
        // A label's new text may be the name of a field or a group, or part of what
        // explains its window (the busy window's status: read out as it changes).
        if (dynamic_cast<Label*>(&c))
            if (Form* form = c.OwnerForm()) {
                ForEachControl(*form, [](Control& other) {
                    if (other.Focusable() || HoldsOptions(other)) ExposeOwn(other);
                });
                if (form->Visible()) DescribeWindow(*form);
            }
        return;
    case Property::Visible:
        if (c.Parent() && dynamic_cast<RadioButton*>(&c)) ExposeOptionGroup(*c.Parent());
        if (Form* form = c.OwnerForm(); form && form != &c && form->Visible()) DescribeWindow(*form);
        return;
    case Property::ReadOnly:
        // A read-only text keeps its caret, the one mark of its focus.
        if (dynamic_cast<Memo*>(&c) && GTK_IS_TEXT_VIEW(peer->inner))
            gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(peer->inner), TRUE);
        return;
    default: return;
    }
}

void ExposeShown(Form& form, bool modal) {
    GtkWidget* window = WidgetOf(&form);
    if (!window) return;
    AtkObject* a = AccessibleOf(window);
    // A window the user answers (a page of the wizard, the password prompt) is a dialog,
    // read out with its description when it appears; one that only tells (the busy
    // window) is a notice, read out with its texts and kept above the page it belongs to.
    const bool notice = !modal && !HasFocusable(form);
    if (a) atk_object_set_role(a, notice ? ATK_ROLE_ALERT : ATK_ROLE_DIALOG);
    if (notice) {
        Form* active = App().ActiveForm();
        GtkWidget* owner = active && active != &form && active->Visible() ? WidgetOf(active) : nullptr;
        gtk_window_set_transient_for(GTK_WINDOW(window), owner ? GTK_WINDOW(owner) : nullptr);
        // The same tie for a screen reader, which does not see the window manager's.
        Relate(a, ATK_RELATION_SUBWINDOW_OF, owner ? std::vector<AtkObject*>{AccessibleOf(owner)}
                                                   : std::vector<AtkObject*>{});
    }
    ExposeTree(form);
    DescribeWindow(form);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
}

// The drawn icon of a message box is an icon to a screen reader.
void ExposeIcons(GtkWidget* widget, gpointer) {
    if (GTK_IS_DRAWING_AREA(widget)) atk_object_set_role(AccessibleOf(widget), ATK_ROLE_ICON);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Guarded<ExposeIcons>, nullptr);
}

// The message text of a box (a label outside its buttons), gathered by gtk_container_forall.
void FindMessageLabels(GtkWidget* widget, gpointer data) {
    if (GTK_IS_BUTTON(widget)) return;
    if (GTK_IS_LABEL(widget)) static_cast<std::vector<AtkObject*>*>(data)->push_back(AccessibleOf(widget));
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Guarded<FindMessageLabels>, data);
}

void ExposeMessageBox(GtkWidget* window, const std::string& text) {
    ExposeIcons(window, nullptr);
    if (AtkObject* a = AccessibleOf(window)) {
        atk_object_set_role(a, ATK_ROLE_ALERT);
        atk_object_set_description(a, text.c_str());
        // The text is the box's description: its label is tied to it, so that it is read
        // once, as the description, and not again as a loose text of the box.
        std::vector<AtkObject*> labels;
        gtk_container_forall(GTK_CONTAINER(window), Guarded<FindMessageLabels>, &labels);
        for (AtkObject* l : labels) Relate(l, ATK_RELATION_DESCRIPTION_FOR, {a});
        Relate(a, ATK_RELATION_DESCRIBED_BY, labels);
    }
    g_signal_connect(window, "notify::focus-visible", G_CALLBACK(Guarded<KeepFocusVisible>), nullptr);
    gtk_window_set_focus_visible(GTK_WINDOW(window), TRUE);
}

}  // namespace ui::gtk
