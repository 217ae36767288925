#pragma once

namespace kp {

class RectTransform;

// Layout of a subtree, computed at once, one axis after the other (the
// horizontal first: a wrapped text's height depends on its width); per axis
// the elements that size themselves (content size fitters, deepest first),
// then the layout groups placing their children (outermost first). Every canvas runs it
// over its tree each frame; call it after changing children to read their
// places in the same frame.
namespace LayoutRebuilder {
void ForceRebuildLayoutImmediate(RectTransform* root);
}

}  // namespace kp
