#pragma once

// The order in which a window's input reaches its page. The web engine sends a window's key
// presses and its pointer events to the page in queues of their own, each waiting for the page
// to take its last event: when the page is behind, a click can reach it before keys typed
// earlier (which then go where the click put the focus), and a key typed after a click before
// the click. So the shell hands a window's input on one event at a time: an event goes to the
// engine at once when the page has taken everything before it, else it waits, in the order it
// came, until the page says it has ("ask the page"; its answer comes after every event handed on
// before the question). Turns of the wheel go on without waiting for an answer, as the engine
// folds a run of them into one scroll.
//
// A print holds the input as well, from the press until the page stands again as it stood:
//   - `Hold::Page`: the page is still shown as it stood (it is getting ready to print). Input
//     waits, all of it, and goes to the page once it is back, where the same things stand under
//     the pointer: a click lands on what it was aimed at.
//   - `Hold::Paper`: the window shows the print view, or the engine prints. Pointer input made
//     now was aimed at a page that is not there: it is dropped, not handed on later onto the page
//     that comes back. Keys wait and go where the focus was. A press in the first moment after the
//     window turned to the print view (kAimMs) was aimed at the page as it stood, which the
//     official still saw as they made it: it waits as under `Hold::Page`.
// Once no hold is left the page is asked once more (it has put itself back), then what waited is
// handed on, and the page is told when the last of it has been taken (input that comes meanwhile
// follows it, after that word).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>

namespace tallyrook {

enum class InputKind { Motion, Press, Release, Scroll, Touch, KeyPress, KeyRelease };

// One event of a window's input: its kind, the pointer button of a press or release, and the
// display's own event, which the shell hands on.
struct Input {
    InputKind kind = InputKind::Motion;
    unsigned button = 0;
    std::shared_ptr<void> event;
};

class InputOrder {
  public:
    enum class Hold { None, Page, Paper };

    // At most this many events wait at once; what comes beyond them while the page is held is
    // dropped, so that the page takes new input soon after a print, however much came during it.
    static constexpr std::size_t kMostWaiting = 200;
    // How long after the window turned to the print view a press still counts as aimed at the
    // page as it stood: about the time a person takes to see a change and stop a click.
    static constexpr std::int64_t kAimMs = 400;

    using Deliver = std::function<void(const Input&)>;
    using AskPage = std::function<void()>;
    using HandedOver = std::function<void()>;
    // A monotonic clock, in milliseconds.
    using Clock = std::function<std::int64_t()>;

    // `deliver` hands an event to the engine; `ask_page` asks the page for an answer that comes
    // once it has taken what was handed to it (answered through `page_answered`); `handed_over`
    // tells the page that what waited during a hold has all been taken; `now` tells the time.
    InputOrder(Deliver deliver, AskPage ask_page, HandedOver handed_over, Clock now);

    // An event of the window's input, as it comes.
    void take(Input input);
    // The page's answer to the last question.
    void page_answered();
    // What the page holds the input for now (its print), and whether the engine prints it.
    void hold_for_page(Hold hold);
    void engine_prints(bool printing);
    // The page went (a new page loads, or its process ended): its holds go with it.
    void page_gone();

    // Key presses that wait to be handed on.
    std::size_t key_presses_waiting() const;

  private:
    Hold hold() const;
    void hand_on();
    void released();

    Deliver deliver_;
    AskPage ask_page_;
    HandedOver handed_over_;
    Clock now_;
    // When the page last turned to the print view.
    std::int64_t paper_since_ = 0;
    std::deque<Input> waiting_;
    // Buttons whose press was handed on or waits: their release goes too, also when the pointer's
    // other input is dropped.
    std::set<unsigned> pressed_;
    Hold page_hold_ = Hold::None;
    bool engine_printing_ = false;
    bool asked_ = false;
    // The hold ended while a question was out: the page is asked once more before input goes on.
    bool ask_again_ = false;
    // A hold has ended and what it held is being handed on: so many events of it are still to go.
    bool handing_over_ = false;
    std::size_t held_left_ = 0;
};

}  // namespace tallyrook
