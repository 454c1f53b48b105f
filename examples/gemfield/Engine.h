#ifndef GEMFIELD_ENGINE_H
#define GEMFIELD_ENGINE_H

// The engine headers the game uses, in one place. Every other file of the game includes
// this one, and the game's namespace takes in the engine's, so that the game names the
// engine's classes unqualified.

#include <brimstack/Box.h>
#include <brimstack/Event.h>
#include <brimstack/EventCollision.h>
#include <brimstack/EventKeyboard.h>
#include <brimstack/EventMouse.h>
#include <brimstack/EventStep.h>
#include <brimstack/EventView.h>
#include <brimstack/GameManager.h>
#include <brimstack/GraphicsManager.h>
#include <brimstack/LogManager.h>
#include <brimstack/Object.h>
#include <brimstack/Position.h>
#include <brimstack/ResourceManager.h>
#include <brimstack/Sprite.h>
#include <brimstack/ViewObject.h>
#include <brimstack/WorldManager.h>

namespace gemfield {
using namespace brimstack;
}

#endif
