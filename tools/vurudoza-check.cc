// vurudoza-check: reads a menu file exactly as the shell does and says how each line was read.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "chain/protocol.h"
#include "check/check_report.h"
#include "check/check_text.h"
#include "menu/label_utf8.h"
#include "menu/menu_file.h"
#include "platform/cp437.h"
#include "platform/unicode.h"
#include "screen/choose.h"
#include "screen/menu_colours.h"
#include "term/codeset.h"
#include "term/key_decode.h"
#include "tool_help.h"

namespace {

std::string kind_of_id(int id) {
  switch (chain_id_class_of(id)) {
    case id_quit:
      return "quit";
    case id_chain_aware:
    case id_request:
      return "chain-aware";
    case id_plain:
      break;
  }
  return "plain";
}

// The PC's colour names, by number.
constexpr const char* colour_names[16] = {"black",     "blue",          "green",       "cyan",
                                          "red",       "magenta",       "brown",       "light grey",
                                          "dark grey", "light blue",    "light green", "light cyan",
                                          "light red", "light magenta", "yellow",      "white"};

// "yellow on blue", say.
std::string colours_of(int attr) {
  return std::string(colour_names[attr & 0x0F]) + " on " + colour_names[(attr >> 4) & 0x07];
}

void describe_bar_directive(const menu_line_note& note, check_report* report) {
  const menu_line& line = *note.line;
  if (line.malformed) {
    std::printf("%4d: skipped   bar colours need two numbers\n", note.number);
    report->warnings.push_back(line_prefix(note.number) + "the bar's directive " +
                               as_written(note.text) + " needs two numbers, text 0-" +
                               std::to_string(menu_foreground_top) + " and background 0-" +
                               std::to_string(menu_background_top) +
                               " (as in SET COLOR HIGHLITE 0 7), so the line changes nothing");
    return;
  }
  if (!line.sets_colour) {
    std::printf(
        "%4d: skipped   bar colours %d on %d are out of range (text 0-%d, background "
        "0-%d)\n",
        note.number, line.value, line.bar_background, menu_foreground_top, menu_background_top);
    report->warnings.push_back(
        line_prefix(note.number) + "bar colours " + std::to_string(line.value) + " on " +
        std::to_string(line.bar_background) + " are out of range (text 0-" +
        std::to_string(menu_foreground_top) + ", background 0-" +
        std::to_string(menu_background_top) + "), so the directive changes nothing");
    return;
  }
  std::printf("%4d: colour    bar %s\n", note.number,
              colours_of(line.bar_background * 16 + line.value).c_str());
  report->highlight_line = note.number;
}

void describe_directive(const menu_line_note& note, check_report* report) {
  const menu_line& line = *note.line;
  if (line.directive == directive_unknown) {
    std::printf("%4d: skipped   colour directive with unknown word %s\n", note.number,
                as_written(note.words[2]).c_str());
    report->warnings.push_back(line_prefix(note.number) + "colour directive with unknown word " +
                               as_written(note.words[2]) +
                               " changes nothing; the words are FOREGRND, BACKGRND and HIGHLITE, "
                               "each of which may be shortened");
    return;
  }
  if (line.directive == directive_highlight) {
    describe_bar_directive(note, report);
    return;
  }
  bool fore = line.directive == directive_foreground;
  int top = fore ? menu_foreground_top : menu_background_top;
  const char* what = fore ? "text colour" : "background colour";
  if (!line.sets_colour) {
    std::printf("%4d: skipped   %s %d is out of range 0-%d\n", note.number, what, line.value, top);
    report->warnings.push_back(line_prefix(note.number) + what + " " + std::to_string(line.value) +
                               " is out of range 0-" + std::to_string(top) +
                               ", so the directive changes nothing");
    return;
  }
  std::printf("%4d: colour    %s %d\n", note.number, what, line.value);
  (fore ? report->foreground_line : report->background_line) = note.number;
}

// A line piece past the fifteenth item: the shell never reads it. Pieces of one line count once,
// and a blank line or a comment is no content the author could miss.
void note_unread_piece(const menu_line_note& note, check_report* report) {
  if (note.line->kind == line_blank || note.line->kind == line_comment) return;
  // The rest of the last line read, or another piece of a line already counted.
  if (note.number == report->last_line || note.number == report->unread_last) return;
  if (report->unread == 0) report->unread_first = note.number;
  ++report->unread;
  report->unread_last = note.number;
}

void note_unread_lines(check_report* report) {
  if (report->unread == 0) return;
  report->warnings.push_back(std::to_string(report->unread) + " line(s) from line " +
                             std::to_string(report->unread_first) +
                             " on are never read: the menu has " + std::to_string(menu_max_items) +
                             " items already");
}

// What a piece became, for the warning about a line read in pieces.
std::string piece_became(const menu_line_note& note) {
  switch (note.line->kind) {
    case line_one_word:
      return "a skipped one-word line";
    case line_directive:
      return "a colour directive";
    case line_bad_id:
      return "a skipped line (id out of range)";
    case line_item:
      return "item id " + std::to_string(note.item->id) + " " + quoted(note.item->label);
  }
  return "";
}

std::string utf8_of(uint32_t cp) {
  char utf8[4];
  return std::string(utf8, static_cast<size_t>(utf8_encode(cp, utf8)));
}

std::string code_point_name(uint32_t cp) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", cp);
  return name;
}

