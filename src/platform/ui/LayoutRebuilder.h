#pragma once

namespace kp {

class RectTransform;

// Layout of a subtree, computed at once: content size fitters and layout
// groups, the horizontal axis for the whole subtree first, then the vertical
// one (a wrapped text's height depends on its width). Every canvas runs it
// over its tree each frame; call it after changing children to read their
// places in the same frame.
namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform* root);
}

}  // namespace kp
