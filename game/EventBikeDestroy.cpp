#include "EventBikeDestroy.h"

EventBikeDestroy::EventBikeDestroy(int bikeColor) : color(bikeColor) { setType(BIKE_DESTROY_EVENT); }
