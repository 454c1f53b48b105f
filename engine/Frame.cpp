/*
 * Builds a frame, moving the text in without checking its length.
 */
#include "Frame.h"

namespace brimstack {

Frame::Frame(int width, int height, std::string frame)
    : width_(width), height_(height), frame_(std::move(frame)) {}

}  // namespace brimstack
