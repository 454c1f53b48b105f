#ifndef QUAZOR_ARCADECONNECTION_H
#define QUAZOR_ARCADECONNECTION_H

// A visit's side of the arcade's socket: it connects, sends its one line and reads the
// one answer. The connection then stays open for as long as the visit lasts, since the
// arcade counts the visitor as present exactly while it is: release() hands it over
// (to the join program, across exec) instead of closing it.

#include <optional>
#include <string>
#include <vector>

#include "VisitRequest.h"

class ArcadeConnection {
 public:
  enum class Connected {
    YES,        ///< an arcade listens at one of the paths
    NO_ARCADE,  ///< none of them has one
    FAILED,     ///< anything else; see getError()
  };

  ArcadeConnection() = default;
  ~ArcadeConnection();
  ArcadeConnection(const ArcadeConnection&) = delete;
  ArcadeConnection& operator=(const ArcadeConnection&) = delete;

  // Connects to the first of the sockets at which an arcade answers. The connection's
  // descriptor is kept open across exec.
  [[nodiscard]] Connected connect(const std::vector<std::string>& sockets);
  // Sends the request and waits up to milliseconds for the answer; nothing, with
  // getError(), when it cannot be sent, the arcade closes the connection or sends
  // anything but an answer, or the time runs out.
  std::optional<VisitAnswer> ask(const VisitRequest& request, int milliseconds);
  // After an answer that asks for a name: sends it and waits for the next answer, as ask.
  std::optional<VisitAnswer> giveName(const std::string& name, int milliseconds);
  // The connection's descriptor, now the caller's to keep open or close.
  int release();
  const std::string& getError() const { return error_; }

 private:
  std::optional<VisitAnswer> exchange(const std::string& line, int milliseconds);

  int fd_ = -1;
  std::string error_;
};

#endif
