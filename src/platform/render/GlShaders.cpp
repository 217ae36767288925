/*
 * Holds the GLSL text of five vertex and fragment shader pairs: meshes, world-space dynamic
 * geometry, UI quads, the sky and lines. Defines put in front pick the variant, and both stages of
 * a program need the same ones, because their in and out variables are declared under the same
 * conditions and must match to link. In the mesh pair FAST moves light, tint and fog into the
 * vertex stage, while the other path finishes them per pixel. The fog text is a macro pasted
 * between literals, so the mesh and dynamic vertex stages share one FogFactor: 1 is clear, 0 all
 * fog.
 */
#include "platform/render/GlShaders.h"

namespace kp::glsl {

// Fog is worked out per vertex (FOG_LINEAR, FOG_EXP2, or exponential) and
// interpolated: on a software rasterizer the per-pixel exp costs more than the
// rest of the shading. uFogParams = (unused, density, start, end).
#define KP_FOG_GLSL                                                                           \
  "uniform vec4 uFogParams;\n"                                                                \
  "float FogFactor(float d) {\n"                                                              \
  "#if defined(FOG_LINEAR)\n"                                                                 \
  "  return clamp((uFogParams.w - d) / max(uFogParams.w - uFogParams.z, 1e-4), 0.0, 1.0);\n" \
  "#elif defined(FOG_EXP2)\n"                                                                 \
  "  float k = uFogParams.y * d;\n"                                                           \
  "  return exp(-k * k);\n"                                                                   \
  "#else\n"                                                                                   \
  "  return exp(-uFogParams.y * d);\n"                                                        \
  "#endif\n"                                                                                  \
  "}\n"

// ICE and WATER shade with the normal of each pixel; the rest light per vertex.
const char* const kMeshVertex = R"(
#if defined(ICE) || defined(WATER)
#define PIXEL_NORMAL
#endif
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
uniform float uTime;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform float _WaveScale;
uniform float _WaveSpeed;
uniform vec4 _Color;
uniform vec4 _EmissionColor;
uniform vec3 uFogColor;
)" KP_FOG_GLSL R"(
#if defined(FAST) && !defined(TEXTURE) && defined(OPAQUE)
#define FLAT_COLOR
#endif
out vec2 vUv;
#ifdef FLAT_COLOR
// Without a texture the whole colour is per vertex: one varying to interpolate.
out vec3 vColor;
#elif defined(FAST)
// The whole colour but the texture, per vertex: texture * vMul + vAdd, fog included.
out vec4 vMul;
out vec3 vAdd;
#else
// Light times vertex colour, and the vertex alpha.
out vec4 vTint;
#ifdef FOG
out float vFog;
#endif
#endif
#ifdef PIXEL_NORMAL
out vec3 vWorld;
out vec3 vNormal;
#endif
#if defined(ICE) || defined(AMOUNT)
out vec3 vLocal;
#endif
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  // The inverse transpose of a scale-rotate matrix without shear: R * S^-1.
  mat3 m = mat3(aModel);
  vec3 s2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  vec3 n = normalize(m * (aNormal / max(s2, vec3(1e-12))));
#ifdef WATER
  float k = 6.2831853 / max(_WaveScale * 4.0, 0.01);
  float t = uTime * _WaveSpeed * 1.5;
  float amp = 0.06 * _WaveScale;
  float a1 = world.x * k + t;
  float a2 = (world.z * 0.8 + world.x * 0.3) * k - t * 1.3;
  world.y += (sin(a1) + sin(a2)) * 0.5 * amp;
  float dx = 0.5 * amp * k * (cos(a1) + 0.3 * cos(a2));
  float dz = 0.5 * amp * k * 0.8 * cos(a2);
  n = normalize(vec3(-dx, 1.0, -dz));
#endif
#ifdef UNLIT
  vec3 light = vec3(1.0);
#else
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uLightColor * max(dot(n, -uLightDir), 0.0);
#endif
#ifdef FAST
  vec4 lit = vec4(light * aColor.rgb, aColor.a) * _Color;
#ifdef FOG
  float f = FogFactor(length(world.xyz - uCameraPos));
  vec4 mul = vec4(lit.rgb * f, lit.a);
  vec3 add = _EmissionColor.rgb * f + uFogColor * (1.0 - f);
#else
  vec4 mul = lit;
  vec3 add = _EmissionColor.rgb;
#endif
#ifdef FLAT_COLOR
  vColor = mul.rgb + add;
#else
  vMul = mul;
  vAdd = add;
#endif
#else
  vTint = vec4(light * aColor.rgb, aColor.a);
#ifdef FOG
  vFog = FogFactor(length(world.xyz - uCameraPos));
#endif
#endif
#ifdef PIXEL_NORMAL
  vWorld = world.xyz;
  vNormal = n;
#endif
#if defined(ICE) || defined(AMOUNT)
  vLocal = aPosition;
#endif
  vUv = aUv;
  gl_Position = uViewProj * world;
}
)";

