// Parses a compiled terminfo entry into the offsets of its parts, and reads capabilities out of
// it by name. Every field is checked against the bytes left before it is read.
#include "terminfo/terminfo_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/coding.h"
#include "terminfo/terminfo_names.h"

namespace {

// Steps through the entry's sections, never past its end.
struct cursor {
  // Can end up one past size: aligning at an odd end, say 13 of 13, gives 14.
  size_t at = 0;
  size_t size = 0;

  // The next n bytes: their offset in *start, or false when fewer are left.
  bool take(size_t n, int* start) {
    // Testing at > size first keeps the unsigned size - at from wrapping after such an align, and
    // comparing n with what is left avoids an at + n that could overflow.
    if (at > size || size - at < n) return false;
    *start = static_cast<int>(at);
    at += n;
    return true;
  }
  // Numbers and the extended part start at even offsets.
  void align() { at += at & 1; }
};

// Reads the n 16-bit fields of a header; false when any is negative.
bool read_sizes(const unsigned char* p, int* sizes, int n) {
  // The magic passes through here too: both accepted values are positive as signed 16-bit numbers,
  // so the sign test does not reject them.
  for (int i = 0; i < n; ++i) {
    sizes[i] = decode_s16(p + 2 * i);
    if (sizes[i] < 0) return false;
  }
  return true;
}

// Takes a part's flags, numbers and string offsets in turn.
bool take_part(cursor* c, terminfo_part* p, int number_size, const int* counts) {
  // counts points at three neighbouring header fields, flags, numbers, strings; both header enums
  // keep that order, so one routine serves both parts.
  p->flag_count = counts[0];
  p->number_count = counts[1];
  p->string_count = counts[2];
  if (!c->take(static_cast<size_t>(p->flag_count), &p->flags)) return false;
  // With 3 flags at offset 20 the next free byte is 23, so the numbers start at 24. Numbers take 2
  // or 4 bytes each, so the string offsets after them are even without another align.
  c->align();
  if (!c->take(static_cast<size_t>(p->number_count) * number_size, &p->numbers)) return false;
  return c->take(static_cast<size_t>(p->string_count) * 2, &p->strings);
}

// Gives the string at offset in a table, or nullptr for a negative offset (absent or cancelled),
// one at or past the table's end, or a string with no NUL inside the table. A non-null result can
// therefore go to strlen or strcmp without running out of the table.
const char* table_string(const terminfo_entry& e, int table, int size, int offset) {
  if (offset < 0 || offset >= size) return nullptr;
  const unsigned char* s = e.bytes.data() + table + offset;
  if (std::memchr(s, 0, static_cast<size_t>(size - offset)) == nullptr) return nullptr;
  return reinterpret_cast<const char*>(s);
}

// Does no range check: i must be from 0 to below p.string_count.
int string_offset(const terminfo_entry& e, const terminfo_part& p, int i) {
  return decode_s16(e.bytes.data() + p.strings + 2 * i);
}

// The extended part: its header, its sections, and its names, which must all be there, since
// without them none of its capabilities can be found. Returns a terminfo_damage.
int parse_extended(terminfo_entry* e, cursor* c) {
  const unsigned char* b = e->bytes.data();
  int header = 0;
  int sizes[extended_fields];
  if (!c->take(terminfo_extended_header_size, &header)) return damage_extended_cut;
  if (!read_sizes(b + header, sizes, extended_fields)) return damage_negative_size;
  terminfo_part* x = &e->extended;
  if (!take_part(c, x, e->number_size, sizes + extended_flag_count)) return damage_extended_cut;
  // One name offset for each capability of the three kinds.
  size_t name_count = static_cast<size_t>(sizes[extended_flag_count]) +
                      sizes[extended_number_count] + sizes[extended_string_count];
  if (!c->take(name_count * 2, &e->extended_names)) return damage_extended_cut;
  x->table_size = sizes[extended_table_size];
  if (!c->take(static_cast<size_t>(x->table_size), &x->table)) return damage_extended_cut;
  // The names follow the last of the values.
  for (int i = 0; i < x->string_count; ++i) {
    const char* s = table_string(*e, x->table, x->table_size, string_offset(*e, *x, i));
    if (s == nullptr) continue;
    // One past the value's NUL, counted from the table's start: "ab" at 0 ends at 3, and "c" at 3
    // ends at 5, so the names would begin at 5.
    int end =
        static_cast<int>(s + std::strlen(s) + 1 - reinterpret_cast<const char*>(b + x->table));
    // The furthest end is kept, not the last one seen, so the values may lie in the table in any
    // order. With no usable value it stays 0 and the names open the table.
    if (end > e->extended_names_at) e->extended_names_at = end;
  }
  // Every name is checked once here, which lets terminfo_extended_name return its pointer without
  // testing it again.
  for (size_t i = 0; i < name_count; ++i) {
    int offset = decode_s16(b + e->extended_names + 2 * i);
    if (offset < 0) return damage_extended_names;
    if (table_string(*e, x->table, x->table_size, e->extended_names_at + offset) == nullptr)
      return damage_extended_names;
  }
  return damage_none;
}

// Parses what is in e->bytes. Returns a terminfo_damage.
int parse_bytes(terminfo_entry* e) {
  const unsigned char* b = e->bytes.data();
  cursor c{0, e->bytes.size()};
  int header = 0;
  int sizes[header_fields];
  // Comes before the first take, so every offset the cursor hands out fits an int.
  if (e->bytes.size() > terminfo_max_size) return damage_too_long;
  if (!c.take(terminfo_header_size, &header)) return damage_header_cut;
  if (!read_sizes(b, sizes, header_fields)) return damage_negative_size;
  if (sizes[header_magic] == terminfo_magic_legacy) {
    e->number_size = 2;
  } else if (sizes[header_magic] == terminfo_magic_wide) {
    e->number_size = 4;
  } else {
    return damage_bad_magic;
  }
  const size_t names_size = static_cast<size_t>(sizes[header_names_size]);
  if (!c.take(names_size, &e->names)) return damage_names_cut;
  // An empty names section fails here as well, since there is no byte to hold the NUL.
  // terminfo_names relies on that NUL.
  if (std::memchr(b + e->names, 0, names_size) == nullptr) return damage_names_cut;
  if (!take_part(&c, &e->standard, e->number_size, sizes + header_flag_count))
    return damage_standard_cut;
  e->standard.table_size = sizes[header_table_size];
  if (!c.take(static_cast<size_t>(e->standard.table_size), &e->standard.table))
    return damage_standard_cut;
  c.align();
  // Bytes after the standard part are the extended part; anything after that is ignored.
  return c.at >= c.size ? damage_none : parse_extended(e, &c);
}

// Empties the entry before recording the damage, since the reset clears that field too. With all
// counts at 0, later lookups find nothing to read.
int refused(terminfo_entry* e, int damage) {
  *e = terminfo_entry{};
  e->damage = damage;
  return terminfo_damaged;
}

// Expects an entry reset before its bytes were filled: extended_names_at only grows during
// parsing, so an old value would shift the names.
int parsed(terminfo_entry* e) {
  int damage = parse_bytes(e);
  return damage == damage_none ? terminfo_ok : refused(e, damage);
}

// The library takes only a byte of 1 as true.
int part_flag(const terminfo_entry& e, const terminfo_part& p, int i) {
  // An entry may store fewer flags than there are standard names; one past its count is absent,
  // not an error.
  return i < p.flag_count && e.bytes[p.flags + i] == 1 ? 1 : 0;
}

int part_number(const terminfo_entry& e, const terminfo_part& p, int i) {
  if (i >= p.number_count) return -1;
  const unsigned char* at = e.bytes.data() + p.numbers + e.number_size * i;
  int n = e.number_size == 2 ? decode_s16(at) : decode_s32(at);
  // Absent (-1) and cancelled (-2) both come out as -1, leaving -2 free for terminfo_number to
  // mean an unknown name.
  return n >= 0 ? n : -1;
}

const char* part_string(const terminfo_entry& e, const terminfo_part& p, int i) {
  if (i >= p.string_count) return nullptr;
  return table_string(e, p.table, p.table_size, string_offset(e, p, i));
}

int extended_index(const terminfo_entry& e, terminfo_kind kind, const char* name) {
  int n = terminfo_extended_count(e, kind);
  for (int i = 0; i < n; ++i) {
    // If a name occurs twice within a kind, the first one is used.
    if (std::strcmp(terminfo_extended_name(e, kind, i), name) == 0) return i;
  }
  return -1;
}

}  // namespace

