#ifndef BRIMSTACK_EVENTVIEW_H
#define BRIMSTACK_EVENTVIEW_H

#include <string>
#include <utility>

#include "Event.h"

namespace brimstack {

/// The tag of EventView, delivered to view objects by the world manager.
inline constexpr const char* VIEW_EVENT = "__eventview__";

/// Sets (or, with delta, adds to) the value of every view object whose label equals tag.
class EventView : public Event {
 public:
  EventView();
  /// For the view objects labelled tag: value to set, or with delta to add.
  EventView(std::string tag, int value, bool delta);

  /// The label of the view objects it is for.
  ///@{
  void setTag(std::string tag) { tag_ = std::move(tag); }
  std::string getTag() const { return tag_; }
  ///@}
  /// The value to set, or to add.
  ///@{
  void setValue(int value) { value_ = value; }
  int getValue() const { return value_; }
  ///@}
  /// Whether the value is added rather than set.
  ///@{
  void setDelta(bool delta) { delta_ = delta; }
  bool getDelta() const { return delta_; }
  ///@}

 private:
  std::string tag_ = "nothing";
  int value_ = 0;
  bool delta_ = false;
};

}  // namespace brimstack

#endif
