#pragma once

#include <vector>

#include "platform/ui/RectTransform.h"

namespace kp {

// Layout of a subtree, computed at once, one axis after the other (the
// horizontal first: a wrapped text's height depends on its width); per axis
// the elements that size themselves (content size fitters, deepest first),
// then the layout groups placing their children (outermost first). Every canvas runs it
// over its tree each frame; call it after changing children to read their
// places in the same frame.
namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform* root);
// The same over what the canvas's walk found active (RectTransform::UpdateActiveTree).
void RebuildLayout(const std::vector<RectTransform::ActiveNode>& active);
}

}  // namespace kp
