// GTK widgets for the model's forms and controls, and the model's properties put onto
// them: one visitor says which widget each kind gets (WidgetMaker), one how each kind
// shows a property (Applier), one which style it takes (Styler). Every container is a
// GtkFixed, so each control sits at its layout's place and size.
#include <algorithm>
#include <cmath>
#include <string>

#include "ui/Application.h"
#include "ui/ControlVisitor.h"
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

namespace {

GtkWidget* ParentFixed(const Control& c) {
    Peer* parent = c.Parent() ? PeerOf(*c.Parent()) : nullptr;
    return parent ? parent->fixed : nullptr;
}

// The style provider (css) of a widget and of every widget inside it.
void AttachStyle(GtkWidget* widget, gpointer css) {
    gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), Guarded<AttachStyle>, css);
}

void QueueDrawTree(Control& c) {
    if (GtkWidget* w = WidgetOf(&c)) gtk_widget_queue_draw(w);
}

// ---- Per kind: which widget ------------------------------------------------------------

class WidgetMaker final : public ControlVisitor {
public:
    explicit WidgetMaker(Peer& peer) : peer_(peer) {}

    void Visit(Form& form) override {
        GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        gtk_widget_add_events(window, GDK_POINTER_MOTION_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_STRUCTURE_MASK);
        peer_.widget = window;
        peer_.inner = window;
        peer_.fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), peer_.fixed);
        gtk_widget_show(peer_.fixed);
        TagPeer(window, peer_);
        TagPeer(peer_.fixed, peer_);
        g_signal_connect(peer_.fixed, "draw", G_CALLBACK(Guarded<DrawControl>), &peer_);
        (void)form;
    }
    void Visit(Panel&) override { Container(); }
    void Visit(GroupBox&) override { Container(); }
    void Visit(Bevel&) override { Drawn(); }
    void Visit(Label&) override { Drawn(); }
    void Visit(Image&) override { Drawn(); }
    void Visit(Button&) override { WithLabel(gtk_button_new()); }
    void Visit(RadioButton& option) override {
        // A native group per parent, with a hidden member that is active while none of the
        // parent's options is checked.
        Peer* parent = option.Parent() ? PeerOf(*option.Parent()) : nullptr;
        if (parent && !parent->radioNone) parent->radioNone = g_object_ref_sink(gtk_radio_button_new(nullptr));
        WithLabel(parent ? gtk_radio_button_new_from_widget(GTK_RADIO_BUTTON(parent->radioNone))
                         : gtk_radio_button_new(nullptr));
    }
    void Visit(CheckBox&) override { WithLabel(gtk_check_button_new()); }
    void Visit(Edit&) override {
        GtkWidget* entry = gtk_entry_new();
        gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
        Place(entry, entry);
    }
    void Visit(Memo&) override {
        GtkWidget* view = gtk_text_view_new();
        gtk_text_view_set_left_margin(GTK_TEXT_VIEW(view), 2);
        Scrolled(view);
    }
    void Visit(ComboBox&) override {
        GtkWidget* combo = gtk_combo_box_text_new();
        Place(combo, combo);
    }
    void Visit(ListBox& list) override {
        peer_.rows = gtk_list_store_new(1, G_TYPE_STRING);
        GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(peer_.rows));
        gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
        gtk_tree_view_set_enable_search(GTK_TREE_VIEW(view), FALSE);
        GtkCellRenderer* cell = gtk_cell_renderer_text_new();
        gtk_cell_renderer_set_padding(cell, 2, 0);
        gtk_cell_renderer_set_fixed_size(cell, -1, Scaled(list.ItemHeight()));
        gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(view), -1, "", cell, "text", 0, nullptr);
        Scrolled(view);
    }
    void Visit(ProgressBar&) override {
        GtkWidget* bar = gtk_progress_bar_new();
        Place(bar, bar);
    }

