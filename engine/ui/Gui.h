#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/ui/Text.h"

namespace hush::engine {

// A rectangle of the immediate-mode overlay, in screen pixels with the origin at the top-left corner of the
// screen and Y growing downwards (unlike the UI model's Rect, whose origin is the bottom-left).
struct GuiRect {
    float X = 0.f;
    float Y = 0.f;
    float Width = 0.f;
    float Height = 0.f;

    friend bool operator==(const GuiRect&, const GuiRect&) = default;
};

struct GuiStyle {
    TextAlignment Alignment = TextAlignment::UpperLeft;
    // Pixels; 0 leaves the size to the renderer's default font.
    int FontSize = 0;
    Color TextColor = Color::Black();
    // A rectangle drawn under the text itself (its lines' extent and a small margin, not the whole label's
    // rectangle), so a label stays legible over any picture; clear for none.
    Color Backing = Color::Clear();

    friend bool operator==(const GuiStyle&, const GuiStyle&) = default;
};

// One label drawn in the current pass.
struct GuiLabel {
    GuiRect Rect;
    std::string Text;
    GuiStyle Style;
};

// The immediate-mode overlay of the GUI pass: components draw labels from their OnGUI hook; what a pass drew is
// recorded so tests can read it and a renderer can draw it. The loop calls BeginPass before every GUI pass.
// Steady passes allocate nothing: the label slots and their strings are reused from pass to pass.
class Gui {
public:
    // Forgets the labels of the previous pass.
    void BeginPass();

    void Label(GuiRect rect, std::string_view text, const GuiStyle& style);

    // The labels of the current pass in the order they were drawn (later ones on top); valid until the next
    // Label or BeginPass.
    [[nodiscard]] std::span<const GuiLabel> Labels() const { return {_labels.data(), _count}; }
    // Passes begun since the engine started.
    [[nodiscard]] long long PassCount() const { return _passes; }

private:
    std::vector<GuiLabel> _labels;
    std::size_t _count = 0;
    long long _passes = 0;
};

}  // namespace hush::engine
