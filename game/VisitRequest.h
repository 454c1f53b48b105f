#ifndef QUAZOR_VISITREQUEST_H
#define QUAZOR_VISITREQUEST_H

// The lines between a visit and the arcade. A visit sends
// "quazor-arcade/1 visit FINGERPRINT TERM"; the arcade answers
// "room N PATH TAG player", "room N PATH TAG spectator" or "refused TEXT". A key that
// has no name yet is first answered "name?" instead: the visit asks its visitor and
// sends "name NAME", which the arcade answers again, "name? taken" for a name that
// another key has, until it answers with a room or a refusal. Both sides
// parse exactly what the other formats and nothing else: a line from a stranger on the
// socket is refused before any of it is used.

#include <optional>
#include <string>

// The first words of every visit's line: the protocol's name and version, and the verb.
inline constexpr const char* kArcadeProtocol = "quazor-arcade/1";
// The longest line either side sends, its line feed included.
inline constexpr int kArcadeLineMax = 256;
// The most rooms an arcade runs at once; rooms are numbered from 1.
inline constexpr int kArcadeRoomsMax = 64;

class VisitRequest {
 public:
  VisitRequest(std::string fingerprint, std::string term)
      : fingerprint_(std::move(fingerprint)), term_(std::move(term)) {}

  const std::string& getFingerprint() const { return fingerprint_; }
  const std::string& getTerm() const { return term_; }

  // The line with its line feed.
  std::string format() const;
  // The request in a line without its line feed; nothing for any line that format
  // would not write.
  static std::optional<VisitRequest> parse(const std::string& line);
  // Whether text is a key's fingerprint as OpenSSH writes it: "SHA256:" and 43
  // characters of the base64 alphabet (no padding).
  static bool isFingerprint(const std::string& text);

 private:
  std::string fingerprint_;
  std::string term_;
};

// The arcade's answer: a place in a room, or the line that refuses the visit.
class VisitAnswer {
 public:
  static VisitAnswer placed(int room, std::string socket, std::string tag, bool spectator);
  static VisitAnswer refused(std::string text);
  // The question for a name; taken when the last one sent is another key's.
  static VisitAnswer askName(bool taken);

  bool isRefused() const { return room_ == 0 && !asking_; }
  bool asksName() const { return asking_; }
  bool wasTaken() const { return taken_; }
  int getRoom() const { return room_; }
  const std::string& getSocket() const { return socket_; }
  const std::string& getTag() const { return tag_; }
  bool isSpectator() const { return spectator_; }
  // The refusal, a line for the visitor; empty for a place.
  const std::string& getText() const { return text_; }

  // The line with its line feed.
  std::string format() const;
  // The answer in a line without its line feed; nothing for anything format would not
  // write (a socket path that is not absolute or holds a blank, a tag that is not plain,
  // a refusal with control characters or none at all).
  static std::optional<VisitAnswer> parse(const std::string& line);

 private:
  VisitAnswer() = default;

  int room_ = 0;
  std::string socket_;
  std::string tag_;
  bool spectator_ = false;
  bool asking_ = false;
  bool taken_ = false;
  std::string text_;
};

// A visit's name for its key, "name NAME", the name as the board's rules have it.
std::string formatNameLine(const std::string& name);
// The name of such a line without its line feed; nothing for any other line.
std::optional<std::string> parseNameLine(const std::string& line);

#endif
