#ifndef QUAZOR_EVENTBIKEDESTROY_H
#define QUAZOR_EVENTBIKEDESTROY_H

#include <cstdint>

#include <brimstack/Event.h>

inline constexpr const char* BIKE_DESTROY_EVENT = "__event_bike_destroy";

// Sent through the world manager when a bike is destroyed; the colour names whose bike
// it was, the id which object (-1 where no bike is named).
class EventBikeDestroy : public brimstack::Event {
 public:
  explicit EventBikeDestroy(int color, std::int64_t bike = -1);

  int color;
  std::int64_t bike;
};

#endif
