/*
 * Rewrites numbered parameters as ODBC's ? and notes which value each one takes. Marker goes
 * through the statement with one position, and each Step takes a whole quote, a whole comment, a
 * parameter or a single character, appends its output and moves on. Text inside quotes and
 * comments is thus never searched for markers. The first failure ends the run, and MarkParameters
 * then drops what was written so far.
 */
#include "production/store/odbc_markers.h"

namespace velmora {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A letter of PostgreSQL's identifiers: ASCII letters, the underscore, and any byte of a
// multibyte UTF-8 character.
bool StartsIdentifier(char c) {
  // Where char is signed, these bytes are negative, so without the cast the comparison would fail.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool InIdentifier(char c) {
  return StartsIdentifier(c) || IsDigit(c) || c == '$';
}

// Reads the statement once, copying it with its markers replaced.
class Marker {
 public:
  // Keeps a view, not a copy: the statement must outlive the Marker.
  explicit Marker(std::string_view statement) : in_(statement) {}

  bool Run(MarkedStatement& out, std::string& error) {
    // Each Step that succeeds moves at_ forward, so the loop ends.
    while (at_ < in_.size()) {
      if (!Step(out)) {
        error = why_;
        return false;
      }
    }
    return true;
  }

 private:
  bool Step(MarkedStatement& out) {
    const char c = in_[at_];
    // The E counts only when it is a word of its own: E'a\'b' is one literal, but in name'x' the e
    // ends an identifier and a backslash is plain text.
    const bool escapes = c == '\'' && at_ > 0 && (in_[at_ - 1] == 'E' || in_[at_ - 1] == 'e') &&
                         (at_ < 2 || !InIdentifier(in_[at_ - 2]));
    if (c == '\'') return Quoted(out, '\'', escapes);
    if (c == '"') return Quoted(out, '"', false);
    if (Next("--")) return LineComment(out);
    if (Next("/*")) return BlockComment(out);
    if (c == '$') return Dollar(out);
    if (c == '?') return Fail("the statement has a ? of its own, which ODBC reads as a parameter");
    out.text += c;
    ++at_;
    return true;
  }

  [[nodiscard]] bool Next(std::string_view text) const {
    // Near the end substr gives a shorter piece, which compares unequal instead of reading past
    // the text.
    return in_.substr(at_, text.size()) == text;
  }

  bool Fail(const char* why) {
    why_ = why;
    return false;
  }

  // '...' with '' for a quote (and \x escapes in E'...'), or "..." with "" for a quote.
  bool Quoted(MarkedStatement& out, char quote, bool escapes) {
    std::size_t end = at_ + 1;
    while (true) {
      if (end >= in_.size()) return Fail("the statement has a quote that does not end");
      if (escapes && in_[end] == '\\') {
        // This can step beyond the end when a backslash comes last; the check at the top of the
        // loop catches it.
        end += 2;
      } else if (in_[end] == quote && end + 1 < in_.size() && in_[end + 1] == quote) {
        end += 2;
      } else if (in_[end] == quote) {
        break;
      } else {
        ++end;
      }
    }
    return Copy(out, end + 1);
  }

  bool LineComment(MarkedStatement& out) {
    // The line end is left for the next Step, which copies it as an ordinary character.
    const std::size_t end = in_.find('\n', at_);
    return Copy(out, end == std::string_view::npos ? in_.size() : end);
  }

  // PostgreSQL's block comments nest.
  bool BlockComment(MarkedStatement& out) {
    std::size_t end = at_ + 2;
    for (int depth = 1; depth > 0;) {
      if (end + 1 >= in_.size()) return Fail("the statement has a comment that does not end");
      if (in_.substr(end, 2) == "/*") {
        ++depth;
        end += 2;
      } else if (in_.substr(end, 2) == "*/") {
        --depth;
        end += 2;
      } else {
        ++end;
      }
    }
    return Copy(out, end);
  }

  // A parameter ($ and digits), a dollar quote ($tag$ ... $tag$), or a $ inside an identifier.
  bool Dollar(MarkedStatement& out) {
    // In a$1 the $ belongs to the name; it is copied alone, and the 1 follows as plain text.
    if (at_ > 0 && InIdentifier(in_[at_ - 1])) return Copy(out, at_ + 1);
    std::size_t end = at_ + 1;
    if (end < in_.size() && IsDigit(in_[end])) {
      std::size_t number = 0;
      for (; end < in_.size() && IsDigit(in_[end]); ++end)
        number = number * 10 + static_cast<std::size_t>(in_[end] - '0');
      if (number == 0) return Fail("the statement names a parameter $0; they count from $1");
      out.text += '?';
      // Stored from 0: "$2 = $1" becomes "? = ?" with the values 1, 0.
      out.values.push_back(number - 1);
      at_ = end;
      return true;
    }
    if (end < in_.size() && StartsIdentifier(in_[end])) {
      // InIdentifier accepts a $, but here it must stop the scan, as it closes the tag.
      while (end < in_.size() && InIdentifier(in_[end]) && in_[end] != '$')
        ++end;
    }
    if (end >= in_.size() || in_[end] != '$') return Copy(out, at_ + 1);  // not a quote's tag
    const std::string_view tag = in_.substr(at_, end + 1 - at_);
    // Only the same tag ends the quote: $a$ x $b$ y $a$ runs to the last $a$. The search starts
    // after the opening tag so as not to find that one again.
    const std::size_t close = in_.find(tag, end + 1);
    if (close == std::string_view::npos)
      return Fail("the statement has a dollar quote that does not end");
    return Copy(out, close + tag.size());
  }

  // Copies the text from here to `end` as it stands.
  bool Copy(MarkedStatement& out, std::size_t end) {
    out.text.append(in_.substr(at_, end - at_));
    at_ = end;
    return true;
  }

  std::string_view in_;
  std::size_t at_ = 0;
  const char* why_ = "";
};

}  // namespace

std::optional<MarkedStatement> MarkParameters(std::string_view statement, std::string& error) {
  MarkedStatement marked;
  // The output never outgrows the statement, since a marker of two or more characters becomes one.
  marked.text.reserve(statement.size());
  if (!Marker(statement).Run(marked, error)) return std::nullopt;
  return marked;
}

}  // namespace velmora
