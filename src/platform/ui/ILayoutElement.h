#pragma once

namespace kp {

// What a component asks of the layout: minimum, preferred and flexible sizes
// per axis, in canvas units (flexible: a weight for sharing leftover space).
// A negative value says nothing; among the components of one object the
// highest layoutPriority that says something wins, ties take the largest.
class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual float minWidth() const { return -1; }
  virtual float preferredWidth() const { return -1; }
  virtual float flexibleWidth() const { return -1; }
  virtual float minHeight() const { return -1; }
  virtual float preferredHeight() const { return -1; }
  virtual float flexibleHeight() const { return -1; }
  virtual int layoutPriority() const { return 0; }
};

}  // namespace kp
