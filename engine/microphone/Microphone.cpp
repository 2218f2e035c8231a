#include "engine/microphone/Microphone.h"

namespace hush::engine {

Microphone::Microphone(Engine& engine) : _engine(engine) {}

Microphone::~Microphone() = default;

void Microphone::Advance(float /*seconds*/) { (void)_engine; }

}  // namespace hush::engine
