#include "engine/ui/Gui.h"

namespace hush::engine {

void Gui::BeginPass() {
    // The slots stay, with their strings' capacity, for the next pass to overwrite.
    _count = 0;
    ++_passes;
}

void Gui::Label(GuiRect rect, std::string_view text, const GuiStyle& style) {
    if (_count == _labels.size()) _labels.emplace_back();
    GuiLabel& label = _labels[_count++];
    label.Rect = rect;
    label.Text.assign(text);
    label.Style = style;
}

}  // namespace hush::engine
