/*
 * Compiles a vertex and a fragment shader, links them into one OpenGL program and looks up its
 * uniforms by name. A failed compile or link throws GlError with the driver's log, after the
 * objects made so far are deleted. A Program owns its id, where 0 means none, and needs the
 * context current whenever it is built, queried or destroyed.
 */
#include "engine/render/gl/GlProgram.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace hush::engine::gl {

namespace {

std::string InfoLog(GLuint object, bool program) {
    GLint length = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length) : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // The reported length includes the closing null, which the loop below trims; one byte is kept
    // even when there is no log.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    program ? glGetProgramInfoLog(object, length, nullptr, log.data())
            : glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

GLuint CompileStage(GLenum stage, std::string_view source, std::string_view name) {
    const GLuint shader = glCreateShader(stage);
    const char* text = source.data();
    // A string_view need not end in a null, so the length is passed explicitly.
    const auto length = static_cast<GLint>(source.size());
    glShaderSource(shader, 1, &text, &length);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(shader, false);
        glDeleteShader(shader);
        throw GlError("shader '" + std::string(name) + "' (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                      ") does not compile: " + log);
    }
    return shader;
}

}  // namespace

Program::Program(const ShaderSource& source) {
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, source.Vertex, source.Name);
    GLuint fragment = 0;
    try {
        fragment = CompileStage(GL_FRAGMENT_SHADER, source.Fragment, source.Name);
    } catch (...) {
        glDeleteShader(vertex);
        throw;
    }
    _id = glCreateProgram();
    glAttachShader(_id, vertex);
    glAttachShader(_id, fragment);
    glLinkProgram(_id);
    // Attached shaders are only marked for deletion here; OpenGL frees them once the program is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(_id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        const std::string log = InfoLog(_id, true);
        // The destructor does not run for a constructor that throws, so the program must be
        // deleted here.
        glDeleteProgram(_id);
        _id = 0;
        throw GlError("shader '" + source.Name + "' does not link: " + log);
    }
}

Program::Program(Program&& other) noexcept
    : _id(std::exchange(other._id, 0)), _locations(std::move(other._locations)) {}

Program& Program::operator=(Program&& other) noexcept {
    // The old program passes to `other` and is deleted by its destructor. Locations hold for one
    // linked program only, so they move with the id.
    std::swap(_id, other._id);
    std::swap(_locations, other._locations);
    return *this;
}

Program::~Program() {
    if (_id) glDeleteProgram(_id);
}

GLint Program::operator[](const char* name) {
    const auto found = _locations.find(name);
    if (found != _locations.end()) return found->second;
    const GLint location = glGetUniformLocation(_id, name);
    // A name the program lacks is cached too, as -1, which glUniform calls silently ignore.
    _locations.emplace(name, location);
    return location;
}

}  // namespace hush::engine::gl