private:
    void Place(GtkWidget* widget, GtkWidget* inner) {
        peer_.widget = widget;
        peer_.inner = inner;
        TagPeer(widget, peer_);
        if (inner != widget) TagPeer(inner, peer_);
        if (GtkWidget* parent = ParentFixed(*peer_.control)) gtk_fixed_put(GTK_FIXED(parent), widget, 0, 0);
    }
    // Panels and group boxes: their children at their own places, over a drawn background.
    void Container() {
        GtkWidget* fixed = gtk_fixed_new();
        peer_.fixed = fixed;
        g_signal_connect(fixed, "draw", G_CALLBACK(Guarded<DrawControl>), &peer_);
        Place(fixed, fixed);
    }
    // Kinds that only draw: labels, bevels, pictures.
    void Drawn() {
        GtkWidget* area = gtk_drawing_area_new();
        g_signal_connect(area, "draw", G_CALLBACK(Guarded<DrawControl>), &peer_);
        Place(area, area);
    }
    void WithLabel(GtkWidget* button) {
        GtkWidget* label = gtk_label_new("");
        gtk_widget_show(label);
        gtk_container_add(GTK_CONTAINER(button), label);
        Place(button, button);
    }
    void Scrolled(GtkWidget* view) {
        GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
        gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
        gtk_container_add(GTK_CONTAINER(scrolled), view);
        gtk_widget_show(view);
        Place(scrolled, view);
    }

    Peer& peer_;
};

// ---- Per kind: the style ------------------------------------------------------------------

// The CSS of one control: its font and text colour for every kind it has a native widget
// for, plus what the kind takes from its own colour.
class Styler final : public ControlVisitor {
public:
    explicit Styler(std::string& css) : css_(css) {}

    void Visit(Form&) override {}
    void Visit(Panel&) override {}
    void Visit(Bevel&) override {}
    void Visit(Label&) override {}
    void Visit(Image&) override {}
    void Visit(GroupBox&) override {}
    void Visit(Button& c) override { Text(c); }
    void Visit(RadioButton& c) override { Text(c); }
    void Visit(CheckBox& c) override { Text(c); }
    void Visit(Edit& c) override {
        Text(c);
        Background(c, "entry");
    }
    void Visit(Memo& c) override {
        Text(c);
        Background(c, "scrolledwindow, textview, textview text");
    }
    void Visit(ComboBox& c) override {
        Text(c);
        Background(c, "combobox button");
    }
    void Visit(ListBox& c) override {
        Text(c);
        Background(c, "scrolledwindow, treeview.view");
    }
    void Visit(ProgressBar&) override {}

private:
    void Text(Control& c) {
        const Font& font = c.GetFont();
        css_ += "* { font-family: \"" + FontFamily(font) + "\"; font-size: " +
                std::to_string(Scaled(font.Height > 0 ? font.Height : 12)) + "px; font-weight: " +
                (font.Bold ? "bold" : "normal") + "; color: " + CssColor(font.TextColor) + "; }\n";
        css_ += "*:disabled { color: #6d6d6d; }\n";
    }
    // Fields and lists keep the window colour unless given one of their own.
    void Background(Control& c, const char* selector) {
        if (c.ParentColor()) return;
        css_ += std::string(selector) + " { background-color: " + CssColor(c.GetColor()) + "; }\n";
    }

    std::string& css_;
};

// ---- Per kind: the model's properties on the widget ----------------------------------------------

// A child sits at its place, cut to its parent's client area as a child window is (a
// fixed container would grow instead).
void SetChildBounds(Peer& peer) {
    Control& c = *peer.control;
    GtkWidget* parent = ParentFixed(c);
    const Rect r = c.Bounds();
    const Size room = c.Parent() ? c.Parent()->ClientSize() : Size{r.Left + r.Width, r.Top + r.Height};
    const int width = std::min(r.Width, room.Width - r.Left), height = std::min(r.Height, room.Height - r.Top);
    if (parent && gtk_widget_get_parent(peer.widget) == parent) gtk_fixed_move(GTK_FIXED(parent), peer.widget, Scaled(r.Left), Scaled(r.Top));
    gtk_widget_set_size_request(peer.widget, std::max(Scaled(width), 1), std::max(Scaled(height), 1));
}

