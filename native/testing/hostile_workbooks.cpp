/*
 * Builds workbooks that are small to store but costly to read, and measures what reading one
 * costs. Each writer takes one pattern, such as a single cell far down a sheet or many sheets over
 * the same bytes, and expresses it in the formats that can hold it, as raw records, markup or zip
 * parts. read_in_child then reads a file in a forked process under memory, processor and wall
 * clock limits, so a runaway read ends the child and not the test run. The child reports its
 * figures and answer through a pipe, and the parent turns that report or the exit status into a
 * ChildRead.
 */
#include "testing/hostile_workbooks.h"

#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <new>
#include <nlohmann/json.hpp>

#include "core/json_writer.h"
#include "model/records.h"
#include "spreadsheet/workbook.h"
#include "spreadsheet/workbook_sheets.h"
#include "testing/workbook_fixtures.h"

namespace tallyrook::testing {

namespace fs = std::filesystem;

namespace {

// A part's text repeated to nearly the part limit, between a head and a tail.
std::string nearly_a_part(const std::string& head, const std::string& unit, const std::string& tail) {
    // Leaves 1 MiB of slack under kMaxPartBytes, so the part is large yet still accepted on size.
    // The sum is unsigned: head and tail together must stay below the limit less that slack, and
    // `unit` must not be empty because its size is a divisor.
    std::size_t room = kMaxPartBytes - (1 << 20) - head.size() - tail.size();
    std::string out = head;
    out.reserve(head.size() + room + tail.size());
    for (std::size_t n = room / unit.size(); n > 0; --n) out += unit;
    return out + tail;
}

// The package of `sheets` sheets that all name one sheet part, in either Office form.
void write_one_part_package(const fs::path& path, PackageForm form, int sheets, const std::string& part) {
    const std::string ext = form == PackageForm::xml ? ".xml" : ".bin";
    std::string workbook;
    if (form == PackageForm::xml) {
        workbook = R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
                   R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)";
        // Every sheet entry carries the same relationship id, so raising `sheets` adds only a
        // short entry each while the sheet part is stored once. A reader that parses the part anew
        // for each sheet does `sheets` times the work.
        for (int i = 1; i <= sheets; ++i)
            workbook +=
                R"(<sheet name="S)" + std::to_string(i) + R"(" sheetId=")" + std::to_string(i) + R"(" r:id="rId1"/>)";
        workbook += "</sheets></workbook>";
    } else {
        for (int i = 1; i <= sheets; ++i)
            workbook += xlsb_bytes(0x9C, le32(0) + le32(static_cast<std::uint32_t>(i)) + wide_text("rId1") +
                                             wide_text("S" + std::to_string(i)));
    }
    write_zip(
        path,
        {{"_rels/.rels", relationships_xml({{"officeDocument", "xl/workbook" + ext}})},
         {"xl/workbook" + ext, workbook},
         {"xl/_rels/workbook" + ext + ".rels", relationships_xml({{"worksheet", "worksheets/sheet1" + ext}})},
         {"xl/worksheets/sheet1" + ext, form == PackageForm::xml ? "<worksheet>" + part + "</worksheet>" : part}});
}

// `tables` goes in unescaped, so callers must pass well-formed elements. Anything after the last
// table still lies inside the spreadsheet element, which is where the padding of
// write_shared_part_workbook ends up.
void write_ods(const fs::path& path, const std::string& tables) {
    write_zip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                     {"content.xml", R"(<office:document-content xmlns:office="o" xmlns:table="t" xmlns:text="x">)"
                                     "<office:body><office:spreadsheet>" +
                                         tables + "</office:spreadsheet></office:body></office:document-content>"}});
}

// All tables live in the one content part, so `content` is written out once per sheet and the text
// grows with `sheets`.
std::string ods_tables(int sheets, const std::string& content) {
    std::string out;
    for (int i = 1; i <= sheets; ++i)
        out += R"(<table:table table:name="S)" + std::to_string(i) + R"(">)" + content + "</table:table>";
    return out;
}

// A BIFF8 BOF record of a worksheet.
std::string worksheet_bof() { return biff_bytes({0x0809, le16(0x0600) + le16(0x0010) + std::string(12, '\0')}); }

