#pragma once

#include <GL/glew.h>

#include <functional>
#include <map>
#include <string>

#include "engine/render/gl/GlError.h"
#include "engine/render/gl/GlShaders.h"

namespace hush::engine::gl {

// A linked program and the locations of its uniforms, looked up once each. Throws GlError, with the driver's log,
// when a stage does not compile or the program does not link.
class Program {
public:
    Program() = default;
    explicit Program(const ShaderSource& source);
    Program(Program&& other) noexcept;
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    void Use() const { glUseProgram(_id); }
    GLint operator[](const char* name);

private:
    GLuint _id = 0;
    std::map<std::string, GLint, std::less<>> _locations;
};

}  // namespace hush::engine::gl
