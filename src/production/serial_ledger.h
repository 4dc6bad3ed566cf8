#pragma once

#include <cstdint>
#include <string>

#include "production/serial_rule.h"

namespace velmora {

// Where a job's numbers come from: a range that lives beside the records, shared by every
// station of the same range. A number goes through the life that number_life.h describes:
// reserved once a chip was found, written (on the disk) before the block that holds it is sent,
// then used or given back by the chip's record in the same write; a number whose fate is
// unknown goes void and is never given again. Calls come from the sockets' threads; an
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
  // the rule (`error` names the difference).
  virtual Outcome OpenRange(const SerialRule& rule, std::string& error) = 0;
  // For a chip found in `port` in `round`: the lowest number given back, else the next new
  // one. Numbers that a dead station had reserved are given back first; those it had written
  // go void.
  virtual Outcome Reserve(const std::string& port, std::uint32_t round, std::uint64_t& number,
                          std::string& error) = 0;
  // `number`, reserved here, is about to be sent to its chip: recorded as written, on the disk,
  // before this returns. False, with why: its chip must not get it.
  [[nodiscard]] virtual bool MarkWritten(std::uint64_t number, std::string& error) = 0;
  // `number`'s chip passed but its record could not be stored: the number goes void, as far as
  // the database can still be written (else it goes void once this station is found gone).
  virtual void VoidUnrecorded(std::uint64_t number) = 0;
  // Whether any number up to the rule's last is still to be given (kOk) or not (kUsedUp).
  virtual Outcome AnyLeft(std::string& error) = 0;
};

}  // namespace velmora