// What of a UTF-8 label will not show as written: characters that must not reach the terminal
// (shown as ?), and, run in a locale that is not UTF-8, those its codeset lacks.
void note_unshown(const menu_line_note& note, check_report* report) {
  const char* label = note.item->label;
  uint32_t first = 0;
  int count = label_unshown(label, menu_label_limit, &first);
  if (count > 0)
    report->warnings.push_back(line_prefix(note.number) + "label " + quoted(label) + " shows " +
                               std::string(1, unicode_unshown) + " for " + std::to_string(count) +
                               " character(s) that are not printable (controls, direction "
                               "overrides, format characters), the first " +
                               code_point_name(first));
  if (report->utf8_locale || !label_is_utf8(label)) return;
  int missing = 0;
  std::string first_missing;
  for (size_t at = 0, n = std::strlen(label); at < n;) {
    text_cluster cl;
    at += next_cluster(label + at, n - at, &cl);
    uint32_t cp = cl.points[0];
    if (!cl.shown || cp < 0x80) continue;
    if (codeset_byte(report->codeset_high, cp) >= 0) continue;
    if (missing++ == 0) first_missing = utf8_of(cp);
  }
  if (missing > 0)
    report->warnings.push_back(line_prefix(note.number) + "label " + quoted(label) + ": " +
                               std::to_string(missing) + " character(s) that " + report->codeset +
                               ", the codeset of this locale, lacks show as " + "stand-ins or " +
                               std::string(1, unicode_unshown) + " on its terminals, the first \"" +
                               first_missing + "\"");
}

void on_line(const menu_line_note& note, void* context) {
  auto* report = static_cast<check_report*>(context);
  if (note.unread) {
    note_unread_piece(note, report);
    return;
  }
  // A piece after the first of its line continues it: a blank one is no line of its own.
  bool continued = note.number == report->pieces.number;
  note_piece(note, piece_became(note), report);
  report->last_line = note.number;
  switch (note.line->kind) {
    case line_blank:
      if (note.length == 0 || continued) break;  // the end of the file, or a long line's end
      std::printf("%4d: skipped   blank line\n", note.number);
      break;
    case line_comment:
      if (!continued) std::printf("%4d: comment   %s\n", note.number, note.text);
      break;
    case line_one_word:
      std::printf("%4d: skipped   one word only\n", note.number);
      break;
    case line_directive:
      describe_directive(note, report);
      break;
    case line_bad_id:
      std::printf("%4d: skipped   id %d is out of range 0-255\n", note.number, note.line->id);
      break;
    case line_item: {
      const menu_item* item = note.item;
      std::printf("%4d: item      id %d %s %s", note.number, item->id, quoted(item->label).c_str(),
                  kind_of_id(item->id).c_str());
      if (item->id != 0)
        std::printf(": %s", item->command[0] ? as_written(item->command).c_str() : "no command");
      std::printf("\n");
      report->items.push_back({note.number, item->id, item->label, item->command});
      if (note.line->label_length > menu_label_limit)
        report->warnings.push_back(line_prefix(note.number) + "label cut at " +
                                   std::to_string(menu_label_limit) + " columns, shown as " +
                                   quoted(item->label));
      note_unshown(note, report);
      note_line_words(note, report);
      break;
    }
  }
}

// Ids on more than one line, where an exit code can reach them: only a chain-aware item's
// program hands over, and only to an id that is not 0 or 99.
void note_shared_ids(const check_report& report, std::vector<std::string>* out) {
  bool hands_over = false;
  for (const auto& it : report.items) hands_over = hands_over || chain_aware(it.id);
  if (!hands_over) return;
  std::map<int, std::vector<int>> lines_of;
  for (const auto& it : report.items) lines_of[it.id].push_back(it.line);
  for (const auto& [id, lines] : lines_of) {
    if (lines.size() < 2 || chain_step_of(id) != step_hand_over) continue;
    std::string where;
    for (int l : lines) where += (where.empty() ? "" : ", ") + std::to_string(l);
    out->push_back("id " + std::to_string(id) + " is on lines " + where + ": a hand-over to " +
                   std::to_string(id) +
                   " reaches the first of them after the item that hands over");
  }
}

