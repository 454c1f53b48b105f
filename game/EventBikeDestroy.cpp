#include "EventBikeDestroy.h"

using namespace brimstack;

EventBikeDestroy::EventBikeDestroy(int bikeColor) : color(bikeColor) { setType(BIKE_DESTROY_EVENT); }
