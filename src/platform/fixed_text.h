// Text in a field of fixed size. Its one setter cuts what it copies at the field's capacity and
// always keeps the terminator, so no text can run on into the field beside it: a copy made
// without it into a record's array can overrun its neighbour unseen, even by the address
// sanitizer, since both lie inside the one record.
#pragma once
#include <cstddef>
#include <string_view>

template <size_t capacity>
class fixed_text {
 public:
  static constexpr size_t max_size = capacity;

  // Holds text's bytes up to its first 0 byte, at most capacity of them; returns how many it
  // kept, so a caller that must not cut can tell (kept < text.size()).
  constexpr size_t assign(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && n < capacity && text[n] != 0) {
      bytes_[n] = text[n];
      ++n;
    }
    bytes_[n] = 0;
    size_ = n;
    return n;
  }
  constexpr const char* c_str() const { return bytes_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[capacity + 1] = {};
  size_t size_ = 0;
};