// A workbook stream of `sheets` sheets, each listed at an offset within a record of the sheet
// before: there a sheet's BOF record and an empty record end with the record that holds them,
// then follow `filler` empty records of a kind no reader knows. Only the stream's last record
// is an EOF record.
std::string overlapping_xls_stream(int sheets, int filler) {
    // The holder's data is a 20-byte BOF record and a 4-byte empty record, 24 bytes behind a
    // 4-byte header. Read from the front, the holder is one unknown record; read from 4 bytes in,
    // it is the start of a sheet.
    const std::string holder_data = worksheet_bof() + biff_bytes({0x0869, ""});
    const std::string holder = biff_bytes({0x0868, holder_data});
    std::string fill;
    for (int k = 0; k < filler; ++k) fill += biff_bytes({0x0867, ""});
    std::string globals_head = biff_bytes({0x0809, le16(0x0600) + le16(0x0005) + std::string(12, '\0')});
    auto bound_sheet = [](std::uint32_t offset, int i) {
        std::string name = "S" + std::to_string(i);
        return biff_bytes({0x0085, le32(offset) + le16(0) + static_cast<char>(name.size()) + '\0' + name});
    };
    // The offsets count from the start of the stream, so the size of the globals must be known
    // before the first sheet entry is written. Measuring with offset 0 works because the offset
    // field has a fixed width; the sum runs over every sheet because names grow from S9 to S10.
    std::size_t globals_size = globals_head.size() + 4;  // the EOF record
    for (int i = 1; i <= sheets; ++i) globals_size += bound_sheet(0, i).size();
    std::string globals = globals_head, body;
    for (int i = 1; i <= sheets; ++i) {
        // The extra 4 skips the holder's header and lands on the BOF record inside it. With a
        // filler of 2, a holder and its fill take 28 + 8 = 36 bytes, so sheet 1 starts at
        // globals_size + 4 and sheet 2 at globals_size + 40.
        globals += bound_sheet(static_cast<std::uint32_t>(globals_size + body.size() + 4), i);
        body += holder + fill;
    }
    // The first end record closes the globals and the second follows all the bodies. No end record
    // stands between sheets, so a reader that starts at sheet 1 runs on through the records of
    // every later sheet.
    return globals + biff_bytes({0x000A, ""}) + body + biff_bytes({0x000A, ""});
}

}  // namespace

// The extension comes without a dot. The switch has no default, and a value outside the four
// formats falls through to the empty text.
const char* extension_of(WorkbookFormat format) {
    switch (format) {
        case WorkbookFormat::xls:
            return "xls";
        case WorkbookFormat::xlsx:
            return "xlsx";
        case WorkbookFormat::xlsb:
            return "xlsb";
        case WorkbookFormat::ods:
            return "ods";
    }
    return "";
}

// Puts one cell in the last row that each format's row numbering reaches here, so a reader that
// makes room for every row above it pays for them all, once per sheet. The binary formats count
// rows from 0 (65535, 1048575) and xlsx from 1 (1048576).
void write_far_cell_workbook(const fs::path& path, WorkbookFormat format, int sheets) {
    switch (format) {
        case WorkbookFormat::xls: {
            std::vector<RawXlsSheet> list;
            for (int i = 1; i <= sheets; ++i)
                list.push_back({"S" + std::to_string(i), {{0x0203, le16(65535) + le16(0) + le16(0) + le_f64(1)}}});
            return write_raw_xls(path, {}, list);
        }
        case WorkbookFormat::xlsx:
            return write_one_part_package(
                path, PackageForm::xml, sheets,
                R"(<sheetData><row r="1048576"><c r="A1048576"><v>1</v></c></row></sheetData>)");
        case WorkbookFormat::xlsb:
            return write_one_part_package(path, PackageForm::binary, sheets,
                                          xlsb_bytes(0x00, le32(1048575) + std::string(8, '\0')) +
                                              xlsb_bytes(0x02, le32(0) + le32(0) + le32((1 << 2) | 2)));
        case WorkbookFormat::ods:
            // A single repeated empty row stands for the first 1,048,575 rows, which puts the
            // value in row 1,048,576 with only two row elements per table.
            return write_ods(
                path, ods_tables(sheets, R"(<table:table-row table:number-rows-repeated="1048575"><table:table-cell/>)"
                                         R"(</table:table-row><table:table-row><table:table-cell )"
                                         R"(office:value-type="float" office:value="1"/></table:table-row>)"));
    }
}

