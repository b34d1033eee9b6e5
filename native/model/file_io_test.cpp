/*
 * Checks that a file is replaced whole, with the old content or the new under its name and no
 * temporary file left beside it. Replacing drives OpenFolder::replace directly in a folder of its
 * own, while ChosenFiles reaches the same route through the program's commands and compares their
 * JSON answers. A FaultyReplacements object in scope makes the system calls fail, write short or
 * halt before the rename, and records what was asked of them. A test that halts a write runs it on
 * a second thread, looks at the folder meanwhile, and has to release it before waiting for its
 * result.
 */
#include "model/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <future>
#include <thread>

#include "model/texts.h"
#include "testing/test_replacements.h"
#include "testing/test_sql.h"
#include "testing/test_support.h"

namespace tallyrook {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::FaultyReplacements;
using testing::file_bytes;
using testing::TempDir;

// Names beginning with a dot are included, so a temporary file left behind shows up in every
// comparison. The sort is needed because directory_iterator promises no order.
std::vector<std::string> listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes straight to the path, outside the replacement route, so setting up a file is neither hit
// by a fault nor recorded. The stream is a temporary: its content is flushed and the file closed
// before the function returns.
void write_file(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The mode of the entry itself, as lstat does not follow a symbolic link. 07777 drops the file
// type bits, so the result compares directly with values such as 0640. A failed lstat is recorded
// as a test failure and gives 0.
mode_t mode_of(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Bytes that tell every page of a file apart.
std::string varied_bytes(std::size_t size) {
    std::string bytes(size, '\0');
    // Neighbouring bytes are 7 letters apart, and each page starts 21 letters after the one before
    // (4096 * 7 + 1 = 28673, which leaves 21 when divided by 26): page 0 starts with 'a', page 1
    // with 'v', page 2 with 'q'. Starts repeat only after 26 pages, more than any content here
    // has, so a page that is lost, doubled or swapped changes the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    return bytes;
}

// A file name of exactly `bytes` bytes: Thai letters (three bytes each), hyphens where no further
// letter fits, then `extension`.
std::string thai_name(std::size_t bytes, std::string_view extension) {
    // Every character here takes three bytes in UTF-8, so stepping by 3 and wrapping at the end
    // never cuts a letter in half.
    const std::string thai = "การแข่งขันวู้ดบอลชิงแชมป์ประเทศไทยชิงถ้วยพระราชทาน";
    std::string name;
    for (std::size_t i = 0; name.size() + 3 + extension.size() <= bytes; i = (i + 3) % thai.size())
        name += thai.substr(i, 3);
    // For 250 bytes and ".xlsx" the loop stops at 243 bytes (81 letters), and 250 - 5 - 243 = 2
    // hyphens fill the gap. The subtraction is unsigned, so `bytes` must be no less than the
    // length of the extension.
    name.append(bytes - extension.size() - name.size(), '-');
    return name.append(extension);
}

// The replacement of a file whole, the one way the program writes one, in a folder of its own.
class Replacing : public ::testing::Test {
  protected:
    // Opens the folder anew for each call. A folder that cannot be opened is answered in the same
    // way as a failed replacement, so a test sees one kind of failure.
    Outcome<void> replace(const std::string& name, std::string_view bytes, mode_t mode = 0666) {
        auto folder = OpenFolder::open(dir.path());
        if (!folder) return folder.failure();
        return folder->replace(name, bytes, mode);
    }
    fs::path at(const std::string& name) const { return dir.path() / name; }

    TempDir dir;
};

TEST_F(Replacing, writes_in_pieces_of_a_page_and_goes_on_after_a_short_write) {
    FaultyReplacements faults;
    faults.write_at_most(1000);
    // Ten full pages and a rest of 123 bytes, 41083 in all: neither the cap of 1000 nor the piece
    // of 4096 divides it, so the last write is a partial one on both counts.
    const std::string bytes = varied_bytes(10 * kReplacementPiece + 123);
    ASSERT_TRUE(replace("pieces.bin", bytes).ok());
    EXPECT_EQ(file_bytes(at("pieces.bin")), bytes);
    auto writes = faults.writes();
    ASSERT_FALSE(writes.empty());
    // The sizes compared are those asked for, not those written: the first request is a whole
    // piece of 4096 although at most 1000 bytes of it go through. The content check above shows
    // that the remainder of each short write was written too.
    EXPECT_EQ(writes.front(), kReplacementPiece);
    EXPECT_EQ(*std::max_element(writes.begin(), writes.end()), kReplacementPiece) << "no write is larger than a page";
}

TEST_F(Replacing, a_replaced_file_keeps_its_mode_and_a_new_one_gets_its_mode_less_the_umask) {
    // The umask belongs to the whole process, so it is set to a known value for the modes expected
    // below and put back at the end. With 022, a new file asked for with 0666 gets 0644, and one
    // asked for with 0600 keeps 0600.
    const mode_t umask_before = ::umask(022);
    for (bool nameless : {true, false}) {
        SCOPED_TRACE(nameless ? "a nameless new file" : "a new file under a temporary name");
        FaultyReplacements faults;
        if (!nameless) faults.without_nameless_files();
        write_file(at("kept.txt"), "old");
        // Sets 0640, which differs from the 0644 a new file would get here, so the check tells a
        // kept mode from a fresh one. All its bits are within the default 0666, so none is taken
        // away.
        fs::permissions(at("kept.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        ASSERT_TRUE(replace("kept.txt", "new").ok());
        EXPECT_EQ(file_bytes(at("kept.txt")), "new");
        EXPECT_EQ(mode_of(at("kept.txt")), 0640u);

        // The second pass finds the file of the first one here, and it has to go for the
        // replacement to make a new file again. On the first pass there is nothing to remove,
        // which fs::remove does not treat as an error.
        fs::remove(at("fresh.txt"));
        ASSERT_TRUE(replace("fresh.txt", "new").ok());
        EXPECT_EQ(mode_of(at("fresh.txt")), 0644u);

        fs::remove(at("own.json"));
        ASSERT_TRUE(replace_file(at("own.json"), "{}").ok());
        EXPECT_EQ(mode_of(at("own.json")), 0600u);
    }
    ::umask(umask_before);
}

TEST_F(Replacing, a_failed_flush_or_rename_leaves_the_old_file_and_nothing_beside_it) {
    struct Case {
        const char* what;
        std::function<void(FaultyReplacements&)> fault;
        int code;
    };
    // EXDEV is what the system answers to a rename across file systems. It is expected to come
    // back like any other error, with the old file untouched, and not to lead to a copy over the
    // target.
    const Case cases[] = {
        {"fsync", [](FaultyReplacements& f) { f.fail_fsync(EIO); }, EIO},
        {"rename", [](FaultyReplacements& f) { f.fail_rename(EIO); }, EIO},
        {"rename to another disk", [](FaultyReplacements& f) { f.fail_rename(EXDEV); }, EXDEV},
    };
    write_file(at("target.db"), "old");
    for (const auto& c : cases) {
        for (bool nameless : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (nameless ? ", nameless" : ", named"));
            // Made afresh for each combination, so a fault set for one case does not carry over to
            // the next. The target is written only once, before the loops: each failure has to
            // leave it as "old" for the next one.
            FaultyReplacements faults;
            if (!nameless) faults.without_nameless_files();
            c.fault(faults);
            auto replaced = replace("target.db", varied_bytes(3 * kReplacementPiece));
            ASSERT_FALSE(replaced.ok());
            EXPECT_EQ(replaced.error(), errno_text(c.code));
            EXPECT_EQ(replaced.failure().os_error, c.code);
            EXPECT_EQ(file_bytes(at("target.db")), "old");
            EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"target.db"});
        }
    }
}

TEST_F(Replacing, until_its_rename_the_old_file_stays_under_the_name_and_the_new_one_under_a_short_name_of_its_own) {
    // The longest name the file system takes: the temporary name does not grow with it.
    const std::string name = thai_name(255, ".db");
    write_file(at(name), "old");
    FaultyReplacements faults;
    faults.without_nameless_files();
    faults.stop_before_rename();
    const std::string bytes = varied_bytes(2 * kReplacementPiece);
    // Runs on its own thread because the call does not return until it is released, while this
    // thread looks at the folder. `name` and `bytes` are captured by reference and outlive the
    // wait for the result below.
    auto writing = std::async(std::launch::async, [&] { return replace(name, bytes); });
    ASSERT_TRUE(faults.wait_until_stopped());
    EXPECT_EQ(file_bytes(at(name)), "old");
    auto names = listing(dir.path());
    ASSERT_EQ(names.size(), 2u);
    // Exactly two entries are there, so the one that is not the target is the temporary file. It
    // already holds the complete bytes at this point: only the rename is outstanding.
    std::string temporary = names[0] == name ? names[1] : names[0];
    EXPECT_TRUE(is_own_temporary_name(temporary)) << temporary;
    EXPECT_EQ(file_bytes(at(temporary)), bytes);
    faults.release();
    auto replaced = writing.get();
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    EXPECT_EQ(file_bytes(at(name)), bytes);
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{name});
}

TEST_F(Replacing, a_new_file_that_a_starting_copy_removes_before_it_is_held_is_given_up_for_another_name) {
    write_file(at("target.db"), "old");
    FaultyReplacements faults;
    faults.without_nameless_files();
    faults.removed_as_made(1);
    auto replaced = replace("target.db", "new");
    ASSERT_TRUE(replaced.ok()) << replaced.error();
    // One removal was tried and it succeeded, so the first new file really was gone before it was
    // held. The replacement still ends well, which it can only do with a file made under another
    // name.
    EXPECT_EQ(faults.removed(), std::vector<bool>{true});
    EXPECT_EQ(file_bytes(at("target.db")), "new");
    EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"target.db"});
}

