// Window layouts as data. Each form's positions, sizes, fonts, colours and fixed captions
// are a text table in resources/forms/<name>.layout, compiled into the program. Handlers
// set only what changes at run time.
//
// Format (one statement per line; "//" starts a comment):
//
//   object frmSplash: Form              a form, or a control inside the enclosing block
//     Caption = 'text'#10'next line'    quoted text ('' for a quote), #nn for a character
//     ClientWidth = 318                 numbers
//     BorderIcons = []                  sets
//     Color = Rgb(240, 240, 250)        colours: Rgb(r, g, b), White, Black, ButtonFace...
//     Font.Style = [Bold]               font parts: Name, Height, Style, Charset, Color
//     object lblNotice: Label
//       ...
//     end
//   end
//
//   inherited frmStart: PageFrame       a form built on another layout, then changed:
//     inherited lblNotice2              changes a control the base made (by name)
//       Height = 221
//     end
//     delete btnPrev                    removes a control the base made
//   end
//
// A control's font properties start from its parent's font. References to other controls
// (FocusControl) are resolved once the whole form is built.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

class Form;

// Builds the controls of the named layout into the form and sets the form's own
// properties (its name stays as constructed). Returns false, with a message naming the
// layout and line in *error, when the layout is missing or faulty.
bool BuildForm(Form& form, std::string_view layoutName, std::string* error = nullptr);

// As BuildForm, from a layout text (for tests); bases of "inherited" are looked up among
// the compiled-in layouts.
bool BuildFormFromText(Form& form, std::string_view text, std::string* error = nullptr);

// The compiled-in layout of that name (its file name without ".layout"), or empty.
std::string_view FindLayout(std::string_view name);
std::vector<std::string> LayoutNames();

}  // namespace ui
