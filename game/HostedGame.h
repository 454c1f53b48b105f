#ifndef QUAZOR_HOSTEDGAME_H
#define QUAZOR_HOSTEDGAME_H

#include <memory>

#include <brimstack/Object.h>
#include <brimstack/TerminalListener.h>

// The socket of a hosted game: it lets the terminals that quazor --join and --watch lend
// join the game, and logs each one that leaves. The input manager polls its listener at
// every read, so a step in which nobody comes costs no event and no log line. Invisible,
// it never collides; it lives as long as the game and removes the socket when the world
// deletes it at the end.
class HostedGame : public brimstack::Object {
 public:
  // The listener, already open.
  explicit HostedGame(std::unique_ptr<brimstack::TerminalListener> listener);
  ~HostedGame() override;

  int eventHandler(brimstack::Event* event) override;

 private:
  std::unique_ptr<brimstack::TerminalListener> listener_;
};

#endif
