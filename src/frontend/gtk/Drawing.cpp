// What GTK has no widget for is drawn here with cairo and Pango, as the desktop the
// layouts were made for draws it: the backgrounds and bevels of panels, bevels, labels
// (word wrap, vertical centring, the accelerator underlined, disabled text embossed),
// pictures, group-box frames and the icons of message boxes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "frontend/gtk/Internal.h"

namespace ui::gtk {

namespace {

// The system colours as the layouts' desktop shows them.
constexpr Rgb8 FaceColor{240, 240, 240};
constexpr Rgb8 ShadowColor{160, 160, 160};      // the dark line of a bevel
constexpr Rgb8 HighlightColor{255, 255, 255};   // the light line of a bevel
constexpr Rgb8 DarkShadowColor{105, 105, 105};  // the outer dark line of a raised edge
constexpr Rgb8 LightColor{227, 227, 227};       // the outer light line of a raised edge

void Fill(cairo_t* cr, Rgb8 c, double x, double y, double w, double h) {
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// One pixel wide edge around a rectangle: the top and left lines in one colour, the
// bottom and right ones in the other (which own the corners they share).
void Edge(cairo_t* cr, int x, int y, int w, int h, Rgb8 topLeft, Rgb8 bottomRight) {
    if (w <= 0 || h <= 0) return;
    Fill(cr, topLeft, x, y, w - 1, 1);
    Fill(cr, topLeft, x, y, 1, h - 1);
    Fill(cr, bottomRight, x, y + h - 1, w, 1);
    Fill(cr, bottomRight, x + w - 1, y, 1, h);
}

// The outer edges of a bevel: sunk (dark above) or raised (light above).
void OuterEdge(cairo_t* cr, int x, int y, int w, int h, BevelCut cut) {
    if (cut == BevelCut::Raised)
        Edge(cr, x, y, w, h, LightColor, DarkShadowColor);
    else if (cut == BevelCut::Lowered)
        Edge(cr, x, y, w, h, ShadowColor, HighlightColor);
}

// A frame of two lines: etched (lowered) or bumped (raised).
void FrameEdges(cairo_t* cr, int x, int y, int w, int h, BevelCut cut) {
    if (cut == BevelCut::Raised) {
        Edge(cr, x, y, w, h, LightColor, DarkShadowColor);
        Edge(cr, x + 1, y + 1, w - 2, h - 2, DarkShadowColor, LightColor);
    } else if (cut == BevelCut::Lowered) {
        Edge(cr, x, y, w, h, ShadowColor, HighlightColor);
        Edge(cr, x + 1, y + 1, w - 2, h - 2, HighlightColor, ShadowColor);
    }
}

void FillBackground(cairo_t* cr, const Control& c, int w, int h) {
    SetSource(cr, c.GetColor());
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
}

void PaintPanel(cairo_t* cr, const Panel& panel, int w, int h) {
    int inset = 0;
    for (BevelCut cut : {panel.BevelOuter(), panel.BevelInner()}) {
        if (cut == BevelCut::None) continue;
        for (int i = 0; i < panel.BevelWidth(); ++i, ++inset)
            OuterEdge(cr, inset, inset, w - 2 * inset, h - 2 * inset, cut);
    }
}

void PaintBevel(cairo_t* cr, const Bevel& bevel, int w, int h) {
    if (bevel.Shape() == BevelShape::Frame)
        FrameEdges(cr, 0, 0, w, h, bevel.Style());
    else
        OuterEdge(cr, 0, 0, w, h, bevel.Style());
}

PangoLayout* TextLayout(GtkWidget* widget, const Control& c, std::string_view text, bool accelerators) {
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, nullptr);
    PangoFontDescription* font = FontDescription(c.GetFont());
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_markup(layout, CaptionMarkup(text, accelerators).c_str(), -1);
    return layout;
}

// Text in a colour, or embossed as disabled text is: light one pixel down and right,
// grey above it.
void ShowText(cairo_t* cr, PangoLayout* layout, double x, double y, const Control& c) {
    if (c.EnabledInTree()) {
        SetSource(cr, c.GetFont().TextColor);
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout(cr, layout);
        return;
    }
    cairo_set_source_rgb(cr, HighlightColor.r / 255.0, HighlightColor.g / 255.0, HighlightColor.b / 255.0);
    cairo_move_to(cr, x + 1, y + 1);
    pango_cairo_show_layout(cr, layout);
    cairo_set_source_rgb(cr, ShadowColor.r / 255.0, ShadowColor.g / 255.0, ShadowColor.b / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
}

void PaintLabel(GtkWidget* widget, cairo_t* cr, const Label& label, int h) {
    PangoLayout* layout = TextLayout(widget, label, label.Text(), label.ShowAccelChar());
    if (label.WordWrap()) {
        // At the layout's width, also where the parent cuts the label.
        pango_layout_set_width(layout, std::max(Scaled(label.Width()), 1) * PANGO_SCALE);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    double y = 0;
    if (label.Layout() != TextLayout::Top) {
        int tw = 0, th = 0;
        pango_layout_get_pixel_size(layout, &tw, &th);
        y = label.Layout() == TextLayout::Center ? (h - th) / 2 : h - th;
    }
    ShowText(cr, layout, 0, y, label);
    g_object_unref(layout);
}

// The frame of a group box, broken by its caption at the top.
void PaintGroupBox(GtkWidget* widget, cairo_t* cr, const GroupBox& box, int w, int h) {
    PangoLayout* layout = TextLayout(widget, box, box.Text(), true);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    const int top = Scaled(box.GetFont().Height) / 2;
    FrameEdges(cr, 0, top, w, h - top, BevelCut::Lowered);
    if (!box.Text().empty()) {
        SetSource(cr, box.GetColor());
        cairo_rectangle(cr, Scaled(6), 0, tw + Scaled(4), th);
        cairo_fill(cr);
        ShowText(cr, layout, Scaled(8), 0, box);
    }
    g_object_unref(layout);
}

// The picture drawn at twice the size (NAME@2x), loaded once, or nullptr.
GdkPixbuf* DoubleSizePicture(const std::string& name) {
    static std::map<std::string, GdkPixbuf*> loaded;
    auto it = loaded.find(name);
    if (it == loaded.end()) it = loaded.emplace(name, LoadPicture(name + "@2x")).first;
    return it->second;
}

void PaintImage(GtkWidget* widget, cairo_t* cr, const Image& image, GdkPixbuf* picture, int w, int h) {
    if (!picture) return;
    const int pw = gdk_pixbuf_get_width(picture), ph = gdk_pixbuf_get_height(picture);
    // Bitmaps at their own size (grown with the text) unless stretched; icons always at
    // the control's size.
    const bool fit = image.Stretch() || gdk_pixbuf_get_has_alpha(picture);
    const int tw = fit ? w : Scaled(pw), th = fit ? h : Scaled(ph);
    // Where a picture pixel takes more than one and a half screen pixels (a screen at
    // 2x, large text), the picture drawn at twice the size, so the page stays sharp.
    const double density = gtk_widget_get_scale_factor(widget) * TextScale();
    GdkPixbuf* source = picture;
    if (density >= 1.5)
        if (GdkPixbuf* big = DoubleSizePicture(image.Picture())) source = big;
    const int sw = gdk_pixbuf_get_width(source), sh = gdk_pixbuf_get_height(source);
    if (source == picture) {
        GdkPixbuf* shown = sw == tw && sh == th ? g_object_ref(picture)
                                                : gdk_pixbuf_scale_simple(picture, tw, th, GDK_INTERP_BILINEAR);
        gdk_cairo_set_source_pixbuf(cr, shown, 0, 0);
        cairo_paint(cr);
        g_object_unref(shown);
        return;
    }
    cairo_save(cr);
    cairo_scale(cr, double(tw) / sw, double(th) / sh);
    gdk_cairo_set_source_pixbuf(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace

std::string FontFamily(const Font& font) {
    // The proportional and the fixed-pitch Japanese system fonts; any other face named by
    // a layout is asked for by its own name, and fontconfig finds the nearest.
    if (font.Name == "ＭＳ Ｐゴシック" || font.Name.empty()) return "IPAPGothic";
    if (font.Name == "ＭＳ ゴシック") return "IPAGothic";
    return font.Name;
}

PangoFontDescription* FontDescription(const Font& font) {
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, FontFamily(font).c_str());
    // The layouts give the character height in pixels, which is the em size.
    pango_font_description_set_absolute_size(d, double(Scaled(font.Height > 0 ? font.Height : 12)) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.Bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return d;
}

Rgb8 ColorOf(Color color) {
    if (color == ColorButtonFace) return FaceColor;
    if (color == ColorWindow) return {255, 255, 255};
    if (color == ColorWindowText) return {0, 0, 0};
    return {int((color >> 16) & 0xFF), int((color >> 8) & 0xFF), int(color & 0xFF)};
}

std::string CssColor(Color color) {
    const Rgb8 c = ColorOf(color);
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
    return text;
}

void SetSource(cairo_t* cr, Color color) {
    const Rgb8 c = ColorOf(color);
    cairo_set_source_rgb(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0);
}

std::string CaptionMarkup(std::string_view caption, bool accelerators) {
    auto escaped = [](std::string_view piece) {
        gchar* e = g_markup_escape_text(piece.data(), gssize(piece.size()));
        std::string out = e;
        g_free(e);
        return out;
    };
    if (!accelerators) return escaped(caption);
    std::string out;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            // One UTF-8 character at a time.
            std::size_t n = 1;
            while (i + n < caption.size() && (static_cast<unsigned char>(caption[i + n]) & 0xC0) == 0x80) ++n;
            out += escaped(caption.substr(i, n));
            i += n - 1;
            continue;
        }
        if (i + 1 >= caption.size()) break;  // a lone '&' at the end shows nothing
        if (caption[i + 1] == '&') {
            out += "&amp;";
            ++i;
            continue;
        }
        std::size_t n = 1;
        while (i + 1 + n < caption.size() && (static_cast<unsigned char>(caption[i + 1 + n]) & 0xC0) == 0x80) ++n;
        out += "<u>" + escaped(caption.substr(i + 1, n)) + "</u>";
        i += n;
    }
    return out;
}

gboolean DrawControl(GtkWidget* widget, cairo_t* cr, gpointer data) {
    auto* peer = static_cast<Peer*>(data);
    if (!peer || !peer->control) return FALSE;
    const Control& c = *peer->control;
    const int w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
    FillBackground(cr, c, w, h);
    // Type tests, not a visitor: a draw may come while the control is going.
    if (const auto* panel = dynamic_cast<const Panel*>(&c))
        PaintPanel(cr, *panel, w, h);
    else if (const auto* bevel = dynamic_cast<const Bevel*>(&c))
        PaintBevel(cr, *bevel, w, h);
    else if (const auto* label = dynamic_cast<const Label*>(&c))
        PaintLabel(widget, cr, *label, h);
    else if (const auto* box = dynamic_cast<const GroupBox*>(&c))
        PaintGroupBox(widget, cr, *box, w, h);
    else if (const auto* image = dynamic_cast<const Image*>(&c))
        PaintImage(widget, cr, *image, peer->picture, w, h);
    return FALSE;  // containers go on to draw their children
}

GdkPixbuf* LoadPicture(std::string_view name) {
    if (name.empty()) return nullptr;
    for (const char* extension : {".bmp", ".ico"}) {
        const std::string path = "/varnox/art/" + std::string(name) + extension;
        if (GdkPixbuf* picture = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) return picture;
    }
    return nullptr;
}

namespace {

gboolean DrawMessageIcon(GtkWidget* widget, cairo_t* cr, gpointer data) {
    const auto icon = static_cast<MsgIcon>(GPOINTER_TO_INT(data));
    const char* mark = "";
    // Drawn at 32 x 32, grown with the text.
    if (TextScale() != 1.0) cairo_scale(cr, TextScale(), TextScale());
    if (icon == MsgIcon::Warning) {
        // A yellow triangle with a dark mark.
        cairo_move_to(cr, 16, 2);
        cairo_line_to(cr, 31, 29);
        cairo_line_to(cr, 1, 29);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 1.0, 0.8, 0.0);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.42, 0.0);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        mark = "!";
    } else {
        // A disc: red with a cross for errors, blue with a letter for the others.
        cairo_arc(cr, 16, 16, 14.5, 0, 2 * M_PI);
        if (icon == MsgIcon::Error)
            cairo_set_source_rgb(cr, 0.85, 0.1, 0.1);
        else
            cairo_set_source_rgb(cr, 0.12, 0.4, 0.8);
        cairo_fill(cr);
        if (icon == MsgIcon::Error) {
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_set_line_width(cr, 3);
            cairo_move_to(cr, 10, 10);
            cairo_line_to(cr, 22, 22);
            cairo_move_to(cr, 22, 10);
            cairo_line_to(cr, 10, 22);
            cairo_stroke(cr);
            return FALSE;
        }
        mark = icon == MsgIcon::Question ? "?" : "i";
    }
    PangoLayout* layout = gtk_widget_create_pango_layout(widget, mark);
    PangoFontDescription* font = pango_font_description_from_string("IPAPGothic Bold");
    pango_font_description_set_absolute_size(font, 20 * PANGO_SCALE);
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    if (icon == MsgIcon::Warning)
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    else
        cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, (32 - tw) / 2.0, icon == MsgIcon::Warning ? 30 - th : (32 - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
    return FALSE;
}

}  // namespace

GtkWidget* MessageIcon(MsgIcon icon) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, Scaled(32), Scaled(32));
    g_signal_connect(area, "draw", G_CALLBACK(Guarded<DrawMessageIcon>), GINT_TO_POINTER(int(icon)));
    return area;
}

}  // namespace ui::gtk