// Makes each sheet lead to nearly the whole stored data, so the cost of a reader that starts over
// per sheet is about the file's size times `sheets`. `sheets` must be at least 1, since the xls
// case divides by it.
void write_shared_part_workbook(const fs::path& path, WorkbookFormat format, int sheets) {
    switch (format) {
        case WorkbookFormat::xls: {
            // About 6 MB of records, the most the test container holds.
            int filler = std::max(1, (6 << 20) / 4 / sheets);
            // An empty record takes 4 bytes, so 100 sheets get 15,728 fillers each. Sheet 1 runs
            // through 100 fills, sheet 2 through 99 and so on: 5,050 fills, or about 79 million
            // records, out of some 6 MB.
            return write_compound_file(path, overlapping_xls_stream(sheets, filler), u"Workbook");
        }
        case WorkbookFormat::xlsx:
            return write_one_part_package(
                path, PackageForm::xml, sheets,
                nearly_a_part(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row>)", "<c/>", "</sheetData>"));
        case WorkbookFormat::xlsb:
            // Cells without a value, six bytes each.
            return write_one_part_package(path, PackageForm::binary, sheets,
                                          nearly_a_part(xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) +
                                                            xlsb_bytes(0x02, le32(0) + le32(0) + le32((1 << 2) | 2)),
                                                        xlsb_bytes(0x0C, le32(0)), ""));
        case WorkbookFormat::ods:
            // The tables form the head and the padding comes after them, so the padding belongs to
            // no sheet. A reader that goes through the whole part for each sheet passes it every
            // time.
            return write_ods(path, nearly_a_part(ods_tables(sheets, R"(<table:table-row><table:table-cell )"
                                                                    R"(office:value-type="float" office:value="1"/>)"
                                                                    R"(</table:table-row>)"),
                                                 "<a/>", ""));
    }
}

// Pairs each number format with a cell style that names it, and gives the only cell the last
// style, so a reader cannot stop early in the list. Work done over all earlier formats at each
// style grows with the square of `pairs`, which must be at least 1 for `last` to be valid.
void write_alternating_formats_workbook(const fs::path& path, WorkbookFormat format, int pairs) {
    const std::uint32_t last = static_cast<std::uint32_t>(pairs - 1);
    // Keeps the id within the 16 bits that the binary records have for it. Beyond 65,536 pairs the
    // ids repeat: pair 70,000 gets id 4,464.
    auto id = [](int i) { return static_cast<std::uint32_t>(i % 65536); };
    switch (format) {
        case WorkbookFormat::xls: {
            std::vector<BiffRecord> globals;
            for (int i = 0; i < pairs; ++i) {
                globals.push_back({0x041E, le16(id(i)) + le16(1) + '\0' + "d"});
                globals.push_back({0x00E0, le16(0) + le16(id(i)) + std::string(16, '\0')});
            }
            return write_raw_xls(path, globals, {{"S", {{0x0203, le16(0) + le16(0) + le16(last) + le_f64(1)}}}});
        }
        case WorkbookFormat::xlsb: {
            std::string styles = xlsb_bytes(0x269, le32(static_cast<std::uint32_t>(pairs)));
            for (int i = 0; i < pairs; ++i)
                styles += xlsb_bytes(0x2C, le16(id(i)) + wide_text("d")) +
                          xlsb_bytes(0x2F, le16(0) + le16(id(i)) + std::string(12, '\0'));
            styles += xlsb_bytes(0x26A, "");
            return write_raw_package(path, PackageForm::binary,
                                     {{"S", "worksheet",
                                       xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) +
                                           xlsb_bytes(0x05, le32(0) + le32(last) + le_f64(1))}},
                                     {}, styles);
        }
        case WorkbookFormat::xlsx: {
            // Here formats and styles are separate lists, so both are gathered in one loop and
            // joined only when the styles are written.
            std::string numbers = "<numFmts>", cells = "<cellXfs>";
            for (int i = 0; i < pairs; ++i) {
                numbers += R"(<numFmt numFmtId=")" + std::to_string(id(i)) + R"(" formatCode="d"/>)";
                cells += R"(<xf numFmtId=")" + std::to_string(id(i)) + R"("/>)";
            }
            return write_raw_package(path, PackageForm::xml,
                                     {{"S", "worksheet",
                                       R"(<sheetData><row r="1"><c r="A1" s=")" + std::to_string(last) +
                                           R"("><v>1</v></c></row></sheetData>)"}},
                                     {}, numbers + "</numFmts>" + cells + "</cellXfs>");
        }
        case WorkbookFormat::ods:
            // No file is written for this format, so a caller must not expect one at `path`.
            break;  // its cells say themselves what they hold
    }
}

