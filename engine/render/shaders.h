// Private to engine/render: the GLSL sources.
#pragma once

namespace eng::shaders {

// An instance's mat4 fills attribute locations 4 to 7, which is why the tint sits at 8. Wind
// shifts a vertex by its height above the mesh's own y = 0, so roots stay put: at wind 1 and
// height 1 the sway reaches 0.12 on each axis, with a phase taken from the instance's position so
// that neighbours differ. It comes before v_world, fog and shadow lookup, which must all use the
// swayed position. v_fog is 1 when clear: linear fog from 50 to 150 gives 0.5 at 100. With
// SHADOWS, v_sun stays apart and fog waits for the fragment stage, since the sun's share is
// unknown here.
inline constexpr const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in mat4 i_model;
layout(location = 8) in vec4 i_tint;
uniform mat4 u_view_proj;
uniform float u_time;
uniform float u_wind;
uniform vec3 u_camera_pos;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform vec4 u_fog;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform vec3 u_fog_color;
uniform mat4 u_shadow_vp;
// Strength, normal offset in metres, and the distances from the camera
// over which shadows fade out.
uniform vec4 u_shadow;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec3 v_light;  // sky, per vertex: the software rasterizer pays per pixel
out vec3 v_sun;    // the sun's part, which shadows take away
out vec4 v_shadow;  // where in the shadow map (0..1), and how much shadow shows
out float v_fog;
float fog_factor(float d) {
  if (u_fog.x < 0.5) return 1.0;
  if (u_fog.x < 1.5) return clamp((u_fog.w - d) / max(u_fog.w - u_fog.z, 1e-4), 0.0, 1.0);
  if (u_fog.x < 2.5) return clamp(exp(-u_fog.y * d), 0.0, 1.0);
  float k = u_fog.y * d;
  return clamp(exp(-k * k), 0.0, 1.0);
}
void main() {
  vec4 w = i_model * vec4(a_pos, 1.0);
#ifdef WIND
  float h = max(a_pos.y, 0.0);
  float phase = i_model[3].x * 0.37 + i_model[3].z * 0.23;
  w.xz += vec2(sin(u_time * 1.9 + phase), cos(u_time * 1.4 + phase * 1.3)) * (u_wind * h * 0.12);
#endif
  v_world = w.xyz;
  v_normal = mat3(i_model) * a_normal;
  v_uv = a_uv;
  v_color = a_color * i_tint;
  vec3 n = normalize(v_normal);
  // Two-sided surfaces are lit on the side that faces the sun.
  float nl = dot(n, u_sun_dir);
  v_light = mix(u_ambient_ground, u_ambient_sky, n.y * 0.5 + 0.5);
  v_sun = u_sun_color * max(nl, 0.0);
  float d = length(u_camera_pos - w.xyz);
  v_fog = fog_factor(d);
#ifdef SHADOWS
  // Looked up a little off the surface, so that it does not shadow itself.
  vec4 s = u_shadow_vp * vec4(w.xyz + n * u_shadow.y, 1.0);
  v_shadow = vec4(s.xyz * 0.5 + 0.5, u_shadow.x * (1.0 - smoothstep(u_shadow.z, u_shadow.w, d)));
#else
  v_shadow = vec4(0.0);
  v_light += v_sun;
#endif
#ifdef VERTEX_SHADED
  // Nothing in the surface asks for more than its corners' colours: shaded
  // here, each pixel only blends them (and, under shadows, looks up how
  // much of the sun's part reaches it).
  vec4 albedo = u_color * u_tint * v_color;
#ifdef UNLIT
  vec3 rgb = albedo.rgb;
#else
  vec3 rgb = albedo.rgb * v_light;
#endif
#ifdef SHADOWS
  v_sun *= albedo.rgb;
  v_color = vec4(rgb, albedo.a);
#elif defined(ADDITIVE)
  // Fog hides what is added on top by taking it away, not by tinting it.
  v_color = vec4(rgb * v_fog, albedo.a);
#else
  v_color = vec4(mix(u_fog_color, rgb, v_fog), albedo.a);
#endif
#endif
  gl_Position = u_view_proj * w;
}
)";

