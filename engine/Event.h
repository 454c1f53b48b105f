#ifndef BRIMSTACK_EVENT_H
#define BRIMSTACK_EVENT_H

#include <string>
#include <string_view>
#include <utility>

namespace brimstack {

/// Base of all events. The type tag says which subclass carries the details. An event
/// lives for one delivery: its sender builds it, hands out its address and destroys it.
class Event {
 public:
  Event();
  virtual ~Event() = default;

  /// The type tag, such as STEP_EVENT.
  ///@{
  void setType(std::string type) { type_ = std::move(type); }
  std::string getType() const { return type_; }
  ///@}
  /// Compares without copying the tag; handlers ask this for every event they get.
  bool isType(std::string_view type) const { return std::string_view(type_) == type; }

 private:
  std::string type_;
};

}  // namespace brimstack

#endif