const char* terminfo_strerror(int rc) {
  switch (rc) {
    case terminfo_ok:
      return "read";
    case terminfo_missing:
      return "no such terminfo entry";
    case terminfo_damaged:
      return "not a compiled terminfo entry";
  }
  return "unknown terminfo error";
}

const char* terminfo_damage_text(int damage) {
  switch (damage) {
    case damage_none:
      return "whole";
    case damage_not_a_file:
      return "not a plain file";
    case damage_too_long:
      return "longer than any compiled entry";
    case damage_header_cut:
      return "shorter than the header";
    case damage_negative_size:
      return "a negative size in a header";
    case damage_bad_magic:
      return "not a compiled entry's magic number";
    case damage_names_cut:
      return "the names run past the end";
    case damage_standard_cut:
      return "the standard capabilities run past the end";
    case damage_extended_cut:
      return "the extended capabilities run past the end";
    case damage_extended_names:
      return "an extended name lies outside its table";
  }
  return "unknown damage";
}

int terminfo_parse(terminfo_entry* e, const void* bytes, size_t n) {
  *e = terminfo_entry{};
  if (n > terminfo_max_size) return refused(e, damage_too_long);
  const auto* b = static_cast<const unsigned char*>(bytes);
  e->bytes.assign(b, b + n);
  return parsed(e);
}

