#pragma once

#include <cstdint>
#include <string>

#include "production/serial_rule.h"

namespace velmora {

// Where a job's numbers come from: a range that lives beside the records, shared by every
// station of the same range. A number is reserved when its chip's run starts; the chip's record
// uses it (a pass) or gives it back (anything else) in the same write, so the numbers of passed
// chips have no gaps and none is given twice. Calls come from the sockets' threads; an
// implementation serialises them itself.
class SerialLedger {
 public:
  enum class Outcome {
    kOk,
    kRefused,  // the rule does not match the range of that name: the command line is wrong
    kUsedUp,   // no number is left up to the rule's last
    kFailed,   // the database failed
  };

  virtual ~SerialLedger() = default;

  // Before the job begins: the range of the rule's name, made when new, else checked against
  // the rule (`error` says why it does not match).
  virtual Outcome OpenRange(const SerialRule& rule, std::string& error) = 0;
  // The lowest number given back, else the next new one; numbers that a dead station had
  // reserved are given back first.
  virtual Outcome Reserve(std::uint64_t& number, std::string& error) = 0;
  // Whether any number up to the rule's last is still to be given (kOk) or not (kUsedUp).
  virtual Outcome AnyLeft(std::string& error) = 0;
};

}  // namespace velmora