// The work area of the monitor the forms go on, in screen pixels.
GdkRectangle WorkAreaPixels() {
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

// A form that would not fit the work area at the desktop's text size lowers that size
// for every form (in eighths, as the desktop's own steps): a page grown beyond a small
// screen is drawn smaller rather than cut off. True when it did.
bool FitTextScale(const Form& form) {
    const Size client = form.ClientSize();
    const GdkRectangle area = WorkAreaPixels();
    if (client.Width <= 0 || client.Height <= 0 || area.width <= 0 || area.height <= 0) return false;
    const double fits = std::min(double(area.width) / client.Width, double(area.height) / client.Height);
    return LimitTextScale(std::floor(fits * 8.0) / 8.0);
}

void RescaleTree(Control& c) {
    ApplyProperty(c, Property::Bounds);
    ApplyStyle(c);
    if (GtkWidget* widget = WidgetOf(&c)) gtk_widget_queue_draw(widget);
    for (auto& child : c.Children()) RescaleTree(*child);
}

void SetFormBounds(Form& form, Peer& peer) {
    if (FitTextScale(form)) {
        for (Form* each : App().Forms()) RescaleTree(*each);
        return;
    }
    const Size client = form.ClientSize();
    gtk_widget_set_size_request(peer.fixed, Scaled(client.Width), Scaled(client.Height));
    // The place grows with the size, as the screen the model centres on is measured in
    // the layouts' units too. A place the user gave the window by moving it is where the
    // window already is: moving it there again could shift it by a rounding.
    if (!nativeChange) gtk_window_move(GTK_WINDOW(peer.widget), Scaled(form.Left()), Scaled(form.Top()));
}

void ApplyFormAppearance(Form& form, Peer& peer) {
    GtkWindow* window = GTK_WINDOW(peer.widget);
    gtk_window_set_decorated(window, form.GetBorderStyle() != BorderStyle::None);
    // The close box only with a system menu; minimise and maximise are not offered by a
    // fixed-size window.
    gtk_window_set_deletable(window, (form.BorderIcons() & IconSystemMenu) != 0);
    gtk_window_set_type_hint(window, form.GetBorderStyle() == BorderStyle::Dialog ? GDK_WINDOW_TYPE_HINT_DIALOG
                                                                                   : GDK_WINDOW_TYPE_HINT_NORMAL);
    gtk_window_set_skip_taskbar_hint(window, form.GetBorderStyle() == BorderStyle::None);
}

std::string ButtonMarkup(const Control& c) { return CaptionMarkup(c.Text(), true); }

// A radio button's state as the model has it: checked, or its group's hidden member
// active when none of the parent's options is checked.
void ApplyRadio(RadioButton& option, Peer& peer) {
    Applying guard;
    if (option.Checked()) {
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(peer.widget), TRUE);
        return;
    }
    bool any = false;
    for (RadioButton* other : option.Group()) any = any || other->Checked();
    Peer* parent = option.Parent() ? PeerOf(*option.Parent()) : nullptr;
    if (!any && parent && parent->radioNone)
        gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(parent->radioNone), TRUE);
}

void ApplyPassword(Edit& edit, GtkEntry* entry) {
    const char32_t mask = edit.PasswordChar();
    gtk_entry_set_visibility(entry, mask == 0);
    if (mask != 0) gtk_entry_set_invisible_char(entry, gunichar(mask));
    // A password is typed with the input method off; a field whose input method the
    // layout closes or disables gets none either.
    const bool imeOff = mask != 0 || edit.GetImeMode() == ImeMode::Disabled;
    g_object_set(entry, "im-module", imeOff ? "gtk-im-context-simple" : nullptr, nullptr);
    gtk_entry_set_input_purpose(entry, mask != 0 ? GTK_INPUT_PURPOSE_PASSWORD : GTK_INPUT_PURPOSE_FREE_FORM);
}

void ApplyTextView(Memo& memo, GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* now = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    // The model joins lines with CR LF; the view keeps line feeds.
    std::string text;
    for (std::size_t i = 0; i < memo.Lines().size(); ++i) {
        if (i > 0) text += '\n';
        text += memo.Lines()[i];
    }
    if (text != now) {
        Applying guard;
        gtk_text_buffer_set_text(buffer, text.c_str(), -1);
    }
    g_free(now);
}