int terminfo_read(terminfo_entry* e, const char* path, bool own_only) {
  *e = terminfo_entry{};
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | (own_only ? O_NOFOLLOW : 0));
  if (fd < 0) return terminfo_missing;
  struct stat st;
  int rc = terminfo_ok;
  int damage = damage_none;
  // Asks about the open descriptor, not the path, so a file swapped in under that name after the
  // open cannot change the answer.
  if (fstat(fd, &st) != 0) {
    rc = terminfo_missing;
  } else if (own_only && (!S_ISREG(st.st_mode) || st.st_uid != geteuid())) {
    rc = terminfo_missing;
    errno = EPERM;
  } else if (!S_ISREG(st.st_mode) || st.st_size > terminfo_max_size) {
    rc = terminfo_damaged;
    damage = S_ISREG(st.st_mode) ? damage_too_long : damage_not_a_file;
  } else {
    e->bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // A read may return less than asked, so it goes on until the buffer is full, the file ends or
    // an error comes; an interrupted read is simply tried again.
    while (got < e->bytes.size()) {
      ssize_t n = read(fd, e->bytes.data() + got, e->bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) rc = terminfo_missing;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    e->bytes.resize(got);  // a file cut short while read is read as it now is
  }
  // close may change errno, which tells the caller why the entry is missing.
  int saved = errno;
  close(fd);
  errno = saved;
  if (rc == terminfo_damaged) return refused(e, damage);
  if (rc != terminfo_ok) {
    *e = terminfo_entry{};
    return rc;
  }
  return parsed(e);
}

int terminfo_flag(const terminfo_entry& e, const char* name) {
  // A standard name is settled here even when the entry lacks it: the result is then 0, and the
  // extended names are not searched.
  if (int i = terminfo_flag_index(name); i >= 0) return part_flag(e, e.standard, i);
  if (int i = extended_index(e, terminfo_flag_kind, name); i >= 0)
    return part_flag(e, e.extended, i);
  return -1;
}

int terminfo_number(const terminfo_entry& e, const char* name) {
  if (int i = terminfo_number_index(name); i >= 0) return part_number(e, e.standard, i);
  if (int i = extended_index(e, terminfo_number_kind, name); i >= 0)
    return part_number(e, e.extended, i);
  return -2;
}

const char* terminfo_string(const terminfo_entry& e, const char* name) {
  if (int i = terminfo_string_index(name); i >= 0) return part_string(e, e.standard, i);
  if (int i = extended_index(e, terminfo_string_kind, name); i >= 0)
    return part_string(e, e.extended, i);
  return nullptr;
}

const char* terminfo_names(const terminfo_entry& e) {
  // An entry never read, or refused, has no bytes to point into.
  if (e.bytes.empty()) return "";
  return reinterpret_cast<const char*>(e.bytes.data() + e.names);
}

int terminfo_extended_count(const terminfo_entry& e, terminfo_kind kind) {
  switch (kind) {
    case terminfo_flag_kind:
      return e.extended.flag_count;
    case terminfo_number_kind:
      return e.extended.number_count;
    case terminfo_string_kind:
      return e.extended.string_count;
  }
  return 0;
}

const char* terminfo_extended_name(const terminfo_entry& e, terminfo_kind kind, int i) {
  if (i < 0 || i >= terminfo_extended_count(e, kind)) return nullptr;
  // All names share one list, flags first, then numbers, then strings. With 2 flags and 3 numbers,
  // string 1 is name 1 + 2 + 3 = 6, whose offset is stored 12 bytes into the list.
  if (kind != terminfo_flag_kind) i += e.extended.flag_count;
  if (kind == terminfo_string_kind) i += e.extended.number_count;
  int offset = decode_s16(e.bytes.data() + e.extended_names + 2 * i);
  return reinterpret_cast<const char*>(e.bytes.data() + e.extended.table + e.extended_names_at +
                                       offset);
}
