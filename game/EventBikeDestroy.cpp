/*
 * Stores whose bike died and which, under the bike-destroyed event type.
 */
#include "EventBikeDestroy.h"

using namespace brimstack;

EventBikeDestroy::EventBikeDestroy(int bikeColor, std::int64_t bikeId) : color(bikeColor), bike(bikeId) {
  setType(BIKE_DESTROY_EVENT);
}