void ApplyMemoLook(Memo& memo, Peer& peer) {
    gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(peer.inner), memo.WordWrap() ? GTK_WRAP_WORD_CHAR : GTK_WRAP_NONE);
    const ScrollBars bars = memo.GetScrollBars();
    const bool vertical = bars == ScrollBars::Vertical || bars == ScrollBars::Both;
    const bool horizontal = bars == ScrollBars::Horizontal || bars == ScrollBars::Both;
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(peer.widget),
                                   horizontal ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL,
                                   vertical ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL);
}

void ApplyComboItems(ComboBox& combo, Peer& peer) {
    Applying guard;
    GtkComboBoxText* box = GTK_COMBO_BOX_TEXT(peer.widget);
    gtk_combo_box_text_remove_all(box);
    for (const std::string& item : combo.Items()) gtk_combo_box_text_append_text(box, item.c_str());
    gtk_combo_box_set_active(GTK_COMBO_BOX(box), combo.ItemIndex());
}

void ApplyListItems(ListBox& list, Peer& peer) {
    Applying guard;
    // Rows of the list's item height (known once the layout has been read).
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(peer.inner), 0);
    GList* cells = column ? gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column)) : nullptr;
    for (GList* l = cells; l; l = l->next) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(l->data), -1, Scaled(list.ItemHeight()));
    g_list_free(cells);
    const auto& items = list.Items();
    const int count = gtk_tree_model_iter_n_children(GTK_TREE_MODEL(peer.rows), nullptr);
    GtkTreeIter iter;
    // Lines are mostly appended one at a time (the progress list): add only the new one.
    if (count + 1 == int(items.size())) {
        gtk_list_store_insert_with_values(peer.rows, &iter, -1, 0, items.back().c_str(), -1);
        return;
    }
    gtk_list_store_clear(peer.rows);
    for (const std::string& item : items) gtk_list_store_insert_with_values(peer.rows, &iter, -1, 0, item.c_str(), -1);
}