// Exit statuses programs commonly fail with: 1 and 2 (a failure, a usage error: an ordinary
// program given the -e word ends with one of them), 126 and 127 (a shell that cannot run a
// command or cannot find it).
constexpr int common_failure_statuses[] = {1, 2, 126, 127};

// An item a chain-aware program reaches just by failing: its program runs whenever any of them
// fails, and a chain-aware one of that id that fails runs again at once, over and over.
void note_failure_ids(const check_report& report, std::vector<std::string>* out) {
  bool chain = false;
  for (const auto& it : report.items) chain = chain || chain_aware(it.id);
  if (!chain) return;
  for (const auto& it : report.items) {
    bool common = false;
    for (int status : common_failure_statuses) common = common || it.id == status;
    if (!common) continue;
    std::string id = std::to_string(it.id);
    out->push_back(line_prefix(it.line) + "id " + id +
                   " is a status programs commonly fail with: a chain-aware program that fails "
                   "with " +
                   id + " runs this item" +
                   (chain_aware(it.id) ? ", and this item's own program, failing so, runs again "
                                         "at once, over and over until Ctrl+C"
                                       : "") +
                   "; give it another id");
  }
}

// The key a user types for the character a label starts with, typed in UTF-8.
int key_typed_for(uint32_t cp) {
  char utf8[4];
  int n = utf8_encode(cp, utf8);
  int key = 0;
  size_t used = 0;
  int rc = decode_key(reinterpret_cast<const unsigned char*>(utf8), static_cast<size_t>(n), &key,
                      &used, nullptr, true);
  return rc == decode_ok ? key : 0;
}

// How many presses of key, from the bar on first, the selection loop takes to reach each item
// (by its place in the ring); -1 for an item it never reaches.
std::vector<int> presses_to_reach(menu_item* first, int n, int key) {
  std::vector<int> presses(static_cast<size_t>(n), -1);
  if (!key_searches(key)) return presses;
  menu_item* current = first;
  for (int press = 1; press <= n; ++press) {
    current = find_by_letter(current, key);
    if (!current) break;
    int at = 0;
    for (menu_item* p = first; p != current; p = p->next) ++at;
    if (presses[static_cast<size_t>(at)] < 0) presses[static_cast<size_t>(at)] = press;
  }
  return presses;
}

void note_shared_letters(check_report* report_out, menu_item* first) {
  const check_report& report = *report_out;
  std::vector<std::string>* out = &report_out->warnings;
  // The bar starts on the first item; a letter moves to the next label with it, wrapping. The
  // labels are grouped by their first character, in the order the presses reach them.
  std::map<int, std::vector<size_t>> order;
  size_t n = report.items.size();
  for (size_t step = 1; step <= n; ++step) {
    size_t i = step % n;
    const std::string& label = report.items[i].label;
    uint32_t c = label_initial(label.c_str());
    if (c == 0 && !label.empty())  // it begins with what shows as '?'
      out->push_back(line_prefix(report.items[i].line) + "label " + quoted(label) +
                     " starts with a character the letter search cannot find");
    if (c == 0) continue;
    order[unicode_fold(c)].push_back(i);
  }
  for (const auto& [c, list] : order) {
    uint32_t initial = label_initial(report.items[list[0]].label.c_str());
    int key = key_typed_for(initial);
    std::vector<int> presses = presses_to_reach(first, static_cast<int>(n), key);
    bool found = false;
    for (size_t i : list) found = found || presses[i] > 0;
    if (!found) {
      for (size_t i : list)
        out->push_back(line_prefix(report.items[i].line) + "label " +
                       quoted(report.items[i].label) +
                       " starts with a character the letter search cannot find");
      continue;
    }
    if (list.size() < 2) continue;
    std::string who;
    for (size_t k = 0; k < list.size(); ++k) {
      int p = list[k] == 0 ? 0 : presses[list[k]];  // the bar starts on the first item
      who += (k ? ", " : "") + quoted(report.items[list[k]].label) + " " + std::to_string(p) +
             (p == 1 ? " press" : " presses");
    }
    report_out->notes.push_back("letter " + utf8_of(initial) + " starts " +
                                std::to_string(list.size()) +
                                " labels; from the first item: " + who);
  }
}

// A contrast as a ratio, cut (not rounded) to one decimal, so that nothing below 3:1 reads 3.0.
std::string ratio_text(double contrast) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f:1", static_cast<int>(contrast * 10) / 10.0);
  return text;
}