// FLAT_COLOR and PIXEL_NORMAL come from the same tests as in kMeshVertex; change one stage and the
// other has to follow. _Amount and _DissolveAmount become noise thresholds by x * 0.55 - 0.05: 0
// gives -0.05, below all noise, so nothing is discarded or iced, and 2 gives 1.05, above all of
// it. The noise reads vLocal, which ties the pattern to the object as it moves. Order matters at
// the end: emission goes in before GRAYSCALE so it greys too, the glowing edge after it so it
// keeps its colour, and fog last so it covers both.
const char* const kMeshFragment = R"(
#if defined(ICE) || defined(WATER)
#define PIXEL_NORMAL
#endif
#if defined(FAST) && !defined(TEXTURE) && defined(OPAQUE)
#define FLAT_COLOR
#endif
in vec2 vUv;
#ifdef FLAT_COLOR
in vec3 vColor;
#elif defined(FAST)
in vec4 vMul;
in vec3 vAdd;
#else
in vec4 vTint;
#ifdef FOG
in float vFog;
#endif
#endif
#ifdef PIXEL_NORMAL
in vec3 vWorld;
in vec3 vNormal;
#endif
#if defined(ICE) || defined(AMOUNT)
in vec3 vLocal;
#endif
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform float _Grayscale;
uniform float _DissolveAmount;
uniform float _Amount;
uniform float _Cutoff;
uniform vec4 _IceColor;
uniform vec4 _EdgeColor;
uniform vec4 _EmissionColor;
uniform vec4 _DeepColor;
uniform vec3 uCameraPos;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform float uTime;
// Value noise in [0, 1]. A corner's hash mixes its three coordinates after
// each is scrambled alone, so the 8 corners need only two scrambles per axis.
float Hash(float x, float y, float z) { return fract(x * y * z * (x + y + z)); }
float Noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  vec3 a = fract(i * 0.3183099 + vec3(0.71, 0.113, 0.419)) * 17.0;
  vec3 b = fract((i + 1.0) * 0.3183099 + vec3(0.71, 0.113, 0.419)) * 17.0;
  return mix(mix(mix(Hash(a.x, a.y, a.z), Hash(b.x, a.y, a.z), f.x), mix(Hash(a.x, b.y, a.z), Hash(b.x, b.y, a.z), f.x), f.y),
             mix(mix(Hash(a.x, a.y, b.z), Hash(b.x, a.y, b.z), f.x), mix(Hash(a.x, b.y, b.z), Hash(b.x, b.y, b.z), f.x), f.y),
             f.z);
}
// 1 as is, 1.2 a white flash, 3 grey, 4 dark grey.
vec3 Grayscale(vec3 c, float g) {
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(lum), clamp((g - 1.0) * 0.5, 0.0, 1.0));
  c = mix(c, vec3(1.0), 0.6 * max(0.0, 1.0 - abs(g - 1.2) / 0.2));
  return c * (1.0 - 0.5 * clamp(g - 3.0, 0.0, 1.0));
}
#ifdef FLAT_COLOR
void main() { fragColor = vec4(vColor, 1.0); }
#elif defined(FAST)
void main() {
  vec4 c = vMul;
#ifdef TEXTURE
  c *= texture(_MainTex, vUv);
#endif
#ifdef OPAQUE
  fragColor = vec4(c.rgb + vAdd, 1.0);
#else
  fragColor = vec4(c.rgb + vAdd, c.a);
#endif
}
#else
void main() {
  vec4 albedo = _Color;
#ifdef TEXTURE
  albedo *= texture(_MainTex, vUv);
#endif
#ifdef CUTOUT
  if (albedo.a < _Cutoff) discard;
#endif
#ifdef AMOUNT
  float crumble = Noise(vLocal * 7.0) * 0.7 + Noise(vLocal * 19.0) * 0.3;
  float threshold = _Amount * 0.55 - 0.05;
  if (crumble < threshold) discard;
  float edge = 1.0 - smoothstep(0.0, 0.07, crumble - threshold);
#endif
  albedo.a *= vTint.a;
  vec3 color = albedo.rgb * vTint.rgb;
#ifdef PIXEL_NORMAL
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(uCameraPos - vWorld);
#ifdef UNLIT
  float ndl = 1.0;
#else
  float ndl = max(dot(N, -uLightDir), 0.0);
#endif
#endif
#ifdef WATER
  float facing = max(dot(N, V), 0.0);
  // Powers by multiplying: the software rasterizer's pow is an exp and a log.
  float away = 1.0 - facing;
  float fresnel = away * away * away;
  vec3 water = mix(_DeepColor.rgb, _Color.rgb, 0.35 + 0.65 * fresnel);
  color = water * (mix(uAmbientGround, uAmbientSky, 0.75) + uLightColor * (0.35 + 0.65 * ndl));
  vec3 h = normalize(V - uLightDir);
  float s = max(dot(N, h), 0.0);
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
  color += uLightColor * (s64 * s16) * 0.8;
  float ripple = Noise(vec3(vWorld.xz * 1.7, uTime * 0.6));
  color += vec3(0.06) * smoothstep(0.62, 0.8, ripple);
  albedo.a = mix(_Color.a, 1.0, fresnel);
#endif
#ifdef ICE
  float frost = Noise(vLocal * 5.0 + 3.1) * 0.75 + Noise(vLocal * 13.0) * 0.25;
  float iceThreshold = _DissolveAmount * 0.55 - 0.05;
  float cover = 1.0 - smoothstep(iceThreshold - 0.04, iceThreshold + 0.04, frost);
  float rim = 1.0 - max(dot(N, V), 0.0);
  rim *= rim;
  vec3 ice = _IceColor.rgb * (0.6 + 0.4 * ndl) + vec3(0.35) * rim;
  float glint = max(dot(reflect(uLightDir, N), V), 0.0);
  float g2 = glint * glint, g4 = g2 * g2, g8 = g4 * g4, g16 = g8 * g8;
  ice += vec3(0.5) * (g16 * g8);
  color = mix(color, ice, cover);
#endif
  color += _EmissionColor.rgb;
#ifdef GRAYSCALE
  color = Grayscale(color, _Grayscale);
#endif
#ifdef AMOUNT
  color = mix(color, _EdgeColor.rgb * 1.6, edge);
#endif
#ifdef FOG
  color = mix(uFogColor, color, vFog);
#endif
#ifdef OPAQUE
  fragColor = vec4(color, 1.0);
#else
  fragColor = vec4(color, albedo.a);
#endif
}
#endif
)";