void ApplyListIndex(ListBox& list, Peer& peer) {
    Applying guard;
    GtkTreeView* view = GTK_TREE_VIEW(peer.inner);
    GtkTreeSelection* selection = gtk_tree_view_get_selection(view);
    if (list.ItemIndex() < 0) {
        gtk_tree_selection_unselect_all(selection);
        return;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(list.ItemIndex(), -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_scroll_to_cell(view, path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
}

// Puts one property onto the widget. Each kind handles what it shows its own way and
// leaves the rest to Common.
class Applier final : public ControlVisitor {
public:
    Applier(Peer& peer, Property property) : peer_(peer), property_(property) {}

    void Visit(Form& form) override {
        GtkWindow* window = GTK_WINDOW(peer_.widget);
        switch (property_) {
        case Property::Bounds: return SetFormBounds(form, peer_);
        case Property::Caption: gtk_window_set_title(window, form.Text().c_str()); return;
        case Property::Visible: return;  // ShowForm and HideForm
        case Property::Appearance: return ApplyFormAppearance(form, peer_);
        case Property::WindowState:
            // A hidden form stays hidden: minimising would show it.
            if (gtk_widget_get_visible(peer_.widget)) {
                if (form.GetWindowState() == WindowState::Minimized)
                    gtk_window_iconify(window);
                else
                    gtk_window_deiconify(window);
            }
            return;
        case Property::Enabled: gtk_widget_set_sensitive(peer_.fixed, form.Enabled()); return;
        case Property::BackColor: gtk_widget_queue_draw(peer_.widget); return;
        case Property::FontStyle: return FontChildren(form);
        default: return;
        }
    }
    void Visit(Panel& c) override { Drawn(c); }
    void Visit(GroupBox& c) override { Drawn(c); }
    void Visit(Bevel& c) override { Drawn(c); }
    void Visit(Label& c) override { Drawn(c); }
    void Visit(Image& image) override {
        if (property_ == Property::Picture) {
            if (peer_.picture) g_object_unref(peer_.picture);
            peer_.picture = LoadPicture(image.Picture());
            gtk_widget_queue_draw(peer_.widget);
            return;
        }
        Drawn(image);
    }
    void Visit(Button& c) override { Captioned(c); }
    void Visit(RadioButton& option) override {
        if (property_ == Property::Checked) return ApplyRadio(option, peer_);
        Captioned(option);
    }
    void Visit(CheckBox& box) override {
        if (property_ == Property::Checked) {
            Applying guard;
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(peer_.widget), box.Checked());
            return;
        }
        Captioned(box);
    }
    void Visit(Edit& edit) override {
        GtkEntry* entry = GTK_ENTRY(peer_.widget);
        switch (property_) {
        case Property::Caption:
            // Only a real change: setting the same text would move the caret as the user types.
            if (edit.Text() != gtk_entry_get_text(entry)) {
                Applying guard;
                gtk_entry_set_text(entry, edit.Text().c_str());
            }
            return;
        case Property::Appearance: return ApplyPassword(edit, entry);
        case Property::ReadOnly: gtk_editable_set_editable(GTK_EDITABLE(entry), !edit.ReadOnly()); return;
        case Property::MaxLength: gtk_entry_set_max_length(entry, edit.MaxLength()); return;
        case Property::Selection:
            // A selection the entry made itself (typing, a click) is already shown.
            if (!nativeChange) {
                Applying guard;
                // A field without the focus keeps its whole text selected, unseen (only the
                // focused field shows its selection): what entering it by Tab or by the
                // program selects. Its first focus then changes no selection, which a
                // screen reader would read out in place of the field and its label. The
                // model's selection is put on while the field has the focus.
                if (!gtk_widget_has_focus(GTK_WIDGET(entry)))
                    gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
                else
                    gtk_editable_select_region(GTK_EDITABLE(entry), edit.SelStart(), edit.SelStart() + edit.SelLength());
            }
            return;
        default: Common(edit);
        }
    }
    void Visit(Memo& memo) override {
        switch (property_) {
        case Property::Caption: return ApplyTextView(memo, GTK_TEXT_VIEW(peer_.inner));
        case Property::ReadOnly:
            gtk_text_view_set_editable(GTK_TEXT_VIEW(peer_.inner), !memo.ReadOnly());
            gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(peer_.inner), !memo.ReadOnly());
            return;
        case Property::Appearance: return ApplyMemoLook(memo, peer_);
        default: Common(memo);
        }
    }
    void Visit(ComboBox& combo) override {
        switch (property_) {
        case Property::Caption: return;  // the selected item
        case Property::Items: return ApplyComboItems(combo, peer_);
        case Property::ItemIndex:
            if (gtk_combo_box_get_active(GTK_COMBO_BOX(peer_.widget)) != combo.ItemIndex()) {
                Applying guard;
                gtk_combo_box_set_active(GTK_COMBO_BOX(peer_.widget), combo.ItemIndex());
            }
            return;
        default: Common(combo);
        }
    }
    void Visit(ListBox& list) override {
        switch (property_) {
        case Property::Caption: return;
        case Property::Items:
            ApplyListItems(list, peer_);
            return ApplyListIndex(list, peer_);
        case Property::ItemIndex: return ApplyListIndex(list, peer_);
        default: Common(list);
        }
    }
    void Visit(ProgressBar& bar) override {
        switch (property_) {
        case Property::Caption: return;
        case Property::Progress: {
            const int span = bar.Max() - bar.Min();
            const double fraction = span > 0 ? double(bar.Position() - bar.Min()) / span : 0.0;
            // Only a change: each setting is a change of value to a screen reader, which
            // reads it out (a bar just made, still hidden, said "0 percent").
            if (fraction != gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(peer_.widget)))
                gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(peer_.widget), fraction);
            return;
        }
        default: Common(bar);
        }
    }

