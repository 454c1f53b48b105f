#ifndef QUAZOR_EVENTBIKEDESTROY_H
#define QUAZOR_EVENTBIKEDESTROY_H

#include <brimstack/Event.h>

inline constexpr const char* BIKE_DESTROY_EVENT = "__event_bike_destroy";

// Sent through the world manager when a bike is destroyed; the colour names the bike.
class EventBikeDestroy : public brimstack::Event {
 public:
  explicit EventBikeDestroy(int color);

  int color;
};

#endif