// The defines must match those of the vertex stage, which decides what v_color and v_light already
// hold. Under TERRAIN v_color carries four layer weights; they are not normalised here, so a sum
// below 1 darkens the ground. Without SHADOWS v_light already includes the sun, so only the
// highlight uses sun = 1. Lamps fade as (1 - d / range) squared: range 10 at distance 5 gives
// 0.25. A cone cosine of 0.8 fades in from 0.8 to 0.84; the -1.5 test can tell point lights apart
// because no cosine lies below -1. u_light_count must not exceed 8, the size of the arrays.
// Emission is added before fog, so distance hides it too.
inline constexpr const char* kSurfaceFragment = R"(#version 330 core
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec3 v_light;
in vec3 v_sun;
in vec4 v_shadow;
in float v_fog;
out vec4 o_color;
uniform vec4 u_color;
uniform vec4 u_tint;
uniform sampler2D u_main_tex;
uniform vec4 u_main_st;  // scale xy, offset zw
uniform sampler2D u_emission_tex;
uniform vec4 u_emission_st;
uniform vec3 u_emission;
uniform float u_cutoff;
uniform float u_gloss;
uniform vec3 u_camera_pos;
uniform vec3 u_sun_dir;  // toward the sun
uniform vec3 u_sun_color;
uniform vec3 u_ambient_sky;
uniform vec3 u_ambient_ground;
uniform int u_light_count;
uniform vec4 u_light_pos[8];    // xyz, w = range
uniform vec4 u_light_color[8];  // rgb * intensity
uniform vec4 u_light_dir[8];    // xyz forward, w = cos of the half angle (-2: point)
uniform vec4 u_fog;  // mode (0 none, 1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 u_fog_color;
uniform sampler2D u_layer0;
uniform sampler2D u_layer1;
uniform sampler2D u_layer2;
uniform sampler2D u_layer3;
uniform vec4 u_layer_st[4];  // 1/tile xy, offset zw
uniform vec3 u_terrain_origin;
uniform sampler2DShadow u_shadow_map;
uniform float u_shadow_texel;  // one texel of the map, 0..1

// How much of the sun gets here. One filtered tap blends 2x2 texels; soft
// shadows take four, a 3x3-texel edge, for a third more of the frame.
// Without a branch (each would run for every pixel anyway): outside the map
// its border reads as open sky, and past its far end the fade has ended.
float sunlight() {
  vec3 p = vec3(v_shadow.xy, min(v_shadow.z, 1.0));
#ifdef SOFT_SHADOWS
  float t = u_shadow_texel * 0.5;
  float lit = texture(u_shadow_map, vec3(p.x - t, p.y - t, p.z)) + texture(u_shadow_map, vec3(p.x + t, p.y - t, p.z)) +
              texture(u_shadow_map, vec3(p.x - t, p.y + t, p.z)) + texture(u_shadow_map, vec3(p.x + t, p.y + t, p.z));
  return 1.0 - v_shadow.w * (1.0 - lit * 0.25);
#else
  return 1.0 - v_shadow.w * (1.0 - texture(u_shadow_map, p));
#endif
}

// Compiled in variants (see SurfaceKey in renderer.cpp): the software
// rasterizer runs every branch of a shader for every pixel, so what a draw
// does not need is left out rather than skipped at run time, and without
// ALPHA_TEST there is no discard, which lets the depth test run before the
// shading.
void main() {
#ifdef VERTEX_SHADED
#ifdef SHADOWS
  vec3 rgb = v_color.rgb + v_sun * sunlight();
  o_color = vec4(mix(u_fog_color, rgb, v_fog), v_color.a);
#else
  o_color = v_color;
#endif
#else
  vec4 albedo;
#ifdef TERRAIN
  vec2 p = v_world.xz - u_terrain_origin.xz;
  vec4 w = v_color;
  albedo = texture(u_layer0, p * u_layer_st[0].xy + u_layer_st[0].zw) * w.x;
#if LAYERS > 1
  albedo += texture(u_layer1, p * u_layer_st[1].xy + u_layer_st[1].zw) * w.y;
#endif
#if LAYERS > 2
  albedo += texture(u_layer2, p * u_layer_st[2].xy + u_layer_st[2].zw) * w.z;
#endif
#if LAYERS > 3
  albedo += texture(u_layer3, p * u_layer_st[3].xy + u_layer_st[3].zw) * w.w;
#endif
  albedo.a = 1.0;
  albedo *= u_color;
#else
  albedo = u_color * u_tint * v_color;
#ifdef MAIN_TEX
  albedo *= texture(u_main_tex, v_uv * u_main_st.xy + u_main_st.zw);
#endif
#endif
#ifdef ALPHA_TEST
  if (albedo.a < u_cutoff) discard;
#endif
  vec3 rgb;
#ifdef UNLIT
  rgb = albedo.rgb;
#else
  {
#ifdef SHADOWS
    float sun = sunlight();
    vec3 light = v_light + v_sun * sun;
#else
    const float sun = 1.0;
    vec3 light = v_light;
#endif
    vec3 spec = vec3(0.0);
#if defined(GLOSS) || defined(LIGHTS)
    {
      vec3 n = normalize(v_normal);
      // The far side of a two-sided surface faces away, but keeps its up
      // component: blades and leaves stay lit from the sky.
      if (!gl_FrontFacing) n = vec3(-n.x, n.y, -n.z);
#ifdef GLOSS
      {
        vec3 view = normalize(u_camera_pos - v_world);
        vec3 h = normalize(u_sun_dir + view);
        spec += u_sun_color * pow(max(dot(n, h), 0.0), 8.0 + 120.0 * u_gloss) * u_gloss * step(0.0, dot(n, u_sun_dir)) * sun;
      }
#endif
#ifdef LIGHTS
      for (int i = 0; i < u_light_count; ++i) {
        vec3 to = u_light_pos[i].xyz - v_world;
        float d = length(to);
        vec3 l = to / max(d, 1e-4);
        float r = max(u_light_pos[i].w, 1e-3);
        float att = clamp(1.0 - d / r, 0.0, 1.0);
        att *= att;
        if (u_light_dir[i].w > -1.5) {
          float c = dot(-l, u_light_dir[i].xyz);
          att *= smoothstep(u_light_dir[i].w, mix(u_light_dir[i].w, 1.0, 0.2), c);
        }
        light += u_light_color[i].rgb * max(dot(n, l), 0.0) * att;
      }
#endif
    }
#endif
    rgb = albedo.rgb * light + spec;
  }
#endif
#ifdef EMISSION
  rgb += u_emission * texture(u_emission_tex, v_uv * u_emission_st.xy + u_emission_st.zw).rgb;
#endif
#ifdef ADDITIVE
  // Fog hides what is added on top by taking it away, not by tinting it.
  rgb *= v_fog;
#else
  rgb = mix(u_fog_color, rgb, v_fog);
#endif
  o_color = vec4(rgb, albedo.a);
#endif
}
)";