private:
    // What every kind does alike; properties a kind does not have are ignored.
    void Common(Control& c) {
        switch (property_) {
        case Property::Bounds: SetChildBounds(peer_); break;
        case Property::Enabled:
            gtk_widget_set_sensitive(peer_.widget, c.Enabled());
            // Drawn kinds below show the state themselves.
            DrawTree(c);
            break;
        case Property::Visible: gtk_widget_set_visible(peer_.widget, c.Visible()); break;
        case Property::FontStyle: FontChildren(c); break;
        case Property::BackColor:
            ApplyStyle(c);
            DrawTree(c);
            break;
        default: break;  // hints are shown by the pages themselves
        }
    }
    // Our own drawn kinds: any change of what they show is a redraw.
    void Drawn(Control& c) {
        switch (property_) {
        case Property::Bounds:
        case Property::Enabled:
        case Property::Visible:
        case Property::FontStyle:
        case Property::BackColor: return Common(c);
        default: gtk_widget_queue_draw(peer_.widget);
        }
    }
    // Buttons, options and check boxes: their caption in the label inside.
    void Captioned(Control& c) {
        if (property_ == Property::Caption) {
            GtkWidget* label = gtk_bin_get_child(GTK_BIN(peer_.widget));
            gtk_label_set_markup(GTK_LABEL(label), ButtonMarkup(c).c_str());
            return;
        }
        Common(c);
    }
    // The control's style again, and that of the children that take their parent's font.
    void FontChildren(Control& c) {
        ApplyStyle(c);
        gtk_widget_queue_draw(peer_.widget);
        for (auto& child : c.Children())
            if (child->ParentFont())
                if (PeerOf(*child)) ApplyProperty(*child, Property::FontStyle);
    }
    void DrawTree(Control& c) {
        QueueDrawTree(c);
        for (auto& child : c.Children()) DrawTree(*child);
    }

    Peer& peer_;
    Property property_;
};

}  // namespace

Peer* MakeWidget(Control& c) {
    Peer& peer = NativePeerFor<Peer>(c);
    WidgetMaker maker(peer);
    c.Accept(maker);
    if (!peer.widget) return nullptr;
    peer.css = gtk_css_provider_new();
    AttachStyle(peer.widget, peer.css);
    return &peer;
}

void FinishWidget(Control& c) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->widget) return;
    ApplyAll(c);
    if (auto* form = dynamic_cast<Form*>(&c)) {
        ApplyProperty(*form, Property::Appearance);
        // Made at once, hidden: a second copy of the program finds the running one by the
        // title of its windows.
        gtk_widget_realize(peer->widget);
    } else {
        ApplyProperty(c, Property::Appearance);
    }
    ExposeCreated(c);
}

void DestroyWidget(Control& c) {
    Peer* peer = PeerOf(c);
    if (!peer) return;
    if (peer->widget) {
        UntagPeer(peer->widget);
        if (peer->inner && peer->inner != peer->widget) UntagPeer(peer->inner);
        if (peer->fixed && peer->fixed != peer->widget) UntagPeer(peer->fixed);
        // Signals connected with the peer as their data go with it.
        g_signal_handlers_disconnect_matched(peer->widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, peer);
        if (peer->inner && peer->inner != peer->widget)
            g_signal_handlers_disconnect_matched(peer->inner, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, peer);
        if (peer->fixed && peer->fixed != peer->widget)
            g_signal_handlers_disconnect_matched(peer->fixed, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, peer);
        Applying guard;
        gtk_widget_destroy(peer->widget);
    }
    if (peer->radioNone) {
        gtk_widget_destroy(peer->radioNone);
        g_object_unref(peer->radioNone);
    }
    if (peer->css) g_object_unref(peer->css);
    if (peer->picture) g_object_unref(peer->picture);
    if (peer->rows) g_object_unref(peer->rows);
    c.SetNativePeer(nullptr);
    delete peer;
}

void ApplyAll(Control& c) {
    for (Property p : PropertiesShownOnCreation) ApplyProperty(c, p);
}

void ApplyProperty(Control& c, Property property) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->widget) return;
    drawPending = true;
    Applier applier(*peer, property);
    c.Accept(applier);
    ExposeProperty(c, property);
}

void ApplyStyle(Control& c) {
    Peer* peer = PeerOf(c);
    if (!peer || !peer->css) return;
    std::string css;
    Styler styler(css);
    c.Accept(styler);
    gtk_css_provider_load_from_data(peer->css, css.c_str(), -1, nullptr);
}

void UpdateDefaultButtons(Form& form, Control* focused) {
    for (const Form::DefaultLook& look : form.DefaultButtonLooks(focused)) {
        GtkWidget* widget = WidgetOf(look.button);
        if (!widget) continue;
        GtkStyleContext* style = gtk_widget_get_style_context(widget);
        if (look.isDefault)
            gtk_style_context_add_class(style, "default");
        else
            gtk_style_context_remove_class(style, "default");
    }
}

}  // namespace ui::gtk
