#pragma once

#include <cstddef>
#include <deque>

#include "production/chip_record.h"

namespace velmora {

// The chips a production window lists: the last ones that ended, newest first, at most a
// screenful of rows more than anyone reads (the records keep them all).
class ChipHistory {
 public:
  static constexpr std::size_t kRows = 200;

  struct Row {
    std::size_t socket = 0;  // in the job's order
    ChipRecord chip;
  };

  void Add(std::size_t socket, const ChipRecord& chip);
  [[nodiscard]] const std::deque<Row>& Rows() const { return rows_; }  // newest first

 private:
  std::deque<Row> rows_;
};

}  // namespace velmora
