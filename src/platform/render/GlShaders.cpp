#include "platform/render/GlShaders.h"

namespace kp::glsl {

// Shared by the fragment shaders that fog: uFogParams = (mode, density, start, end),
// mode 0 linear, 1 exponential, 2 exponential squared.
#define KP_FOG_GLSL                                                        \
  "uniform vec3 uFogColor;\n"                                              \
  "uniform vec4 uFogParams;\n"                                             \
  "float FogFactor(float d) {\n"                                           \
  "  if (uFogParams.x < 0.5) return clamp((uFogParams.w - d) / max(uFogParams.w - uFogParams.z, 1e-4), 0.0, 1.0);\n" \
  "  float k = uFogParams.y * d;\n"                                        \
  "  if (uFogParams.x < 1.5) return exp(-k);\n"                            \
  "  return exp(-k * k);\n"                                                \
  "}\n"

const char* const kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;
uniform mat4 uViewProj;
uniform float uTime;
uniform float _WaveScale;
uniform float _WaveSpeed;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLocal;
void main() {
  vec4 world = aModel * vec4(aPosition, 1.0);
  vec3 n = transpose(inverse(mat3(aModel))) * aNormal;
#ifdef WATER
  float k = 6.2831853 / max(_WaveScale * 4.0, 0.01);
  float t = uTime * _WaveSpeed * 1.5;
  float amp = 0.06 * _WaveScale;
  float a1 = world.x * k + t;
  float a2 = (world.z * 0.8 + world.x * 0.3) * k - t * 1.3;
  world.y += (sin(a1) + sin(a2)) * 0.5 * amp;
  float dx = 0.5 * amp * k * (cos(a1) + 0.3 * cos(a2));
  float dz = 0.5 * amp * k * 0.8 * cos(a2);
  n = vec3(-dx, 1.0, -dz);
#endif
  vWorld = world.xyz;
  vNormal = n;
  vUv = aUv;
  vColor = aColor;
  vLocal = aPosition;
  gl_Position = uViewProj * world;
}
)";

const char* const kMeshFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLocal;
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
uniform float uTime;
)" KP_FOG_GLSL R"(
float Hash(vec3 p) {
  p = fract(p * 0.3183099 + vec3(0.71, 0.113, 0.419));
  p *= 17.0;
  return fract(p.x * p.y * p.z * (p.x + p.y + p.z));
}
// Value noise in [0, 1].
float Noise(vec3 x) {
  vec3 i = floor(x);
  vec3 f = fract(x);
  f = f * f * (3.0 - 2.0 * f);
  return mix(mix(mix(Hash(i), Hash(i + vec3(1, 0, 0)), f.x), mix(Hash(i + vec3(0, 1, 0)), Hash(i + vec3(1, 1, 0)), f.x), f.y),
             mix(mix(Hash(i + vec3(0, 0, 1)), Hash(i + vec3(1, 0, 1)), f.x), mix(Hash(i + vec3(0, 1, 1)), Hash(i + vec3(1, 1, 1)), f.x), f.y),
             f.z);
}
// 1 as is, 1.2 a white flash, 3 grey, 4 dark grey.
vec3 Grayscale(vec3 c, float g) {
  float lum = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(c, vec3(lum), clamp((g - 1.0) * 0.5, 0.0, 1.0));
  c = mix(c, vec3(1.0), 0.6 * max(0.0, 1.0 - abs(g - 1.2) / 0.2));
  return c * (1.0 - 0.5 * clamp(g - 3.0, 0.0, 1.0));
}
void main() {
  vec4 albedo = _Color * vColor;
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
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 V = normalize(uCameraPos - vWorld);
#ifdef UNLIT
  float ndl = 1.0;
  vec3 color = albedo.rgb;
#else
  float ndl = max(dot(N, -uLightDir), 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, N.y * 0.5 + 0.5);
  vec3 color = albedo.rgb * (ambient + uLightColor * ndl);
#endif
#ifdef WATER
  float facing = max(dot(N, V), 0.0);
  float fresnel = pow(1.0 - facing, 3.0);
  vec3 water = mix(_DeepColor.rgb, _Color.rgb, 0.35 + 0.65 * fresnel);
  vec3 ambientW = mix(uAmbientGround, uAmbientSky, 0.75);
  color = water * (ambientW + uLightColor * (0.35 + 0.65 * ndl));
  vec3 h = normalize(V - uLightDir);
  color += uLightColor * pow(max(dot(N, h), 0.0), 80.0) * 0.8;
  float ripple = Noise(vec3(vWorld.xz * 1.7, uTime * 0.6));
  color += vec3(0.06) * smoothstep(0.62, 0.8, ripple);
  albedo.a = mix(_Color.a, 1.0, fresnel);
#endif
#ifdef ICE
  float frost = Noise(vLocal * 5.0 + 3.1) * 0.75 + Noise(vLocal * 13.0) * 0.25;
  float iceThreshold = _DissolveAmount * 0.55 - 0.05;
  float cover = 1.0 - smoothstep(iceThreshold - 0.04, iceThreshold + 0.04, frost);
  float rim = pow(1.0 - max(dot(N, V), 0.0), 2.0);
  vec3 ice = _IceColor.rgb * (0.6 + 0.4 * ndl) + vec3(0.35) * rim;
  ice += vec3(0.5) * pow(max(dot(reflect(uLightDir, N), V), 0.0), 24.0);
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
  color = mix(uFogColor, color, FogFactor(length(vWorld - uCameraPos)));
#endif
#ifdef OPAQUE
  fragColor = vec4(color, 1.0);
#else
  fragColor = vec4(color, albedo.a);
#endif
}
)";