// Gives each sheet a part of its own behind `others` empty ones. A reader that looks parts up by a
// linear search makes about `sheets` times `others` comparisons: 1,000 sheets behind 50,000 parts
// cost 50 million.
void write_many_part_sheets_workbook(const fs::path& path, WorkbookFormat format, int sheets, int others) {
    // Formats other than xlsx all take the binary form.
    const bool xml = format == WorkbookFormat::xlsx;
    const std::string ext = xml ? ".xml" : ".bin";
    // The empty parts first: a search through the names in their order passes them all.
    std::vector<std::pair<std::string, std::string>> parts;
    for (int i = 0; i < others; ++i) parts.emplace_back("p/" + std::to_string(i), "");
    std::string workbook = xml ? "<workbook><sheets>" : "";
    std::vector<std::pair<std::string, std::string>> rels;
    for (int i = 1; i <= sheets; ++i) {
        std::string n = std::to_string(i);
        if (xml)
            workbook += R"(<sheet name="S)" + n + R"(" r:id="rId)" + n + R"("/>)";
        else
            workbook += xlsb_bytes(
                0x9C, le32(0) + le32(static_cast<std::uint32_t>(i)) + wide_text("rId" + n) + wide_text("S" + n));
        // Sheet n names relationship rIdn, and its entry is the nth one added, so this list must
        // keep the order of the sheets.
        rels.emplace_back("worksheet", "worksheets/sheet" + n + ext);
        parts.emplace_back(
            "xl/worksheets/sheet" + n + ext,
            xml ? R"(<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>)"
                : xlsb_bytes(0x00, le32(0) + std::string(8, '\0')) + xlsb_bytes(0x05, le32(0) + le32(0) + le_f64(1)));
    }
    parts.emplace_back("_rels/.rels", relationships_xml({{"officeDocument", "xl/workbook" + ext}}));
    parts.emplace_back("xl/workbook" + ext, xml ? workbook + "</sheets></workbook>" : workbook);
    parts.emplace_back("xl/_rels/workbook" + ext + ".rels", relationships_xml(rels));
    write_zip(path, parts);
}

void write_repeated_texts_workbook(const fs::path& path, int cells) {
    // The division drops the remainder: 2,500 cells become 1,000 cells in a row repeated twice,
    // which is 2,000. `cells` should therefore be a multiple of 1,000.
    std::string row = R"(<table:table-row table:number-rows-repeated=")" + std::to_string(cells / 1000) + R"(">)";
    for (int k = 0; k < 1000; ++k) {
        std::string text = std::to_string(k);
        // Padding to 24 characters keeps the thousand texts distinct, since the digits end at the
        // first x, and makes each too long for the buffer inside a typical std::string. A reader
        // that copies the text into every repeated cell then pays for an allocation each time.
        text.resize(24, 'x');
        row += R"(<table:table-cell office:value-type="string" office:string-value=")" + text + R"("/>)";
    }
    write_ods(path, R"(<table:table table:name="S">)" + row + "</table:table-row></table:table>");
}