// Positions arrive in world space: there is no model matrix, and the fog distance is taken
// straight from aPosition to the camera. Location 1, the normal in kMeshVertex, is left out
// because nothing here is lit. The fog factor goes on by itself instead of being mixed into the
// colour, since the blend depends on ADDITIVE and must come after the texture.
const char* const kDynamicVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
uniform vec3 uCameraPos;
)" KP_FOG_GLSL R"(
out vec2 vUv;
out vec4 vColor;
#ifdef FOG
out float vFog;
#endif
void main() {
  vUv = aUv;
  vColor = aColor;
#ifdef FOG
  vFog = FogFactor(length(aPosition - uCameraPos));
#endif
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Additive fragments fade to black in fog, because mixing in uFogColor would add the fog's light
// to what is already behind them; at vFog 0.25 a quarter of their colour is left. DISC shapes the
// quad by its UV: the centre keeps its full alpha, and a point halfway to the rim has dot 0.25 and
// soft 0.75, so 0.5625 of it. At a corner dot is 2, and without the clamp squaring the -1 would
// make it solid again. OPAQUE comes last and overrides the alpha.
const char* const kDynamicFragment = R"(
in vec2 vUv;
in vec4 vColor;
#ifdef FOG
in float vFog;
#endif
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uFogColor;
void main() {
  vec4 c = vColor * _Color;
#ifdef TEXTURE
  c *= texture(_MainTex, vUv);
#endif
#ifdef DISC
  vec2 d = vUv * 2.0 - 1.0;
  float soft = clamp(1.0 - dot(d, d), 0.0, 1.0);
  c.a *= soft * soft;
#endif
#ifdef FOG
#ifdef ADDITIVE
  c.rgb *= vFog;
#else
  c.rgb = mix(uFogColor, c.rgb, vFog);
#endif
#endif
#ifdef OPAQUE
  c.a = 1.0;
#endif
  fragColor = c;
}
)";

// vCanvas is the position before uMvp, so the clip test runs in canvas units however the canvas is
// scaled on screen. Flat outputs take their value from a single vertex of each triangle, so all
// vertices of a quad have to carry the same colour and clip rectangle. Location 5 is free for
// aClip here, but in kMeshVertex it belongs to the model matrix, as a mat4 fills locations 4 to 7.
const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 5) in vec4 aClip;
uniform mat4 uMvp;
out vec2 vCanvas;
out vec2 vUv;
// One colour and one clip rectangle per quad: nothing to interpolate.
flat out vec4 vColor;
flat out vec4 vClip;
void main() {
  vCanvas = aPosition.xy;
  vUv = aUv;
  vColor = aColor;
  vClip = aClip;
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

// vClip holds the low x and y, then the high x and y. The test is half open: with x from 10 to 20
// a fragment at 10 stays and one at 20 goes, so two rectangles that share an edge don't both draw
// on it. Equal low and high ends discard everything. The texture is multiplied by the quad's
// colour, alpha included, so white leaves it as it is.
const char* const kUiFragment = R"(
in vec2 vCanvas;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vClip;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
#ifdef CLIP
  if (vCanvas.x < vClip.x || vCanvas.y < vClip.y || vCanvas.x >= vClip.z || vCanvas.y >= vClip.w) discard;
#endif
#ifdef TEXTURE
  fragColor = texture(uTexture, vUv) * vColor;
#else
  fragColor = vColor;
#endif
}
)";

