#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace kp {

class Material;
class Mesh;
class Texture;

// Meshes, materials and textures named by resource path, read from the assets
// folder and shared while anything holds them. A missing or bad file gives a
// visible stand-in (magenta texture, magenta material, a cube) and one warning
// naming it.
namespace RenderAssets {
// The folder they are read from: Assets::DefaultRoot() until set.
void SetRoot(std::filesystem::path root);
std::filesystem::path Root();

// "textures/ice" reads textures/ice.png.
std::shared_ptr<Texture> LoadTexture(std::string_view path);
// A primitive by name ("Cube", "Sphere", "Capsule", "Cylinder", "Plane",
// "Quad"), or "meshes/knife" read from meshes/knife.obj.
std::shared_ptr<Mesh> LoadMesh(std::string_view nameOrPath);
// "materials/Boosters/Frozen" reads materials/Boosters/Frozen.json:
//   {"shader": "Standard", "blend": "Opaque", "doubleSided": false,
//    "properties": {"_Color": [1, 1, 1, 1], "_DissolveAmount": 0, "_MainTex": "textures/ice"}}
// Numbers are floats, arrays of 3 or 4 numbers and "#rrggbb(aa)" strings are
// colours, other strings are texture paths. Callers that change it make a copy
// (Material::Instantiate): the loaded one is shared.
std::shared_ptr<Material> LoadMaterial(std::string_view path);
}  // namespace RenderAssets

}  // namespace kp
