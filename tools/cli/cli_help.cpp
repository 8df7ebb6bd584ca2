/*
 * Supplies the whole help text as one constant, which RunTovane streams to standard output when
 * the parsed options ask for help. That happens before OpenWorld runs, so the text prints even
 * where --dir cannot be entered, and the exit status is 0. Nothing ties the wording to the code it
 * describes. Commands and options are repeated by hand from kCommands and kOptionNames in
 * cli_options.cpp, the statuses 0, 1 and 2 from cli_run.h, and the limit of 3660 days from
 * kMaxHistoryDays in history_command.cpp. A change to one of those needs the same change here.
 */
#include "cli_help.h"

namespace tovane::cli {

// The view points into a string literal, which lives as long as the program, so callers may keep
// it and nobody frees it. The function reads no settings, locale or date, so the text is the same
// on each call. A default that depends on the run, such as the date or the directory, is therefore
// described in words and not filled in. The text ends with a line break, because the closing
// delimiter stands on a line of its own, and RunTovane adds none after it.
std::string_view HelpText() {
  // In a raw literal each character up to the closing delimiter is printed as typed. The \t and \n
  // in the table entry thus reach the reader as a backslash and a letter, and <TAB> is plain text,
  // not a tab. A comment placed inside would be printed too, and a closing parenthesis directly
  // followed by a double quote would end the text early. The columns are made with spaces:
  // descriptions of options and commands start after 21 characters, as in two spaces, the five
  // letters of "table" and fourteen spaces. A longer heading, such as the one for group, puts its
  // description on the next line.
  return R"(Usage: tovane COMMAND [OPTIONS]

Tovane Monitor from a terminal: what the window computes, as text, from the
same files and the same Config.ini.

Common options:
  --dir DIR          working directory: its Config.ini gives the paths (a
                     missing Config.ini means the defaults) and reports are
                     written there; relative paths in Config.ini are taken
                     from it, as for the window started there (default: the
                     current directory)
  --date YYYY-MM-DD  the selected day (default: today)
  -h, --help         this text
  --version          the version

Commands:
  table              build the day's orders table as the window's rebuild
                     does; print each row below the header as one line, its
                     cells (one per column of the window's orders grid)
                     joined by TAB as stored (a one-space cell
                     prints as one space), then "TOTAL<TAB>" and the total
                     label's text. Control characters in a cell are escaped
                     so that a row stays one line: \t, \n, \r, \\ for a
                     backslash, \xHH for other bytes below 0x20 and 0x7F,
                     \u00HH for U+0080..U+009F
  state              read the printer state as the window does; print eight
                     lines NAME<TAB>VALUE: channel, width, surface, emulsion,
                     length, length_colour ($00BBGGRR), est_channel,
                     est_master, exactly as the panel shows them
  group --row R [--to R2]
                     build the table, make row R current and R..R2 the
                     selection; print sort, count, split, del and group
                     lines, then one "totals<TAB>FORMAT<TAB>PRINTED<TAB>ORDERED"
                     line per row of the group totals (rows count as the grid
                     does: the header is row 0)
  split --row R [--name TEXT]
                     what SPLIT does with row R current and TEXT in the name
                     box (default "Untitled"); prints the file written
  unsplit --row R    what DEL does with row R current; prints the file
                     deleted, or nothing when DEL does nothing; a file that
                     cannot be deleted fails with the reason
  report             build the table and write the day's report into the
                     working directory as the window does; prints its path.
                     Writes nothing when the storage folder or the print log
                     folder does not exist or cannot be read (a share not
                     mounted), nor a table without orders while the day's
                     report or print log records prints, nor a table built
                     without any print log while the report records prints:
                     a report from such a table would record the day as empty
  thumb IN OUT [--size WxH]
                     fit the bitmap IN into a 105x105 box with cover (or make
                     it exactly WxH), resample bilinearly, write OUT as a
                     24-bit BMP; IN and OUT are taken from where the tool was
                     started; OUT "-" (or /dev/stdout) is standard output, and
                     a named pipe or a device is written through, never
                     replaced
  history [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--by day|week|month]
          [--csv] [--svg FILE] [--keep-going] [--source]
                     the copies printed and ordered per format over a range
                     of days (default: the month of --date), each day built
                     as the window's rebuild builds it, or taken from the
                     shop's record (Tovane.db in the working directory) when
                     its files are unchanged since it was recorded; a day
                     whose order folders are gone keeps the figures the
                     record holds (SOURCE record), or else takes its printed
                     copies from its report in the working directory, or else
                     from its print log (the first record of an order and
                     format; ordered unknown: "-"). REPRINTED: the copies the
                     print log records beyond the first record of an order
                     and format.
                     Per period (YYYY-MM-DD, ISO week YYYY-Www from Monday,
                     YYYY-MM) one line PERIOD<TAB>FORMAT<TAB>PRINTED<TAB>
                     ORDERED<TAB>REPRINTED<TAB>SOURCE per format, formats in
                     order of first appearance and merged without regard to
                     case, then PERIOD<TAB>Total<TAB>...; SOURCE is table,
                     record, report, log (joined by +) or none; cells
                     escaped as table escapes them. --csv: the same rows as
                     CSV (RFC
                     4180, UTF-8 with a byte order mark, text a spreadsheet
                     would evaluate prefixed with ') with a header line;
                     --svg FILE: the bar chart as well (a relative FILE is
                     taken from where the tool was started; "-" or
                     /dev/stdout prints the chart instead of the rows, not
                     with --csv). A range of more than 3660 days (ten
                     years) is refused. Shows
                     its progress on standard error when that is a terminal.
                     A day that cannot be read fails the command with nothing
                     printed; --keep-going prints the rest, names each such
                     day on standard error and still exits 1. --source: the
                     SOURCE field, printed always (table, record, report,
                     log; more than one joined by "+")
  record [--from YYYY-MM-DD] [--to YYYY-MM-DD]
                     fill the shop's record (Tovane.db in the working
                     directory) from the folders over a range of days
                     (default: the month of --date), as the history records
                     them; prints how many days were recorded; progress on
                     standard error when that is a terminal
  record --check     SQLite's integrity check of the record: "ok" with the
                     number of days recorded, or what it found (exit 1)
  alerts             the alerts the window raised on --date (default today),
                     from the shop's record: one line RAISED<TAB>CLEARED<TAB>
                     KIND<TAB>SUBJECT<TAB>MESSAGE each, in the order raised;
                     times local as YYYY-MM-DD HH:MM:SS, CLEARED "-" while it
                     lasts; KIND paper, idle, trouble or report; SUBJECT the
                     channel, the lamp or empty; cells escaped as table
                     escapes them. No record: exit 1
  check              for people: the configured paths and what they resolve
                     to, the watched folders and the inotify watches they
                     need, the day's print log and order folders, the status
                     files, Config.ini's keys and its encoding, a [Share]
                     Requests that is not a number or outside 1 to 256 (with
                     the value used instead), and the shop's record; a folder
                     that cannot be read is a problem, never an empty folder

Numbers with decimals use the decimal separator of the locale (LC_NUMERIC;
"." under LC_ALL=C).

Exit status:
  0  success (state: the update ran to its end, also with no active channel;
     check: all is well)
  1  the work failed: the table could not be built (one line on standard
     error names the cause and the file; nothing on standard output; a
     folder that exists but cannot be listed counts), a status file could
     not be read (state prints the panel as far as it got), a file could not
     be written or deleted (the old file stays as it was), report found no
     storage folder, the input bitmap could not be read, or check found a
     problem, or history met a day that could not be read, or record could
     not keep the record or read a day, or found it damaged, or standard
     output could not take the output (a full disk, a pipe whose reader has
     gone)
  2  an error of use: unknown command or option, a bad date, a row outside
     the table, --from after --to, a history range of more than 3660 days,
     --svg - with --csv, an unknown --by
)";
}

}  // namespace tovane::cli