TEST_F(Replacing, the_end_of_the_program_abandons_the_replacements_under_way_and_removes_their_temporary_files) {
    // The "threadsafe" style runs the test program again for the child process instead of only
    // forking, which matters because the statement below starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a process of its own: once the end has begun, this process replaces no file any more.
    EXPECT_EXIT(
        {
            write_file(at("backup.db"), "old");
            FaultyReplacements faults;
            faults.without_nameless_files();
            faults.stop_before_rename();
            auto writing = std::async(std::launch::async, [&] { return replace("backup.db", "new"); });
            if (auto stopped = faults.wait_until_stopped(); !stopped) {
                // The child's standard error is what EXPECT_EXIT matches its pattern against and
                // shows on a mismatch, so the reason is printed there.
                std::cerr << stopped.message();
                // Leaves without running destructors: that of `writing` would wait for the
                // replacement, which has not been released. The code 1 makes the expectation of
                // exit code 0 fail.
                std::_Exit(1);
            }
            auto abandoned = remove_unfinished_replacements(std::chrono::seconds(10));
            bool removed = abandoned.size() == 1 && abandoned[0].removed &&
                           abandoned[0].target == dir.path() / "backup.db" &&
                           is_own_temporary_name(abandoned[0].temporary.filename().string()) &&
                           listing(dir.path()) == std::vector<std::string>{"backup.db"};
            faults.release();
            auto replaced = writing.get();
            bool stopped = !replaced.ok() && replaced.failure().os_error == ECANCELED &&
                           file_bytes(at("backup.db")) == "old" &&
                           listing(dir.path()) == std::vector<std::string>{"backup.db"};
            auto later = replace("later.db", "new");
            bool none_later = !later.ok() && listing(dir.path()) == std::vector<std::string>{"backup.db"};
            std::cerr << "removed " << removed << " stopped " << stopped << " none later " << none_later;
            std::_Exit(removed && stopped && none_later ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "removed 1 stopped 1 none later 1");
}

TEST(TemporaryNames, are_short_random_and_the_programs_own) {
    const std::string a = own_temporary_name();
    EXPECT_NE(a, own_temporary_name());
    // 11 characters of ".tallyrook-", 16 digits and 4 of ".tmp" make 31.
    EXPECT_EQ(a.size(), 31u);
    EXPECT_TRUE(is_own_temporary_name(a));
    // Each of these misses the pattern in its own way: another beginning, something after ".tmp",
    // capital digits, 15 digits instead of 16, and no leading dot. Accepting one would put a file
    // of the user's at risk of removal.
    for (const char* other :
         {"backup.db.tmp-123", ".tallyrook-0123456789abcdef.tmp.db", ".tallyrook-0123456789ABCDEF.tmp",
          ".tallyrook-0123456789abcde.tmp", "tallyrook-0123456789abcdef.tmp"})
        EXPECT_FALSE(is_own_temporary_name(other)) << other;
}

// The files the program writes where the user chose, through its commands.
class ChosenFiles : public ::testing::Test {
  protected:
    // Answers the parsed reply whether the command succeeded or failed. A file writer that
    // succeeds answers null, and a failure arrives as a JSON string with its text, so tests
    // compare the result with nullptr or with the expected message.
    json call(const std::string& name, const json& args) {
        auto reply = program.call(name, args);
        return json::parse(reply.json);
    }
    std::string create(const std::string& name) {
        return call("create_tournament", {{"name", name}, {"format", "hat"}})["id"];
    }

    // One command that writes a file to a chosen path, with what a test needs to judge it, so that
    // the same checks run over all of them. `before` and `after` are empty for the backup, whose
    // failure is the bare system text followed by the advice.
    struct Writer {
        const char* what;
        // Runs the command for the given path and answers its reply: null on success, the
        // failure's text otherwise.
        std::function<json(const fs::path&)> write;
        // Whether the file written is whole.
        std::function<bool(const fs::path&)> whole;
        // The frame of a failure around the system's text and the advice.
        std::string before;
        std::string after;
    };
    // Creates a tournament on each call, since the backup needs one to copy. The functions keep
    // their own copies of the id and the sheets but use the fixture through `this`, so they must
    // not outlive the test.
    std::vector<Writer> writers() {
        const std::string id = create("การแข่งขันวู้ดบอลชิงแชมป์ประเทศไทย");
        const json sheets = json::array({{{"name", "รายชื่อ"},
                                          {"title", {"ชิงถ้วย"}},
                                          {"headers", {"ชื่อ"}},
                                          {"rows", json::array({json::array({"สมชาย"})})}}});
        // A workbook is a ZIP archive, and these four bytes open one. Only this beginning is
        // checked, not the content of the sheets.
        auto is_workbook = [](const fs::path& p) { return file_bytes(p).starts_with("PK\x03\x04"); };
        return {
            {"backup",
             [=, this](const fs::path& p) {
                 return call("backup_database", {{"tournamentId", id}, {"destPath", p.string()}});
             },
             [](const fs::path& p) { return testing::RawDb(p).one("PRAGMA integrity_check") == "ok"; }, "", ""},
            {"xlsx",
             [=, this](const fs::path& p) {
                 return call("export_xlsx", {{"path", p.string()}, {"sheets", sheets}});
             },
             is_workbook, "บันทึกไฟล์ Excel ไม่สำเร็จ (", ")"},
            {"csv",
             [this](const fs::path& p) {
                 // The content goes in without a byte order mark. The file is expected to begin
                 // with the three bytes EF BB BF, which the command adds.
                 return call("export_csv", {{"path", p.string()}, {"content", "ชื่อ\r\nสมชาย\r\n"}});
             },
             [](const fs::path& p) { return file_bytes(p) == "\xEF\xBB\xBFชื่อ\r\nสมชาย\r\n"; }, "บันทึกไฟล์ CSV ไม่สำเร็จ (",
             ")"},
            {"template",
             [this](const fs::path& p) {
                 return call("export_prize_formula_template", {{"path", p.string()}});
             },
             is_workbook, "บันทึกแม่แบบไม่สำเร็จ (", ")"},
        };
    }

    TempDir data;
    TempDir outside;  // the user's own folders
    // Has to stay below `data`: members are initialized in the order of declaration, and this one
    // takes its path from there. On the way out it is destroyed first, while its folder still
    // exists.
    testing::SetUpHost program{data.path()};
};

TEST_F(ChosenFiles, every_writer_takes_names_the_file_system_takes_and_says_in_thai_why_a_longer_one_fails) {
    for (const auto& writer : writers()) {
        // With a five-byte extension these lengths need 2, 0, 1, 2, 0 and 1 hyphens, so names that
        // end in a letter and names that are padded are both tried right up to the limit of 255
        // bytes. All writers get ".xlsx", whatever they write.
        for (std::size_t bytes = 250; bytes <= 255; ++bytes) {
            SCOPED_TRACE(std::string(writer.what) + ", " + std::to_string(bytes) + " bytes");
            const fs::path path = outside.path() / thai_name(bytes, ".xlsx");
            EXPECT_EQ(writer.write(path), nullptr);
            EXPECT_TRUE(writer.whole(path));
            EXPECT_EQ(listing(outside.path()), std::vector<std::string>{path.filename().string()});
            // Clears the folder so that the next listing again has one entry to find; anything
            // else in it would be a leftover of that write.
            fs::remove(path);
        }
        SCOPED_TRACE(writer.what);
        // One byte over the limit. The expected text is the system's reason in the command's own
        // frame, then the advice, and nothing may have been created in the folder.
        const json refused = writer.write(outside.path() / thai_name(256, ".xlsx"));
        const std::string reason = errno_text(ENAMETOOLONG);
        EXPECT_EQ(refused, writer.before + reason + writer.after + " — " + kNameTooLongAdvice);
        EXPECT_TRUE(fs::is_empty(outside.path()));
    }
}

// A write killed part-way where the file system has no nameless files leaves its temporary file
// beside the target; the next write in that folder removes it, and nothing of the user's.
TEST_F(ChosenFiles, the_next_write_in_a_folder_removes_a_killed_writes_temporary_and_none_of_the_users_files) {
    const fs::path elsewhere = outside.path() / "elsewhere.txt";
    write_file(elsewhere, "theirs");
    for (const auto& writer : writers()) {
        SCOPED_TRACE(writer.what);
        const std::string name = std::string("ผล ") + writer.what;
        // What the killed write left: part of its file, under a name of the program's own that
        // nothing holds.
        const fs::path killed = outside.path() / own_temporary_name();
        // No descriptor is kept on this file, so nothing holds it; together with its name that
        // makes it one to remove.
        write_file(killed, varied_bytes(kReplacementPiece));
        // The user's, looking like it: other names, and under names of the program's own a file
        // that a running copy holds, a symbolic link and a folder.
        const fs::path held = outside.path() / own_temporary_name();
        // The first four are spared for their names, which is_own_temporary_name does not accept.
        // The last has an accepted name and is spared only because it is held.
        const std::vector<std::pair<fs::path, std::string>> beside = {
            {outside.path() / (name + ".tmp-123"), "mine"},
            {outside.path() / (name + ".tmp-1234567890123456789"), "mine too"},
            {outside.path() / ".tallyrook-0123456789ABCDEF.tmp", "named almost as the program names its own"},
            {outside.path() / ".tallyrook-0123456789abcdef.tmp.db", "and so"},
            {held, "written by a running copy"},
        };
        for (const auto& [file, bytes] : beside) write_file(file, bytes);
        // The lock belongs to this open file and not to the process, so it counts against the
        // writer even though both run in one process. The descriptor has to stay open over both
        // passes, or the file would look abandoned.
        UniqueFd holder{::open(held.c_str(), O_RDWR | O_CLOEXEC)};
        ASSERT_TRUE(hold_while_written(holder.get()));
        // The link and the folder below have names of the program's own and nothing holds them, so
        // only their kind keeps them from being removed.
        const fs::path link = outside.path() / own_temporary_name();
        fs::create_symlink(elsewhere, link);
        const fs::path folder = outside.path() / own_temporary_name();
        fs::create_directory(folder);
        write_file(folder / "inside.txt", "in a folder");

        for (int pass = 0; pass < 2; ++pass) {  // the second replaces the first
            EXPECT_EQ(writer.write(outside.path() / name), nullptr);
            EXPECT_TRUE(writer.whole(outside.path() / name));
            EXPECT_FALSE(fs::exists(fs::symlink_status(killed))) << "the killed write's temporary file stays";
        }
        for (const auto& [file, bytes] : beside) EXPECT_EQ(file_bytes(file), bytes) << file;
        // The link must still be there and still point to the same file, and that file must be
        // unchanged: removal may neither take the link nor reach through it.
        EXPECT_EQ(fs::read_symlink(link), elsewhere);
        EXPECT_EQ(file_bytes(elsewhere), "theirs");
        EXPECT_EQ(file_bytes(folder / "inside.txt"), "in a folder");
        // Gives up the hold before the files are cleared away for the next writer.
        holder = UniqueFd();
        for (const auto& [file, bytes] : beside) fs::remove(file);
        fs::remove(link);
        fs::remove_all(folder);
        fs::remove(outside.path() / name);
        // Only the link's target, shared by all the writers, may remain. A leftover here would
        // blur the result of the next writer.
        EXPECT_EQ(listing(outside.path()), std::vector<std::string>{"elsewhere.txt"});
    }
}

TEST_F(ChosenFiles, two_writers_to_one_name_both_answer_and_one_whole_file_results) {
    const fs::path path = outside.path() / "รายชื่อ.csv";
    const std::string first = varied_bytes(5 * kReplacementPiece);
    // Differs from `first` in length as well as content: 12288 bytes against 20480. A file mixed
    // from both equals neither, and the size printed on a failure helps to tell what was written.
    const std::string second(3 * kReplacementPiece, 'z');
    FaultyReplacements faults;
    faults.without_nameless_files();
    faults.stop_before_rename();
    auto write = [&](const std::string& content) {
        // std::launch::async starts the command at once; a deferred one would not begin before
        // get(), and the wait for it to stop would be in vain. `content` is copied into the
        // thread, while `path` and the fixture are shared by reference.
        return std::async(std::launch::async, [&, content] {
            return call("export_csv", {{"path", path.string()}, {"content", content}});
        });
    };
    // The second begins while the first lies written under its temporary name.
    auto one = write(first);
    ASSERT_TRUE(faults.wait_until_stopped(1));
    auto two = write(second);
    // The count includes the first writer, which is still stopped: now both files lie complete
    // under temporary names of their own. After the release either rename may come last, so both
    // contents are accepted below.
    ASSERT_TRUE(faults.wait_until_stopped(2));
    faults.release();
    EXPECT_EQ(one.get(), nullptr);
    EXPECT_EQ(two.get(), nullptr);
    const std::string written = file_bytes(path);
    EXPECT_TRUE(written == "\xEF\xBB\xBF" + first || written == "\xEF\xBB\xBF" + second) << written.size();
    EXPECT_EQ(listing(outside.path()), std::vector<std::string>{"รายชื่อ.csv"});
}

// Every file the program writes whole goes through the one replacement: a rename that fails
// fails the command and leaves what was there, and one that succeeds comes after the file is
// flushed and before its folder is.
TEST_F(ChosenFiles, every_whole_file_write_of_the_program_takes_the_one_route) {
    const std::string id = create("Cup");
    const fs::path tournaments = data.path() / "tournaments";
    const fs::path backup = outside.path() / "backup.db";
    // Made before any fault is in force, because later cases need it: it is the source of the
    // restore and the existing target of the backup case. The template written next serves the
    // import and the template case in the same way.
    ASSERT_EQ(call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}}), nullptr);
    const fs::path workbook = outside.path() / "แม่แบบ.xlsx";
    ASSERT_EQ(call("export_prize_formula_template", {{"path", workbook.string()}}), nullptr);
    ASSERT_TRUE(call("get_app_config", json::object()).is_object());
    // A tournament file of a version before 0.6.0, which gets its safety copy when it is opened.
    testing::write_sql_file(tournaments / "old1.db",
                            std::string(testing::kOldVersionTables) +
                                "INSERT INTO tournaments (id, name) VALUES ('old1', 'Old');"
                                "INSERT INTO athletes (id, name, gender, team, tournament_id) "
                                "VALUES ('a1', 'A', 'male', '', 'old1');"
                                "INSERT INTO match_results (id, athlete_id, match_date, tournament_id) "
                                "VALUES ('m1', 'a1', '2024-05-01', 'old1');");

    const std::string io_error = errno_text(EIO);
    // A command and the one file it is expected to replace. `run` is called twice, first with a
    // failing rename and then without, so a failed run must leave things such that the same
    // command can succeed afterwards.
    struct Case {
        const char* what;
        std::function<json()> run;
        fs::path target;
        std::string failure;
    };
    const json sheets =
        json::array({{{"name", "s"}, {"title", json::array()}, {"headers", {"h"}}, {"rows", json::array()}}});
    const std::vector<Case> cases = {
        {"config.json",
         [&] {
             return call("save_age_divisions", {{"divisions", json::array()}});
         },
         data.path() / "config.json", io_error},
        {"prize-formulas.json",
         [&] {
             return call("import_prize_formula", {{"path", workbook.string()}});
         },
         data.path() / "prize-formulas.json", io_error},
        {"the safety copy", [&] { return call("list_tournaments", json::object()); },
         tournaments / "old1.before-0.6.0.db.bak", "สำรองไฟล์ทัวร์ก่อนอัปเดตไม่สำเร็จ (" + io_error + ")"},
        {"a backup",
         [&] {
             return call("backup_database", {{"tournamentId", id}, {"destPath", backup.string()}});
         },
         backup, io_error},
        {"a workbook",
         [&] {
             return call("export_xlsx", {{"path", (outside.path() / "x.xlsx").string()}, {"sheets", sheets}});
         },
         outside.path() / "x.xlsx", "บันทึกไฟล์ Excel ไม่สำเร็จ (" + io_error + ") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน"},
        {"a CSV file",
         [&] {
             return call("export_csv", {{"path", (outside.path() / "x.csv").string()}, {"content", "a"}});
         },
         outside.path() / "x.csv", "บันทึกไฟล์ CSV ไม่สำเร็จ (" + io_error + ") — ถ้าไฟล์เปิดอยู่ในโปรแกรมอื่นให้ปิดก่อน"},
        {"the template",
         [&] {
             return call("export_prize_formula_template", {{"path", workbook.string()}});
         },
         workbook, "บันทึกแม่แบบไม่สำเร็จ (" + io_error + ") — ถ้าไฟล์เปิดอยู่ใน Excel ให้ปิดก่อน"},
        {"a new tournament",
         [&] {
             // The failed first run must leave no "new.db" behind, since the second run creates
             // the same tournament under the same file name.
             return call("create_tournament", {{"name", "New"}, {"format", "hat"}});
         },
         tournaments / "new.db", io_error},
        {"a restored tournament",
         [&] {
             return call("restore_database", {{"srcPath", backup.string()}});
         },
         tournaments / (id + ".db"), io_error},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Some targets exist already and others do not, such as "x.csv". After a failure the first
        // kind must have its old bytes and the second must still be absent.
        const bool existed = fs::exists(c.target);
        const std::string before = existed ? file_bytes(c.target) : "";
        const auto folders_before = std::make_pair(listing(tournaments), listing(outside.path()));
        {
            // The inner block ends this object before the second run, which gets one without a
            // fault and with a record of its own.
            FaultyReplacements faults;
            faults.fail_rename(EIO);
            EXPECT_EQ(c.run(), c.failure);
            // Shows that the command got as far as the rename, so the failure comes from the
            // replacement and not from an earlier step.
            EXPECT_FALSE(faults.renamed_to().empty());
            EXPECT_EQ(fs::exists(c.target), existed);
            if (existed) {
                EXPECT_EQ(file_bytes(c.target), before);
            }
            EXPECT_EQ(std::make_pair(listing(tournaments), listing(outside.path())), folders_before)
                << "nothing is left beside the target";
        }
        // A rename is on disk only once its folder is.
        FaultyReplacements faults;
        // Successful commands answer different things, null among them, so this only rules out the
        // failure text. The steps below show that the replacement was carried through.
        EXPECT_NE(c.run(), c.failure);
        // The exact list also fixes the number: one replacement for each command. The file is
        // flushed before the rename, as otherwise a crash could leave the name on content that
        // never reached the disk.
        EXPECT_EQ(faults.steps(), (std::vector<std::string>{"flush file", "rename", "flush folder"}));
    }
}

}  // namespace
}  // namespace tallyrook