// Drawn as a grid of kSkyColumns x kSkyRows cells (the cell an instance, the
// corner gl_VertexID) with the gradient worked out at the corners: between
// them it is interpolated, which leaves each pixel almost nothing to do.
const char* const kSkyVertex = R"(
const int kColumns = SKY_COLUMNS;
const int kRows = SKY_ROWS;
layout(location = 0) in float aCell;
uniform mat4 uInvViewProj;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
// The grid lies at w = 1: interpolating without perspective gives the same values for less work.
noperspective out vec3 vColor;
void main() {
  int cell = int(aCell + 0.5);
  int corner = gl_VertexID;
  // Two triangles per cell: (0,0) (0,1) (1,1) and (0,0) (1,1) (1,0).
  int cx = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  int cy = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  vec2 p = vec2(float(cell % kColumns + cx) / float(kColumns), float(cell / kColumns + cy) / float(kRows)) * 2.0 - 1.0;
  vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
  float y = normalize(b.xyz / b.w - a.xyz / a.w).y;
  float e = max(_Exponent, 0.01);
  vColor = y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(y, e))
                    : mix(_HorizonColor.rgb, _BottomColor.rgb, pow(-y, e));
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The gradient is finished in kSkyVertex, which needs SKY_COLUMNS and SKY_ROWS defined: with 6
// columns, cell 8 is column 2 of row 1. It unprojects a near and a far point for each corner and
// takes the height of the ray between them, from -1 straight down through 0 at the horizon to 1
// straight up. The noperspective has to stand in both stages, since GLSL 3.30 won't link a pair
// whose qualifiers differ.
const char* const kSkyFragment = R"(
noperspective in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// Takes world-space positions like kDynamicVertex, but reads no UV, fog or define, so there is a
// single variant. Colour stays at location 3, as in the mesh, dynamic and UI stages.
const char* const kLineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// Ends of different colours give a gradient along the line, as vColor isn't flat. Alpha passes
// through unchanged, so its effect depends on the blend state of the draw.
const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace kp::glsl
