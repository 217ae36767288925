#pragma once

#include <memory>
#include <vector>

#include <string>
#include <string_view>

#include "platform/animation/AnimatedProperties.h"
#include "platform/math/Bounds.h"
#include "platform/render/RenderFields.h"
#include "platform/scene/FieldList.h"
#include "platform/scene/Component.h"

namespace kp {

class DrawList;
class Material;
struct RenderView;

// Base of everything drawn from the scene: mesh, skinned mesh, particle, trail,
// line and sprite renderers. A renderer draws while it is enabled and its object
// is active, for every camera whose culling mask holds the object's layer.
//
// Materials: slot i draws sub-mesh i (the last slot serves the rest).
// sharedMaterials are shared with whoever else holds them; material() and
// materials() give this renderer its own copies on first use, so changing them
// touches this renderer alone.
//
// Animation clips reach the first material's properties by name: a float
// ("_Grayscale") or a colour channel ("_Color.a"); writing one makes the
// renderer's own copy, as material() does.
class Renderer : public Component, public AnimatedProperties {
 public:
  // --- Authored. ---
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  // Transparent draws of one camera go in increasing order, then far to near.
  int sortingOrder = 0;

  // Slot 0; null when there is none.
  std::shared_ptr<Material> sharedMaterial() const;
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // Replaces one slot, growing the list when needed.
  void SetSharedMaterial(int slot, std::shared_ptr<Material> material);
  // Slot 0 as this renderer's own copy (made now unless it already is one).
  // A renderer without materials gets a new "Standard" one.
  Material* material();
  // Every slot as this renderer's own copy.
  std::vector<Material*> materials();
  // Puts `material` in slot 0 as given (shared with the caller).
  void SetMaterial(std::shared_ptr<Material> material) { SetSharedMaterial(std::move(material)); }

  int FindAnimatedFloat(std::string_view property) const override;
  float GetAnimatedFloat(int id) const override;
  void SetAnimatedFloat(int id, float value) override;

  // World-space box around what it draws.
  virtual Bounds bounds() const = 0;

  // --- Render system use: adds this renderer's draws for one camera. ---
  virtual void Collect(const RenderView& view, DrawList& out) = 0;

  static void Describe(FieldList<Renderer>& f) {
    f.Field("materials", &Renderer::sharedMaterials).Field("sortingOrder", &Renderer::sortingOrder);
  }

 protected:
  // The material of a slot for drawing: the slot (the last one past the end),
  // or DefaultMaterial() when there is none.
  const Material* DrawMaterial(int slot) const;
  // Drawn when a renderer has no material: magenta, so the fault shows.
  virtual const Material* DefaultMaterial() const;

 private:
  bool IsOwnInstance(const Material* m) const;
  std::vector<std::weak_ptr<Material>> instances_;
  struct AnimatedBinding {
    std::string property;
    int channel = -1;  // -1 a float, 0..3 r, g, b, a of a colour
  };
  mutable std::vector<AnimatedBinding> animated_;
};

}  // namespace kp
