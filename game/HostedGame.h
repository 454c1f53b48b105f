#ifndef QUAZOR_HOSTEDGAME_H
#define QUAZOR_HOSTEDGAME_H

#include <memory>

#include <brimstack/Object.h>
#include <brimstack/TerminalListener.h>

// The socket of a hosted game, served once per step: it lets the terminals that
// quazor --join lends join the game, and logs each one that leaves. Invisible, it never
// collides; it lives as long as the game and removes the socket when the world deletes
// it at the end.
class HostedGame : public brimstack::Object {
 public:
  // The listener, already open.
  explicit HostedGame(std::unique_ptr<brimstack::TerminalListener> listener);

  int eventHandler(brimstack::Event* event) override;

 private:
  std::unique_ptr<brimstack::TerminalListener> listener_;
};

#endif
