#include "shell/input_order.h"

#include <algorithm>
#include <utility>

namespace tallyrook {

namespace {

bool is_key(InputKind kind) { return kind == InputKind::KeyPress || kind == InputKind::KeyRelease; }

}  // namespace

InputOrder::InputOrder(Deliver deliver, AskPage ask_page, HandedOver handed_over, Clock now)
    : deliver_(std::move(deliver)),
      ask_page_(std::move(ask_page)),
      handed_over_(std::move(handed_over)),
      now_(std::move(now)) {}

InputOrder::Hold InputOrder::hold() const { return engine_printing_ ? Hold::Paper : page_hold_; }

void InputOrder::take(Input input) {
    // The release of a press that goes to the page goes too, whatever else is dropped: the page
    // would otherwise hold the button down.
    bool pairs_a_press = input.kind == InputKind::Release && pressed_.erase(input.button) > 0;
    if (!pairs_a_press && hold() != Hold::None) {
        bool aimed_at_page = !engine_printing_ && now_() - paper_since_ < kAimMs;
        if (hold() == Hold::Paper && !is_key(input.kind) && !aimed_at_page) return;
        if (waiting_.size() >= kMostWaiting) return;
        if (input.kind == InputKind::Release) return;  // its press never went
    }
    if (input.kind == InputKind::Press) pressed_.insert(input.button);
    // Only where the pointer went last counts: a motion after a motion takes its place.
    if (input.kind == InputKind::Motion && !waiting_.empty() && waiting_.back().kind == InputKind::Motion)
        waiting_.back() = std::move(input);
    else
        waiting_.push_back(std::move(input));
    hand_on();
}

void InputOrder::page_answered() {
    asked_ = false;
    if (ask_again_) {
        ask_again_ = false;
        asked_ = true;
        return ask_page_();
    }
    hand_on();
}

void InputOrder::hold_for_page(Hold hold_now) {
    bool held = hold() != Hold::None;
    if (hold_now == Hold::Paper && page_hold_ != Hold::Paper) paper_since_ = now_();
    page_hold_ = hold_now;
    // A page that says it is free is told when its input has been handed over, also when nothing
    // held it (it waits for that word).
    if (hold() == Hold::None && (held || hold_now == Hold::None)) released();
}

void InputOrder::engine_prints(bool printing) {
    bool held = hold() != Hold::None;
    engine_printing_ = printing;
    if (held && hold() == Hold::None) released();
}

void InputOrder::page_gone() { hold_for_page(Hold::None); }

std::size_t InputOrder::key_presses_waiting() const {
    return static_cast<std::size_t>(std::count_if(
        waiting_.begin(), waiting_.end(), [](const Input& input) { return input.kind == InputKind::KeyPress; }));
}

// The page puts itself back as its print ends: it is asked once more before anything that waited
// goes to it, and a question already out may have been answered before it was back.
void InputOrder::released() {
    handing_over_ = true;
    held_left_ = waiting_.size();
    if (asked_) {
        ask_again_ = true;
        return;
    }
    asked_ = true;
    ask_page_();
}

void InputOrder::hand_on() {
    while (!asked_ && hold() == Hold::None) {
        // What came during the hold has all been taken; what came after it goes on as ever.
        if (held_left_ == 0 && std::exchange(handing_over_, false)) handed_over_();
        if (waiting_.empty()) return;
        Input next = std::move(waiting_.front());
        waiting_.pop_front();
        if (held_left_ > 0) --held_left_;
        // A turn of the wheel goes on without waiting for the page: the engine folds a run of
        // them into one scroll, where one at a time, each after the page's answer, would leave a
        // spun wheel scrolling for seconds and the keys after it (End) waiting behind.
        if (next.kind == InputKind::Scroll) {
            deliver_(next);
            continue;
        }
        // Asked before the event goes: handing it on may run the event loop.
        asked_ = true;
        deliver_(next);
        ask_page_();
    }
}

}  // namespace tallyrook
