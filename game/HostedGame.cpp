#include "HostedGame.h"

#include <utility>

#include <brimstack/EventTerminal.h>
#include <brimstack/InputManager.h>
#include <brimstack/LogManager.h>

using namespace brimstack;

HostedGame::HostedGame(std::unique_ptr<TerminalListener> listener) : listener_(std::move(listener)) {
  setType("hostedgame");
  setSolidState(INTANGIBLE);
  registerInterest(TERMINAL_EVENT);
  InputManager::getInstance().setTerminalListener(listener_.get());
}

HostedGame::~HostedGame() {
  InputManager& input = InputManager::getInstance();
  if (input.getTerminalListener() == listener_.get()) {
    input.setTerminalListener(nullptr);
  }
}

int HostedGame::eventHandler(Event* event) {
  if (event->getType() == TERMINAL_EVENT) {
    // The listener logs every join with its details; a leave has its own line here,
    // whichever way the terminal went.
    const auto* terminal = static_cast<const EventTerminal*>(event);
    if (!terminal->isJoined()) {
      LogManager::getInstance().log("HostedGame::eventHandler()", "terminal %d left the game", terminal->getTerminal());
    }
    return 1;
  }
  return 0;
}
