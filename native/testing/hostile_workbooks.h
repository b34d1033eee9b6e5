#pragma once

// Workbooks made to cost a reader as much as a small file can, in every format, each family at
// a size the caller chooses; and a read of one workbook in a child process that may use so much
// memory and so much processor time, measured. The tests read them at one size, the workbook
// bench at growing sizes.

#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tallyrook::testing {

enum class WorkbookFormat { xls, xlsx, xlsb, ods };
// "xls", "xlsx", "xlsb", "ods": the format's extension.
const char* extension_of(WorkbookFormat format);

// `sheets` sheets whose only cell lies in the last row of a sheet (row 65,536 in xls, row
// 1,048,576 in the others): each answers as many empty rows above it. The zipped formats name one
// sheet part (or repeat one table) for every sheet, so the file stays a few kilobytes.
void write_far_cell_workbook(const std::filesystem::path& path, WorkbookFormat format, int sheets);

// `sheets` sheets that cost the reader a walk of nearly a whole part each: in xlsx and xlsb every
// sheet names one sheet part that inflates to nearly the part limit; in ods that many tables fill
// content.xml to nearly the part limit; in xls every sheet's records start within the records of
// the one before, so that each walk without an end of its own would go on to the stream's end.
void write_shared_part_workbook(const std::filesystem::path& path, WorkbookFormat format, int sheets);

// A workbook whose styles list `pairs` number formats, each with a date code of its own (ids
// counting through 0 to 65,535 and round again), and as many cell formats, beside a sheet of one
// number shown through the last cell format: in xls and xlsb each number format is followed by a
// cell format that uses it; in xlsx, whose styles keep each kind in a list of its own, the list
// of number formats precedes the list of cell formats. A file of a few hundred kilobytes holds
// hundreds of thousands of records.
void write_alternating_formats_workbook(const std::filesystem::path& path, WorkbookFormat format, int pairs);

// An xlsx or xlsb package of `sheets` sheets, each with a part of its own holding one number,
// after `others` empty parts: every sheet read finds its part among all of them.
void write_many_part_sheets_workbook(const std::filesystem::path& path, WorkbookFormat format, int sheets, int others);

// An ods of one sheet of `cells` cells (a multiple of 1,000) holding 1,000 distinct texts of 24
// bytes: one row of 1,000 cells, repeated. A few kilobytes that answer a text in every cell.
void write_repeated_texts_workbook(const std::filesystem::path& path, int cells);

// How a read in a child ended.
struct ChildRead {
    enum class End { answered, out_of_memory, out_of_time, crashed } end = End::crashed;
    std::string answer;       // the reply text: the grid, or the failure text, as JSON
    long peak_mb = -1;        // resident memory at the peak of the read, above what the child held before
                              // (of a read that did not answer: the child's whole peak)
    double cpu_seconds = 0;   // processor time the read took
    double wall_seconds = 0;  // time from the fork to the answer
};

// Reads the workbook with read_workbook_sheets in a forked child and writes its answer as the
// command replies with it. The child's address space may grow by `memory_budget` bytes beyond
// what it has mapped, and it may use `cpu_seconds` of processor time, so that a read needing
// more ends there, with out_of_memory or out_of_time, instead of in the caller. The child has
// no worker threads: it reads on its own thread, as a worker does.
ChildRead read_in_child(const std::filesystem::path& path, rlim_t memory_budget, rlim_t cpu_seconds);

}  // namespace tallyrook::testing
