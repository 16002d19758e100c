/*
 * Compiles two GLSL strings and links them into one program, logging errors along the way without
 * stopping, so a stage that fails to compile is still attached and normally brings a link error
 * after its own.
 */
#include "engine/render/gl_program.h"

#include <epoxy/gl.h>

#include "engine/core/log.h"

namespace eng::gl {

namespace {

GLuint compile(GLenum kind, const char* src, std::string_view who) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
    log::error("{}: shader does not compile: {}", who, buf);
  }
  return s;
}

}  // namespace

uint32_t link_program(const char* vertex_source, const char* fragment_source,
                      std::string_view who) {
  GLuint p = glCreateProgram();
  GLuint v = compile(GL_VERTEX_SHADER, vertex_source, who);
  GLuint f = compile(GL_FRAGMENT_SHADER, fragment_source, who);
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char buf[2048];
    glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
    log::error("{}: shader does not link: {}", who, buf);
  }
  // While attached, the shaders are only flagged for deletion; GL frees them when the program
  // itself is deleted.
  glDeleteShader(v);
  glDeleteShader(f);
  return p;
}

}  // namespace eng::gl