// A fan over the part of the screen where the sky is more than its ground
// colour (see sky_polygon in renderer.cpp), with the view ray through each
// corner: for a perspective or orthographic view it varies linearly across
// the screen, so the pixels interpolate it instead of each unprojecting
// their own.
inline constexpr const char* kSkyVertex = R"(#version 330 core
uniform mat4 u_inverse_view_proj;
uniform vec2 u_corners[8];
out vec3 v_ray;
void main() {
  vec2 p = u_corners[gl_VertexID];
  vec4 a = u_inverse_view_proj * vec4(p, -1.0, 1.0);
  vec4 b = u_inverse_view_proj * vec4(p, 1.0, 1.0);
  v_ray = b.xyz / b.w - a.xyz / a.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec3 v_ray;
out vec4 o_color;
uniform vec3 u_top;
uniform vec3 u_horizon;
uniform vec3 u_ground;
uniform float u_exponent;
uniform vec3 u_sun_dir;
uniform vec3 u_sun_color;
uniform float u_sun_size;
uniform float u_sun_glow;
uniform vec4 u_fog;
uniform vec3 u_fog_color;
void main() {
  vec3 dir = normalize(v_ray);
  float y = dir.y;
  vec3 c;
  if (y >= 0.0) c = mix(u_horizon, u_top, pow(clamp(y, 0.0, 1.0), u_exponent));
  else c = mix(u_horizon, u_ground, clamp(-y * 4.0, 0.0, 1.0));
  float s = dot(dir, u_sun_dir);
  c += u_sun_color * u_sun_glow * pow(max(s, 0.0), 24.0);
  c = mix(c, vec3(1.0, 0.98, 0.9) * max(max(u_sun_color.r, u_sun_color.g), 1.0), smoothstep(u_sun_size - 0.0004, u_sun_size, s));
  if (u_fog.x > 0.5) c = mix(c, u_fog_color, (1.0 - smoothstep(0.0, 0.25, abs(y))) * 0.85);
  o_color = vec4(c, 1.0);
}
)";

// The interface: 2D triangles in pixels (or on a world plane), textured and
// coloured. Font atlases hold coverage in their red channel.
inline constexpr const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform mat4 u_proj;
uniform int u_flip_v;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = u_flip_v != 0 ? vec2(a_uv.x, 1.0 - a_uv.y) : a_uv;
  v_color = a_color;
  gl_Position = u_proj * vec4(a_pos, 0.0, 1.0);
}
)";

// With u_coverage set, the red channel scales only the alpha and the vertex colour passes through
// unchanged: coverage 0.5 on a colour with alpha 0.8 gives 0.4. Glyph edges therefore fade out
// without darkening. Drawn through the other branch, a one-channel atlas would sample as (r, 0, 0,
// 1) by default and show solid red and black boxes. Otherwise the texture multiplies the colour,
// so a white texture leaves it as it was. The output colour is not premultiplied by alpha, so
// blending has to weight it by source alpha. Nothing is discarded: fully transparent pixels are
// still written and vanish only through blending.
inline constexpr const char* kUiFragment = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
uniform sampler2D u_tex;
uniform int u_coverage;
void main() {
  vec4 t = texture(u_tex, v_uv);
  o_color = u_coverage != 0 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

}  // namespace eng::shaders