namespace {

// A figure of this process's /proc/self/status, in kB ("VmRSS:", "VmSize:", "VmHWM:").
long status_kb(std::string_view key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    // The first line that starts with the key decides; std::stol skips the blanks before the
    // number and stops at the unit. A key that is not found gives 0.
    while (std::getline(status, line))
        if (line.starts_with(key)) return std::stol(line.substr(key.size()));
    return 0;
}

double seconds_of(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// Must differ from 0 and 1, with which the child says whether its report was written in full.
constexpr int kOutOfMemoryExit = 3;

}  // namespace

// Forks, reads the workbook in the child and collects the outcome in the parent. When the pipe
// cannot be made, a default ChildRead comes back.
ChildRead read_in_child(const fs::path& path, rlim_t memory_budget, rlim_t cpu_seconds) {
    int channel[2];
    if (pipe(channel) != 0) return {};
    auto started = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // The peak counts from here. Memory the parent freed goes back first: the child would
        // reuse it without its resident size growing.
        malloc_trim(0);
        // The temporary stream is flushed and closed at the end of this statement, so the reset
        // reaches the kernel before the starting size is taken.
        std::ofstream("/proc/self/clear_refs") << "5";
        long start_kb = status_kb("VmRSS:");
        // RLIMIT_AS covers the whole address space, including what the child inherited, so the
        // budget is added to the present size. At 200,000 kB and a budget of 512 MiB the limit is
        // 204,800,000 + 536,870,912 bytes; an allocation past it fails and surfaces as
        // std::bad_alloc.
        rlim_t limit = static_cast<rlim_t>(status_kb("VmSize:")) * 1024 + memory_budget;
        // With cpu_seconds at 10, SIGXCPU comes after 10 seconds of processor time, SIGKILL after
        // 11 and the alarm below after 100 seconds on the clock. The core limit of 0 keeps SIGXCPU
        // from leaving a core file.
        rlimit memory{limit, limit}, cpu{cpu_seconds, cpu_seconds + 1}, no_core{0, 0};
        setrlimit(RLIMIT_AS, &memory);
        setrlimit(RLIMIT_CPU, &cpu);
        setrlimit(RLIMIT_CORE, &no_core);
        // A read that waits rather than works (a file that never answers) ends too.
        alarm(static_cast<unsigned>(cpu_seconds * 10));
        std::string answer;
        try {
            auto read = read_workbook_sheets(path.string());
            // A refused workbook is an answer too: its error text is sent as a JSON string.
            answer = read ? to_json_text(*read) : nlohmann::json(read.error()).dump();
        } catch (const std::bad_alloc&) {
            std::_Exit(kOutOfMemoryExit);  // the child never returns into the caller
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        // The first line holds the growth of the peak in MB and the processor seconds; everything
        // after the newline is the answer. A start of 40,960 kB and a peak of 143,360 kB are
        // reported as 100.
        std::string report = std::to_string((status_kb("VmHWM:") - start_kb) / 1024) + " " +
                             std::to_string(seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime)) + "\n" + answer;
        // _Exit runs no destructors or exit handlers and flushes no stdio buffers, so output the
        // parent had buffered before the fork is not written twice.
        std::_Exit(write(channel[1], report.data(), report.size()) == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    // While the parent held its own copy of the write end, the loop below would never see the end
    // of the report.
    close(channel[1]);
    std::string report;
    char buffer[1 << 16];
    // The pipe is drained before the wait: a child with more to write than the pipe holds would
    // otherwise block while the parent waits for it. The loop also ends when the child is killed,
    // because its end closes then.
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(channel[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    ChildRead out;
    out.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // These figures stand when the child ended without a report. The peak taken here is the
    // child's whole resident size, not its growth since the start.
    out.cpu_seconds = seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime);
    out.peak_mb = usage.ru_maxrss / 1024;
    auto newline = report.find('\n');
    // These are the signals that the limits and the alarm raise. A child ended by another signal,
    // such as a crash, matches no branch and keeps the default end.
    if (WIFSIGNALED(status) &&
        (WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL || WTERMSIG(status) == SIGALRM)) {
        out.end = ChildRead::End::out_of_time;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == kOutOfMemoryExit) {
        out.end = ChildRead::End::out_of_memory;
    } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && newline != std::string::npos) {
        out.end = ChildRead::End::answered;
        out.answer = report.substr(newline + 1);
        auto space = report.find(' ');
        out.peak_mb = std::stol(report.substr(0, space));
        // For "100 1.250000" the space is at 3 and the newline at 12, so the 8 characters from
        // position 4 are the seconds. Both figures replace those from wait4, which also count the
        // child's setup and exit.
        out.cpu_seconds = std::stod(report.substr(space + 1, newline - space - 1));
    }
    return out;
}

}  // namespace tallyrook::testing
