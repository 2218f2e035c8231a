/*
 * Builds a label's colour tween; its accessors hold a raw pointer, so label.Watch() must tie the
 * tween to the label.
 */
#include "outcome/TextTween.h"

#include "engine/Engine.h"
#include "engine/ui/Text.h"

namespace hush {

engine::TweenHandle TweenColor(engine::Text& label, engine::Color color, float seconds) {
    engine::Text* target = &label;
    return label.GetEngine().Tweens().To(
        label.Watch(), [target] { return target->Color; }, [target](engine::Color value) { target->Color = value; },
        color, seconds);
}

}  // namespace hush