// A bar that is hard to read, and a directive that gives one that reads.
void note_bar_contrast(const menu_colours& c, const check_report& report,
                       std::vector<std::string>* out) {
  double contrast = attr_contrast(c.highlight_attr);
  if (contrast >= readable_contrast) return;
  int line = c.bar_chosen ? report.highlight_line
                          : std::max(report.foreground_line, report.background_line);
  int better = readable_highlight(c);
  out->push_back((line ? line_prefix(line) : "") + "the bar, " + colours_of(c.highlight_attr) +
                 ", has a contrast of " + ratio_text(contrast) +
                 " in the PC's colours, below 3:1, and is hard to read; SET COLOR HIGHLITE " +
                 std::to_string(better & 0x0F) + " " + std::to_string(better >> 4) + " shows it " +
                 colours_of(better) + " (" + ratio_text(attr_contrast(better)) + ")");
}

// Colours the shell does not show as written: equal ones, a bar that would not stand out, a bar
// of the normal colours; and a bar that is hard to read.
void note_colours(const menu_file& menu, const check_report& report,
                  std::vector<std::string>* out) {
  // The options are the shell's command line, which the checker does not have.
  menu_colours c = settle_menu_colours(menu.foreground, menu.background, -1, -1, menu.highlight);
  if (c.equal_fallback) {
    out->push_back("text and background colour are both " + std::to_string(menu.foreground) +
                   ": the shell shows light grey on black instead");
  } else if (c.bar_ignored) {
    out->push_back(line_prefix(report.highlight_line) +
                   "SET COLOR HIGHLITE gives the bar the "
                   "colours of the normal text, where it would not show, so the shell shows its "
                   "usual bar instead");
  } else if (c.bar_fallback) {
    out->push_back(line_prefix(std::max(report.foreground_line, report.background_line)) +
                   "text colour " + std::to_string(menu.foreground) + " on background colour " +
                   std::to_string(menu.background) +
                   " would give a bar no different from the normal text, so the shell shows the "
                   "bar black on light grey instead");
  }
  note_bar_contrast(c, report, out);
}

const char usage_text[] =
    "usage: vurudoza-check [MENUFILE]\n"
    "Reads MENUFILE (default vurudoza.asc), found and loaded as vurudoza does, and prints\n"
    "how each line was read, then warnings and notes for the menu author.\n"
    "Exit status: 0 nothing to warn about (notes only), 1 a warning was printed or the shell\n"
    "would refuse the menu, 2 usage error or a menu file that cannot be found or read.\n";

constexpr int status_clean = 0;
constexpr int status_warned = 1;
constexpr int status_cannot_read = 2;

}  // namespace

int main(int argc, char** argv) {
  if (int rc = tool_help_or_version(argc, argv, "vurudoza-check", usage_text); rc >= 0) return rc;
  if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1]))
    return tool_usage_error(usage_text);
  const char* name = argc == 2 ? argv[1] : default_menu_name;
  check_report report;
  report.utf8_locale = codeset_is_utf8();
  report.codeset = codeset_name();
  if (!report.utf8_locale) codeset_read_high(report.codeset_high);
  std::string found;
  if (find_menu_file(name, &found, argc == 2)) std::printf("%s\n", found.c_str());
  std::fflush(stdout);
  // The shell's own loader: a menu it would refuse ends here with the shell's message.
  menu_file menu;
  int rc = menu_file_load(name, &menu, on_line, &report, argc == 2);
  if (rc != menu_loaded) {
    std::string message = rc == menu_cannot_open ? menu.failure : menu_load_error(rc);
    if (rc == menu_not_found) message += name;
    // As the shell writes it, ending its line.
    if (message.empty() || message.back() != '\n') message += '\n';
    std::fputs(message.c_str(), stderr);
    // A menu the shell refuses has a fault to mend; one that cannot be had cannot be checked.
    return rc == menu_no_commands ? status_warned : status_cannot_read;
  }
  finish_pieces(&report);
  note_unread_lines(&report);
  note_shared_ids(report, &report.warnings);
  note_failure_ids(report, &report.warnings);
  note_shared_letters(&report, menu.first);
  note_programs(&report);
  note_colours(menu, report, &report.warnings);
  std::printf("%d item(s)\n", menu.item_count);
  for (const auto& w : report.warnings) std::printf("warning: %s\n", w.c_str());
  for (const auto& n : report.notes) std::printf("note: %s\n", n.c_str());
  release_menu(menu.first);
  if (std::fflush(stdout) != 0) return status_cannot_read;
  return report.warnings.empty() ? status_clean : status_warned;
}
