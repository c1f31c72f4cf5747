// The stylesheet of the native controls, for the whole screen.
#include "frontend/gtk/Internal.h"

namespace ui::gtk {

namespace {

// The look of the native controls, as on the desktop the layouts were drawn for: flat
// white push buttons with a thin grey edge (blue on the default one), fields and lists
// with a thin grey edge, square options and check boxes in black and white, a blue
// progress bar. Fonts and the colours a layout gives are each control's own style.
constexpr const char* BaseStyle = R"css(
* { text-shadow: none; -gtk-icon-shadow: none; }
window, dialog, .vx-box { background-color: #f0f0f0; }
button {
  min-height: 0; min-width: 0; padding: 0 2px; margin: 0;
  border: 1px solid #adadad; border-radius: 3px;
  background-image: none; background-color: #ffffff; box-shadow: none;
  outline-color: #000000; outline-style: dotted; outline-width: 1px; outline-offset: -4px;
}
button:hover { background-color: #e5f1fb; border-color: #0078d7; }
button:active { background-color: #cce4f7; border-color: #005499; }
button:disabled { background-color: #f4f4f4; border-color: #c8c8c8; }
button.default { border-color: #0078d7; box-shadow: inset 0 0 0 1px #0078d7; }
button:disabled label { color: #a0a0a0; }
radiobutton, checkbutton {
  min-height: 0; min-width: 0; padding: 0; margin: 0; background: none; border: none;
  outline-style: dotted; outline-width: 1px; outline-offset: 0; outline-color: #000000;
}
radiobutton radio, checkbutton check {
  min-width: 11px; min-height: 11px; margin: 0 5px 0 0; padding: 0;
  border: 1px solid #333333; background-image: none; background-color: #ffffff; box-shadow: none;
  color: #000000;
}
radiobutton radio { border-radius: 50%; }
checkbutton check { border-radius: 0; }
radiobutton:hover radio, checkbutton:hover check { border-color: #0078d7; }
radiobutton radio:disabled, checkbutton check:disabled { border-color: #bcbcbc; background-color: #f0f0f0; color: #a0a0a0; }
entry {
  min-height: 0; min-width: 0; padding: 0 3px; margin: 0;
  border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; box-shadow: none;
  caret-color: #000000;
}
entry:focus { border-color: #0078d7; box-shadow: none; }
entry:disabled { background-color: #f0f0f0; border-color: #cccccc; }
entry selection, textview text selection, treeview.view:selected {
  background-color: #0078d7; color: #ffffff;
}
scrolledwindow.frame { border: 1px solid #a0a0a0; border-radius: 0; }
scrolledwindow, textview, textview text, treeview.view { background-color: #ffffff; color: #000000; }
treeview, treeview.view { -GtkTreeView-vertical-separator: 0; -GtkTreeView-horizontal-separator: 0; padding: 0; }
scrollbar { background-color: #f0f0f0; border: none; }
scrollbar slider { min-width: 10px; min-height: 10px; border-radius: 0; background-color: #cdcdcd; border: 2px solid #f0f0f0; }
combobox button, combobox button.combo {
  min-height: 0; min-width: 0; padding: 0 0 0 3px; margin: 0;
  border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; box-shadow: none;
}
combobox button:focus cellview { background-color: #0078d7; color: #ffffff; }
combobox arrow { min-width: 16px; min-height: 16px; }
combobox box { min-height: 0; }
menu, .menu { background-color: #ffffff; border: 1px solid #646464; padding: 0; }
menuitem { min-height: 0; padding: 1px 3px; }
menuitem:hover { background-color: #0078d7; color: #ffffff; }
progressbar { min-height: 0; min-width: 0; padding: 0; }
progressbar trough {
  min-height: 0; min-width: 0; border: 1px solid #a0a0a0; border-radius: 0;
  background-image: none; background-color: #ffffff; padding: 1px;
}
progressbar progress {
  min-height: 0; min-width: 0; border: none; border-radius: 0;
  background-image: none; background-color: #3096fa;
}
progressbar trough, progressbar progress { min-height: 13px; }
)css";

}  // namespace

void InstallStylesheet() {
    GtkCssProvider* base = gtk_css_provider_new();
    gtk_css_provider_load_from_data(base, BaseStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(base),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(base);
}

}  // namespace ui::gtk
