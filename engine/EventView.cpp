/*
 * Tags view events; the default one sets 0 on views labelled "nothing".
 */
#include "EventView.h"

namespace brimstack {

EventView::EventView() { setType(VIEW_EVENT); }

EventView::EventView(std::string tag, int value, bool delta)
    : tag_(std::move(tag)), value_(value), delta_(delta) {
  setType(VIEW_EVENT);
}

}  // namespace brimstack