const char* const kDynamicVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorld = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

const char* const kDynamicFragment = R"(
in vec3 vWorld;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec3 uCameraPos;
)" KP_FOG_GLSL R"(
void main() {
  vec4 c = vColor * _Color;
#ifdef TEXTURE
  c *= texture(_MainTex, vUv);
#endif
#ifdef DISC
  float r2 = dot(vUv * 2.0 - 1.0, vUv * 2.0 - 1.0);
  float soft = clamp(1.0 - r2, 0.0, 1.0);
  c.a *= soft * soft;
#endif
#ifdef FOG
  float f = FogFactor(length(vWorld - uCameraPos));
#ifdef ADDITIVE
  c.rgb *= f;
#else
  c.rgb = mix(uFogColor, c.rgb, f);
#endif
#endif
#ifdef OPAQUE
  c.a = 1.0;
#endif
  fragColor = c;
}
)";

const char* const kUiVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 5) in vec4 aClip;
uniform mat4 uMvp;
out vec2 vCanvas;
out vec2 vUv;
out vec4 vColor;
out vec4 vClip;
void main() {
  vCanvas = aPosition.xy;
  vUv = aUv;
  vColor = aColor;
  vClip = aClip;
  gl_Position = uMvp * vec4(aPosition, 1.0);
}
)";

const char* const kUiFragment = R"(
in vec2 vCanvas;
in vec2 vUv;
in vec4 vColor;
in vec4 vClip;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
  if (vClip.x <= vClip.z && (vCanvas.x < vClip.x || vCanvas.y < vClip.y || vCanvas.x >= vClip.z || vCanvas.y >= vClip.w))
    discard;
  fragColor = texture(uTexture, vUv) * vColor;
}
)";

const char* const kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
uniform float _Exponent;
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
  float e = max(_Exponent, 0.01);
  vec3 c = dir.y >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, pow(dir.y, e))
                        : mix(_HorizonColor.rgb, _BottomColor.rgb, pow(-dir.y, e));
  fragColor = vec4(c, 1.0);
}
)";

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

const char* const kLineFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

}  // namespace kp::glsl
