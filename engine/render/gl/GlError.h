#pragma once

#include <stdexcept>

namespace hush::engine {

// The OpenGL renderer failed to start: a shader did not compile or link, or the context lacks what it needs.
class GlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace hush::engine
