#ifndef BRIMSTACK_VIEWOBJECT_H
#define BRIMSTACK_VIEWOBJECT_H

#include <string>

#include "Object.h"

namespace brimstack {

/// The six places of a view object: the left, middle and right of the top and bottom
/// rows.
enum ViewObjectLocation : int {
  UPPER_LEFT = 0,
  UPPER_MIDDLE = 1,
  UPPER_RIGHT = 2,
  LOWER_LEFT = 3,
  LOWER_MIDDLE = 4,
  LOWER_RIGHT = 5,
};

/// A heads-up label and value at one of six places along the top and bottom rows of the
/// screen. Its position is relative to the view, so it stays put when the view moves;
/// view events carrying its label change its value.
class ViewObject : public Object {
 public:
  ViewObject();

  /// Computes the position from the view's size at the time of the call.
  void setLocation(ViewObjectLocation location);
  /// The number shown after the text.
  ///@{
  void setValue(int value) { value_ = value; }
  int getValue() const { return value_; }
  ///@}
  /// Whether a frame is drawn around it.
  ///@{
  void setBorder(bool border) { border_ = border; }
  bool getBorder() const { return border_; }
  ///@}
  /// The colour number it is drawn in.
  ///@{
  void setColor(int color) { color_ = color; }
  int getColor() const { return color_; }
  ///@}
  /// The text shown, which is also the label view events are matched against.
  ///@{
  void setViewString(std::string text) { viewString_ = std::move(text); }
  std::string getViewString() const { return viewString_; }
  ///@}

  void draw() override;
  /// 1 for every view event, matching or not; 0 for any other event.
  int eventHandler(Event* event) override;

 private:
  std::string viewString_;
  int value_ = 0;
  bool border_ = true;
  int color_ = 7;
};

}  // namespace brimstack

#endif
