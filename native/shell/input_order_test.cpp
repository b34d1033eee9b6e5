#include "shell/input_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallyrook {
namespace {

// A window's page as the input order sees it: what was handed to it, in order, and whether a
// question to it is out. Events are named by a tag of their own.
struct Page {
    std::vector<std::string> got;
    int questions = 0;
    int answers_owed = 0;
    int handed_over = 0;
    // The time, in milliseconds: far from when the page turned to the print view, unless a test says.
    std::int64_t now = 1'000'000;
    InputOrder order{[this](const Input& input) { got.push_back(*static_cast<std::string*>(input.event.get())); },
                     [this] {
                         ++questions;
                         ++answers_owed;
                     },
                     [this] {
                         ++handed_over;
                         got.push_back("(handed over)");
                     },
                     [this] { return now; }};

    void send(InputKind kind, std::string tag, unsigned button = 1) {
        order.take(Input{kind, button, std::make_shared<std::string>(std::move(tag))});
    }
    // The page answers every question out (and those its answers lead to).
    void catch_up() {
        while (answers_owed > 0) {
            --answers_owed;
            order.page_answered();
        }
    }
};

TEST(InputOrder, input_goes_at_once_to_a_page_that_keeps_up_and_waits_in_order_for_one_that_does_not) {
    Page page;
    page.send(InputKind::KeyPress, "k1");
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1"}));
    // The page has not taken k1: a click made now must not overtake the keys before it, nor a key
    // typed after the click overtake the click.
    page.send(InputKind::KeyRelease, "k1 up");
    page.send(InputKind::KeyPress, "k2");
    page.send(InputKind::Press, "click");
    page.send(InputKind::Release, "click up");
    page.send(InputKind::KeyPress, "k3");
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1"}));
    // Each goes once the page has taken the one before.
    page.order.page_answered();
    --page.answers_owed;
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1", "k1 up"}));
    page.catch_up();
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1", "k1 up", "k2", "click", "click up", "k3"}));
    EXPECT_EQ(page.questions, 6);
    EXPECT_EQ(page.order.key_presses_waiting(), 0u);
    EXPECT_EQ(page.handed_over, 0) << "no print held anything";
}

TEST(InputOrder, turns_of_the_wheel_keep_their_place_but_wait_for_no_answer) {
    Page page;
    page.send(InputKind::KeyPress, "k1");
    for (int i = 0; i < 3; ++i) page.send(InputKind::Scroll, "wheel " + std::to_string(i));
    page.send(InputKind::KeyPress, "End");
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1"}));
    // One answer, for k1: the turns and End go on together, and the page is asked once more, for End.
    page.order.page_answered();
    --page.answers_owed;
    EXPECT_EQ(page.got, (std::vector<std::string>{"k1", "wheel 0", "wheel 1", "wheel 2", "End"}));
    EXPECT_EQ(page.questions, 2);
}

TEST(InputOrder, pointer_motion_that_waits_is_only_where_the_pointer_went_last) {
    Page page;
    page.send(InputKind::KeyPress, "k");
    for (int i = 0; i < 50; ++i) page.send(InputKind::Motion, "move " + std::to_string(i));
    page.send(InputKind::Press, "click");
    page.send(InputKind::Motion, "move after");
    EXPECT_EQ(page.order.key_presses_waiting(), 0u);
    page.catch_up();
    EXPECT_EQ(page.got, (std::vector<std::string>{"k", "move 49", "click", "move after"}));
}

TEST(InputOrder, a_print_keeps_what_came_while_the_page_stood_drops_the_pointer_over_the_print_view_and_keeps_keys) {
    Page page;
    page.send(InputKind::Press, "press on print");  // the press that starts the print
    page.catch_up();
    page.order.hold_for_page(InputOrder::Hold::Page);
    page.send(InputKind::Release, "release on print");  // its release goes, whatever is held
    page.send(InputKind::Press, "sidebar link");        // aimed at the page as it stands
    page.send(InputKind::Release, "sidebar link up");
    page.send(InputKind::Press, "held across");  // pressed before the print view shows ...
    page.order.hold_for_page(InputOrder::Hold::Paper);
    // A click in the first moment after the print view showed was aimed at the page as it stood.
    page.now += InputOrder::kAimMs - 1;
    page.send(InputKind::Press, "aimed at the page", 2);
    page.send(InputKind::Release, "aimed at the page up", 2);
    page.now += 1;
    page.send(InputKind::Press, "too late", 2);
    page.order.engine_prints(true);
    page.send(InputKind::Motion, "over the print view");
    page.send(InputKind::Press, "blank spot", 3);
    page.send(InputKind::Release, "blank spot up", 3);
    page.send(InputKind::Scroll, "wheel");
    page.send(InputKind::Release, "held across up");  // ... and released over it
    page.send(InputKind::KeyPress, "Return");
    page.send(InputKind::KeyRelease, "Return up");
    page.catch_up();
    EXPECT_EQ(page.got, (std::vector<std::string>{"press on print"})) << "nothing goes while the print runs";
    EXPECT_EQ(page.order.key_presses_waiting(), 1u);

    // The engine is done, then the page puts itself back and says so: it is asked once more, and
    // only then does what waited go to it; a key typed meanwhile waits behind it.
    page.order.engine_prints(false);
    page.catch_up();
    EXPECT_EQ(page.got.size(), 1u);
    page.order.hold_for_page(InputOrder::Hold::None);
    EXPECT_EQ(page.got.size(), 1u) << "not before the page has answered";
    page.send(InputKind::KeyPress, "after");
    page.catch_up();
    EXPECT_EQ(page.got,
              (std::vector<std::string>{"press on print", "release on print", "sidebar link", "sidebar link up",
                                        "held across", "aimed at the page", "aimed at the page up", "held across up",
                                        "Return", "Return up", "(handed over)", "after"}));
    EXPECT_EQ(page.handed_over, 1);
}

TEST(InputOrder, the_hand_over_waits_for_a_fresh_answer_when_a_question_was_out_as_the_print_ended) {
    Page page;
    page.send(InputKind::KeyPress, "typed before");  // a question is out for it
    page.order.engine_prints(true);
    page.send(InputKind::KeyPress, "typed during");
    page.order.engine_prints(false);
    EXPECT_EQ(page.questions, 1);
    page.order.page_answered();  // the answer to the question asked before the print ended
    --page.answers_owed;
    EXPECT_EQ(page.got, (std::vector<std::string>{"typed before"}));
    EXPECT_EQ(page.questions, 2) << "asked again, now that the page is back";
    page.catch_up();
    EXPECT_EQ(page.got, (std::vector<std::string>{"typed before", "typed during", "(handed over)"}));
}

TEST(InputOrder, input_during_a_print_is_bounded_and_a_page_that_goes_lets_it_go) {
    Page page;
    page.order.hold_for_page(InputOrder::Hold::Paper);
    for (std::size_t i = 0; i < 2 * InputOrder::kMostWaiting; ++i) page.send(InputKind::KeyPress, "k");
    EXPECT_EQ(page.order.key_presses_waiting(), InputOrder::kMostWaiting);
    // A page that could not say it is back (it reloaded, its process ended) holds nothing.
    page.order.page_gone();
    page.catch_up();
    EXPECT_EQ(page.got.size(), InputOrder::kMostWaiting + 1);
    EXPECT_EQ(page.got.back(), "(handed over)");
    // A page that says it is free is told so, also when nothing held it.
    page.order.hold_for_page(InputOrder::Hold::None);
    page.catch_up();
    EXPECT_EQ(page.handed_over, 2);
    // A slow page outside a print loses nothing, however much waits.
    for (std::size_t i = 0; i < 2 * InputOrder::kMostWaiting; ++i) page.send(InputKind::KeyPress, "k");
    EXPECT_EQ(page.order.key_presses_waiting(), 2 * InputOrder::kMostWaiting - 1);
}

}  // namespace
}  // namespace tallyrook
