#include "engine/ui/Gui.h"

namespace hush::engine {

void Gui::BeginPass() {
    // The slots stay, with their strings' capacity, for the next pass to overwrite.
    _count = 0;
    ++_passes;
}

GuiLabel& Gui::NextSlot() {
    if (_count == _labels.size()) _labels.emplace_back();
    return _labels[_count++];
}

void Gui::Label(GuiRect rect, std::string_view text, const GuiStyle& style) {
    GuiLabel& label = NextSlot();
    label.Rect = rect;
    label.Text.assign(text);
    label.Style = style;
}

void Gui::ComposedLabelArgs(GuiRect rect, const GuiStyle& style, std::string_view pattern,
                            std::span<const Format::FormatArg> args) {
    GuiLabel& label = NextSlot();
    label.Rect = rect;
    Format::ComposeArgsInto(label.Text, pattern, args);
    label.Style = style;
}

}  // namespace hush::engine
