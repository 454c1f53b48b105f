#ifndef GEMFIELD_ENGINE_H
#define GEMFIELD_ENGINE_H

// The engine headers the game uses, in one place. Every other file of the game includes
// this one, and the game's namespace takes in the engine's, so that the game names the
// engine's classes unqualified.

#include "Box.h"
#include "Event.h"
#include "EventCollision.h"
#include "EventKeyboard.h"
#include "EventMouse.h"
#include "EventStep.h"
#include "EventView.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "LogManager.h"
#include "Object.h"
#include "Position.h"
#include "ResourceManager.h"
#include "Sprite.h"
#include "ViewObject.h"
#include "WorldManager.h"

namespace brimstack {}

namespace gemfield {
using namespace brimstack;
}

#endif
